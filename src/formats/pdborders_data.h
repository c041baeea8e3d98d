#pragma once
// The table of residue templates behind the PDB bond orders.

namespace pdborders {

struct ResidueTemplate {
    const char* names;    // residue names, separated by blanks
    const char* doubles;  // double bonds as "A=B", separated by blanks
};

extern const ResidueTemplate kTemplates[];
extern const int kTemplateCount;

}  // namespace pdborders
