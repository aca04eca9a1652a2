/*
 * A status bar that paints its panels itself. Each panel setter and Add invalidate the bar, so the
 * next paint shows the change. panel_rect lays the panels out from left to right with a 2-pixel
 * gap, the last one stretched to the bar's right edge.
 */
#include "vcl/comctrls.h"

#include "vcl/detail.h"

void TStatusPanel::SetText(UnicodeString text)
{
    text_ = std::move(text);
    bar_->Invalidate();
}

void TStatusPanel::SetWidth(int width)
{
    // A negative width becomes 0.
    width_ = std::max(width, 0);
    bar_->Invalidate();
}

TStatusPanel* TStatusPanels::Add()
{
    // The collection owns the panels; the returned pointer lives as long as the collection.
    panels_.push_back(std::make_unique<TStatusPanel>(bar_));
    bar_->Invalidate();
    return panels_.back().get();
}

TStatusPanel* TStatusPanels::GetItem(int index) const
{
    // An index out of range throws rather than giving null.
    if (index < 0 || index >= GetCount())
        throw Exception(u"Listenindex außerhalb des gültigen Bereichs.");
    return panels_[static_cast<std::size_t>(index)].get();
}

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner, new vcl::detail::PaintedWidget),
      Panels(std::make_unique<TStatusPanels>(this))
{
    SetTabStop(false);
    // Starts at 190 by 19; alBottom lets the parent's Realign place it along the bottom.
    SetBounds(0, 0, 19 * 10, 19);
    SetAlign(alBottom);
    // The cast holds because the constructor passed a PaintedWidget to TWinControl.
    static_cast<vcl::detail::PaintedWidget*>(widget())->paint = [this](QPainter& painter) {
        painter.fillRect(0, 0, GetWidth(), GetHeight(), vcl::to_qcolor(GetColor()));
        for (int i = 0; i < Panels->GetCount(); ++i) {
            const TRect r = panel_rect(i);
            const QRect box(r.Left, r.Top, r.Width(), r.Height());
            // Shadow on the top and left, highlight on the bottom and right: a sunken frame around
            // each panel.
            painter.setPen(vcl::to_qcolor(clBtnShadow));
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.setPen(vcl::to_qcolor(clBtnHighlight));
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.setPen(vcl::to_qcolor(Font->GetColor()));
            // The text is inset 3 pixels on the left and 2 on the right, centred vertically.
            painter.drawText(box.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             vcl::detail::to_qstring(Panels->GetItem(i)->GetText()));
        }
    };
}

TRect TStatusBar::panel_rect(int index) const
{
    int left = 0;
    // Each earlier panel adds its width and a 2-pixel gap: with widths 50 and 80, panel 2 starts
    // at 50 + 2 + 80 + 2 = 134.
    for (int i = 0; i < index; ++i)
        left += Panels->GetItem(i)->GetWidth() + 2;
    const bool last = index == Panels->GetCount() - 1;
    const int right = last ? GetWidth() : left + Panels->GetItem(index)->GetWidth();
    // `std::max` keeps the rectangle from turning negative when the panels before the last reach
    // past the bar's width.
    return {left, 2, std::max(right, left), GetHeight()};
}
