#pragma once
// Start-up reading of the five parameter files.

#include <string>

class ForceField;
class Parameters;

// Reads tkfconst.prm, mm3.prm, mmff94.prm, oplsaa.prm and oplsua.prm from
// `dir` in this order, each into the live tables and then into the snapshot of
// its field (1, 3, 7, 9, 8); a file that cannot be read is reported in a
// "ReadPRM" information box and leaves its snapshot empty. Ends with MMFF94
// current and live.
void load_startup_parameters(ForceField* ff, Parameters* p, const std::string& dir);
