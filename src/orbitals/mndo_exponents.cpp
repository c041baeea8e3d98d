// s and p Slater exponents (bohr^-1) of the semi-empirical methods by atomic
// number, as published with each parameter set:
//   MNDO: M. J. S. Dewar, W. Thiel, J. Am. Chem. Soc. 99, 4899 (1977) (H, C,
//     N, O) and 99, 4907 (1977); B, F, Al, Si, P, S, Cl, Zn, Ge, Br, Sn, I,
//     Hg, Pb from the element papers of Dewar and co-workers (J. Am. Chem.
//     Soc. 1978-1986, Organometallics 1985-1986); Li (W. Thiel, T. Clark,
//     unpublished, as distributed with MOPAC 6: 0.70238), Be (Dewar, Rzepa
//     1978), Cr (1.5, as distributed with MOPAC 6).
//   AM1: M. J. S. Dewar, E. G. Zoebisch, E. F. Healy, J. J. P. Stewart,
//     J. Am. Chem. Soc. 107, 3902 (1985) (H, C, N, O) and the later AM1
//     element papers (Dewar and co-workers 1986-1990); Li and Be carry the
//     MNDO values, as in MOPAC 6.
//   PM3: J. J. P. Stewart, J. Comput. Chem. 10, 209 and 221 (1989); 12, 320
//     (1991) (Be, Mg, Zn, Ga, Ge, As, Se, Cd, In, Sn, Sb, Te, Hg, Tl, Pb, Bi).
// tests/data/orbitals/mopac_zeta.txt holds what the installed MOPAC reports
// (tools/orbitals/mopac_zeta.py).
#include "orbitals/orbData.h"

namespace {

struct Zeta {
    int z;
    double s, p;
};

const Zeta kAm1[] = {
    {1, 1.188078, 0.0},       {3, 0.70238, 0.70238},    {4, 1.004210, 1.004210},
    {5, 1.611709, 1.555385},  {6, 1.808665, 1.685116},  {7, 2.315410, 2.157940},
    {8, 3.108032, 2.524039},  {9, 3.770082, 2.494670},  {13, 1.516593, 1.306347},
    {14, 1.830697, 1.284953}, {15, 1.981330, 1.875150}, {16, 2.366515, 1.667263},
    {17, 3.631376, 2.076799}, {30, 1.954299, 1.372365}, {32, 1.219631, 1.982794},
    {35, 3.064133, 2.038333}, {53, 2.102858, 2.161153}, {80, 2.036413, 1.955766},
};

const Zeta kMndo[] = {
    {1, 1.331967, 0.0},       {3, 0.70238, 0.70238},    {4, 1.004210, 1.004210},
    {5, 1.506801, 1.506801},  {6, 1.787537, 1.787537},  {7, 2.255614, 2.255614},
    {8, 2.699905, 2.699905},  {9, 2.848487, 2.848487},  {13, 1.444161, 1.444161},
    {14, 1.315986, 1.709943}, {15, 2.108720, 1.785810}, {16, 2.312962, 2.009146},
    {17, 3.784645, 2.036263}, {24, 1.5, 1.5},           {30, 2.047359, 1.460946},
    {32, 1.293180, 2.020564}, {35, 3.854302, 2.199209}, {50, 2.080380, 1.937106},
    {53, 2.272961, 2.169498}, {80, 2.218184, 2.065038}, {82, 2.498286, 2.082071},
};

const Zeta kPm3[] = {
    {1, 0.967807, 0.0},       {4, 0.877439, 1.508755},  {6, 1.565085, 1.842345},
    {7, 2.028094, 2.313728},  {8, 3.796544, 2.389402},  {9, 4.708555, 2.491178},
    {12, 0.698552, 1.483453}, {13, 1.702888, 1.073629}, {14, 1.635075, 1.313088},
    {15, 2.017563, 1.504732}, {16, 1.891185, 1.658972}, {17, 2.246210, 2.151010},
    {30, 1.819989, 1.506922}, {31, 1.847040, 0.839411}, {32, 2.237353, 1.592432},
    {33, 2.636177, 1.703889}, {34, 2.828051, 1.732536}, {35, 5.348457, 2.127590},
    {48, 1.679351, 2.066412}, {49, 2.016116, 1.445350}, {50, 2.373328, 1.638233},
    {51, 2.343039, 1.899992}, {52, 4.165492, 1.647555}, {53, 7.001013, 2.454354},
    {80, 1.476885, 2.479951}, {81, 6.867921, 1.969445}, {82, 3.141289, 1.892418},
    {83, 4.916451, 1.934935},
};

template <size_t N>
void lookup(const Zeta (&table)[N], int Z, double* zs, double* zp)
{
    for (const Zeta& e : table)
        if (e.z == Z) {
            // The tables are single-precision values widened to double.
            *zs = static_cast<float>(e.s);
            *zp = static_cast<float>(e.p);
            return;
        }
}

}  // namespace

void OrbData::get_mndodata(int method, int Z, double* zs_out, double* zp_out)
{
    *zs_out = 0.0;
    *zp_out = 0.0;
    switch (method) {
    case 1: lookup(kAm1, Z, zs_out, zp_out); break;
    case 2: lookup(kMndo, Z, zs_out, zp_out); break;
    case 3: lookup(kPm3, Z, zs_out, zp_out); break;
    default: break;
    }
}
