#pragma once
// Start-up reading of the five parameter files.

#include <string>

class ForceField;
class Parameters;

// Takes tkfconst.prm, mm3.prm, mmff94.prm, oplsaa.prm and oplsua.prm from
// `dir` in this order for the fields 1, 3, 7, 9, 8: mmff94.prm is read whole
// into its snapshot; the others are looked over (their settings and atom
// types saved, whether they can serve checked) and read whole when their
// field is first made current, so every field ends as if each file had been
// read in turn. A file that cannot be read is reported in a
// "ReadPRM" information box and leaves its snapshot empty. A file read but
// unable to serve its field (no atom types, bonds, angles, torsions or van
// der Waals rows, or cut short inside a line) is reported in a "ReadPRM"
// warning, leaves its snapshot empty and marks its field not usable
// (Parameters::field_usable). Ends with MMFF94 current and live, or the first
// usable field when MMFF94 is not.
void load_startup_parameters(ForceField* ff, Parameters* p, const std::string& dir);
