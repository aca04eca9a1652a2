#pragma once
// The look of every window of the program: the Fusion style with the original's menu marks.

class QStyle;

namespace vcl::detail {

// A new style object for QApplication::setStyle, which takes it over.
QStyle* make_style();

} // namespace vcl::detail
