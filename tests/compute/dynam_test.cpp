// Molecular dynamics under MMFF94: energy conservation without the heat bath,
// the bath temperature, held bonds to hydrogen, reproducible trajectories and
// samples, the log file, fixed atoms, and runs that must be refused.

#include "compute/dock.h"
#include "compute/dynam.h"
#include "compute/md_fixture.h"
#include "model/fix.h"
#include "model/progress.h"
#include "terms/bonds.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// Least-squares slope of y over its index.
double slope(const std::vector<double>& y)
{
    const double n = static_cast<double>(y.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sx += i;
        sy += y[i];
        sxx += double(i) * i;
        sxy += i * y[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

struct MdRun : MdFixture {
    Dynam dynam{atom.get(), compute.get(), nullptr};
};

TEST(Dynamics, EnergyIsConservedWithoutTheHeatBath)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    s.compute->set_output_level(false);
    s.compute->do_minimize();
    s.dynam.set_runtime(10000);  // 10 ps at 1 fs
    s.dynam.set_sample_temp(300.0);
    s.dynam.set_isothermal(false);
    std::vector<double> etot, temp;
    s.dynam.set_step_observer([&](int, double e, double, double, double t) {
        etot.push_back(e);
        temp.push_back(t);
    });
    s.dynam.run_dynam();
    ASSERT_EQ(etot.size(), 10000u);
    // 9 atoms, 6 held X-H bonds, overall motion removed.
    EXPECT_EQ(s.dynam.get_nconstraints(), 6);
    EXPECT_EQ(s.dynam.get_degrees_of_freedom(), 27 - 6 - 6);
    const double drift = slope(etot) * etot.size();
    EXPECT_LT(std::fabs(drift), 0.1) << "total energy drift over 10 ps";
    // Kinetic energy really moves: this is no frozen structure.
    double tmean = 0;
    for (double t : temp)
        tmean += t / temp.size();
    EXPECT_GT(tmean, 50.0);
}

TEST(Dynamics, HeatBathHoldsTheMeanTemperature)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("hexane.sdf"));
    ASSERT_EQ(s.atom->get_natom(), 20);
    s.dynam.set_runtime(20000);
    s.dynam.set_sample_temp(300.0);
    double sum = 0.0;
    int n = 0;
    s.dynam.set_step_observer([&](int istep, double, double, double, double t) {
        if (istep >= 10000) {
            sum += t;
            ++n;
        }
    });
    s.dynam.run_dynam();
    ASSERT_EQ(n, 10000);
    EXPECT_NEAR(sum / n, 300.0, 15.0);
    EXPECT_EQ(s.dynam.get_degrees_of_freedom(), 60 - 14 - 6);
}

TEST(Dynamics, HeatBathScalingAtZeroKelvin)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    // At 0 K every start velocity is zero.
    EXPECT_EQ(s.dynam.maxwell(12.011, 0.0), 0.0);
    s.dynam.set_runtime(1);
    s.dynam.run_dynam();
    const auto before = s.dynam.velocities();
    for (double t : {300.0, 0.001}) {  // below 0.01 K the bath takes 0.1 K
        auto v0 = s.dynam.velocities();
        s.dynam.temper(0.001, 0.0, t);
        const auto& v1 = s.dynam.velocities();
        for (std::size_t i = 0; i < v1.size(); ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(v1[i][j], v0[i][j] * std::sqrt(0.99), 1e-12);
    }
    EXPECT_FALSE(before.empty());
}

TEST(Dynamics, BondsToHydrogenStayAtTheirNaturalLength)
{
    for (const char* name : {"ethanol.sdf", "ethanol_hfirst.sdf"}) {
        SCOPED_TRACE(name);
        MdRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read(name));
        s.dynam.set_runtime(3000);
        int checked = 0;
        double worst = 0.0;
        s.dynam.set_step_observer([&](int istep, double, double, double, double) {
            if (istep % 50 != 0)
                return;
            const Bonds* b = s.compute->get_bonds();
            for (int k = 0; k < b->get_nbnd(); ++k) {
                const PAIR p = b->get_i12(k);
                if (s.atom->get_atomnum(p.ia) != 1 && s.atom->get_atomnum(p.ib) != 1)
                    continue;
                worst = std::max(worst, std::fabs(s.distance(p.ia, p.ib) - b->get_bl(k)));
                ++checked;
            }
        });
        s.dynam.run_dynam();
        EXPECT_EQ(s.dynam.get_nconstraints(), 6);
        EXPECT_EQ(checked, 60 * 6);
        EXPECT_LT(worst, 0.001);
    }
}

