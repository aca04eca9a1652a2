// The file filter: its controls, the live validation and "Filter anwenden". (To be built.)
#include "app/Lumivant_MainUnit.h"

void TLumivant_MainForm::edtFilterChange(TObject*) {}
void TLumivant_MainForm::chkUseFilterClick(TObject*) {}
void TLumivant_MainForm::chkUseRegexClick(TObject*) {}
void TLumivant_MainForm::btnFilterClick(TObject*) {}
