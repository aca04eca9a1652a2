// Opening a folder, the save question and the session file with its autosave. (To be built.)
#include "app/Lumivant_MainUnit.h"

void TLumivant_MainForm::OpenFolder(const trovix::path_t&) {}
void TLumivant_MainForm::ResetItemList() {}
bool TLumivant_MainForm::ConfirmSaveChanges()
{
    return true;
}
void TLumivant_MainForm::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = ConfirmSaveChanges();
}
void TLumivant_MainForm::Ordnerffnen1Click(TObject*) {}
void TLumivant_MainForm::btnDebugClick(TObject*) {}
void TLumivant_MainForm::WMTimer(TMessage& Message)
{
    TForm::Dispatch(Message);
}
