// Inserting text into every caption, and the undo. (To be built.)
#include "app/Lumivant_MainUnit.h"

void TLumivant_MainForm::InsertText(bool) {}
void TLumivant_MainForm::btnInsertClick(TObject*)
{
    InsertText(false);
}
void TLumivant_MainForm::amAnfang1Click(TObject*)
{
    InsertText(false);
}
void TLumivant_MainForm::amEnde1Click(TObject*)
{
    InsertText(true);
}
void TLumivant_MainForm::Rck1Click(TObject*) {}
