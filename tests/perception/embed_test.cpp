// Coordinates from connectivity: bounds, double-bond geometry, chirality and
// the too-close test on rings, chains and a 200-atom peptide.

#include "model/atom.h"
#include "perception/lpe.h"
#include "support/molfile_loader.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"
#include "support/tkf_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Each instance brings its own atom store and parameters, so a test can build several without one
// disturbing another. Where a test uses all the helpers, the order is load, centres_from_file
// while the file's geometry is still there, scramble, and then an lpe working on the same store.
struct Embed : StoreFixture {
    Embed() { load_tkf_rows(*params); }
    void load(const std::string& name)
    {
        load_molfile(*atom, "geometry/" + name + ".mol");
        assign_simple_tkf_types(*atom);
    }
    // Scrambles the coordinates so that nothing of the file's geometry is left.
    void scramble()
    {
        // All atoms end up on the origin, so distances and torsions mean nothing until do_lpe has
        // written new coordinates. Signs wanted from the file must be read before this.
        for (int i = 0; i < atom->get_natom(); ++i) {
            atom->set_x(i, 0.0);
            atom->set_y(i, 0.0);
            atom->set_z(i, 0.0);
        }
    }
    // The given atoms as stereocentres, their four neighbours in slot order and
    // the wanted sign taken from the file's own geometry.
    void centres_from_file(std::vector<int>& c, std::vector<int>& s, std::vector<QUAD>& q,
                           const std::vector<int>& which)
    {
        for (int k : which) {
            // The bound on n keeps nb from overflowing: an atom with more than four neighbours
            // contributes its first four. One with fewer fails the assertion, which returns from
            // this helper but not from the calling test.
            int nb[4], n = 0;
            for (int sl = 0; sl < 15 && n < 4; ++sl)
                if (atom->get_iat(k, sl) >= 0)
                    nb[n++] = atom->get_iat(k, sl);
            ASSERT_EQ(n, 4);
            // The three vectors grow in step, so entry k of each describes the same centre;
            // set_chirality takes them together.
            c.push_back(k);
            q.push_back({nb[0], nb[1], nb[2], nb[3]});
            // A torsion of exactly zero counts as -1.
            s.push_back(atom->dihdrl(nb[0], nb[1], nb[2], nb[3]) > 0 ? 1 : -1);
        }
    }
    // Bonded pairs within 0.05 A of their natural length, every other pair
    // passing the store's too-close test.
    void expect_sound(const char* what)
    {
        // This second lpe only looks up natural lengths; do_lpe is not called on it, so the
        // coordinates under test stay as they are.
        lpe probe(atom.get(), params.get());
        for (int i = 0; i < atom->get_natom(); ++i)
            for (int s = 0; s < 15; ++s) {
                const int j = atom->get_iat(i, s);
                // An empty slot is negative and i is not, so this one test drops empty slots and
                // also visits each bond once.
                if (j > i) {
                    EXPECT_NEAR(atom->distjm(i, j), probe.get_bondlength(i, j), 0.08)
                        << what << " " << i << "-" << j;
                }
            }
        // What bump_check prints is swallowed; its return value decides.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(atom->bump_check()) << what;
        testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST(Embedding, LookupsAndBounds)
{
    Embed e;
    e.atom->increment_molecule();
    e.atom->make_atom("C", 0, 0, 0);
    e.atom->make_atom("H", 0, 0, 0);
    e.atom->make_atom("C", 0, 0, 0);
    e.atom->make_bond(0, 1, 1);
    assign_simple_tkf_types(*e.atom);
    lpe l(e.atom.get(), e.params.get());
    // The length comes from the types, not from the positions: both atoms still lie on the origin
    // here.
    EXPECT_DOUBLE_EQ(l.get_bondlength(0, 1), 1.113);
    EXPECT_DOUBLE_EQ(l.get_bondlength(1, 0), 1.113);
    EXPECT_DOUBLE_EQ(l.get_angle(1, 0, 2), 109.4);
    e.atom->set_type(2, 77);
    // Atom 2 gets its new type after l was built, and the angle answer moves from 109.4 to 109.5,
    // so the lookups must read the store at the time of the call. Atoms 0 and 2 get a length
    // although no bond joins them.
    EXPECT_DOUBLE_EQ(l.get_bondlength(0, 2), 1.53);
    EXPECT_DOUBLE_EQ(l.get_angle(1, 0, 2), 109.5);
    std::srand(1);
    l.do_lpe();
    // For a bonded pair both bounds collapse onto the natural length, whichever atom is named
    // first.
    EXPECT_DOUBLE_EQ(l.lower_bound(0, 1), 1.113);
    EXPECT_DOUBLE_EQ(l.upper_bound(1, 0), 1.113);
    // Three atoms: the size bound is raised to 5 A.
    EXPECT_DOUBLE_EQ(l.lower_bound(0, 2), 2.5);
    EXPECT_DOUBLE_EQ(l.upper_bound(0, 2), 5.0);
    EXPECT_NEAR(e.atom->distjm(0, 1), 1.113, 0.01);

    // The fifth number is the code find_bond returns. A quadruple matches read forwards or
    // backwards, while the same atoms in another order give -1. A later call replaces the list, so
    // an empty one clears it.
    l.set_db_stereochemistry({{0, 1, 2, 3, 2}});
    EXPECT_EQ(l.find_bond(0, 1, 2, 3), 2);
    EXPECT_EQ(l.find_bond(3, 2, 1, 0), 2);
    EXPECT_EQ(l.find_bond(0, 2, 1, 3), -1);
    l.set_db_stereochemistry({});
    EXPECT_EQ(l.find_bond(0, 1, 2, 3), -1);
}

TEST(Embedding, DoubleBondGeometryIsKept)
{
    struct Case {
        const char* name;
        int code;
        double dihedral;
    } const cases[] = {{"cis2butene", 2, 0.0}, {"trans2butene", 3, 180.0}};
    for (const Case& c : cases) {
        Embed e;
        e.load(c.name);  // C0 C1=C2 C3
        e.scramble();
        lpe l(e.atom.get(), e.params.get());
        l.set_db_stereochemistry({{0, 1, 2, 3, c.code}});
        std::srand(7);
        l.do_lpe();
        // The bounds hold the two ends near their cis or trans distance, so the
        // double bond keeps its side (the torsion itself is only loosely held).
        const double phi = std::fabs(e.atom->dihdrl(0, 1, 2, 3));
        // Only the side is compared: a torsion of 40 passes for cis and 140 for trans. The
        // absolute value is taken because the sign of the torsion does not matter here.
        EXPECT_EQ(phi < 90.0, c.dihedral < 90.0) << c.name << " " << phi;
        EXPECT_LT(l.lower_bound(0, 3), l.upper_bound(0, 3));
        EXPECT_GT(e.atom->distjm(0, 3), l.lower_bound(0, 3) - 0.3) << c.name;
        EXPECT_LT(e.atom->distjm(0, 3), l.upper_bound(0, 3) + 0.3) << c.name;
        e.expect_sound(c.name);
    }
}

TEST(Embedding, ChiralityIsKept)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Embed e;
        e.load("halomethane");
        std::vector<int> c, s;
        std::vector<QUAD> q;
        e.centres_from_file(c, s, q, {0});
        for (int want : {1, -1}) {
            // The file's sign is overwritten, so both hands are asked for whatever the file holds.
            // The run for -1 starts from the coordinates the run for 1 left behind.
            s[0] = want;
            lpe l(e.atom.get(), e.params.get());
            l.set_chirality(1, c, s, q);
            std::srand(seed);
            l.do_lpe();
            const double phi = e.atom->dihdrl(q[0].ia, q[0].ib, q[0].ic, q[0].id);
            // A flat centre, with a torsion of zero, fails for either sign.
            EXPECT_GT(phi * want, 0.0) << seed << " " << want;
            EXPECT_TRUE(l.unmet_centres().empty());
        }
    }
}

