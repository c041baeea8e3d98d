// s and p Slater exponents (bohr^-1) of the semi-empirical methods MNDO, AM1
// and PM3 by atomic number, as MOPAC 22.0.6 reports them (AO_ZETA of its
// AUX files for each method).
#include "orbitals/orbData.h"

namespace {

struct Zeta {
    int z;
    double s[3], p[3];  // MNDO, AM1, PM3
};

const Zeta kZeta[] = {
    {1, {1.3320, 1.1881, 0.9678}, {0.0, 0.0, 0.0}},
    {5, {1.5068, 1.6117, 1.5313}, {1.5068, 1.5554, 1.1435}},
    {6, {1.7875, 1.8087, 1.5651}, {1.7875, 1.6851, 1.8423}},
    {7, {2.2556, 2.3154, 2.0281}, {2.2556, 2.1579, 2.3137}},
    {8, {2.6999, 3.1080, 3.7965}, {2.6999, 2.5240, 2.3894}},
    {9, {2.8485, 3.7701, 4.7086}, {2.8485, 2.4947, 2.4912}},
    {14, {1.3160, 1.8307, 1.6351}, {1.7099, 1.2850, 1.3131}},
    {15, {2.1087, 1.9813, 2.0176}, {1.7858, 1.8752, 1.5047}},
    {16, {2.3130, 2.3665, 1.8912}, {2.0091, 1.6673, 1.6590}},
    {17, {3.7846, 3.6314, 2.2462}, {2.0363, 2.0768, 2.1510}},
    {35, {3.8543, 3.0641, 5.3485}, {2.1992, 2.0383, 2.1276}},
    {53, {2.2730, 2.1029, 7.0010}, {2.1695, 2.1612, 2.4544}},
};

}  // namespace

void OrbData::get_mndodata(int method, int Z, double* zs_out, double* zp_out)
{
    *zs_out = 0.0;
    *zp_out = 0.0;
    if (method < 1 || method > 3)
        return;
    for (const Zeta& e : kZeta)
        if (e.z == Z) {
            *zs_out = e.s[method - 1];
            *zp_out = e.p[method - 1];
            return;
        }
}
