// The DNA duplex: complement, restraints, rigid-body fit.

#include "builder/nucleic.h"

#include "model/atom.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nucleic;
using Vec3 = Eigen::Vector3d;

TEST(Duplex, ComplementReadsFiveToThree)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ATGC", "GCAT"}, {"AT", "AT"}, {"AAU", "ATT"}, {"GGGC", "GCCC"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(complement(QString::fromLatin1(c.first)).toStdString(), c.second);
}

TEST(Duplex, RestraintCountsPerSequence)
{
    struct Case {
        const char* seq;
        int ndis, ntor, nfilled;
    };
    // n P-P restraints, three hydrogen bonds per A, T, G or C residue, one
    // torsion slot per residue (empty for U).
    const Case cases[] = {{"ATGC", 4 + 12, 4, 4}, {"AT", 2 + 6, 2, 2}, {"AUG", 3 + 6, 3, 2}};
    for (const Case& c : cases) {
        StoreFixture s;
        NucBuilder nb(s.atom.get());
        QString why;
        // The restraints are set up for every sequence; a pairing the fit
        // cannot close is reported as such.
        const bool paired = nb.build_double(c.seq, BETA, &why);
        ASSERT_TRUE(paired || why.contains(QLatin1String("could not be paired")))
            << why.toStdString();
        EXPECT_EQ(nb.nfixdis, c.ndis) << c.seq;
        EXPECT_EQ(nb.nfixtor, c.ntor) << c.seq;
        int filled = 0;
        for (double k : nb.fixtor_const)
            filled += k != 0.0;
        EXPECT_EQ(filled, c.nfilled) << c.seq;
        int npp = 0;
        for (int i = 0; i < nb.nfixdis; ++i)
            if (s.atom->get_atomnum(nb.ifxstr[static_cast<size_t>(i)].first) == 15) {
                ++npp;
                EXPECT_DOUBLE_EQ(nb.fixdis[static_cast<size_t>(i)], 17.46);
            }
        EXPECT_EQ(npp, int(QString(c.seq).size()));
    }
}

TEST(Duplex, AdenineOfATGCPairsWithTheLastThymineOfGCAT)
{
    StoreFixture s;
    NucBuilder nb(s.atom.get());
    ASSERT_TRUE(nb.build_double("ATGC", BETA, nullptr));
    const Atom& at = *s.atom;
    // Restraints 1-3 are residue 0's hydrogen bonds: H61-O4, N1-H3, H2-O2.
    const std::pair<int, int> want[3] = {{1, 8}, {7, 1}, {1, 8}};
    for (int r = 0; r < 3; ++r) {
        const auto pr = nb.ifxstr[static_cast<size_t>(r + 1)];
        EXPECT_EQ(at.get_atomnum(pr.first), want[r].first);
        EXPECT_EQ(at.get_atomnum(pr.second), want[r].second);
        EXPECT_EQ(at.get_molecule(pr.first), nb.mol0);
        EXPECT_EQ(at.get_molecule(pr.second), nb.mol1);
    }
    // The partner phosphorus is the fourth (last) of the second strand.
    int last = -1;
    for (int i = 0; i < at.get_natom(); ++i)
        if (at.get_atomnum(i) == 15 && at.get_molecule(i) == nb.mol1)
            last = i;
    EXPECT_EQ(nb.ifxstr[0].second, last);
}

TEST(Duplex, GradientOfTheRigidBodyEnergyMatchesDifferences)
{
    StoreFixture s;
    NucBuilder nb(s.atom.get());
    ASSERT_TRUE(nb.build_double("ATGC", BETA, nullptr));
    std::vector<double> xx(12), g(12), gp(12);
    for (int st = 0; st < 2; ++st)
        for (int j = 0; j < 6; ++j)
            xx[static_cast<size_t>(6 * st + j)] = nb.rbc[j][st] + 0.05 * (j + 1) * (st ? -1 : 1);
    nb.watson1(xx, g);
    for (size_t i = 0; i < 12; ++i) {
        const double h = 1e-6;
        std::vector<double> a = xx, b = xx;
        a[i] += h;
        b[i] -= h;
        const double d = (nb.watson1(a, gp) - nb.watson1(b, gp)) / (2 * h);
        EXPECT_NEAR(g[i], d, 1e-4 * (1.0 + std::fabs(d))) << "variable " << i;
    }
}