// After a step that removes overall motion the structure neither drifts nor
// turns: linear and angular momentum about the centre of mass are zero, also
// for a linear molecule (whose inertia tensor is singular).
TEST(Dynamics, OverallMotionIsRemoved)
{
    for (auto [name, dof] : {std::pair<const char*, int>{"ethanol.sdf", 15}, {"acetylene.sdf", 5}}) {
        SCOPED_TRACE(name);
        MdRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read(name));
        s.dynam.set_runtime(999);  // the last step, 998, removes overall motion
        s.dynam.run_dynam();
        ASSERT_EQ(s.dynam.get_steps_done(), 999);
        EXPECT_EQ(s.dynam.get_degrees_of_freedom(), dof);
        const auto& v = s.dynam.velocities();
        double p[3] = {0, 0, 0}, L[3] = {0, 0, 0}, rcm[3] = {0, 0, 0}, mt = 0, scale = 0;
        const int n = s.atom->get_natom();
        for (int i = 0; i < n; ++i) {
            const double m = s.atom->get_atomwt(i);
            mt += m;
            rcm[0] += m * s.atom->get_x(i);
            rcm[1] += m * s.atom->get_y(i);
            rcm[2] += m * s.atom->get_z(i);
        }
        for (double& c : rcm)
            c /= mt;
        for (int i = 0; i < n; ++i) {
            const double m = s.atom->get_atomwt(i);
            const double d[3] = {s.atom->get_x(i) - rcm[0], s.atom->get_y(i) - rcm[1],
                                 s.atom->get_z(i) - rcm[2]};
            for (int c = 0; c < 3; ++c) {
                p[c] += m * v[i][c];
                scale += m * std::fabs(v[i][c]);
            }
            L[0] += m * (d[1] * v[i][2] - d[2] * v[i][1]);
            L[1] += m * (d[2] * v[i][0] - d[0] * v[i][2]);
            L[2] += m * (d[0] * v[i][1] - d[1] * v[i][0]);
        }
        ASSERT_GT(scale, 0.0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(p[c] / scale, 0.0, 1e-12);
            EXPECT_NEAR(L[c] / scale, 0.0, 1e-9);
        }
        EXPECT_TRUE(s.all_finite());
    }
}

TEST(Dynamics, FixedAtomsStayWhereTheyAre)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    s.fixed->set_fixed_atoms(0);
    s.fixed->set_fixed_atoms(1);
    const auto start = s.coords();
    s.dynam.set_runtime(500);
    s.dynam.run_dynam();
    const auto end = s.coords();
    for (int i : {0, 1})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(end[3 * i + c], start[3 * i + c]);
    EXPECT_NE(end[3 * 2], start[3 * 2]);
    for (int i : {0, 1})
        for (double w : s.dynam.velocities()[i])
            EXPECT_EQ(w, 0.0);
    // Seven moving atoms, six held bonds, no overall motion removed.
    EXPECT_EQ(s.dynam.get_degrees_of_freedom(), 21 - 6);
}

TEST(Dynamics, EnergiesAreThoseOfAFreshSinglePoint)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("water_pair.sdf"));
    s.dynam.set_runtime(2000);
    s.dynam.run_dynam();
    EXPECT_NEAR(s.dynam.get_last_potential(), s.fresh_energy(), 1e-8);
}

// Two runs of the same structure and settings, with other random draws and a
// docking run between them, give the same trajectory and the same samples.
TEST(Dynamics, RunsAreReproducible)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    std::vector<std::vector<double>> result;
    std::vector<std::string> samples;
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            std::srand(99);
            (void)std::rand();
            ASSERT_TRUE(s.read("water_pair.sdf"));
            Dock dock(s.atom.get(), s.compute.get(), nullptr);
            dock.set_numStep(20);
            dock.run_dock();
        }
        ASSERT_TRUE(s.read("ethanol.sdf"));
        const std::string file = s.dir.filePath(QString("run%1.sdf").arg(run)).toStdString();
        s.dynam.set_runtime(600);
        s.dynam.set_sample_run(true);
        s.dynam.set_sampleTime(100);
        s.dynam.set_sampleFileName(file);
        s.dynam.set_sample_format(2, false);
        s.dynam.run_dynam();
        result.push_back(s.coords());
        samples.push_back(slurp(file));
    }
    EXPECT_EQ(result[0], result[1]);
    EXPECT_EQ(count_of(samples[0], "$$$$"), 6);
    EXPECT_EQ(samples[0], samples[1]);
}

struct LogCase {
    int steps;
    int table_lines;
    int blocks;
};

