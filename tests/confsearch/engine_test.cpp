// The engine's state: its random source, defaults and stop limits, file names,
// the superposition and comparison routines, the work-file sorting, the
// Boltzmann report and the limits of the conformer tables.

#include "search_fixture.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

TEST(CtkfRandom, DrawsTheCLibrarySequenceOfItsSeed)
{
    // srand(51723); rand() x 5 of the C library.
    CtkfRandom r(51723);
    for (int v : {978324878, 1062054660, 1796863143, 2000780857, 532987765})
        EXPECT_EQ(r.next(), v);
}

TEST(CtkfState, FreshEngineAndStopLimits)
{
    SearchFixture s;
    EXPECT_EQ(s.ctkf->get_ctkf_abort(), 99);
    EXPECT_EQ(s.ctkf->get_nfound(), 0);
    EXPECT_EQ(s.ctkf->get_ecurrent(), 0.0);
    struct Case {
        int heavy, hydrogens, kmin, kdup;
    };
    for (Case c : {Case{30, 4, 150, 50}, Case{3, 8, 15, 7}, Case{11, 0, 55, 27},
                   Case{21, 0, 105, 50}, Case{0, 2, 0, 0}}) {
        s.atom->init();
        for (int i = 0; i < c.heavy; ++i)
            s.atom->make_atom("C", 2.0 * i, 0, 0);
        for (int i = 0; i < c.hydrogens; ++i)
            s.atom->make_atom("H", 2.0 * i, 3.0, 0);
        s.ctkf->initialize_ctkf();
        EXPECT_EQ(s.ctkf->kmin, c.kmin) << c.heavy;
        EXPECT_EQ(s.ctkf->kdup, c.kdup) << c.heavy;
        EXPECT_EQ(s.ctkf->kstop, 5);
        // Defaults that end on drug-sized molecules: a cap on minimisations
        // and the no-lower-energy rule.
        EXPECT_EQ(s.ctkf->max_search, 3000);
        EXPECT_EQ(s.ctkf->knew, 1000);
    }
    // The defaults come back; the file names stay.
    s.ctkf->jobfile = "a/run.ctkf";
    s.ctkf->foname = "a/run1.sdf";
    s.ctkf->bond_data.push_back({0, 1, 120});
    s.ctkf->ring_atoms.push_back({0, 1, 2});
    s.ctkf->dist_atoms.push_back({0, 1});
    s.ctkf->ewindow = 9;
    s.ctkf->comp = 5;
    s.ctkf->initialize_ctkf();
    EXPECT_TRUE(s.ctkf->bond_data.empty());
    EXPECT_TRUE(s.ctkf->ring_atoms.empty());
    EXPECT_TRUE(s.ctkf->dist_atoms.empty());
    EXPECT_EQ(s.ctkf->ewindow, 3.5);
    EXPECT_EQ(s.ctkf->ewindow2, 3.0);
    EXPECT_EQ(s.ctkf->comp, 0);
    EXPECT_EQ(s.ctkf->comp_atoms[49], -1);
    EXPECT_EQ(s.ctkf->jobfile, "a/run.ctkf");
    EXPECT_EQ(s.ctkf->foname, "a/run1.sdf");
    EXPECT_EQ(s.ctkf->jobname, "Not Named");
}

TEST(CtkfFiles, NamesCutAtTheFirstDotOfTheFileName)
{
    struct Case {
        const char *path, *tmp, *stem, *base;
    };
    for (Case c : {Case{"run.ctkf", "run.tmpf", "run", "run"},
                   Case{"/x/run.sdf", "/x/run.tmp", "/x/run", "run"},
                   Case{"/x.y/conf.grid", "/x.y/conf.tmpd", "/x.y/conf", "conf"},
                   Case{"/a.b/c.d/job.v1.ctkf", "/a.b/c.d/job.tmpctkf", "/a.b/c.d/job", "job"},
                   Case{"/x.y/plain", "/x.y/plain.tmp", "/x.y/plain", "plain"}}) {
        EXPECT_EQ(Ctkf::replace_extension(c.path, ".tmp"), c.tmp) << c.path;
        EXPECT_EQ(Ctkf::job_stem(c.path), c.stem) << c.path;
        EXPECT_EQ(Ctkf::job_base(c.path), c.base) << c.path;
    }
    EXPECT_EQ(Ctkf::replace_extension("/d.e/run2.sdf", ".znt"), "/d.e/run2.znt");
}

