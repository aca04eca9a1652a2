#pragma once
// The screens of the desktop, for placing windows: each screen's bounds and its work area
// (the part that panels and docks leave free). Read afresh on every call, so a screen that
// was plugged in or out counts at once.

#include "vcl/property.h"
#include "vcl/system.h"

struct TMonitor {
    TRect BoundsRect;
    TRect WorkareaRect;
    bool Primary = false;
};

class TScreen {
public:
    int GetMonitorCount() const;
    // Raises Exception for an index outside [0, MonitorCount).
    TMonitor GetMonitor(int index) const;

    vcl::readonly_property<TScreen, int, &TScreen::GetMonitorCount> MonitorCount{this};
    vcl::indexed_property<TScreen, TMonitor, &TScreen::GetMonitor> Monitors{this};
};

extern TScreen* const Screen;