TEST(Dynamics, LogFileLines)
{
    for (const LogCase c : {LogCase{0, 0, 0}, LogCase{1000, 20, 1}, LogCase{1001, 21, 2}}) {
        SCOPED_TRACE(c.steps);
        MdRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read("ethanol.sdf"));
        s.clear_log();
        s.dynam.set_runtime(c.steps);
        s.dynam.run_dynam();
        const std::string log = s.log();
        if (c.steps == 0) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_EQ(log.rfind("Start Dynamics Run \nStep    E_Total   E_Pot   E_Kin Temp  Pres \n", 0),
                  0u);
        const std::regex line(R"(\n {0,9}(\d+)(?: *-?\d+\.\d{3}){4}   0\.000(?=\n))");
        std::vector<int> steps;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line);
             it != std::sregex_iterator(); ++it)
            steps.push_back(std::stoi((*it)[1]));
        ASSERT_EQ(static_cast<int>(steps.size()), c.table_lines);
        for (int k = 0; k < c.table_lines; ++k)
            EXPECT_EQ(steps[k], 50 * k);
        EXPECT_EQ(count_of(log, "\nTotal Energy: "), c.blocks);
        EXPECT_EQ(count_of(log, "\nTemperature: "), c.blocks);
        // The block of step 500 stands just before that step's table line.
        const std::regex block(R"(\n\nTotal Energy: \S+ kcal/mol \+/- \S+\nPotential Energy: .*\n)"
                               R"(Kinetic Energy: .*\nTemperature: \S+ K \+/- \S+\n\n +500 )");
        EXPECT_TRUE(std::regex_search(log, block));
    }
}

TEST(Dynamics, SampleFileHoldsOneStructurePerInterval)
{
    for (bool append : {false, true}) {
        SCOPED_TRACE(append);
        MdRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read("ethanol.sdf"));
        const QString file = s.dir.filePath("samples.sdf");
        // An earlier structure in the file: replaced, or kept when appending.
        QFile::copy(QString::fromStdString(MdFixture::data("water.sdf")), file);
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s.finfo->set_write_file("kept.znt", "/nowhere/kept.znt", 1);
        s.finfo->set_append(false);
        s.dynam.set_runtime(1000);
        s.dynam.set_sample_run(true);
        s.dynam.set_sampleTime(100);
        s.dynam.set_sampleFileName(file.toStdString());
        s.dynam.set_sample_format(2, append);
        s.dynam.run_dynam();
        const int expected = append ? 11 : 10;
        EXPECT_EQ(count_of(slurp(file.toStdString()), "$$$$"), expected);
        // The hub's own write file comes back.
        EXPECT_EQ(s.finfo->get_full_write_name(), QString("/nowhere/kept.znt"));
        EXPECT_EQ(s.finfo->get_output_file_type(), 1);
        EXPECT_FALSE(s.finfo->get_append());
        QProcess ob;
        ob.start("obabel", {file, "-onul"});
        if (!ob.waitForFinished(30000))
            continue;
        const QString out = QString::fromUtf8(ob.readAllStandardError());
        EXPECT_TRUE(out.contains(QString("%1 molecules converted").arg(expected))) << out.toStdString();
    }
}

// Runs that cannot be made: each gives a message and leaves the store as it was.
TEST(Dynamics, RefusedRunsLeaveTheStoreAlone)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<void(MdRun&)> prepare;
        const char* says;
        // The log: only what the set-up notes (MMFF94 has no H-H bond row).
        const char* log = "";
    };
    const std::vector<Case> cases = {
        {"TKF lone pairs", "water.sdf",
         [](MdRun& s) {
             const int lp = s.atom->make_typed_atom(20, 1, 0.3, 0.3, 0.3, "LP") - 1;
             ASSERT_EQ(lp, 3);
             s.atom->set_tkf_type(lp, 20);
             s.ff->set_field(1);
         },
         "lone pairs and is using the TKF force field"},
        {"dummy atom", "ethanol.sdf", [](MdRun& s) { s.atom->set_atomwt(3, 0.0); },
         "atoms without mass"},
        {"negative temperature", "ethanol.sdf", [](MdRun& s) { s.dynam.set_sample_temp(-10.0); },
         "temperature"},
        {"H2 with its bond held", "h2.sdf", [](MdRun&) {}, "no degrees of freedom",
         "Default parameters used where the parameter file has no row:\n"
         "  Bond H1-H2 (types 5 5): estimated k 50.042, length 0.752\n"},
        {"one atom", "ethanol.sdf",
         [](MdRun& s) {
             s.atom->init();
             s.atom->make_atom("C", 0.0, 0.0, 0.0);
             s.atom->set_mmff_type(0, 1);
         },
         "no degrees of freedom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdRun s;
        MD_REQUIRE_FIELD(s);
        ASSERT_TRUE(s.read(c.file));
        c.prepare(s);
        const auto start = s.coords();
        s.clear_log();
        s.dynam.set_runtime(200);
        s.dynam.run_dynam();
        EXPECT_TRUE(s.all_finite());
        EXPECT_EQ(s.coords(), start);
        EXPECT_EQ(s.log(), c.log);
        ASSERT_FALSE(s.prompts.asked.empty());
        EXPECT_EQ(s.prompts.asked.back().title, QString("Dynamics"));
        EXPECT_TRUE(s.prompts.asked.back().text.contains(c.says))
            << s.prompts.asked.back().text.toStdString();
    }
}

