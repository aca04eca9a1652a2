#include "app/Lumivant_Program.h"

#include <exception>

#include "app/Lumivant_MainUnit.h"

namespace {

void show_failure(const UnicodeString& message)
{
    Exception e(message);
    Application->ShowException(&e);
}

} // namespace

void RunLumivant()
{
    try {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Lumivant_MainForm);
        Application->Run();
    } catch (Exception& e) {
        Application->ShowException(&e);
    } catch (std::exception& e) {
        // The library's errors carry the reason (such as the folder that could not be
        // created): show it rather than an empty box.
        show_failure(UnicodeString(e.what()));
    } catch (...) {
        show_failure(UnicodeString(u""));
    }
}
