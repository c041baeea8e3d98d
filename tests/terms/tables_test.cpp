// The printed tables against golden files written by hand from the table
// layouts (titles, column lines, 2-character symbols, 3-digit atom numbers,
// numbers as %8.3f), for molecules whose values are easy to work out.

#include <gtest/gtest.h>

#include "model/atom.h"
#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "perception/rings.h"
#include "support/bonded_fixture.h"
#include "terms/derivs.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string golden(const std::string& name)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/terms/golden/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Water with arms of 1.0 and 1.2 A at 90 degrees, types 6 (O) and 21 (H) in
// every field, a bond row (5.0, 0.9 A) and an angle row (0.5, 100 degrees).
void water(BondedFixture& f)
{
    f.add_typed({{{"O", 0, 0, 0}, {"H", 1.0, 0, 0}, {"H", 0, 1.2, 0}}, {{0, 1, 1}, {0, 2, 1}}},
                {6, 21, 21});
    f.params->bond_k->make_bond_constant("006021", 5.0, 0.9);
    f.params->angle_k->make_angle_constant("021006021", 0.5, 100.0, 0.0, 0.0);
}

TEST(Tables, BondAndAngleTablesWithRestraints)
{
    BondedFixture f;
    water(f);
    f.fixed->set_fixed_dist(1, 2, 1.5, 2.0);
    f.fixed->set_fixed_angle(1, 0, 2, 95.0, 0.02);
    ASSERT_TRUE(f.setup(ffid::TKF));
    f.clear_log();
    f.bonds->ebond3();
    EXPECT_EQ(f.log(), golden("bond_terms.txt"));
    EXPECT_NEAR(f.deriv->estr, 0.05 + 0.45 + 2.0 * std::pow(std::sqrt(2.44) - 1.5, 2), 1e-12);
    f.clear_log();
    f.angles->eangle3();
    EXPECT_EQ(f.log(), golden("angle_terms.txt"));
}

// A bond constant of four digits and an energy of five keep the columns
// apart: each number fills its eight characters after a blank.
TEST(Tables, WideNumbersKeepTheirColumns)
{
    BondedFixture f;
    f.add_typed({{{"O", 0, 0, 0}, {"H", 3.0, 0, 0}, {"H", 0, 1.2, 0}}, {{0, 1, 1}, {0, 2, 1}}},
                {6, 21, 21});
    f.params->bond_k->make_bond_constant("006021", 1250.0, 0.9);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    f.clear_log();
    f.bonds->ebond3();
    std::istringstream log(f.log());
    std::string line;
    double sum = 0.0;
    int rows = 0;
    while (std::getline(log, line)) {
        if (line.rfind("Bond: ", 0) != 0)
            continue;
        ++rows;
        const std::string numbers = line.substr(line.find(" : ") + 3);
        ASSERT_EQ(numbers.size(), 8u * 4 + 3) << line;
        for (std::size_t at : {0u, 8u, 16u, 27u})
            EXPECT_EQ(numbers[at], ' ') << line;
        EXPECT_EQ(numbers.substr(24, 3), " = ") << line;
        EXPECT_NEAR(std::stod(numbers.substr(16, 8)), 1250.0, 1e-9) << line;
        sum += std::stod(numbers.substr(27));
    }
    EXPECT_EQ(rows, 2);
    EXPECT_GT(f.deriv->estr, 1000.0);
    EXPECT_NEAR(sum, f.deriv->estr, 0.01 * f.deriv->estr);
}

TEST(Tables, StretchBendTableWithDefaultConstants)
{
    BondedFixture f;
    water(f);
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    f.ff->stbnunit = 1.0;
    f.clear_log();
    f.angles->estrbnd3();
    EXPECT_EQ(f.log(), golden("strbnd_terms.txt"));
    EXPECT_NEAR(f.deriv->estrbnd, -0.6, 1e-12);
}

TEST(Tables, TorsionTable)
{
    BondedFixture f;
    f.add_typed({{{"H", 0, 1, 0}, {"O", 0, 0, 0}, {"O", 1.4, 0, 0}, {"H", 1.4, 0, 1}},
                 {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}},
                {21, 6, 6, 21});
    f.params->bond_k->make_bond_constant("006021", 5.0, 0.95);
    f.params->bond_k->make_bond_constant("006006", 5.0, 1.45);
    f.params->torsion_k->make_torsion_constant("021006006021", 1.0, 1, 2.0, -1, 0.5, 1);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    f.clear_log();
    f.torsions->etorsion3();
    EXPECT_EQ(f.log(), golden("torsion_terms.txt"));
    EXPECT_NEAR(f.deriv->etor, 5.5, 1e-12);
}