// A single moving atom held by a bond to a fixed neighbour keeps two degrees
// of freedom; a single loose atom under removal of overall motion has none.
TEST(Dynamics, DegreesOfFreedomOfFewAtoms)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    int h = -1;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (s.atom->get_atomnum(i) == 1) {
            h = i;
            break;
        }
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (i != h)
            s.fixed->set_fixed_atoms(i);
    s.dynam.set_runtime(100);
    s.dynam.run_dynam();
    EXPECT_EQ(s.dynam.get_degrees_of_freedom(), 2);
    EXPECT_EQ(s.dynam.get_steps_done(), 100);
    EXPECT_TRUE(s.all_finite());
}

// A structure that flies apart ends the run with the last finite coordinates.
TEST(Dynamics, RunawayEndsTheRun)
{
    MdRun s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    // A time step far too long for bonds: the stretch energy grows without
    // bound until it overflows.
    s.dynam.set_timestep(40.0);
    s.dynam.set_runtime(20000);
    s.dynam.run_dynam();
    EXPECT_TRUE(s.all_finite());
    EXPECT_LT(s.dynam.get_steps_done(), 20000);
    ASSERT_FALSE(s.prompts.asked.empty());
    EXPECT_TRUE(s.prompts.asked.back().text.contains("not finite"))
        << s.prompts.asked.back().text.toStdString();
}

struct StopAfter : Progress {
    int yields = 0, limit = 3;
    QStringList lines;
    void text(const QString& l) override { lines << l; }
    void yield() override { ++yields; }
    bool stop_requested() override { return yields >= limit; }
};

TEST(Dynamics, ProgressShowsRealFiguresAndStops)
{
    MdFixture s;
    MD_REQUIRE_FIELD(s);
    ASSERT_TRUE(s.read("ethanol.sdf"));
    StopAfter p;
    p.limit = 2;
    Dynam d(s.atom.get(), s.compute.get(), &p);
    d.set_runtime(100000);
    d.run_dynam();
    EXPECT_LT(d.get_steps_done(), 100000);
    ASSERT_FALSE(p.lines.isEmpty());
    // "step   temperature K   potential energy": the temperature is no capped 99.
    const QStringList f = p.lines.first().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    ASSERT_GE(f.size(), 4);
    EXPECT_EQ(f[0], "500");
    EXPECT_GT(f[1].toDouble(), 150.0);
}

}  // namespace

// ---- the random velocities

TEST(RandomVelocities, InverseErrorFunction)
{
    EXPECT_EQ(Dynam::erfinv(0.0), 0.0);
    for (double y : {0.1, 0.5, 0.7, 0.9, 0.999})
        EXPECT_EQ(Dynam::erfinv(-y), -Dynam::erfinv(y));
    for (double x = -3.0; x <= 3.0; x += 0.01)
        EXPECT_NEAR(Dynam::erfinv(Dynam::erf(x)), x, 1e-12) << x;
    // Central and tail formulas meet at 0.7.
    EXPECT_NEAR(Dynam::erfinv(0.7), Dynam::erfinv(0.7000001), 1e-6);
    EXPECT_GT(Dynam::erfinv(0.7000001), Dynam::erfinv(0.7));
    // Outside the domain: no crash, the limit.
    EXPECT_FALSE(std::isnan(Dynam::erfinv(1.0)));
    EXPECT_EQ(Dynam::nint(2.5), 3);
    EXPECT_EQ(Dynam::nint(-2.5), -2);
    EXPECT_EQ(Dynam::nint(2.4), 2);
}

TEST(RandomVelocities, MaxwellSpeedsAndDirections)
{
    Dynam d(nullptr, nullptr, nullptr);
    d.seed(1234);
    for (int k = 0; k < 1000; ++k) {
        double v[3];
        d.ranvec(v);
        EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0, 1e-12);
    }
    EXPECT_EQ(d.maxwell(1.008, 0.0), 0.0);
    // Mean speed sqrt(8kT/(pi m)), k in g A^2/(mol ps^2 K).
    const double m = 12.011, t = 300.0;
    double sum = 0.0;
    const int n = 100000;
    for (int k = 0; k < n; ++k)
        sum += d.maxwell(m, t);
    const double expected = std::sqrt(8.0 * 0.83143 * t / (M_PI * m));
    EXPECT_NEAR(sum / n, expected, 0.01 * expected);
}
