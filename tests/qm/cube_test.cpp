// The Gaussian cube reader, on NWChem's density cube of water and on small
// generated cubes for the layout's corner and failure cases.
#include "qm/qmfiles.h"
#include "qm_fixture.h"

#include <cmath>
#include <functional>

namespace {

constexpr double kBohr = 0.529177210903;

// Writes a cube file as text. The defaults give a valid density cube of two atoms on 10 x 10 x 10
// points, and a test changes only the fields it is about.
struct Cube {
    // Written to the header as it stands and not tied to atoms.size(), so a test that changes the
    // atom lines sets both. A negative count marks an orbital cube.
    int na = 2;
    int n[3] = {10, 10, 10};
    const char* axisY = nullptr;  // replaces the second axis line
    std::vector<std::string> atoms = {"    8    8.0    0.0    0.0    0.0",
                                      "    1    1.0    0.0    1.43   -1.1"};
    std::string orbitals;  // the orbital line of an orbital cube
    // Counts z rows through the whole grid, as i * n[1] + j. With ten rows per i, 3 means i = 0, j
    // = 3; that row gets one value fewer. The default -1 matches no row.
    int dropValueAtRow = -1;
    size_t truncateAt = std::string::npos;

    std::string text() const
    {
        std::ostringstream o;
        o << " title\n comment\n" << na << "  -1.0  -2.0  -3.0\n";
        o << n[0] << "  0.2  0.0  0.0\n";
        o << (axisY ? axisY : std::to_string(n[1]) + "  0.0  0.3  0.0") << "\n";
        o << n[2] << "  0.0  0.0  0.4\n";
        for (const auto& a : atoms)
            o << a << "\n";
        if (!orbitals.empty())
            o << orbitals << "\n";
        int row = 0;
        for (int i = 0; i < n[0]; ++i)
            for (int j = 0; j < n[1]; ++j, ++row) {
                const int nz = row == dropValueAtRow ? n[2] - 1 : n[2];
                // The value spells out its own indices: i = 3, j = 4, k = 9 gives 0.349. A reader
                // that swaps axes therefore returns a wrong number. Lines break after six values
                // and again at the end of each row, so ten values take a line of six and one of
                // four.
                for (int k = 0; k < nz; ++k)
                    o << " " << (i * 100 + j * 10 + k) * 1e-3 << ((k % 6 == 5 || k == nz - 1) ? "\n" : "");
            }
        const std::string s = o.str();
        // The default npos is never below the size, so the text stays whole.
        return truncateAt < s.size() ? s.substr(0, truncateAt) : s;
    }
};

}  // namespace

struct CubeTest : QmHub {
    bool read_cube(const Cube& c) { return read(file("t.cube", c.text()), ftype::GAUSS_CUBE); }
    // Packs the three point counts into one number for a single comparison: 10, 10, 10 gives
    // 101010. The digits stay apart as long as the counts for y and z are below 100.
    int limits() const
    {
        int i, j, k;
        orb.get_limits(&i, &j, &k);
        return i * 10000 + j * 100 + k;
    }
    // Nothing of a refused cube reaches the stores or the panel record.
    void expect_unchanged()
    {
        // The zeros are the state before the read, so a test that has already read a cube must
        // reset the stores first.
        EXPECT_EQ(atom->get_natom(), 0);
        EXPECT_EQ(limits(), 0);
        EXPECT_EQ(orb.get_xori(), 0.0);
        EXPECT_FALSE(orb.get_Density());
        EXPECT_FALSE(hub->qmProps.cube);
        EXPECT_FALSE(prompts.asked.empty());
    }
};

