// Monte Carlo docking under MMFF94: the number of trials, the Metropolis test,
// exact undoing of rejected moves, the minimisation interval, the progress
// cadence, a stop, reproducibility, and dimers against RDKit's minima.

#include "compute/dock.h"
#include "compute/md_fixture.h"
#include "model/fix.h"
#include "model/progress.h"

#include <QProcess>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// A Dock bound to the fixture's atoms and calculation, with a null progress object, so runs must
// work without one. Tests that count lines or stop a run make their own Dock instead.
struct DockRun : MdFixture {
    Dock dock{atom.get(), compute.get(), nullptr};
};

// The run makes one trial more than the step count, so zero steps still give one.
TEST(Docking, ZeroStepsMakeOneTrial)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    // The file holds two waters, yet the count is 1; compare the ethanol test, where a single
    // molecule makes docking do nothing.
    ASSERT_EQ(s.atom->get_nmolecule(), 1);
    const double e0 = s.fresh_energy();
    s.dock.set_numStep(0);
    s.dock.run_dock();
    EXPECT_EQ(s.dock.get_ntrial(), 1);
    // The starting arrangement counts as a candidate, so the lowest energy can't end above it; the
    // margin only absorbs rounding.
    EXPECT_LE(s.dock.get_elow(), e0 + 1e-9);
}

TEST(Docking, MetropolisAcceptance)
{
    Dock d(nullptr, nullptr, nullptr);
    // Needs no store: the decision alone.
    EXPECT_EQ(d.accept(0.0, -1.0), 1);
    // A tie has its own code, 2, apart from the 1 of a lower energy. Callers must therefore test
    // for a positive result, not for 1.
    EXPECT_EQ(d.accept(-3.0, -3.0), 2);
    int accepted = 0;
    const int n = 200000;
    for (int k = 0; k < n; ++k)
        accepted += d.accept(0.0, 1.0);
    // Summing the results counts acceptances only because an accepted rise returns 1. The expected
    // share is exp(-1.678), about 0.187; with 200000 draws its standard deviation is near 0.0009,
    // so 0.004 leaves more than four of them.
    EXPECT_NEAR(double(accepted) / n, std::exp(-1000.0 / 596.1), 0.004);
}

TEST(Docking, RejectedTrialsPutTheCoordinatesBackExactly)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    std::vector<double> before;
    int rejected = 0, accepted = 0;
    // The observer gets a negative outcome before the move, 0 after a rejection and a positive
    // code after an acceptance. Coordinates are compared exactly, so moving back by the opposite
    // step would fail through rounding; the old values must be restored.
    s.dock.set_trial_observer([&](int, int outcome, double) {
        if (outcome < 0) {
            before = s.coords();
        } else if (outcome == 0) {
            ++rejected;
            EXPECT_EQ(s.coords(), before);
        } else {
            ++accepted;
        }
    });
    s.dock.set_numStep(400);
    s.dock.set_xyzDist(1.5);
    s.dock.run_dock();
    // Without enough outcomes of both kinds the check inside the observer could pass having hardly
    // run.
    EXPECT_GT(rejected, 10);
    EXPECT_GT(accepted, 10);
}

TEST(Docking, MinimisationIntervalAndProgressCadence)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    // With every atom fixed the minimiser has nothing to move and returns at
    // once; the trials still move the molecules.
    for (int i = 0; i < s.atom->get_natom(); ++i)
        s.fixed->set_fixed_atoms(i);
    struct Count : Progress {
        int lines = 0;
        void text(const QString&) override { ++lines; }
    } progress;
    Dock d(s.atom.get(), s.compute.get(), &progress);
    int screens = 0;
    QObject::connect(&d, &Dock::updateScreen, [&] { ++screens; });
    d.set_minFlag(true);
    d.set_minStep(500);
    d.run_dock();  // 5000 steps: 5001 trials
    EXPECT_EQ(d.get_ntrial(), 5001);
    // The interval picks the trials left out, not those done: 5000 / 500 = 10 go without, so the
    // count is 4991. Screen updates and text lines likewise miss 50 trials and come to 4951.
    EXPECT_EQ(d.get_nminimize(), 5001 - 10);
    EXPECT_EQ(screens, 5001 - 50);
    EXPECT_EQ(progress.lines, 5001 - 50);
}