// A pyramidal carbon 1 A above the plane of its three neighbours, at 1, 1 and
// 2 A from its foot: 45, 45 and atan(1/2) degrees. The row of the oxygen as
// out-of-plane atom stands before the centre-only row, which the hydrogens
// take. Energies with the anharmonic constants, by hand.
TEST(Tables, OutOfPlaneTableTakesTheRowOfTheOutOfPlaneAtom)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 1}, {"O", 1, 0, 0}, {"H", -1, 0, 0}, {"H", 0, -2, 0}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}},
                {2, 7, 5, 5});
    f.params->bond_k->make_bond_constant("002007", 5.0, 1.2);
    f.params->bond_k->make_bond_constant("002005", 5.0, 1.1);
    f.params->crossterm_k->make_ooplane_constant("000002007000", 0.05);
    f.params->crossterm_k->make_ooplane_constant("000002000000", 0.02);
    ASSERT_TRUE(f.setup(ffid::TKF));
    f.ff->angunit = 0.02191418;
    f.ff->cang = -0.014;
    f.ff->qang = 5.6e-5;
    f.ff->pang = -7.0e-7;
    f.ff->sang = 2.2e-8;
    f.clear_log();
    f.angles->eopbend3();
    EXPECT_EQ(f.log(), golden("oopbend_terms.txt"));
    const auto e = [&](double c, double x) {
        return c * 0.02191418 * x * x *
               (1 - 0.014 * x + 5.6e-5 * x * x - 7e-7 * x * x * x + 2.2e-8 * x * x * x * x);
    };
    const double low = std::atan(0.5) * 57.29577951308;
    EXPECT_NEAR(f.deriv->eopb, e(0.02, low) + e(0.02, 45.0) + e(0.05, 45.0), 1e-9);
}

// Neighbours of the nitrogen along x, y and (-1, -1, 1): the Wilson angles
// asin(1/sqrt 3), -45 and 45 degrees, the sign from the side of a x c; one
// row for the sorted neighbour types.
TEST(Tables, WilsonTablePrintsTheSignedAngle)
{
    BondedFixture f;
    f.add_typed({{{"N", 0, 0, 0}, {"C", 1, 0, 0}, {"H", 0, 1, 0}, {"H", -1, -1, 1}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}},
                {8, 1, 23, 23});
    f.params->bond_k->make_bond_constant("001008", 5.0, 1.45);
    f.params->bond_k->make_bond_constant("008023", 5.0, 1.0);
    f.params->crossterm_k->make_ooplane_constant("001008023023", 0.05);
    ASSERT_TRUE(f.setup(ffid::MMFF94));
    f.ff->angunit = 0.021922;
    f.clear_log();
    f.angles->eopbend_wilson3();
    EXPECT_EQ(f.log(), golden("wilson_terms.txt"));
    const double chi = std::asin(1.0 / std::sqrt(3.0)) * 57.29577951308;
    EXPECT_NEAR(f.deriv->eopb, 0.05 * 0.021922 * (chi * chi + 2 * 45.0 * 45.0), 1e-9);
}

// Three angles at one carbon (90, 135 and 90 degrees against natural 100, 110
// and 110): three pairs, the constants by hydrogen ends (c3 * c2, c3 * c2,
// c2 * c2), and a negative energy where the deviations differ in sign.
TEST(Tables, AngleAngleTable)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 0}, {"H", 1, 0, 0}, {"H", 0, 1, 0}, {"C", -1, 0, 1}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}},
                {1, 5, 5, 1});
    f.params->bond_k->make_bond_constant("001005", 5.0, 1.1);
    f.params->bond_k->make_bond_constant("001001", 5.0, 1.5);
    f.params->angle_k->make_angle_constant("005001005", 0.5, 100.0, 0.0, 0.0);
    f.params->angle_k->make_angle_constant("001001005", 0.5, 110.0, 0.0, 0.0);
    f.params->crossterm_k->make_angang_constant(1, -0.4, -0.2, -0.1);
    ASSERT_TRUE(f.setup(ffid::MM3));
    f.ff->aaunit = -0.02191418;
    f.clear_log();
    f.angles->eangang3();
    EXPECT_EQ(f.log(), golden("angang_terms.txt"));
    const double products = 0.02 * -10 * 25 + 0.02 * -10 * -20 + 0.04 * 25 * -20;
    EXPECT_NEAR(f.deriv->eangang, -0.02191418 * products, 1e-9);
}

// Three C-O dipoles of 1.2 D along x: the second, listed O first, points
// from its carbon (the lower type) and so against the first, 2 A beside it;
// the third lies 10 A away, and its pairs (below 0.2 kcal/mol) count but are
// not printed.
TEST(Tables, BondDipoleTablePrintsOnlyStrongPairs)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 0}, {"O", 1, 0, 0}, {"O", 0, 2, 0}, {"C", 1, 2, 0},
                  {"C", 0, 0, 10}, {"O", 1, 0, 10}},
                 {{0, 1, 1}, {2, 3, 1}, {4, 5, 1}}},
                {1, 6, 6, 1, 1, 6});
    f.params->bond_k->make_bond_constant("001006", 5.0, 1.2);
    f.params->bond_k->make_dipole_constant("001006", 1.2);
    ASSERT_TRUE(f.setup(ffid::MM3));
    f.ff->dielec = 1.5;
    f.clear_log();
    f.bonds->edipole3();
    EXPECT_EQ(f.log(), golden("dipole_terms.txt"));
    const double F = 14.388 / 1.5 * 1.2 * 1.2;
    EXPECT_NEAR(f.deriv->eu, -F / 8.0 + F / 1000.0 - F / std::pow(104.0, 1.5), 1e-9);
}