// A small rigid test body: four carbons not in one plane, one hydrogen.
Ctkf::Coords body()
{
    return {{0.0, 0.0, 0.0}, {1.5, 0.0, 0.0}, {2.0, 1.4, 0.0}, {3.4, 1.6, 0.9}, {-0.5, -0.9, 0.3}};
}

Ctkf::Coords turned(const Ctkf::Coords& a, double ax, double ay, double az)
{
    Ctkf::Coords b = a;
    for (auto& r : b) {
        double x = r[0], y = r[1], z = r[2];
        double y1 = y * std::cos(ax) - z * std::sin(ax), z1 = y * std::sin(ax) + z * std::cos(ax);
        double x2 = x * std::cos(ay) + z1 * std::sin(ay), z2 = -x * std::sin(ay) + z1 * std::cos(ay);
        double x3 = x2 * std::cos(az) - y1 * std::sin(az), y3 = x2 * std::sin(az) + y1 * std::cos(az);
        r = {x3, y3, z2};
    }
    return b;
}

struct BodyFixture : SearchFixture {
    BodyFixture()
    {
        atom->init();
        for (const auto& r : body())
            atom->make_atom(&r == &body().back() ? "H" : "C", r[0], r[1], r[2]);
        // make_atom of the last row: the hydrogen.
        atom->init();
        const auto b = body();
        for (std::size_t i = 0; i < b.size(); ++i)
            atom->make_atom(i + 1 == b.size() ? "H" : "C", b[i][0], b[i][1], b[i][2]);
    }
    static Ctkf::Coords centred(Ctkf::Coords a)
    {
        double c[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                c[k] += a[i][k] / 4;
        for (auto& r : a)
            for (int k = 0; k < 3; ++k)
                r[k] -= c[k];
        return a;
    }
};

TEST(CtkfSuperposition, LeastSquaresFitUndoesAProperRotation)
{
    BodyFixture s;
    const Ctkf::Coords a = BodyFixture::centred(body());
    Ctkf::Coords b = turned(a, 0.7, -1.9, 2.6);
    Ctkf::Pairs k;
    for (int i = 0; i < 5; ++i)
        k.push_back({i, i});
    ASSERT_EQ(s.ctkf->fndumt(5, k, a, b), 1);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b[i][c], a[i][c], 1e-8);
    // The rotational search reaches the same superposition within its last
    // step of 0.1 degrees.
    Ctkf::Coords r = turned(a, 0.3, 0.2, -0.4);
    s.ctkf->slow_compare(5, k, a, r);
    EXPECT_LT(s.ctkf->compute_rmsa(5, a, r), 0.02);
    // Already superposed: not moved.
    Ctkf::Coords same = a;
    s.ctkf->slow_compare(5, k, a, same);
    EXPECT_LT(s.ctkf->compute_rmsa(5, a, same), 1e-9);
}

TEST(CtkfSuperposition, MirrorImagesAndDegeneratePairs)
{
    BodyFixture s;
    const Ctkf::Coords a = BodyFixture::centred(body());
    Ctkf::Pairs k;
    for (int i = 0; i < 5; ++i)
        k.push_back({i, i});
    // A mirror image is never reflected onto its partner.
    Ctkf::Coords m = a;
    for (auto& r : m)
        r[2] = -r[2];
    m = turned(m, 0.4, 0.1, 1.0);
    ASSERT_EQ(s.ctkf->fndumt(5, k, a, m), 1);
    EXPECT_GT(s.ctkf->compute_rmsa(5, a, m), 0.1);
    // No pairs, and two pairs symmetric about the origin: nothing turns.
    const Ctkf::Coords t = turned(a, 1.0, 0.0, 0.0);
    Ctkf::Coords t0 = t;
    EXPECT_EQ(s.ctkf->fndumt(0, k, a, t0), 1);
    EXPECT_EQ(t0, t);
    Ctkf::Coords two1 = {{-1, 0, 0}, {1, 0, 0}}, two2 = {{0, -1, 0}, {0, 1, 0}};
    const Ctkf::Coords before = two2;
    EXPECT_EQ(s.ctkf->fndumt(2, {{0, 0}, {1, 1}}, two1, two2), 1);
    EXPECT_EQ(two2, before);
    // The Jacobi solver on a diagonal matrix: done at once, identity vectors.
    double d3[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}}, d[3], v[3][3];
    EXPECT_EQ(jacobi(d3, d, v, Ctkf::kFitJacobi).converged, 1);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(v[1][1], 1);
    EXPECT_EQ(v[0][1], 0);
}