// Refusal must come before the first trial: no trial counted, coordinates untouched and one
// message to the user.
TEST(Docking, ZeroIntervalIsRefused)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    const auto start = s.coords();
    s.dock.set_minFlag(true);
    s.dock.set_minStep(0);
    s.dock.run_dock();
    EXPECT_EQ(s.dock.get_ntrial(), 0);
    EXPECT_EQ(s.coords(), start);
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_EQ(s.prompts.asked[0].title, QString("Dock"));
}

TEST(Docking, OneMoleculeDoesNothing)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    const auto start = s.coords();
    s.dock.run_dock();
    EXPECT_EQ(s.dock.get_ntrial(), 0);
    EXPECT_EQ(s.coords(), start);
    // Unlike the zero interval, having nothing to dock against ends the run silently.
    EXPECT_TRUE(s.prompts.asked.empty());
}

// Asks for a stop once yield has been called limit times. With limit left at 0 the first query
// already stops the run.
struct StopAfter : Progress {
    int yields = 0, limit = 0;
    void yield() override { ++yields; }
    bool stop_requested() override { return yields >= limit; }
};

TEST(Docking, AfterAStopTheBestArrangementStays)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    StopAfter p;
    p.limit = 150;
    Dock d(s.atom.get(), s.compute.get(), &p);
    // Starts from the energy before docking, since the run may end with nothing better than its
    // start.
    double lowest = s.fresh_energy();
    d.set_trial_observer([&](int, int outcome, double e) {
        if (outcome > 0)
            lowest = std::min(lowest, e);
    });
    d.set_xyzDist(2.0);  // molecules move far: the pair lists must follow
    d.run_dock();
    EXPECT_LT(d.get_ntrial(), 5001);
    // The stop is counted in yields, not trials, so the bound sits a little under the limit of
    // 150.
    EXPECT_GE(d.get_ntrial(), 140);
    EXPECT_DOUBLE_EQ(d.get_elow(), lowest);
    // Recomputed from the coordinates in the store, this shows the best arrangement was put back,
    // not just the last accepted one left in place.
    EXPECT_NEAR(s.fresh_energy(), lowest, 1e-8);
}

TEST(Docking, NewObjectsRepeatTheirRun)
{
    DockRun s;
    MD_REQUIRE_FIELD(s);
    std::vector<std::vector<double>> result;
    for (int run = 0; run < 2; ++run) {
        // Seeds the C library generator differently in each run, 5 then 6, and draws from it. The
        // results can only agree if a new Dock starts from a fixed seed of its own.
        std::srand(run + 5);
        (void)std::rand();
        ASSERT_TRUE(s.read("water_pair.sdf"));
        Dock d(s.atom.get(), s.compute.get(), nullptr);
        d.set_numStep(300);
        d.run_dock();
        result.push_back(s.coords());
    }
    EXPECT_EQ(result[0], result[1]);
}

// O-H...O angle of the hydrogen bond between the two waters (atoms 0-2, 3-5).
double hbond_angle(const MdFixture& s)
{
    const double oo = s.distance(0, 3);
    double best = 0.0;
    for (auto [o, h, acc] : {std::array<int, 3>{0, 1, 3}, {0, 2, 3}, {3, 4, 0}, {3, 5, 0}}) {
        // A hydrogen no nearer the acceptor than its own oxygen points away and is skipped. If
        // none qualifies the function returns 0, which fails the test's 160 degree bound.
        if (s.distance(h, acc) >= oo)
            continue;
        const double a = s.distance(o, h), b = s.distance(h, acc);
        const double c = s.distance(o, acc);
        // Law of cosines for the angle at the hydrogen. With a = 1, b = 2 and c = 3 the cosine is
        // (1 + 4 - 9) / 4 = -1, a straight 180 degree bond.
        best = std::max(best, std::acos((a * a + b * b - c * c) / (2 * a * b)) * 180.0 / M_PI);
    }
    return best;
}

