// Cube files written from the orbital store's grid: the exact layout, the
// program's own cube reader and Open Babel reading them back.
#include "cube_reference.h"
#include "qm/qm_fixture.h"

#include "model/atom.h"

namespace {

double golden_value(int i, int j, int k)
{
    return (i + 1) * 0.0012345678 * (j % 2 ? -1 : 1) * std::pow(10.0, k - 2);
}

}  // namespace

struct CubeExport : QmHub {
    // The structure and grid of make_cube_golden.py, with a lone pair.
    void load()
    {
        atom->make_atom("O", 0.0, 0.0, 0.1173);
        atom->make_atom("H", 0.0, 0.7572, -0.4692);
        atom->make_typed_atom(20, 1, 0.0, 0.0, 0.5, "LP");
        orb.set_xori(-5.0);
        orb.set_yori(0.1);
        orb.set_zori(2.0);
        orb.set_xinc(0.5);
        orb.set_yinc(0.4);
        orb.set_zinc(0.3);
        orb.set_limits(2, 3, 7);
        orb.allocate_array();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 7; ++k)
                    orb.set_array(i, j, k, golden_value(i, j, k));
    }
    static std::string golden(const char* name)
    {
        return slurp(std::string(ZIN_TEST_DATA) + "/orbitals/" + name);
    }
};

TEST_F(CubeExport, MatchesTheGoldenFilesByteForByte)
{
    load();
    ASSERT_EQ(atom->get_natom(), 3);
    ASSERT_TRUE(orb.write_cube(out("o.cube"), 3, false));
    ASSERT_TRUE(orb.write_cube(out("d.cube"), 3, true));
    EXPECT_EQ(slurp(out("o.cube")), golden("cube_golden_orbital.cube"));
    EXPECT_EQ(slurp(out("d.cube")), golden("cube_golden_density.cube"));
}

TEST_F(CubeExport, LineLayoutOfRowsAndEmptyAxes)
{
    atom->make_atom("C", 0, 0, 0);
    struct Case {
        int i, j, k;
        int value_lines;  // lines after the header and atoms
    };
    const Case cases[] = {{1, 1, 6, 1}, {1, 1, 7, 2}, {2, 2, 13, 12}, {0, 3, 5, 0},
                          {3, 0, 5, 0}, {2, 2, 0, 4}};
    for (const Case& c : cases) {
        orb.set_limits(c.i, c.j, c.k);
        orb.allocate_array();
        ASSERT_TRUE(orb.write_cube(out("l.cube"), 1, true));
        const std::string t = slurp(out("l.cube"));
        const int lines = static_cast<int>(std::count(t.begin(), t.end(), '\n'));
        EXPECT_EQ(lines - 7, c.value_lines) << c.i << " " << c.j << " " << c.k;
    }
}

TEST_F(CubeExport, UnwritableFileIsReportedAndAGoodFileStays)
{
    load();
    EXPECT_FALSE(orb.write_cube(out("no/such/folder/x.cube"), 1, true));
    ASSERT_TRUE(orb.write_cube(out("keep.cube"), 3, false));
    const std::string before = slurp(out("keep.cube"));
    QFile::setPermissions(QString::fromStdString(out("keep.cube")), QFileDevice::ReadOwner);
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool wrote = orb.write_cube(out("keep.cube"), 5, true);
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    if (!wrote) {
        EXPECT_EQ(slurp(out("keep.cube")), before);
    }
}

TEST_F(CubeExport, ReadBackByTheCubeReaderToThePrintedDigits)
{
    load();
    ASSERT_TRUE(orb.write_cube(out("d.cube"), 0, true));
    clear();
    orb.clear();
    ASSERT_TRUE(read(out("d.cube"), ftype::GAUSS_CUBE));
    ASSERT_EQ(atom->get_natom(), 2);
    EXPECT_EQ(atom->get_atomnum(0), 8);
    EXPECT_EQ(atom->get_atomnum(1), 1);
    int n[3];
    orb.get_limits(&n[0], &n[1], &n[2]);
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[1], 3);
    EXPECT_EQ(n[2], 7);
    const RefCube printed(out("d.cube"));
    ASSERT_TRUE(printed.ok);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(orb.get_array(i, j, k), printed.at(i, j, k));
    // The grid moved with the atoms the hub centred: the atom keeps its
    // place on the grid, to the printed digits.
    const double b = 1.0 / ANGSTROM_TO_BOHR;
    EXPECT_NEAR(atom->get_x(0) - orb.get_xori(), (printed.ax[0] - printed.origin[0]) * b, 2e-5);
    EXPECT_NEAR(atom->get_y(1) - orb.get_yori(), (printed.ay[1] - printed.origin[1]) * b, 2e-5);
    EXPECT_NEAR(atom->get_z(1) - orb.get_zori(), (printed.az[1] - printed.origin[2]) * b, 2e-5);
}

TEST_F(CubeExport, OpenBabelReadsTheAtoms)
{
    if (!have("obabel"))
        GTEST_SKIP() << "Open Babel is not installed (scripts/setup.sh installs the test tools)";
    load();
    ASSERT_TRUE(orb.write_cube(out("ob.cube"), 2, false));
    ASSERT_TRUE(run(QStringLiteral("obabel"),
                    {QStringLiteral("-icube"), QString::fromStdString(out("ob.cube")),
                     QStringLiteral("-oxyz"), QStringLiteral("-O"),
                     QString::fromStdString(out("ob.xyz"))}));
    std::istringstream in(slurp(out("ob.xyz")));
    int count = 0;
    in >> count;
    EXPECT_EQ(count, 2);
    std::string line, sym;
    std::getline(in, line);
    std::getline(in, line);
    double x, y, z;
    ASSERT_TRUE(in >> sym >> x >> y >> z);
    EXPECT_EQ(sym, "O");
    EXPECT_NEAR(z, 0.1173, 1e-4);
    ASSERT_TRUE(in >> sym >> x >> y >> z);
    EXPECT_EQ(sym, "H");
    EXPECT_NEAR(y, 0.7572, 1e-4);
}