TEST_F(CubeTest, NwchemWaterDensity)
{
    if (!have("nwchem"))
        GTEST_SKIP() << "NWChem is not installed (scripts/setup.sh installs the test tools)";
    const std::string dir = tmp.path().toStdString();
    // The plot box runs from -4 to 4 Å in 40 steps per axis, which makes 41 points and a spacing
    // of 0.2 Å.
    file("water.nw", "start water\npermanent_dir " + dir + "\nscratch_dir " + dir +
                         "\ngeometry units angstrom noautoz nocenter noautosym\n"
                         "  O   0.000000   0.000000   0.117300\n"
                         "  H   0.000000   0.757017  -0.468497\n"
                         "  H   0.000000  -0.757017  -0.468497\nend\n"
                         "basis\n  * library 6-31g*\nend\nscf\n  print none\nend\ntask scf energy\n"
                         "dplot\n  vectors water.movecs\n  LimitXYZ\n  -4.0 4.0 40\n  -4.0 4.0 40\n"
                         "  -4.0 4.0 40\n  spin total\n  gaussian\n  output " + dir +
                         "/water_density.cube\nend\ntask dplot\n");
    ASSERT_TRUE(run(QStringLiteral("nwchem"), {QStringLiteral("water.nw")}));
    const std::string cube = out("water_density.cube");
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(cube)));

    ASSERT_TRUE(qmfiles::read_gauss_cube(*hub, cube));
    ASSERT_EQ(atom->get_natom(), 3);
    // Atoms at the file's coordinates in bohr times the factor.
    std::istringstream in(slurp(cube));
    std::string line;
    // Skips two title lines, the line with atom count and origin, and three axis lines; the atoms
    // follow.
    for (int k = 0; k < 6; ++k)
        std::getline(in, line);
    for (int a = 0; a < 3; ++a) {
        std::getline(in, line);
        std::istringstream w(line);
        double z, q, x, y, zz;
        w >> z >> q >> x >> y >> zz;
        EXPECT_NEAR(atom->get_x(a), x * kBohr, 1e-9);
        EXPECT_NEAR(atom->get_y(a), y * kBohr, 1e-9);
        EXPECT_NEAR(atom->get_z(a), zz * kBohr, 1e-9);
    }
    auto dist = [&](int a, int b) {
        return std::sqrt(std::pow(atom->get_x(a) - atom->get_x(b), 2) +
                         std::pow(atom->get_y(a) - atom->get_y(b), 2) +
                         std::pow(atom->get_z(a) - atom->get_z(b), 2));
    };
    // From the input geometry: the square root of 0.757017² + 0.585797² is 0.9572 Å.
    EXPECT_NEAR(dist(0, 1), 0.9572, 2e-4);
    EXPECT_NEAR(dist(0, 2), 0.9572, 2e-4);
    EXPECT_EQ(count_bonds(), 2);
    EXPECT_EQ(limits(), 414141);
    EXPECT_NEAR(orb.get_xinc(), 8.0 / 40, 1e-5);
    EXPECT_NEAR(orb.get_xori(), -4.0, 1e-5);
    EXPECT_TRUE(orb.get_Density());
    EXPECT_TRUE(hub->qmProps.cube);
    // The density integrates to the ten electrons of water.
    const double voxel = std::pow(orb.get_xinc() / kBohr, 3);
    double sum = 0.0;
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            for (int k = 0; k < 41; ++k)
                sum += orb.get_array(i, j, k);
    EXPECT_NEAR(sum * voxel, 10.0, 0.3);
}