TEST(CtkfComparison, ModesOnTurnedShiftedAndMirroredCopies)
{
    BodyFixture s;
    struct Case {
        int comp;
        bool mirror;
        bool stereo;  // a recorded stereocentre that the mirror breaks
        int expect;
    };
    for (Case c : {Case{0, false, false, 1}, Case{5, false, false, 1}, Case{3, false, false, 1},
                   Case{0, true, false, 1}, Case{0, true, true, 0}, Case{5, true, false, 0},
                   Case{3, true, false, 1}, Case{6, false, false, 0}, Case{2, false, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.comp << " " << c.mirror << " " << c.stereo);
        s.ctkf->comp = c.comp;
        s.ctkf->ncompatoms = 3;
        s.ctkf->comp_atoms[0] = 0;
        s.ctkf->comp_atoms[1] = 2;
        s.ctkf->comp_atoms[2] = 3;
        s.ctkf->iest.clear();
        Ctkf::Coords a = body();
        Ctkf::Coords b = turned(a, 2.0, 0.5, -1.0);
        if (c.mirror)
            for (auto& r : b)
                r[2] = -r[2];
        for (auto& r : b)
            r[0] += 7.0;
        if (c.stereo) {
            // Atom 1 with neighbours 0, 2, 3, 4: the dihedral 0-2-3-4 of the
            // first structure carries its sign.
            for (int j : {0, 2, 3, 4})
                s.atom->make_bond(1, j, 1);
            s.ctkf->iest.assign(5, 0);
            const double d0 = s.ctkf->dihdrl(0, 2, 3, 4, a);
            s.ctkf->iest[1] = static_cast<int>(d0) > 0 ? 1 : -1;
        }
        EXPECT_EQ(s.ctkf->fast_compare(a, b), c.expect);
        // The next case starts from the body without the stereocentre's bonds.
        if (c.stereo)
            for (int j : {0, 2, 3, 4})
                s.atom->delete_bond(1, j);
    }
}

TEST(CtkfComparison, RmsCutAndDihedralEdges)
{
    BodyFixture s;
    Ctkf::Coords a = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    Ctkf::Coords b = a;
    b[2][1] = 0.3;  // one atom beyond the cut of 0.25
    EXPECT_NEAR(s.ctkf->compute_rmsa(3, a, b), 0.3, 1e-12);
    b[2][1] = 0.2;
    EXPECT_NEAR(s.ctkf->compute_rmsa(3, a, b), std::sqrt(0.04 / 3), 1e-12);
    EXPECT_EQ(s.ctkf->compute_rmsa(0, a, b), 0.0);
    // Bad indices.
    EXPECT_EQ(s.ctkf->dihdrl(-1, 0, 1, 2, a), 0.0);
    EXPECT_EQ(s.ctkf->dihdrl(0, 1, 2, 7, a), 0.0);
    // A plane normal of length 0.1 or less gives +-90.
    EXPECT_NEAR(std::fabs(s.ctkf->dihdrl(0, 1, 2, 0, a)), 90.0, 1e-6);
    // A recorded +1 centre at 0.5 degrees fails (truncated 0 counts as -1).
    s.atom->init();
    Ctkf::Coords x = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 1}};
    for (const auto& r : x)
        s.atom->make_atom("C", r[0], r[1], r[2]);
    for (int j : {1, 2, 3, 4})
        s.atom->make_bond(0, j, 1);
    const double half = 0.5 / 57.29578;
    Ctkf::Coords y = x;
    y[4] = {2.0, 1.0 + std::cos(half) * 0.0 + 0.0, 0.0};
    // Atom 4 placed so that 1-2-3-4 is +0.5 degrees.
    y[4] = {2.0, 1.0 - std::cos(half), std::sin(half)};
    if (s.ctkf->dihdrl(1, 2, 3, 4, y) < 0)
        y[4][2] = -y[4][2];
    const double d = s.ctkf->dihdrl(1, 2, 3, 4, y);
    ASSERT_GT(d, 0.0);
    ASSERT_LT(d, 1.0);
    s.ctkf->iest.assign(5, 0);
    s.ctkf->iest[0] = 1;
    EXPECT_FALSE(s.ctkf->check_stereochemistry(y));
    s.ctkf->iest[0] = -1;
    EXPECT_TRUE(s.ctkf->check_stereochemistry(y));
    s.ctkf->iest.clear();
    EXPECT_TRUE(s.ctkf->check_stereochemistry(y));
}

