#include "app/Lumivant_Program.h"

#include "app/Lumivant_MainUnit.h"
#include "app/error_messages.h"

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
    } catch (...) {
        // The library's own texts are English: the user reads the reason in German.
        show_failure(Format(u"Lumivant kann nicht gestartet werden (%s).", {CurrentErrorReason()}));
    }
}
