// The residue templates of the PDB bond orders: for each standard residue
// the bonds that are double, by atom name. Every other bond of a standard
// residue, and every bond between residues, is single. Aromatic rings take
// the Kekule structure of the PDB's chemical component dictionary.
#include "formats/pdborders_data.h"

namespace pdborders {

const ResidueTemplate kTemplates[] = {
    // Amino acids: the backbone carbonyl of each, then the side chain. A
    // C-terminal OXT stays single beside C=O; Asp and Glu carboxylates have
    // one C=O and one C-O.
    {"ALA", "C=O"},
    {"ARG", "C=O CZ=NH2"},
    {"ASN", "C=O CG=OD1"},
    {"ASP ASH", "C=O CG=OD1"},
    {"CYS CYSH CYX CYM", "C=O"},
    {"GLN", "C=O CD=OE1"},
    {"GLU GLH", "C=O CD=OE1"},
    {"GLY", "C=O"},
    {"HIS HIE HSE", "C=O CG=CD2 ND1=CE1"},
    {"HID HSD", "C=O CG=CD2 CE1=NE2"},
    {"HIP HSP HIH", "C=O CG=CD2 ND1=CE1"},
    {"ILE", "C=O"},
    {"LEU", "C=O"},
    {"LYS LYN", "C=O"},
    {"MET", "C=O"},
    {"PHE", "C=O CG=CD1 CD2=CE2 CE1=CZ"},
    {"PRO", "C=O"},
    {"SER", "C=O"},
    {"THR", "C=O"},
    {"TRP", "C=O CG=CD1 CD2=CE2 CE3=CZ3 CZ2=CH2"},
    {"TYR", "C=O CG=CD1 CD2=CE2 CE1=CZ"},
    {"VAL", "C=O"},
    // Ambiguous amide or acid, pyroglutamate, hydroxyproline.
    {"ASX", "C=O CG=OD1 CG=AD1"},
    {"GLX", "C=O CD=OE1 CD=AE1"},
    {"PCA", "C=O CD=OE"},
    {"HYP", "C=O"},
    // Caps.
    {"ACE", "C=O"},
    {"FOR", "C=O"},
    {"NME NMA NH2", ""},
    // Nucleotides, RNA and DNA; the phosphate's OP1 (O1P in older files).
    {"A DA ADE RA", "P=OP1 P=O1P C2=N3 C4=C5 C6=N1 C8=N7"},
    {"G DG GUA RG", "P=OP1 P=O1P C2=N3 C4=C5 C6=O6 C8=N7"},
    {"I DI", "P=OP1 P=O1P C2=N3 C4=C5 C6=O6 C8=N7"},
    {"C DC CYT RC", "P=OP1 P=O1P C2=O2 C4=N3 C5=C6"},
    {"U DU URA RU", "P=OP1 P=O1P C2=O2 C4=O4 C5=C6"},
    {"T DT THY", "P=OP1 P=O1P C2=O2 C4=O4 C5=C6"},
    // Water and small ions.
    {"HOH DOD WAT H2O TIP3 SOL", ""},
    {"SO4", "S=O1 S=O2"},
    {"PO4", "P=O1"},
};

const int kTemplateCount = sizeof kTemplates / sizeof kTemplates[0];

}  // namespace pdborders