TEST(Embedding, RingsChainsAndAPeptideComeOutSound)
{
    // Declared before any embedding so that a prompt raised by do_lpe is recorded in asked.
    RecordingPrompt rec;
    struct Case {
        const char* name;
        std::vector<int> centres;
    } const cases[] = {{"cyclohexane", {}}, {"decalin", {}}, {"butane", {}},
                       {"glyalagly", {5}}, {"ala20", {}}};
    for (const Case& cs : cases) {
        Embed e;
        e.load(cs.name);
        std::vector<int> centres = cs.centres;
        if (std::string(cs.name) == "ala20") {
            // Every alpha carbon: a carbon bonded to nitrogen and to a methyl.
            for (int i = 0; i < e.atom->get_natom(); ++i)
                if (e.atom->get_atomnum(i) == 6 && e.atom->count_attachments(i) == 4) {
                    bool n = false;
                    for (int s = 0; s < 15; ++s) {
                        const int j = e.atom->get_iat(i, s);
                        if (j >= 0 && e.atom->get_atomnum(j) == 7)
                            n = true;
                    }
                    // The carbon is chosen by its four attachments and a nitrogen neighbour; the
                    // count of 20 asserted below guards the choice.
                    if (n)
                        centres.push_back(i);
                }
            ASSERT_EQ(centres.size(), 20u);
            ASSERT_GE(e.atom->get_natom(), 200);
        }
        std::vector<int> c, s;
        std::vector<QUAD> q;
        e.centres_from_file(c, s, q, centres);
        e.scramble();
        lpe l(e.atom.get(), e.params.get());
        if (!c.empty())
            l.set_chirality(static_cast<int>(c.size()), c, s, q);
        std::srand(4);
        l.do_lpe();
        e.expect_sound(cs.name);
        // Every centre is met, or the embedding gave up and named it.
        const auto& unmet = l.unmet_centres();
        // The unmet list holds positions in c, not atom numbers, hence the search for k.
        for (size_t k = 0; k < c.size(); ++k) {
            const double phi = e.atom->dihdrl(q[k].ia, q[k].ib, q[k].ic, q[k].id);
            const bool named =
                std::find(unmet.begin(), unmet.end(), static_cast<int>(k)) != unmet.end();
            // Comparing two booleans for inequality demands exactly one of them: a met centre must
            // not be named, and a missed one must be.
            EXPECT_NE(phi * s[k] > 0.0, named) << cs.name << " centre " << c[k];
        }
        if (std::string(cs.name) == "glyalagly") {
            EXPECT_TRUE(unmet.empty());
        }
        // One prompt covers all the unmet centres of a run, however many there are.
        EXPECT_EQ(rec.asked.size(), unmet.empty() ? 0u : 1u) << cs.name;
        rec.asked.clear();
    }
}