TEST(Duplex, FitMovesTheStrandsRigidlyAndPairsTheBases)
{
    StoreFixture s;
    // A molecule already on screen, which the fit must leave alone.
    testmol::Mol water{{{"O", 30, 0, 0}, {"H", 30.96, 0, 0}, {"H", 29.76, 0.93, 0}},
                       {{0, 1, 1}, {0, 2, 1}}};
    testmol::add_to_store(*s.atom, water);
    const std::vector<Vec3> waterBefore = {s.atom->get_coord(0), s.atom->get_coord(1),
                                           s.atom->get_coord(2)};

    // The same two strands, as built before any fit, for the distances.
    StoreFixture ref;
    NucBuilder rb(ref.atom.get());
    ref.atom->increment_molecule();
    rb.build_one_strand("ATGC", DNA, BETA);
    ref.atom->increment_molecule();
    rb.build_one_strand("GCAT", DNA, BETA);

    NucBuilder nb(s.atom.get());
    ASSERT_TRUE(nb.build_double("ATGC", BETA, nullptr));
    const Atom& at = *s.atom;
    ASSERT_EQ(at.get_natom(), 3 + ref.atom->get_natom());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(at.get_coord(i), waterBefore[static_cast<size_t>(i)]);

    // Intra-strand distances as built.
    const int n = ref.atom->get_natom();
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (ref.atom->get_molecule(i) != ref.atom->get_molecule(j))
                continue;
            const double d0 = (ref.atom->get_coord(i) - ref.atom->get_coord(j)).norm();
            const double d1 = (at.get_coord(i + 3) - at.get_coord(j + 3)).norm();
            worst = std::max(worst, std::fabs(d0 - d1));
        }
    EXPECT_LT(worst, 1e-6);

    // The restraint energy at the start (the strands placed by the reference
    // frame, before minimising) against the end.
    NucBuilder start(s.atom.get());
    start.mol0 = nb.mol0;
    start.mol1 = nb.mol1;
    start.nfixdis = nb.nfixdis;
    start.ifxstr = nb.ifxstr;
    start.fixdis = nb.fixdis;
    start.fixconst = nb.fixconst;
    start.nfixtor = nb.nfixtor;
    start.ifxtor = nb.ifxtor;
    start.fixtor_angle = nb.fixtor_angle;
    start.fixtor_const = nb.fixtor_const;
    start.degeom.assign(static_cast<size_t>(at.get_natom()), tripleF{0, 0, 0});
    const double eEnd = start.ocvm_grad();
    // Start energy: the strands as built (second one shifted by 15 Å).
    StoreFixture u;
    testmol::add_to_store(*u.atom, water);
    NucBuilder ub(u.atom.get());
    u.atom->increment_molecule();
    ub.build_one_strand("ATGC", DNA, BETA);
    u.atom->increment_molecule();
    const int f1 = u.atom->get_natom();
    ub.build_one_strand("GCAT", DNA, BETA);
    for (int i = f1; i < u.atom->get_natom(); ++i) {
        u.atom->set_x(i, u.atom->get_x(i) + 15);
        u.atom->set_y(i, u.atom->get_y(i) + 15);
        u.atom->set_z(i, u.atom->get_z(i) + 15);
    }
    NucBuilder us(u.atom.get());
    us.nfixdis = nb.nfixdis;
    us.ifxstr = nb.ifxstr;
    us.fixdis = nb.fixdis;
    us.fixconst = nb.fixconst;
    us.nfixtor = nb.nfixtor;
    us.ifxtor = nb.ifxtor;
    us.fixtor_angle = nb.fixtor_angle;
    us.fixtor_const = nb.fixtor_const;
    us.degeom.assign(static_cast<size_t>(u.atom->get_natom()), tripleF{0, 0, 0});
    const double eStart = us.ocvm_grad();
    EXPECT_LT(eEnd, eStart);

    // The pairs: hydrogen bonds and phosphorus distances.
    double worstHb = 0, worstPP = 0;
    for (int i = 0; i < nb.nfixdis; ++i) {
        const auto pr = nb.ifxstr[static_cast<size_t>(i)];
        const double d = (at.get_coord(pr.first) - at.get_coord(pr.second)).norm();
        if (at.get_atomnum(pr.first) == 15)
            worstPP = std::max(worstPP, std::fabs(d - 17.46));
        else
            worstHb = std::max(worstHb, d);
    }
    RecordProperty("worst_hbond", std::to_string(worstHb));
    RecordProperty("worst_pp_deviation", std::to_string(worstPP));
    std::printf("duplex ATGC (B): longest restrained H...N/O %.3f A, largest P-P deviation %.3f A\n",
                worstHb, worstPP);
    // The restraints' own minimum (the same from 40 random starts): the P-P
    // restraints pull the strands 0.5-0.6 Å closer than 17.46 Å against the
    // hydrogen bonds, and the longest restrained H...O, the H2...O2 of the
    // second pair (T-A), ends at 2.61 Å.
    EXPECT_LT(worstHb, 2.65);
    EXPECT_LT(worstPP, 1.0);
}

TEST(Duplex, BothStrandsGetTheirBondOrdersAndNoOverlapMessage)
{
    // The two strands start in the same frame; bond perception of the second
    // must not meet the first.
    StoreFixture s;
    RecordingPrompt rp;
    NucBuilder nb(s.atom.get());
    ASSERT_TRUE(nb.build_double("ATGC", BETA, nullptr));
    EXPECT_TRUE(rp.asked.empty());
    const Atom& at = *s.atom;
    int doubles[2] = {0, 0};
    for (int i = 0; i < at.get_natom(); ++i)
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            if (at.get_iat(i, j) > i && at.get_bo(i, j) == 2)
                ++doubles[at.get_molecule(i) == nb.mol0 ? 0 : 1];
    // ATGC and GCAT hold the same bases: the same number of double bonds.
    EXPECT_GT(doubles[0], 4);
    EXPECT_EQ(doubles[0], doubles[1]);
}
