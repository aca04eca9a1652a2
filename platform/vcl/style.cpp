#include "vcl/style.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace vcl::detail {
namespace {

// Check and radio items show their mark only while checked; the column for the marks stays,
// so captions do not shift when an item is checked.
class Style : public QProxyStyle {
public:
    Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* const item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item != nullptr &&
            item->checkType != QStyleOptionMenuItem::NotCheckable && !item->checked) {
            QStyleOptionMenuItem unmarked(*item);
            unmarked.checkType = QStyleOptionMenuItem::NotCheckable;
            QProxyStyle::drawControl(element, &unmarked, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

QStyle* make_style()
{
    return new Style; // QApplication owns its style
}

} // namespace vcl::detail