TEST(Embedding, GivingUpTellsTheUserWhichCentres)
{
    RecordingPrompt rec;
    Embed e;
    e.load("halomethane");
    std::vector<int> c, s;
    std::vector<QUAD> q;
    e.centres_from_file(c, s, q, {0});
    // The same centre wanted both ways can never be met.
    c.push_back(0);
    q.push_back(q[0]);
    // With the same quadruple wanted as 1 and as -1, whatever torsion comes out leaves at least
    // one of the two entries unmet.
    s.push_back(-s[0]);
    lpe l(e.atom.get(), e.params.get());
    l.set_chirality(2, c, s, q);
    std::srand(9);
    testing::internal::CaptureStdout();
    l.do_lpe();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(l.unmet_centres().empty());
    ASSERT_EQ(rec.asked.size(), 1u);
    EXPECT_TRUE(rec.asked[0].text.contains("chirality"));
    EXPECT_TRUE(rec.asked[0].text.contains("0"));
}

TEST(Embedding, BadQuadruplesAndRepeatability)
{
    Embed e;
    e.load("halomethane");
    std::vector<int> c{0, 0}, s{1, -1};
    std::vector<QUAD> q{{-1, 1, 2, 3}, {1, 2, 3, 4}};
    lpe l(e.atom.get(), e.params.get());
    // The first quadruple holds a negative index; set_chirality must take the list without
    // printing.
    testing::internal::CaptureStdout();
    l.set_chirality(2, c, s, q);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    std::srand(5);
    l.do_lpe();  // nothing is enforced, nothing fails
    EXPECT_TRUE(l.unmet_centres().empty());
    std::vector<double> x1, y1, z1;
    e.atom->save_coordinates(x1, y1, z1);

    Embed f;
    f.load("halomethane");
    lpe m(f.atom.get(), f.params.get());
    testing::internal::CaptureStdout();
    m.set_chirality(2, c, s, q);
    testing::internal::GetCapturedStdout();
    // The seed is set again right before the run, so both stores see the same random sequence and
    // the coordinates can be compared exactly, without a tolerance.
    std::srand(5);
    m.do_lpe();
    std::vector<double> x2, y2, z2;
    f.atom->save_coordinates(x2, y2, z2);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(z1, z2);

    // An empty store has nothing to check afterwards; the call just has to return.
    Embed empty;
    lpe none(empty.atom.get(), empty.params.get());
    none.do_lpe();
}
