// The Monte Carlo moves and the checks of a trial structure, on real
// molecules: the draws a move takes, contacts, 1,5 carbon contacts, double
// bonds and stereocentres.

#include "compute/compute.h"
#include "search_fixture.h"

#include <cmath>

namespace {

TEST(CtkfMoves, BondMoveDrawsAndTurnsByWholeSteps)
{
    SearchFixture s;
    s.load(SearchFixture::data("butane_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.ctkf->bond_data = {{1, 2, 120}};
    // Three draws per rotated bond: the next engine draws in step with a
    // copy of the generator.
    CtkfRandom mirror(Ctkf::SEED);
    for (int move = 0; move < 20; ++move) {
        const double before = s.atom->dihdrl(0, 1, 2, 3);
        s.ctkf->mvbond();
        const double r1 = mirror.next() / CtkfRandom::max();
        const double r2 = mirror.next() / CtkfRandom::max();
        const double r3 = mirror.next() / CtkfRandom::max();
        ASSERT_LT(r1, 1.0);
        const int k = static_cast<int>(((r2 * 10.0) * 3) / 10.0);
        double turn = 120.0 * k * (r3 > 0.5 ? -1 : 1);
        double got = s.atom->dihdrl(0, 1, 2, 3) - before;
        got = std::remainder(got, 360.0);
        turn = std::remainder(turn, 360.0);
        // The store turns with its own degree constant (57.29578).
        EXPECT_NEAR(std::fabs(std::remainder(got - turn, 360.0)), 0.0, 0.01) << move;
        // Bond lengths stay.
        EXPECT_NEAR(s.atom->distjm(1, 2), 1.5, 0.1);
    }
    // The engine has taken exactly the mirror's draws.
    EXPECT_EQ(s.ctkf->rnd(), mirror.next() / CtkfRandom::max());
}

TEST(CtkfMoves, CartesianMoveCarriesTerminalAtoms)
{
    SearchFixture s;
    s.load(SearchFixture::data("butane_start.sdf"));
    s.ctkf->initialize_ctkf();
    std::vector<double> x, y, z;
    s.atom->save_coordinates(x, y, z);
    s.ctkf->mvatom();
    // Four heavy atoms: every carbon moves (p = 1), each component between
    // 0.35 and 0.7 A, and each hydrogen travels with its carbon.
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        if (s.atom->get_atomnum(i) != 6)
            continue;
        const double d[3] = {s.atom->get_x(i) - x[i], s.atom->get_y(i) - y[i],
                             s.atom->get_z(i) - z[i]};
        for (double c : d) {
            EXPECT_GE(std::fabs(c), 0.35 - 1e-12);
            EXPECT_LE(std::fabs(c), 0.7 + 1e-12);
        }
    }
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        if (s.atom->get_atomnum(i) != 1)
            continue;
        const int c = s.atom->get_iat(i, 0);
        EXPECT_NEAR(s.atom->get_x(i) - x[i], s.atom->get_x(c) - x[c], 1e-12);
        EXPECT_NEAR(s.atom->get_z(i) - z[i], s.atom->get_z(c) - z[c], 1e-12);
    }
}

TEST(CtkfChecks, CloseContactsAtTheLimit)
{
    SearchFixture s;
    struct Case {
        double d;
        int ok;
    };
    for (Case c : {Case{0.2, 1}, Case{0.19, 0}, Case{1.0, 1}}) {
        s.atom->init();
        s.atom->make_atom("C", 0, 0, 0);
        s.atom->make_atom("C", c.d, c.d, c.d);
        EXPECT_EQ(s.ctkf->close_contact(1), c.ok) << c.d;
    }
}

TEST(CtkfChecks, DoubleBondsAndStereocentresOfRealMolecules)
{
    SearchFixture s;
    // Hex-2,5-diene: the C2=C3 bond is watched, the terminal C5=C6 not (two
    // hydrogens on C6).
    const std::string path = SearchFixture::data("finders.sdf");
    std::ifstream in(path);
    std::string line;
    int k = 1;
    bool start = true;
    while (std::getline(in, line)) {
        if (start && line == "butene")
            break;
        start = line == "$$$$";
        if (start)
            ++k;
    }
    s.load(path, k);
    s.ctkf->initialize_ctkf();
    s.ctkf->bstereo(0);
    ASSERT_EQ(s.ctkf->ibstereo.size(), 1u);
    const Ctkf::PENT e = s.ctkf->ibstereo[0];
    EXPECT_EQ(s.ctkf->bstereo(1), 1);
    // Turning the double bond changes its configuration: rejected.
    s.atom->rotb(e.ia, e.ib, e.ic, e.id, s.atom->dihdrl(e.ia, e.ib, e.ic, e.id) + 180.0);
    EXPECT_EQ(s.ctkf->bstereo(1), 0);
    EXPECT_EQ(s.ctkf->check_structure(), 0);
    // In the bond list it may change.
    s.ctkf->bond_data = {{std::min(e.ib, e.ic), std::max(e.ib, e.ic), 60}};
    s.ctkf->bstereo(0);
    EXPECT_TRUE(s.ctkf->ibstereo.empty());

    // Butane has no checked centre (CH2 carbons carry two hydrogens), and
    // its 1,5 contacts are counted from the torsion list.
    SearchFixture b;
    b.load(SearchFixture::data("butane_start.sdf"));
    b.ctkf->initialize_ctkf();
    b.ctkf->lepimer(0);
    for (int v : b.ctkf->iest)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(b.ctkf->lepimer(1), 1);
    ASSERT_TRUE(b.compute->setup_calculation());
    b.ctkf->check_bad15(0);
    EXPECT_TRUE(b.ctkf->k15.empty());  // a 1,5 pair needs five carbons
    b.compute->end_calculation();

    SearchFixture p;
    p.load(SearchFixture::data("pentane_start.sdf"));
    ASSERT_TRUE(p.compute->setup_calculation());
    p.ctkf->bad15_cutoff = 10.0;  // every pair counts as short at the start
    p.ctkf->check_bad15(0);
    EXPECT_EQ(p.ctkf->k15.size(), 1u);
    EXPECT_EQ(p.ctkf->nbad15, 1);
    EXPECT_EQ(p.ctkf->check_bad15(1), 1);
    p.ctkf->nbad15 = 0;
    EXPECT_EQ(p.ctkf->check_bad15(1), 0);
    p.compute->end_calculation();
}

TEST(CtkfRun, StandardOrientation)
{
    SearchFixture s;
    s.load(SearchFixture::data("pentane_start.sdf"));
    s.ctkf->orient_molecule();
    EXPECT_NEAR(s.atom->get_x(0), 0.0, 1e-12);
    EXPECT_NEAR(s.atom->get_y(1), 0.0, 1e-4);
    EXPECT_NEAR(s.atom->get_z(1), 0.0, 1e-4);
    EXPECT_GT(s.atom->get_x(1), 0.0);
    EXPECT_NEAR(s.atom->get_z(2), 0.0, 1e-4);
    EXPECT_NEAR(s.atom->distjm(0, 1), 1.5, 0.1);
}

}  // namespace
