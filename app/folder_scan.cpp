// The folder scan: one item per picture of a folder, with its caption. (To be built.)
#include "app/Lumivant_MainUnit.h"

bool TLumivant_MainForm::ScanFolder(const trovix::path_t&, const trovix::path_t&,
                                    trovix::json::node&)
{
    return false;
}

bool MatchFileName(const trovix::path_t&, const trovix::path_t&, bool)
{
    return true;
}
