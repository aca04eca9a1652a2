#pragma once
// Qt's own texts (the folder dialog, the edit boxes' and the scroll bar's context menus) in
// German like the rest of the interface, whatever the system's language.

#include <memory>

class QString;
class QTranslator;

namespace vcl {

// Loads Qt's German translation "qtbase_de" from `folder` and installs it in the running
// application; the translator stays installed until it is destroyed. Null when the file
// is missing or unreadable: Qt's texts then stay English, which is no error.
std::unique_ptr<QTranslator> install_german_qt_texts(const QString& folder);

// Qt's own translation folder (Debian: /usr/share/qt6/translations).
QString qt_translations_folder();

} // namespace vcl
