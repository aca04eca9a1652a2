#pragma once
// GUI test programs run one QApplication and one TApplication for all their tests.

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "vcl/forms.h"

namespace lumivant_test {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "Lumivant";
        static char* argv[] = {name, nullptr};
        qt_ = std::make_unique<QApplication>(argc, argv);
        application_ = std::make_unique<TApplication>();
    }
    void TearDown() override
    {
        application_.reset();
        qt_.reset();
    }

private:
    std::unique_ptr<QApplication> qt_;
    std::unique_ptr<TApplication> application_;
};

inline ::testing::Environment* const gui_environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Gives `control` its parent and bounds; hands the control back.
template <class T> T* place(T* control, TWinControl* parent, int l, int t, int w, int h)
{
    control->Parent = parent;
    control->SetBounds(l, t, w, h);
    return control;
}

// Runs the event loop until `done` holds or the time is up. Only a failure waits the time
// out, so it is long enough for a machine busy many times over.
template <class Done> bool pump_until(Done done, int milliseconds = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace lumivant_test
