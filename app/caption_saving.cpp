// Saving the modified captions and the modified notice. (To be built.)
#include "app/Lumivant_MainUnit.h"

void TLumivant_MainForm::nderungspeichern1Click(TObject*)
{
    SaveAll(FSession);
}
void TLumivant_MainForm::SaveAll(trovix::json::node&) {}
void TLumivant_MainForm::UpdateModifiedStatus() {}
bool SaveItemText(const trovix::path_t&, int, const trovix::json::node*)
{
    return false;
}
