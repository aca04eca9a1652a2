// The options file option.json. (To be built.)
#include "app/Lumivant_MainUnit.h"

void TLumivant_MainForm::LoadOptions() {}
void TLumivant_MainForm::SaveOptions() {}
