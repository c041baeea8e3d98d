// The force-field-free clean-up of embedded coordinates.

#include "perception/clean_geometry.h"

#include "model/atom.h"
#include "model/zinta.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Benzene (aromatic carbons, Kekulé orders) in the xy plane, its hydrogens outward except the
// one on carbon `inside`, which lies in the plane 0.3 A from the centre: a
// bond of the right length, pointing into the ring, as an embedding leaves
// one now and then.
void benzene_with_hydrogen_inside(Atom& a, int inside)
{
    for (int k = 0; k < 6; ++k) {
        a.make_atom("C", 1.39 * std::cos(k * kPi / 3), 1.39 * std::sin(k * kPi / 3), 0.0);
        a.set_flags(k, atomflag::PI);
    }
    for (int k = 0; k < 6; ++k) {
        const double r = k == inside ? -0.3 : 2.48;
        a.make_atom("H", r * std::cos(k * kPi / 3), r * std::sin(k * kPi / 3), 0.0);
    }
    for (int k = 0; k < 6; ++k) {
        a.make_bond(k, (k + 1) % 6, k % 2 == 0 ? 2 : 1);
        a.make_bond(k, 6 + k, 1);
    }
}

}  // namespace

TEST(CleanGeometry, AHydrogenPointingIntoItsRingIsBroughtOut)
{
    for (int inside = 0; inside < 6; ++inside) {
        StoreFixture f;
        benzene_with_hydrogen_inside(*f.atom, inside);
        const double strain = perception::clean_geometry(*f.atom, {}, {});
        EXPECT_LT(strain, 0.01) << "hydrogen " << inside;
        for (int k = 0; k < 6; ++k) {
            const Atom::Vec3 h = f.atom->get_coord(6 + k);
            // Centred benzene: every hydrogen 1.39 + 1.09 A from the middle.
            Atom::Vec3 centre = Atom::Vec3::Zero();
            for (int c = 0; c < 6; ++c)
                centre += f.atom->get_coord(c) / 6.0;
            EXPECT_NEAR((h - centre).norm(), 2.48, 0.05) << "hydrogen " << k << ", " << inside
                                                         << " started inside";
        }
    }
}
