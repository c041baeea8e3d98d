// Automatic marking of pi atoms (Atom::bbchk) and the pi system the pi-SCF
// objects build from the marks: fragments, pi bonds, pi torsions, pivA, and
// marks that cannot take part.

#include "model/atom.h"
#include "model/progress.h"
#include "params/field.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "support/pi_fixture.h"
#include "terms/torsions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<int> marked(const Atom& a)
{
    std::vector<int> r;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_flags(i) & atomflag::PI)
            r.push_back(i);
    return r;
}

struct MarkCase {
    const char* mol;
    int field;
    std::vector<int> expected;  // 0-based atoms left marked
};

TEST(PiMarking, ConjugatedChainsAndRings)
{
    const MarkCase cases[] = {
        // Butadiene: no aromatic atom, marked by the chain of four alone.
        {"butadiene", ffid::TKF, {0, 1, 2, 3}},
        {"butadiene", ffid::MM3, {0, 1, 2, 3}},
        // A chain of three pi atoms (O=C-N) is no conjugated system.
        {"formamide", ffid::TKF, {}},
        // Penta-1,2,4-triene: the chain marks all five, the allene centre and
        // its two neighbours lose the mark again, leaving the vinyl end.
        {"pentatriene", ffid::TKF, {3, 4}},
        // Aromatic rings: the ring atoms and their pi neighbours.
        {"styrene", ffid::TKF, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"pyridine", ffid::MM3, {0, 1, 2, 3, 4, 5}},
        // Under MMFF94 nothing is a pi atom.
        {"benzene", ffid::MMFF94, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mol) + " field " + std::to_string(c.field));
        PiFixture f;
        ASSERT_TRUE(f.read(c.mol));
        f.ff->set_field_type(c.field);
        EXPECT_TRUE(f.atom->bbchk(false));
        EXPECT_EQ(marked(*f.atom), c.expected);
    }
}

TEST(PiMarking, SpreadingFollowsAtomOrder)
{
    // O=C-N of formamide with the aromatic mark on one end: the marked end
    // spreads to its neighbour, which spreads on only when it comes later in
    // the pass.
    for (const bool fromNitrogen : {false, true}) {
        PiFixture f;
        ASSERT_TRUE(f.read("formamide"));
        f.ff->set_field_type(ffid::TKF);
        int n = -1, c = -1, o = -1;
        for (int i = 0; i < f.atom->get_natom(); ++i) {
            if (f.atom->get_atomnum(i) == 7) n = i;
            if (f.atom->get_atomnum(i) == 6) c = i;
            if (f.atom->get_atomnum(i) == 8) o = i;
        }
        ASSERT_TRUE(n < c && c < o);  // N 0, C 1, O 2
        f.atom->set_flags(fromNitrogen ? n : o, atomflag::AROMATIC);
        ASSERT_TRUE(f.atom->bbchk(true));
        if (fromNitrogen)
            EXPECT_EQ(marked(*f.atom), (std::vector<int>{n, c, o}));
        else
            EXPECT_EQ(marked(*f.atom), (std::vector<int>{c, o}));
    }
}

TEST(PiMarking, LargeStructuresKeepTheirMarks)
{
    PiFixture f;
    f.ff->set_field_type(ffid::TKF);
    for (int i = 0; i < 1001; ++i)
        f.atom->make_atom("C", 3.0 * (i % 10), 3.0 * ((i / 10) % 10), 3.0 * (i / 100));
    f.atom->set_flags(5, atomflag::PI);
    f.atom->set_flags(700, atomflag::PI);
    EXPECT_FALSE(f.atom->bbchk(false));
    EXPECT_EQ(marked(*f.atom), (std::vector<int>{5, 700}));
}