TEST(CtkfComparison, SavedStructuresAndTheTableLimits)
{
    // One atom, 50,005 structures 1 kcal/mol apart: no energy gate opens, so
    // every one is new until the tables are full.
    SearchFixture s;
    s.atom->init();
    s.atom->make_atom("C", 0, 0, 0);
    s.ctkf->rmsname = s.out("many.rms");
    s.ctkf->ewindow = 1e9;
    s.ctkf->set_ctkf_abort(90);
    int idx = 0;
    int first97 = -1;
    s.ctkf->ecurrent = 0.0;
    ASSERT_EQ(s.ctkf->rmsck(0, &idx), 1);
    EXPECT_EQ(idx, 1);
    for (int i = 1; i < 50005; ++i) {
        s.ctkf->ecurrent = i;
        s.ctkf->rmsck(0, &idx);
        if (first97 < 0 && s.ctkf->get_ctkf_abort() == 97)
            first97 = i;
    }
    EXPECT_EQ(s.ctkf->nsaved, 50000);
    EXPECT_EQ(first97, 49996);  // raised once more than 49,995 are saved
    EXPECT_EQ(s.ctkf->econf.size(), 50000u);
    EXPECT_EQ(s.ctkf->econf[49999], 49999.0);
    std::FILE* f = std::fopen(s.ctkf->rmsname.c_str(), "rb");
    ASSERT_TRUE(f);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), 50000L * 4 * 8);
    std::fclose(f);
    // A structure within the gate and in the same place is a duplicate.
    s.ctkf->ecurrent = 17.05;
    EXPECT_EQ(s.ctkf->rmsck(0, &idx), 0);
    EXPECT_EQ(idx, 17);

    // The moment table of the grid search keeps the same limit.
    s.ctkf->nsaved = 0;
    s.ctkf->compMom.clear();
    s.ctkf->set_ctkf_abort(90);
    for (int i = 0; i < 50005; ++i) {
        s.ctkf->ecurrent = i;
        s.ctkf->compareMoments();
    }
    EXPECT_EQ(s.ctkf->nsaved, 50000);
    EXPECT_EQ(s.ctkf->compMom.size(), 50000u);
    EXPECT_EQ(s.ctkf->get_ctkf_abort(), 97);
}

TEST(CtkfComparison, UnopenableSavedStructureFileIsNoMatch)
{
    SearchFixture s;
    s.atom->init();
    s.atom->make_atom("C", 0, 0, 0);
    s.ctkf->rmsname = s.out("missing/dir/x.rms");
    int idx = 5;
    EXPECT_EQ(s.ctkf->rmsck(0, &idx), 0);
    EXPECT_EQ(s.ctkf->nsaved, 0);
    s.ctkf->nsaved = 1;
    EXPECT_EQ(s.ctkf->rmsck(0, &idx), 0);
    EXPECT_EQ(idx, -1);
}

// A work file of one-atom records with the given energies.
void write_records(SearchFixture& s, const std::string& path, const std::vector<double>& e)
{
    s.atom->init();
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->generate_bonds();
    for (std::size_t i = 0; i < e.size(); ++i) {
        s.atom->set_x(0, static_cast<double>(i));
        s.ctkf->nfound = static_cast<int>(i) + 1;
        s.ctkf->ecurrent = e[i];
        s.finfo->set_append(i > 0);
        s.ctkf->write_ctkf(path);
    }
}

