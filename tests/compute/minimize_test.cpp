// The minimisers: quasi-Newton and truncated-Newton stages on a cluster of
// loose atoms held together by the MMFF94 van der Waals term, the stop request
// and fixed atoms.

#include "model/atom.h"
#include "model/progress.h"
#include "params/field.h"
#include "support/calc_fixture.h"
#include "support/mmff_rows.h"
#include "terms/derivs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Cluster : CalcFixture {
    // n loose carbons (MMFF94 type 1) on a jittered cubic lattice of spacing a.
    explicit Cluster(int n, double a = 4.6)
    {
        int k = 0;
        for (int x = 0; k < n; ++x)
            for (int y = 0; y < 3 && k < n; ++y)
                for (int z = 0; z < 3 && k < n; ++z, ++k) {
                    const double j = 0.3 * std::sin(1.7 * k);
                    const int i = -1 + atom->make_atom("C", a * x + j, a * y - j, a * z + 0.5 * j);
                    atom->set_mmff_type(i, 1);
                }
        testparams::add_mmff_vdw_rows(*params->vdw_k);
        ff->set_field(7);
        params->save_parameters(7);
    }
    double grms()
    {
        double s = 0.0;
        int na = 0;
        for (int i = 0; i < atom->get_natom(); ++i) {
            if (!atom->get_use(i))
                continue;
            ++na;
            for (int c = 0; c < 3; ++c)
                s += std::pow(compute->get_derivs()->detotal[i][c], 2);
        }
        return std::sqrt(s / na);
    }
};

// Records the progress lines; asks to stop after `stop_after` lines.
struct Recorder : Progress {
    int stop_after = 1 << 30;
    std::vector<std::pair<int, double>> steps;
    int yields = 0;
    void step(int iteration, double energy, double) override
    {
        steps.push_back({iteration, energy});
    }
    bool stop_requested() override { return static_cast<int>(steps.size()) >= stop_after; }
    void yield() override { ++yields; }
};

TEST(Minimize, ClusterReachesTheGradientTarget)
{
    Cluster s(13);
    Recorder rec;
    s.compute->set_output_window(&rec);
    s.compute->do_minimize();
    // Re-evaluate the final structure.
    ASSERT_TRUE(s.compute->setup_calculation());
    s.compute->gradient();
    const double e = s.compute->get_derivs()->get_total_energy();
    EXPECT_NEAR(e, s.compute->get_total_energy(), 1e-9);
    EXPECT_LT(s.grms(), 1e-3);
    s.compute->end_calculation();
    EXPECT_FALSE(rec.steps.empty());
    // The event loop runs at every energy evaluation, so at least once per
    // report and far more often than the reports come.
    EXPECT_GT(rec.yields, 5 * static_cast<int>(rec.steps.size()));
    const std::string log = s.log();
    EXPECT_NE(log.find("\nInitial Energy : "), std::string::npos);
    EXPECT_NE(log.find("Minimize \n"), std::string::npos);
    // One head line per stage: "Minimize" once, then the second stage's own.
    EXPECT_EQ(log.find("Minimize \n"), log.rfind("Minimize \n"));
    EXPECT_LT(log.find("Minimize \n"), log.find("Truncated Newton stage\n"));
    EXPECT_NE(log.find("\nFinal Energy : "), std::string::npos);
    EXPECT_LT(log.find("Initial Energy"), log.find("Final Energy"));
}

TEST(Minimize, MinimumDoesNotDependOnAtomOrder)
{
    // The same start in two atom orders ends at the same energy.
    Cluster a(8), b(8);
    for (int i = 0; i < 8; ++i) {
        const int j = 7 - i;
        b.atom->set_x(i, a.atom->get_x(j));
        b.atom->set_y(i, a.atom->get_y(j));
        b.atom->set_z(i, a.atom->get_z(j));
    }
    a.compute->do_minimize();
    b.compute->do_minimize();
    EXPECT_NEAR(a.compute->get_total_energy(), b.compute->get_total_energy(), 1e-6);
}

TEST(Minimize, StopRequestEndsAtTheNextTest)
{
    Cluster s(27, 3.2);
    Recorder rec;
    rec.stop_after = 1;
    s.compute->set_output_window(&rec);
    // Squeezed, so the first stage has work to do; after the first report the
    // request is seen at the next test and nothing more runs or reports.
    s.compute->do_minimize();
    ASSERT_EQ(rec.steps.size(), 1u);
    EXPECT_EQ(s.compute->get_stopJob(), 1);
    // The structure holds the coordinates of the last evaluation, and the final
    // energy is theirs.
    ASSERT_TRUE(s.compute->setup_calculation());
    EXPECT_NEAR(s.compute->energy(), s.compute->get_total_energy(), 1e-9);
    s.compute->end_calculation();
}

TEST(Minimize, NothingToMoveReturnsAtOnce)
{
    Cluster s(4);
    for (int i = 0; i < 4; ++i)
        s.fixed->set_fixed_atoms(i);
    const double x0 = s.atom->get_x(2);
    s.compute->do_minimize();
    EXPECT_EQ(s.atom->get_x(2), x0);
    EXPECT_FALSE(std::isnan(s.compute->get_total_energy()));
}

TEST(Minimize, FixedAtomsStayWhereTheyAre)
{
    Cluster s(10);
    s.fixed->set_fixed_atoms(0);
    s.fixed->set_fixed_atoms(5);
    const double x0 = s.atom->get_x(0), z5 = s.atom->get_z(5);
    s.compute->do_minimize();
    EXPECT_EQ(s.atom->get_x(0), x0);
    EXPECT_EQ(s.atom->get_z(5), z5);
    ASSERT_TRUE(s.compute->setup_calculation());
    s.compute->gradient();
    EXPECT_LT(s.grms(), 1e-3);
    s.compute->end_calculation();
}

TEST(Minimize, OutputOffWritesNothing)
{
    Cluster s(6);
    Recorder rec;
    s.compute->set_output_window(&rec);
    s.compute->set_output_level(false);
    ASSERT_TRUE(s.compute->setup_calculation());
    s.compute->minimize();
    s.compute->end_calculation();
    EXPECT_TRUE(rec.steps.empty());
    EXPECT_EQ(s.log(), "");
}

}  // namespace
