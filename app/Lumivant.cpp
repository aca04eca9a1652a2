// The program entry: library start-up, the application object, the main window and the
// message loop, then an explicit shut-down in a fixed order.
#include <cstdio>
#include <exception>

#include <QApplication>

#include "app/Lumivant_FrameUnit.h"
#include "app/Lumivant_MainUnit.h"
#include "app/Lumivant_Program.h"
#include "app/error_messages.h"
#include "trovix/library.h"

int main()
{
    // The units' start-up on this, the main thread, in the order of the units: the preview
    // unit (its statics, then the library's lazily built state), the main unit's statics
    // (the library's state is then found built), the library unit's own globals.
    try {
        InitFrameUnit();
        InitMainUnitStatics();
        trovix::init_library_statics();
    } catch (std::exception& e) {
        std::fprintf(stderr, "Lumivant kann nicht gestartet werden (%s).\n",
                     ErrorReasonOf(e).utf8().c_str());
        return 1;
    }
    trovix::init_library_globals();
    {
        // The program takes no command line: Qt sees a fixed argument list.
        static int argc = 1;
        static char program[] = "Lumivant";
        static char* argv[] = {program, nullptr};
        QApplication qt(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Lumivant"));
        {
            TApplication application;
            RunLumivant();
            // The main window goes first: its destructor still uses the library.
            delete Lumivant_MainForm;
            Lumivant_MainForm = nullptr;
            ExitMainUnitStatics();
            // A preview window still open goes with the preview unit; then whatever else the
            // application still owns.
            ExitFrameUnit();
            application.DestroyComponents();
        }
        // Every window and bitmap is gone: the library's globals can go, Qt last.
        trovix::exit_library_globals();
    }
    return 0;
}