TEST(CtkfFiles, SortKeepsTheWindowInEnergyOrder)
{
    SearchFixture s;
    const std::string in = s.out("w.tmp"), tmp = s.out("w.tmp1"), out = s.out("w1.sdf");
    write_records(s, in, {5.0, 3.0, 4.0, 3.0});
    EXPECT_EQ(s.ctkf->num_struct(in), 4);
    s.ctkf->ewindow = 1.5;
    s.ctkf->sort_file(in, tmp, out);
    EXPECT_EQ(s.ctkf->nfound, 3);
    // Records 1, 3 and 2 of the input (their x coordinates), numbered 1..3.
    for (int i = 0; i < 3; ++i) {
        s.ctkf->read_ctkf(tmp, i);
        EXPECT_EQ(s.atom->get_x(0), (std::vector<double>{1, 3, 2})[i]);
    }
    const auto r = SearchFixture::results(out);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].title, "conformer 1  Energy: 3");
    EXPECT_EQ(r[1].title, "conformer 2  Energy: 3");
    EXPECT_EQ(r[2].title, "conformer 3  Energy: 4");
    // Past the last record nothing changes.
    s.atom->set_x(0, 42.0);
    s.ctkf->read_ctkf(tmp, 3);
    EXPECT_EQ(s.atom->get_x(0), 42.0);
    // The window's edge is outside it; a window of 0 keeps nothing and
    // writes no results.
    write_records(s, in, {1.0, 2.5});
    s.ctkf->sort_file(in, s.out("e.tmp1"), s.out("e1.sdf"));
    EXPECT_EQ(s.ctkf->nfound, 1);
    s.ctkf->ewindow = 0.0;
    s.ctkf->sort_file(in, s.out("z.tmp1"), s.out("z1.sdf"));
    EXPECT_EQ(s.ctkf->nfound, 0);
    EXPECT_FALSE(SearchFixture::exists(s.out("z1.sdf")));
    // "$$$$ " with a blank is no record end.
    std::ofstream(s.out("b.tmp")) << "$$$$ \n$$$$\n";
    EXPECT_EQ(s.ctkf->num_struct(s.out("b.tmp")), 1);
    EXPECT_EQ(s.ctkf->num_struct(s.out("none")), 0);
}

TEST(CtkfReport, PopulationsAveragesAndEntropy)
{
    SearchFixture s;
    const double RT = 300 * 0.001988;
    write_records(s, s.out("r.tmp"), {2.0, 2.0 + RT});
    s.clear_log();
    s.ctkf->bkboltz(s.out("r.tmp"));
    const std::string log = s.log();
    EXPECT_NE(log.find("CTKF Search Results \nTemperature: 300\nAverage Energy: "),
              std::string::npos);
    EXPECT_NE(log.find("Pop Conf: 1 = 73.1059  E 2 DE  0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Pop Conf: 2 = 26.8941  E 2.5964 DE  0.5964\n"), std::string::npos) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m,
                                  std::regex("\nEntropy of mixing is: (\\S+) cal/mol-K\n"
                                             "At 300 deg K,   TdS = (\\S+) Kcal/mol\n")))
        << log;
    EXPECT_NEAR(std::stod(m[1]), 1.16, 0.005);
    EXPECT_NEAR(std::stod(m[2]), 0.347, 0.0005);

    // One conformer with a distance query: 100 %, its own value, -0.
    write_records(s, s.out("one.tmp"), {-3.0});
    s.atom->make_atom("C", 0, 1.5, 0);
    s.clear_log();
    // The record has one atom; the store's second atom stays where it is.
    s.ctkf->qdist = true;
    s.ctkf->dist_atoms = {{0, 1}};
    s.atom->init();
    s.atom->make_atom("C", 0, 0, 0);
    s.atom->make_atom("C", 0, 1.5, 0);
    s.atom->generate_bonds();
    s.ctkf->nfound = 1;
    s.ctkf->ecurrent = -3.0;
    s.finfo->set_append(false);
    s.ctkf->write_ctkf(s.out("one.tmp"));
    s.ctkf->bkboltz(s.out("one.tmp"));
    const std::string one = s.log();
    EXPECT_NE(one.find("Pop Conf: 1 = 100  E -3 DE  0\n Distance (0 - 1 = 1.5 Ang \n"),
              std::string::npos)
        << one;
    EXPECT_NE(one.find("The Boltzmann Averaged distances are:\n Distance (0 - 1 ) = 1.5 << Ang\n"),
              std::string::npos)
        << one;
    EXPECT_NE(one.find("Entropy of mixing is: -0 cal/mol-K\nAt 300 deg K,   TdS = -0 Kcal/mol\n"),
              std::string::npos)
        << one;
    // No file: header, average 0 and the entropy lines.
    s.clear_log();
    s.ctkf->qdist = false;
    s.ctkf->bkboltz(s.out("nothing.tmp"));
    EXPECT_NE(s.log().find("Average Energy: 0\n"), std::string::npos);
    EXPECT_EQ(s.log().find("Pop Conf"), std::string::npos);
}

}  // namespace
