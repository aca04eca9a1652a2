#pragma once
// The status bar with its panels.

#include <memory>
#include <vector>

#include "vcl/controls.h"

class TStatusBar;

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
    TStatusPanel(const TStatusPanel&) = delete;
    TStatusPanel& operator=(const TStatusPanel&) = delete;

    UnicodeString GetText() const { return text_; }
    void SetText(UnicodeString text);
    int GetWidth() const { return width_; }
    void SetWidth(int width);

    vcl::property<TStatusPanel, UnicodeString, &TStatusPanel::GetText, &TStatusPanel::SetText> Text{
        this};
    vcl::property<TStatusPanel, int, &TStatusPanel::GetWidth, &TStatusPanel::SetWidth> Width{this};

private:
    TStatusBar* bar_;
    UnicodeString text_;
    int width_ = 50;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
    TStatusPanel* Add();
    int GetCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* GetItem(int index) const;

    vcl::readonly_property<TStatusPanels, int, &TStatusPanels::GetCount> Count{this};
    vcl::indexed_property<TStatusPanels, TStatusPanel*, &TStatusPanels::GetItem> Items{this};

private:
    TStatusBar* bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// Aligned to the bottom, 19 pixels high; the last panel takes the rest of the width.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    const std::unique_ptr<TStatusPanels> Panels;

    // Where panel `index` is drawn (the last one stretches to the right edge).
    TRect panel_rect(int index) const;
};