TEST_F(CubeTest, DensityCubeOfTwoAtoms)
{
    Cube c;
    ASSERT_TRUE(read_cube(c));
    ASSERT_EQ(atom->get_natom(), 2);
    EXPECT_NEAR(atom->get_y(1), 1.43 * kBohr, 1e-12);
    EXPECT_NEAR(atom->get_z(1), -1.1 * kBohr, 1e-12);
    EXPECT_EQ(limits(), 101010);
    EXPECT_NEAR(orb.get_xori(), -1.0 * kBohr, 1e-12);
    EXPECT_NEAR(orb.get_zinc(), 0.4 * kBohr, 1e-12);
    EXPECT_NEAR(orb.get_array(3, 4, 9), 0.349, 1e-12);
    EXPECT_NEAR(orb.get_array(9, 9, 6), 0.996, 1e-12);
    EXPECT_TRUE(orb.get_Density());
    EXPECT_TRUE(hub->qmProps.cube);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(CubeTest, OrbitalCubeKeepsTheDensityMark)
{
    Cube c;
    // The sign only announces the orbital line; there are still two atoms.
    c.na = -2;
    // One orbital, number 25: the first field is how many orbitals the grid holds.
    c.orbitals = "    1   25";
    ASSERT_TRUE(read_cube(c));
    EXPECT_EQ(atom->get_natom(), 2);
    // An orbital cube must not set the density mark, though it still counts as a cube on the panel
    // record.
    EXPECT_FALSE(orb.get_Density());
    EXPECT_NEAR(orb.get_array(1, 2, 3), 0.123, 1e-12);
    EXPECT_TRUE(hub->qmProps.cube);
}

TEST_F(CubeTest, AtomLinesOfOtherLengthsAndGhosts)
{
    // An atom line without exactly five fields is refused, naming the line.
    Cube c;
    // The header count matches the three lines below, so only the sixth field of the first line
    // can cause the refusal.
    c.na = 3;
    c.atoms = {"    8    8.0    0.0    0.0    0.0    extra", "    0    0.0    1.0    1.0    1.0",
               "    1    1.0    0.0    1.43   -1.1"};
    EXPECT_FALSE(read_cube(c));
    EXPECT_EQ(atom->get_natom(), 0);
    EXPECT_TRUE(messages_mention("Atom line 1 of 3 has 6 fields"));
    // A ghost (atomic number 0) is skipped with a note.
    prompts.asked.clear();
    // The header counts the ghost too, so two lines are announced and one atom is stored.
    c.na = 2;
    c.atoms = {"    0    0.0    1.0    1.0    1.0", "    1    1.0    0.0    1.43   -1.1"};
    ASSERT_TRUE(read_cube(c));
    ASSERT_EQ(atom->get_natom(), 1);
    EXPECT_EQ(atom->get_atomnum(0), 1);
    EXPECT_TRUE(messages_mention("ghost"));
}

TEST_F(CubeTest, BadCubesLeaveEverythingAsItWas)
{
    // Each row spoils one thing in a default cube and gives a part of the message that the refusal
    // must show.
    struct Row {
        const char* name;
        std::function<void(Cube&)> spoil;
        const char* message;
    } rows[] = {
        {"no atoms", [](Cube& c) { c.na = 0; }, "Error reading number of atoms in cube file "},
        {"short axis line", [](Cube& c) { c.axisY = "10  0.0  0.3"; },
         "Error reading Yside in cube file "},
        {"negative count", [](Cube& c) { c.axisY = "-10  0.0  0.3  0.0"; },
         "Yside less than zero - case not handeled "},
        {"skewed axes", [](Cube& c) { c.axisY = "10  0.1  0.3  0.0"; }, "skewed"},
        {"several orbitals",
         [](Cube& c) {
             // Three orbitals, numbers 4, 5 and 6, share this grid.
             c.na = -2;
             c.orbitals = "  3  4  5  6";
         },
         "several orbitals"},
        {"no orbital line",
         [](Cube& c) {
             // Blanks rather than an empty string: text() leaves the line out when the string is
             // empty, and the first grid line would then stand in its place.
             c.na = -2;
             c.orbitals = "  ";
         },
         "Error reading DSET lines in cube file "},
        {"a row one value short", [](Cube& c) { c.dropValueAtRow = 3; },
         "Error reading cube data 10 9don't match   0 3 2"},
        {"cut inside the grid", [](Cube& c) { c.truncateAt = c.text().size() / 2; },
         "Error reading cube data "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // expect_unchanged() compares with zeros and cleared flags, so everything it looks at is
        // reset before each row, and the old messages go too, or an earlier row could satisfy the
        // check.
        clear();
        orb.clear();
        orb.set_limits(0, 0, 0);
        orb.set_xori(0.0);
        prompts.asked.clear();
        hub->qmProps = QmProperties();
        // A new cube for each row keeps the changes from adding up.
        Cube c;
        r.spoil(c);
        EXPECT_FALSE(read_cube(c));
        expect_unchanged();
        EXPECT_TRUE(messages_mention(r.message)) << prompts.asked[0].text.toStdString();
    }
}

TEST_F(CubeTest, EveryTruncationAndAMissingFile)
{
    const std::string whole = Cube().text();
    // Steps of 37 characters place the cuts in the header, the atom lines and the grid; the first
    // cut leaves an empty file.
    for (size_t cut = 0; cut < whole.size(); cut += 37) {
        clear();
        Cube c;
        c.truncateAt = cut;
        // The result is not checked, since a cut that removes only the final line break still
        // leaves every value in place. What must hold is that atoms are stored only along with the
        // full grid size.
        read_cube(c);
        EXPECT_TRUE(atom->get_natom() == 0 || limits() == 101010);
    }
    // Drops the messages of the truncated reads, so the one checked below comes from the missing
    // file.
    prompts.asked.clear();
    EXPECT_FALSE(qmfiles::read_gauss_cube(*hub, out("missing.cube")));
    EXPECT_FALSE(prompts.asked.empty());
}
