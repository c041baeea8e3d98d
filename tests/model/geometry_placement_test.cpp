// Moving, saving, placing a second molecule, orienting and epimerising.

#include "model/atom.h"
#include "support/molfile_loader.h"
#include "perception/addHydrogen.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<Atom::Vec3> coords(const Atom& a)
{
    std::vector<Atom::Vec3> v;
    for (int i = 0; i < a.get_natom(); ++i)
        v.push_back(a.get_coord(i));
    return v;
}

}  // namespace

TEST(Placement, TranslateScaleCentre)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.centerMolecule();  // empty: nothing
    a.increment_molecule();
    a.make_atom("C", 1, 2, 3);
    a.make_atom("C", 3, 2, 3);
    a.translateMolecule(1, -1, 0.5);
    EXPECT_TRUE(a.get_coord(0).isApprox(Atom::Vec3(2, 1, 3.5)));
    a.scaleAtom(1, 2, 0, -1);
    EXPECT_TRUE(a.get_coord(1).isApprox(Atom::Vec3(8, 0, -3.5)));
    a.centerMolecule();
    EXPECT_TRUE((a.get_coord(0) + a.get_coord(1)).isZero(1e-12));
}

TEST(Placement, SaveGrowsListsAndRestoreGivesTheStructureBack)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/butane.mol");
    const auto before = coords(*f.atom);
    std::vector<double> x, y, z;
    f.atom->save_coordinates(x, y, z);
    EXPECT_EQ(x.size(), before.size());
    EXPECT_EQ(z.size(), before.size());
    f.atom->rotb(0, 1, 2, 3, 180.0);
    f.atom->translateMolecule(5, 5, 5);
    f.atom->restore_coordinates(x, y, z);
    EXPECT_EQ(coords(*f.atom), before);
    // Short lists restore what they hold and leave the rest.
    f.atom->restore_coordinates({1.0}, {1.0}, {1.0});
    EXPECT_TRUE(f.atom->get_coord(0).isApprox(Atom::Vec3(1, 1, 1)));
    EXPECT_EQ(f.atom->get_coord(1), before[1]);
}

TEST(Placement, SecondMoleculeGoesBesideTheFirst)
{
    StoreFixture f;
    Atom& a = *f.atom;
    load_molfile(a, "geometry/benzene.mol");
    const int n1 = a.get_natom();
    a.substr_scale();  // one molecule: nothing
    double oxmax = -1e9, oymin = 1e9, oymax = -1e9;
    for (int i = 0; i < n1; ++i) {
        oxmax = std::max(oxmax, a.get_x(i));
        oymin = std::min(oymin, a.get_y(i));
        oymax = std::max(oymax, a.get_y(i));
    }
    load_molfile(a, "geometry/acetone.mol");  // overlaps benzene
    const auto before = coords(a);
    a.substr_scale();
    double nxmin = 1e9, nymin = 1e9, nymax = -1e9;
    for (int i = n1; i < a.get_natom(); ++i) {
        nxmin = std::min(nxmin, a.get_x(i));
        nymin = std::min(nymin, a.get_y(i));
        nymax = std::max(nymax, a.get_y(i));
        EXPECT_EQ(a.get_z(i), before[i].z());
    }
    EXPECT_NEAR(nxmin, oxmax + 3.0, 1e-12);  // a clear gap, no atom on another
    EXPECT_NEAR(nymin + nymax, oymin + oymax, 1e-12);
    for (int i = 0; i < n1; ++i)
        EXPECT_EQ(a.get_coord(i), before[i]);

    // A molecule already to the right keeps its x.
    StoreFixture g;
    g.atom->increment_molecule();
    g.atom->make_atom("C", 0, 0, 0);
    g.atom->increment_molecule();
    g.atom->make_atom("C", 5, 3, 0);
    g.atom->substr_scale();
    EXPECT_TRUE(g.atom->get_coord(1).isApprox(Atom::Vec3(5, 0, 0)));
}

