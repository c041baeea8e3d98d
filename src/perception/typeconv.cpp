// Conversions between the force fields' atom types and the charge rule for
// ions read from files.
#include "perception/atomType.h"
#include "perception/typer_facts.h"

#include "model/atom.h"
#include "params/atom_k.h"
#include "params/param.h"


namespace {

// MM3, MMFF94 and OPLSAA type of each TKF type (0 = none); row k - 1 is TKF
// type k. Every type is one of the same element: OPLS-AA has no boron,
// germanium, tin, lead, selenium, tellurium, aluminium, carbocation or
// radical types, and those rows give none. The nitro group's nitrogen and
// oxygens (TKF 45 and 43) take OPLS-AA's nitro types; the other cationic
// nitrogens of TKF 41 the ammonium nitrogen. Rows 67 to 85 cover the TKF
// types above 66 that typing writes, with the types full typing gives such
// an atom.
constexpr int kTkfRows = 85;
constexpr int atomTypes[kTkfRows][3] = {
    {1, 1, 1},     {2, 2, 10},    {3, 3, 5},     {4, 4, 24},    {5, 5, 29},   // 1-5
    {6, 6, 47},    {7, 7, 49},    {8, 8, 53},    {9, 9, 55},    {10, 10, 53}, // 6-10
    {11, 11, 62},  {12, 12, 63},  {13, 13, 64},  {14, 14, 65},  {15, 15, 68}, // 11-15
    {16, 16, 68},  {17, 17, 68},  {18, 18, 68},  {19, 19, 0},   {0, 0, 0},    // 16-20
    {21, 21, 36},  {22, 22, 1},   {23, 23, 32},  {24, 24, 36},  {25, 26, 66}, // 21-25
    {26, 0, 0},    {27, 0, 0},    {28, 28, 39},  {29, 0, 0},    {30, 0, 0},   // 26-30
    {31, 0, 0},    {32, 0, 0},    {33, 0, 0},    {34, 0, 0},    {35, 0, 0},   // 31-35
    {36, 0, 36},   {37, 38, 0},   {74, 16, 0},   {0, 0, 0},     {50, 37, 7},  // 36-40
    {39, 34, 56},  {47, 32, 50},  {7, 32, 94},   {0, 0, 0},     {46, 45, 93}, // 41-45
    {70, 49, 89},  {60, 25, 67},  {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    // 46-50
    {0, 0, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    // 51-55
    {56, 20, 0},   {57, 30, 0},   {0, 0, 0},     {0, 0, 0},     {200, 0, 0},  // 56-60
    {2, 2, 0},     {4, 4, 0},     {3, 3, 0},     {0, 0, 0},     {0, 0, 0},    // 61-65
    {7, 32, 0},                                                               // 66
    {25, 75, 67},  // 67 phosphaalkene phosphorus
    {10, 61, 0},   // 68 isonitrile nitrogen
    {0, 0, 0},     // 69 not written by typing
    {5, 5, 29},    // 70 bridging hydrogen (keeps a hydrogen's types)
    {0, 0, 0},     {0, 0, 0},     {0, 0, 0},                                  // 71-73
    {12, 12, 63},  // 74 chlorine with two attachments
    {0, 0, 0},     {0, 0, 0},                                                 // 75-76
    {37, 47, 0},   // 77 nitrogen anion
    {0, 0, 0},     // 78
    {163, 49, 89}, // 79 oxonium oxygen
    {0, 0, 0},     // 80
    {11, 89, 0},   // 81 fluoride
    {12, 90, 90},  // 82 chloride
    {13, 91, 91},  // 83 bromide
    {14, 103, 92}, // 84 iodide
    {4, 60, 0},    // 85 isonitrile carbon
};

// Which rows above 66 are types that typing writes.
bool written_above_66(int t)
{
    switch (t) {
    case 67: case 68: case 70: case 74: case 77: case 79:
    case 81: case 82: case 83: case 84: case 85:
        return true;
    default:
        return false;
    }
}

// (TKF, MMFF94) pairs searched by MMFF94 type, first match winning. The 42nd
// pair maps MMFF94 32 (carboxylate, nitro, sulfonyl, phosphoryl oxygen) to the
// delocalised-anion oxygen 66, as full typing types such oxygens.
constexpr int kPairs = 84;
constexpr int tkfMMFF[kPairs][2] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},   {8, 8},
    {9, 9},   {10, 42}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16},
    {17, 17}, {18, 18}, {19, 19}, {20, 0},  {21, 21}, {22, 22}, {23, 23}, {24, 24},
    {25, 26}, {26, 105}, {27, 106}, {28, 29}, {29, 108}, {30, 109}, {31, 0}, {32, 0},
    {33, 0},  {34, 0},  {35, 0},  {36, 107}, {37, 9}, {38, 16}, {39, 0},  {40, 37},
    {41, 34}, {66, 32}, {43, 0},  {44, 0},  {45, 0},  {46, 49}, {47, 25}, {48, 110},
    {49, 0},  {50, 0},  {51, 0},  {52, 0},  {53, 0},  {54, 0},  {55, 0},  {56, 20},
    {57, 30}, {58, 0},  {59, 0},  {60, 0},  {61, 0},  {62, 0},  {63, 102}, {64, 0},
    {65, 0},  {66, 32}, {67, 75}, {68, 61}, {69, 0},  {70, 0},  {71, 0},  {72, 0},
    {73, 0},  {74, 0},  {75, 0},  {76, 0},  {77, 76}, {78, 0},  {79, 0},  {80, 0},
    {81, 89}, {82, 90}, {83, 91}, {84, 92},
};

}  // namespace

