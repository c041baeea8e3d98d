// The printed tables against golden files written by hand from the table
// layouts (titles, column lines, 2-character symbols, 3-digit atom numbers,
// numbers as %8.3f), for molecules whose values are easy to work out.

#include <gtest/gtest.h>

#include "compute/derivs.h"
#include "model/atom.h"
#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "perception/rings.h"
#include "support/bonded_fixture.h"

#include <fstream>
#include <sstream>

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
    f.add({{{"O", 0, 0, 0}, {"H", 1.0, 0, 0}, {"H", 0, 1.2, 0}}, {{0, 1, 1}, {0, 2, 1}}},
          false);
    for (int i = 0; i < 3; ++i) {
        const int t = i == 0 ? 6 : 21;
        f.atom->set_atomtype(i, t, t, t, t, t);
    }
    f.atom->rings->find_small_rings();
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
    f.add({{{"H", 0, 1, 0}, {"O", 0, 0, 0}, {"O", 1.4, 0, 0}, {"H", 1.4, 0, 1}},
           {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}},
          false);
    for (int i = 0; i < 4; ++i) {
        const int t = (i == 0 || i == 3) ? 21 : 6;
        f.atom->set_atomtype(i, t, t, t, t, t);
    }
    f.atom->rings->find_small_rings();
    f.params->bond_k->make_bond_constant("006021", 5.0, 0.95);
    f.params->bond_k->make_bond_constant("006006", 5.0, 1.45);
    f.params->torsion_k->make_torsion_constant("021006006021", 1.0, 1, 2.0, -1, 0.5, 1);
    ASSERT_TRUE(f.setup(ffid::OPLSAA));
    f.clear_log();
    f.torsions->etorsion3();
    EXPECT_EQ(f.log(), golden("torsion_terms.txt"));
    EXPECT_NEAR(f.deriv->etor, 5.5, 1e-12);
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