TEST(PiSystem, TwoFragmentsLowestAtomFirst)
{
    PiFixture f;
    ASSERT_TRUE(f.read("bisbutadiene"));
    ASSERT_TRUE(f.setup(ffid::TKF));
    const Picalc* p = f.compute->get_picalc();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->get_nfrag(), 2);
    std::vector<int> a0, a1;
    for (const auto& pa : p->get_fraglist()[0].atlist) a0.push_back(pa.ia);
    for (const auto& pa : p->get_fraglist()[1].atlist) a1.push_back(pa.ia);
    EXPECT_EQ(a0, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(a1, (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(p->get_bondlist().size(), 6u);
    for (const auto& b : p->get_bondlist())
        EXPECT_EQ(b.ifrag, b.ia < 4 ? 0 : 1);
    f.compute->end_calculation();
}

TEST(PiSystem, CentralTorsionOfButadieneGetsTheAlkeneOffset)
{
    for (const auto& [field, pivA] : {std::pair{ffid::TKF, -0.09}, std::pair{ffid::MM3, -0.06}}) {
        PiFixture f;
        ASSERT_TRUE(f.read("butadiene"));
        ASSERT_TRUE(f.setup(field));
        const auto& tors = field == ffid::TKF ? f.compute->get_picalc()->get_torlist()
                                              : f.compute->get_picalcMM3()->get_torlist();
        int central = 0, others = 0;
        for (const auto& t : tors) {
            const QUAD q = f.compute->get_torsions()->get_i14(t.nt);
            const bool allCarbon = q.ia < 4 && q.id < 4;
            if (allCarbon) {
                ++central;
                EXPECT_DOUBLE_EQ(t.pivA, pivA);
            } else {
                ++others;
                EXPECT_DOUBLE_EQ(t.pivA, 0.0);
            }
        }
        EXPECT_EQ(central, 1);
        EXPECT_GT(others, 0);
        f.compute->end_calculation();
    }
}

TEST(PiSystem, MarksThatCannotTakePart)
{
    // A mark on an atom whose type has no pi row is dropped; one usable pi
    // atom gives no pi calculation and loses its mark too.
    PiFixture f;
    ASSERT_TRUE(f.read("butadiene"));
    f.atom->set_flags(0, atomflag::PI);
    f.atom->set_flags(4, atomflag::PI);  // a hydrogen
    ASSERT_TRUE(f.setup(ffid::TKF, false));
    EXPECT_EQ(f.ff->get_use_picalc(), 0);
    EXPECT_EQ(f.compute->get_picalc()->get_nfrag(), 0);
    EXPECT_TRUE(marked(*f.atom).empty());
    f.compute->end_calculation();

    // Two marked atoms with rows: a pi system of one bond.
    f.atom->set_flags(0, atomflag::PI);
    f.atom->set_flags(1, atomflag::PI);
    f.atom->set_flags(4, atomflag::PI);
    ASSERT_TRUE(f.setup(ffid::TKF, false));
    EXPECT_EQ(f.ff->get_use_picalc(), 1);
    EXPECT_EQ(marked(*f.atom), (std::vector<int>{0, 1}));
    EXPECT_EQ(f.compute->get_picalc()->get_bondlist().size(), 1u);
    f.compute->end_calculation();
}

}  // namespace

namespace {

TEST(PiSystem, ElementsBeyondArgonAreLeftOut)
{
    // The overlap integrals know Z 1-18: a marked atom of a heavier element
    // (here an end carbon of butadiene made selenium) is left out with one
    // message, the rest of the chain keeps its pi calculation.
    PiFixture f;
    ASSERT_TRUE(f.read("hexatriene"));
    ASSERT_TRUE(f.setup(ffid::TKF));
    f.compute->end_calculation();
    std::vector<int> before = marked(*f.atom);
    ASSERT_EQ(before.size(), 6u);
    f.atom->set_atomnum(before[0], 34);
    // The note is the user's, on the driver's output page, not the terminal's.
    struct Lines : Progress {
        QStringList lines;
        void text(const QString& line) override { lines << line; }
    } page;
    f.compute->set_output_window(&page);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.setup(ffid::TKF, false));
    const std::string out = testing::internal::GetCapturedStdout();
    f.compute->set_output_window(nullptr);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(page.lines.contains(QString::fromStdString(
        "Pi atoms beyond argon left out of the pi system: Se(" + std::to_string(before[0] + 1) +
        ")")))
        << page.lines.join('\n').toStdString();
    const auto after = marked(*f.atom);
    EXPECT_EQ(after, std::vector<int>(before.begin() + 1, before.end()));
    EXPECT_EQ(f.ff->get_use_picalc(), 1);
    EXPECT_TRUE(std::isfinite(f.compute->energy()));
    f.compute->end_calculation();
}

}  // namespace