// A C-C bond stretched 0.1 A beyond its natural 1.5 A, with one torsion cis
// (cos 3 phi = 1, factor 2 with s3 = +1) and one at 90 degrees (factor 1).
TEST(Tables, StretchTorsionTable)
{
    BondedFixture f;
    f.add_typed(
        {{{"C", 0, 0, 0}, {"C", 1.6, 0, 0}, {"H", 0, 1, 0}, {"H", 1.6, 1, 0}, {"H", 1.6, 0, 1}},
         {{0, 1, 1}, {0, 2, 1}, {1, 3, 1}, {1, 4, 1}}},
        {1, 1, 5, 5, 5});
    f.params->bond_k->make_bond_constant("001001", 5.0, 1.5);
    f.params->bond_k->make_bond_constant("001005", 5.0, 1.1);
    f.params->torsion_k->make_torsion_constant("005001001005", 0.0, 1, 0.0, -1, 0.238, 1);
    f.params->crossterm_k->make_strtor_constant("001001", 0.059);
    ASSERT_TRUE(f.setup(ffid::MM3));
    f.ff->storunit = 11.995;
    f.clear_log();
    f.torsions->estrtor3();
    EXPECT_EQ(f.log(), golden("strtor_terms.txt"));
    EXPECT_NEAR(f.deriv->estrtor, 11.995 * 0.059 * 0.1 * (2.0 + 1.0), 1e-9);
}

// A pyramidal carbon with its oxygen in slot 0 and two hydrogens, one row
// H H C O: the three cyclic orders of the outer atoms, each at V2/3, at 135,
// 90 and 90 degrees; V2 with phase 180 gives torsunit * V2 * (1 - cos 2 phi).
TEST(Tables, ImproperTorsionTableHasThreeRecordsPerCentre)
{
    BondedFixture f;
    f.add_typed({{{"C", 0, 0, 0}, {"O", 0, -1, 1}, {"H", 1, 0, 0}, {"H", 0, 1, 0}},
                 {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}},
                {3, 4, 5, 5});
    f.params->bond_k->make_bond_constant("003004", 5.0, 1.4);
    f.params->bond_k->make_bond_constant("003005", 5.0, 1.0);
    f.params->crossterm_k->make_imptor_constant("005005003004", 0.0, 0, 2.0, -1, 0.0, 0);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    f.ff->torsunit = 0.5;
    f.clear_log();
    f.angles->eimptors3();
    EXPECT_EQ(f.log(), golden("imptor_terms.txt"));
    EXPECT_NEAR(f.deriv->eimptors, 0.5 * 2.0 / 3.0 * (1.0 + 2.0 + 2.0), 1e-9);
}

// A table routine whose log file cannot be opened still adds its energy; only
// the printing is skipped.
TEST(Tables, UnopenableLogStillGivesTheEnergy)
{
    BondedFixture f;
    f.add(testmol::load_mol("acetone"));
    f.jiggle(0.05);
    for (int field : {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSAA}) {
        SCOPED_TRACE(field);
        f.generic_parameters(field);
        ASSERT_TRUE(f.setup(field));
        const std::string nowhere = f.dir.filePath("no/such/dir/zinta.out").toStdString();
        f.bonds->set_logname(nowhere);
        f.angles->set_logname(nowhere);
        f.torsions->set_logname(nowhere);
        f.deriv->zero_energies();
        f.bonds->ebond();
        f.angles->eangle();
        f.angles->eopbend();
        f.angles->eopbend_wilson();
        f.torsions->etorsion();
        f.angles->estrbnd();
        f.angles->eangang();
        f.torsions->estrtor();
        f.angles->eimptors();
        f.bonds->edipole();
        const double plain = f.deriv->get_total_energy();
        EXPECT_NE(plain, 0.0);
        f.deriv->zero_energies();
        f.bonds->ebond3();
        f.angles->eangle3();
        f.angles->eopbend3();
        f.angles->eopbend_wilson3();
        f.torsions->etorsion3();
        f.angles->estrbnd3();
        f.angles->eangang3();
        f.torsions->estrtor3();
        f.angles->eimptors3();
        f.bonds->edipole3();
        EXPECT_NEAR(f.deriv->get_total_energy(), plain, 1e-9);
    }
}

}  // namespace