int AtomTyper::mmff_ion_type(const std::string& name, int chrg)
{
    if (name == "Cu" || name == "CU")
        return chrg == 1 ? 97 : chrg == 2 ? 98 : -1;
    if (name == "Fe" || name == "FE")
        return chrg == 2 ? 87 : chrg == 3 ? 88 : -1;
    return -1;
}

bool AtomTyper::get_charge_type(const std::string& name, int chrg, int& tkf, int& mmff) const
{
    tkf = -1;
    mmff = -1;
    if (chrg == 0)
        return false;
    struct Rule {
        const char* symbol;
        int plusTkf, plusMmff;    // 0 when there is no rule for +1
        int minusTkf, minusMmff;  // 0 when there is no rule for -1
    };
    static const Rule rules[] = {
        {"C", 30, -1, 48, -1}, {"N", 41, 34, 77, 76}, {"O", 46, 49, 42, 32},
        {"F", 0, 0, 81, 89},   {"Cl", 0, 0, 82, 90},  {"Br", 0, 0, 83, 91},
        {"I", 0, 0, 84, 103},
    };
    for (const Rule& r : rules) {
        if (name != r.symbol)
            continue;
        if (chrg == 1 && r.plusTkf != 0) {
            tkf = r.plusTkf;
            mmff = r.plusMmff;
            return true;
        }
        if (chrg == -1 && r.minusTkf != 0) {
            tkf = r.minusTkf;
            mmff = r.minusMmff;
            return true;
        }
        return false;
    }
    return false;
}

void AtomTyper::tkf_to_other(int t, int& mm3, int& mmff, int& opls, int& oplsua) const
{
    oplsua = 0;
    if ((t >= 1 && t <= 66) || written_above_66(t)) {
        mm3 = atomTypes[t - 1][0];
        mmff = atomTypes[t - 1][1];
        opls = atomTypes[t - 1][2];
    } else if (t >= 300 && t <= 399) {
        mm3 = mmff = opls = t;
    } else {
        mm3 = mmff = opls = 0;
    }
}

void AtomTyper::mm3_to_other(const std::string& n, int& tkf, int& mmff, int& opls,
                             int& oplsua) const
{
    tkf = get_generic_tkf(n);
    mmff = get_generic_mmff(n);
    opls = get_generic_opls(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::mmff_to_other(const std::string& n, int m, int& tkf, int& mm3, int& opls,
                              int& oplsua) const
{
    tkf = -1;
    for (const auto& p : tkfMMFF)
        if (p[1] == m) {
            tkf = p[0];
            break;
        }
    if (tkf == -1)
        tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    opls = get_generic_opls(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::opls_to_other(const std::string& n, int& tkf, int& mm3, int& mmff,
                              int& oplsua) const
{
    tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    mmff = get_generic_mmff(n);
    oplsua = get_generic_oplsua(n);
}

void AtomTyper::oplsua_to_other(const std::string& n, int& tkf, int& mm3, int& mmff,
                                int& opls) const
{
    tkf = get_generic_tkf(n);
    mm3 = get_generic_mm3(n);
    mmff = get_generic_mmff(n);
    opls = get_generic_opls(n);
}

int AtomTyper::get_generic_tkf(const std::string& n) const
{
    return atom->param->atom_k->get_default_tkf_type(n);
}
int AtomTyper::get_generic_mm3(const std::string& n) const
{
    return atom->param->atom_k->get_default_mm3_type(n);
}
int AtomTyper::get_generic_mmff(const std::string& n) const
{
    return atom->param->atom_k->get_default_mmff_type(n);
}
int AtomTyper::get_generic_opls(const std::string& n) const
{
    return atom->param->atom_k->get_default_opls_type(n);
}
int AtomTyper::get_generic_oplsua(const std::string& n) const
{
    return atom->param->atom_k->get_default_oplsua_type(n);
}