TEST(Docking, WaterDimerMatchesRdkit)
{
    QProcess py;
    py.start("/usr/bin/python3", {QString(ZIN_TEST_DATA) + "/../compute/rdkit_water_dimer.py"});
    // A missing interpreter, a script error or more than two minutes of waiting skips the test
    // rather than failing it.
    if (!py.waitForFinished(120000) || py.exitCode() != 0)
        GTEST_SKIP() << "needs RDKit";
    const QStringList ref = QString::fromUtf8(py.readAllStandardOutput()).split(' ');
    ASSERT_EQ(ref.size(), 3);
    const double ref_bind = ref[0].toDouble(), ref_oo = ref[1].toDouble();

    DockRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water.sdf"));
    s.compute->set_output_level(false);
    s.compute->do_minimize();
    const double e_water = s.fresh_energy();

    ASSERT_TRUE(s.read("water_pair.sdf"));
    // Confirms the waters start well apart, so the hydrogen bond found later is the work of
    // docking.
    ASSERT_NEAR(s.distance(0, 3), 6.0, 0.01);
    s.dock.set_numStep(300);
    s.dock.set_minFlag(true);
    s.dock.run_dock();
    // Binding energy is the pair less two relaxed waters, hence the single molecule minimised
    // above; it is negative when the pair is bound.
    const double bind = s.fresh_energy() - 2.0 * e_water;
    EXPECT_NEAR(bind, ref_bind, 0.2);
    EXPECT_NEAR(s.distance(0, 3), ref_oo, 0.05);
    EXPECT_GT(hbond_angle(s), 160.0);
}

// The lowest MMFF94 energy of each dimer, found by RDKit from many random
// starts (dimer_minima.ref, written by make_dimers.py).
std::map<std::string, double> rdkit_minima()
{
    std::map<std::string, double> out;
    std::ifstream in(MdFixture::data("dimer_minima.ref"));
    std::string name;
    double e = 0.0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream row(line);
        // Blank lines, comments and rows without a name and a number are passed over. If a name
        // occurs twice the later row wins.
        if (line.empty() || line[0] == '#' || !(row >> name >> e))
            continue;
        out[name] = e;
    }
    return out;
}

class DockedDimer : public ::testing::TestWithParam<const char*> {};

// With the dialog's settings, from two monomers 7 A apart, a run reaches the
// dimer minimum in at least 4 of 5 seeds.
TEST_P(DockedDimer, ReachesTheRdkitMinimum)
{
    const std::string name = GetParam();
    const auto minima = rdkit_minima();
    ASSERT_EQ(minima.count(name), 1u);
    const double ref = minima.at(name);
    int reached = 0;
    std::string found;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        DockRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read(name + "_apart.sdf"));
        ASSERT_EQ(s.atom->get_nmolecule(), 1);
        s.dock.set_seed(seed);
        s.dock.run_dock();
        const double e = s.fresh_energy();
        // The reported lowest energy must belong to the coordinates left in the store.
        EXPECT_NEAR(s.dock.get_elow(), e, 1e-6);
        // A run may end at most 0.05 below the reference and still pass, and counts as reached
        // when less than 0.5 above it. Anything lower means that the reference isn't the true
        // minimum or that the two energies disagree.
        EXPECT_GT(e, ref - 0.05) << "below RDKit's minimum";
        found += " " + std::to_string(e);
        if (e < ref + 0.5)
            ++reached;
    }
    EXPECT_GE(reached, 4) << name << ": RDKit " << ref << ", docked" << found;
}

// Each name needs a row in dimer_minima.ref and a file with the suffix _apart.sdf.
INSTANTIATE_TEST_SUITE_P(Dimers, DockedDimer,
                         ::testing::Values("formamide", "acetic_acid", "water", "benzene_water"));

}  // namespace