TEST(Placement, OrientxyPutsThreeAtomsOnTheAxesKeepingShape)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/acetone.mol");
    const int n = f.atom->get_natom();
    std::vector<double> d0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            d0.push_back(f.atom->distjm(i, j));
    f.atom->orientxy(1, 3, 0);
    EXPECT_TRUE(f.atom->get_coord(1).isZero());
    EXPECT_NEAR(f.atom->get_y(3), 0.0, 1e-9);
    EXPECT_NEAR(f.atom->get_z(3), 0.0, 1e-9);
    EXPECT_GT(f.atom->get_x(3), 0.0);
    EXPECT_NEAR(f.atom->get_z(0), 0.0, 1e-9);
    EXPECT_GT(f.atom->get_y(0), 0.0);
    size_t k = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            EXPECT_NEAR(f.atom->distjm(i, j), d0[k++], 1e-9);
    // Already oriented: only moved so that ia is at the origin.
    f.atom->translateMolecule(1, 2, 3);
    const auto before = coords(*f.atom);
    f.atom->orientxy(1, 3, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE((f.atom->get_coord(i) - (before[i] - Atom::Vec3(1, 2, 3))).isZero(1e-9));
    f.atom->orientxy(1, 3, 99);  // bad atom: nothing
}

TEST(Placement, EpimerGivesTheMirrorConfiguration)
{
    StoreFixture f;
    Atom& a = *f.atom;
    load_molfile(a, "geometry/halomethane.mol");  // C0 F1 Cl2 Br3 H4
    const double before = a.dihdrl(1, 0, 2, 3);
    const auto pos = coords(a);
    a.epimer(0, 2, 3);  // exchange Cl and Br
    // The configuration is inverted (the two arms keep their own lengths and
    // angles, so the value is near, not exactly, the mirror's).
    EXPECT_LT(a.dihdrl(1, 0, 2, 3) * before, 0.0);
    EXPECT_NEAR(a.dihdrl(1, 0, 2, 3), -before, 3.0);
    EXPECT_NEAR(a.distjm(0, 2), (pos[0] - pos[2]).norm(), 1e-9);
    EXPECT_NEAR(a.distjm(0, 3), (pos[0] - pos[3]).norm(), 1e-9);
    for (int i : {0, 1, 4})
        EXPECT_TRUE((a.get_coord(i) - pos[i]).isZero(1e-9)) << i;

    // Two ring neighbours of a ring atom cannot be exchanged: nothing moves.
    StoreFixture r;
    load_molfile(*r.atom, "geometry/cyclohexane.mol");
    const auto ring = coords(*r.atom);
    testing::internal::CaptureStdout();
    r.atom->epimer(0, 1, 5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(coords(*r.atom), ring);
    // A ring carbon's two hydrogens can.
    int h[2], k = 0;
    for (int s = 0; s < 15 && k < 2; ++s) {
        const int n = r.atom->get_iat(0, s);
        if (n >= 0 && r.atom->get_atomnum(n) == 1)
            h[k++] = n;
    }
    r.atom->epimer(0, h[0], h[1]);
    EXPECT_NEAR((r.atom->get_coord(h[0]) - ring[h[1]]).norm(), 0.0, 0.05);
    EXPECT_NEAR((r.atom->get_coord(h[1]) - ring[h[0]]).norm(), 0.0, 0.05);
    r.atom->epimer(0, 0, 1);  // bad arguments: nothing
}

TEST(Placement, FrameSlotsRoundTrip)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/butane.mol");
    const auto before = coords(*f.atom);
    AddHydrogen* h = f.atom->addH;
    h->getvec();
    h->revec();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE((f.atom->get_coord(i) - before[i]).isZero(1e-12));
    // The origin skips both turns; a point on z only the first.
    EXPECT_FALSE(h->xaxis(0, 0, 0));
    h->getvec();
    EXPECT_TRUE(h->xaxis(0, 0, 2));
    const int n = f.atom->get_natom();
    EXPECT_NEAR(f.atom->get_x(n + 2), 1.0, 1e-12);  // z axis turned onto x
    h->revec();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE((f.atom->get_coord(i) - before[i]).isZero(1e-9));
}
