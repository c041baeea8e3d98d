// Partial charges by force field: the rules of kcharge on small tables.

#include "terms/derivs.h"
#include "model/atom.h"
#include "params/charge_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "support/store_fixture.h"
#include "support/testmol.h"
#include "terms/bonds.h"
#include "terms/nonbond.h"

#include <gtest/gtest.h>

namespace {

struct ChargeFixture : StoreFixture {
    std::unique_ptr<Derivs> deriv;
    std::unique_ptr<Bonds> bonds;
    std::unique_ptr<Nonbond> nb;

    // Atoms of the given symbols and current types, bonds by rows (order 1).
    void build(const std::vector<std::pair<const char*, int>>& atoms,
               const std::vector<std::array<int, 3>>& bondrows)
    {
        testmol::Mol m;
        for (std::size_t k = 0; k < atoms.size(); ++k)
            m.atoms.push_back({atoms[k].first, 1.2 * k, 0.3 * (k % 2), 0});
        for (const auto& b : bondrows)
            m.bonds.push_back({b[0], b[1], b[2]});
        testmol::add_to_store(*atom, m);
        for (std::size_t k = 0; k < atoms.size(); ++k)
            atom->set_type(static_cast<int>(k), atoms[k].second);
    }
    void run(int field)
    {
        ff->set_field(field);
        deriv = std::make_unique<Derivs>(atom->get_natom());
        bonds = std::make_unique<Bonds>(atom.get(), params.get(), ff.get(), deriv.get(), nullptr,
                                        std::string());
        bonds->get_bonds();
        nb = std::make_unique<Nonbond>(atom.get(), params.get(), ff.get(), deriv.get(),
                                       bonds.get(), nullptr, std::string());
        nb->get_attached();
        nb->kcharge();
    }
    double q(int i) const { return atom->get_charge(i); }
};

TEST(ChargesMmff, BondIncrementGoesFromTheLowerTypeOrTheSecondAtom)
{
    ChargeFixture s;
    // O(6) - C(1) - C(1): the increment of 1-6 is -0.28, of 1-1 0.1 (test value).
    s.build({{"O", 6}, {"C", 1}, {"C", 1}}, {{0, 1, 1}, {1, 2, 1}});
    s.params->charge_k->make_bndchrg_constant(1006, -0.28);
    s.params->charge_k->make_bndchrg_constant(1001, 0.1);
    s.run(7);
    // Bond 0-1: types 6 >= 1, so atom 1 (lower type) loses w: C +0.28, O -0.28.
    // Bond 1-2: equal types, the second atom loses 0.1.
    EXPECT_NEAR(s.q(0), -0.28, 1e-12);
    EXPECT_NEAR(s.q(1), 0.28 + 0.1, 1e-12);
    EXPECT_NEAR(s.q(2), -0.1, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.nb->get_sigma_charge(i), s.q(i));
}

TEST(ChargesMmff, MissingIncrementLeavesChargesAlone)
{
    ChargeFixture s;
    s.build({{"C", 1}, {"N", 8}}, {{0, 1, 1}});
    s.run(7);
    EXPECT_EQ(s.q(0), 0.0);
    EXPECT_EQ(s.q(1), 0.0);
}

struct PairCase {
    const char* centre;
    int centre_type;
    int order1, order2;  // bond orders of the two oxygens
    double expect;       // charge of each oxygen
};

class CarboxylateLike : public ::testing::TestWithParam<PairCase> {};

TEST_P(CarboxylateLike, FormalChargeOfTypeThirtyTwoPairs)
{
    const PairCase& c = GetParam();
    ChargeFixture s;
    s.build({{"O", 32}, {c.centre, c.centre_type}, {"O", 32}},
            {{1, 0, c.order1}, {1, 2, c.order2}});
    s.params->charge_k->make_charge_mmff_constant(32, 0.0, 0.0, -0.5);
    s.run(7);
    EXPECT_NEAR(s.nb->get_formal_charge(0), c.expect, 1e-12);
    EXPECT_NEAR(s.nb->get_formal_charge(2), c.expect, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rules, CarboxylateLike,
                         ::testing::Values(PairCase{"C", 41, 1, 2, -0.5},   // carboxylate
                                           PairCase{"N", 45, 1, 2, 0.0},    // nitro
                                           PairCase{"P", 25, 2, 2, -0.5},   // phosphorus
                                           PairCase{"S", 73, 2, 2, -0.5},   // type 73
                                           // the bond orders do not count
                                           PairCase{"C", 41, 2, 2, -0.5}));

TEST(ChargesMmff, NegativeFormalChargeIsSharedWithNeighbours)
{
    // X(50) - Y(40)-: Y carries -1 with sharing factor 0.25 and 3 ligands.
    ChargeFixture s;
    s.build({{"C", 50}, {"N", 40}}, {{0, 1, 1}});
    s.params->charge_k->make_charge_mmff_constant(40, 0.0, 0.25, -1.0);
    s.params->atom_k->make_atom_constant(40, "N", "test anion", 7, 14.007, 3, 40, 3, 40);
    s.run(7);
    EXPECT_NEAR(s.q(1), (1.0 - 3 * 0.25) * -1.0, 1e-12);
    EXPECT_NEAR(s.q(0), 0.25 * -1.0, 1e-12);
}

TEST(ChargesMmff, PositiveFormalChargeIsNotShared)
{
    ChargeFixture s;
    s.build({{"C", 50}, {"N", 34}}, {{0, 1, 1}});
    s.params->charge_k->make_charge_mmff_constant(34, 0.0, 0.0, 1.0);
    s.run(7);
    EXPECT_NEAR(s.q(1), 1.0, 1e-12);
    EXPECT_EQ(s.q(0), 0.0);
}

TEST(ChargesMmff, UserChargesAreStartingValuesAndTheLaterRecordWins)
{
    ChargeFixture s;
    s.build({{"Zn", 400}, {"O", 6}}, {});
    s.atom->add_user_charge(0, 1);
    s.atom->add_user_charge(0, 2);
    s.run(7);
    EXPECT_EQ(s.q(0), 2.0);
    EXPECT_EQ(s.q(1), 0.0);
    ChargeFixture o;
    o.build({{"Zn", 400}}, {});
    o.atom->add_user_charge(0, 2);
    o.run(8);
    EXPECT_EQ(o.q(0), 2.0);  // OPLS-UA doubles the Gasteiger result but not a user charge
}

TEST(ChargesTkf, BondDipolesAndPerTypeRecords)
{
    // C(1) - O(6) with a 0.44 D dipole on 001006 and natural length 0 (the
    // placeholder bond list): no length, no dipole charge. Per-type records
    // of types 1 and 6 override; they add up to the neutral molecule's 0.
    ChargeFixture s;
    s.build({{"C", 1}, {"O", 6}, {"N", 16}}, {{0, 1, 1}});
    s.atom->set_formal_charge(2, 1);
    s.params->bond_k->make_dipole_constant("001006", 0.44);
    s.params->charge_k->make_charge_constant(1, 0.3);
    s.params->charge_k->make_charge_constant(6, -0.3);
    s.run(1);
    EXPECT_EQ(s.q(0), 0.3);
    EXPECT_EQ(s.q(1), -0.3);
    EXPECT_EQ(s.q(2), 1.0);  // type 16, not a pi atom: +1
}

TEST(ChargesTkf, ChargesByTypeAddUpToEachMoleculesCharge)
{
    // Nitrate's N+ (41) +1 and three shared-charge oxygens (66) -0.5 each
    // give -0.5 by type, -0.7 with a lone pair's -0.2; the ion's charge is
    // -1: its four atoms share the 0.3, the lone pair keeps its charge, and a neutral
    // molecule of the same record is left alone.
    ChargeFixture s;
    s.build({{"N", 41}, {"O", 66}, {"O", 66}, {"O", 66}, {"C", 1}, {"O", 6}},
            {{0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {4, 5, 1}});
    const int lp = s.atom->get_natom();
    s.atom->make_typed_atom(20, 1, -0.5, 0.5, 0.0, "LP");
    s.atom->set_atomtype(lp, 20, 0, 0, 0, 0);
    s.atom->set_type(lp, 20);
    s.atom->make_bond(1, lp, 1);
    s.atom->set_formal_charge(0, 1);
    s.atom->set_formal_charge(1, -1);
    s.atom->set_formal_charge(2, -1);
    s.params->charge_k->make_charge_constant(41, 1.0);
    s.params->charge_k->make_charge_constant(66, -0.5);
    s.params->charge_k->make_charge_constant(20, -0.2);
    s.run(1);
    EXPECT_NEAR(s.q(0), 0.925, 1e-12);
    for (int o : {1, 2, 3})
        EXPECT_NEAR(s.q(o), -0.575, 1e-12);
    EXPECT_EQ(s.q(lp), -0.2);
    EXPECT_NEAR(s.q(0) + s.q(1) + s.q(2) + s.q(3) + s.q(lp), -1.0, 1e-12);
    EXPECT_EQ(s.q(4), 0.0);
    EXPECT_EQ(s.q(5), 0.0);
}

TEST(ChargesGasteiger, OplsUaDoublesTheEqualisedCharges)
{
    // Methanol on TKF types: C 1, O 6, H 5 (on C) and 21 (on O).
    ChargeFixture s;
    testmol::add_to_store(*s.atom, testmol::load_mol("methanol"));
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        const int z = s.atom->get_atomnum(i);
        int t = z == 6 ? 1 : z == 8 ? 6 : 5;
        if (z == 1 && s.atom->get_atomnum(s.atom->get_iat(i, 0)) == 8)
            t = 21;
        s.atom->set_tkf_type(i, t);
        s.atom->set_type(i, t);
    }
    s.run(8);
    double total = 0.0;
    int o = -1;
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        total += s.q(i);
        if (s.atom->get_atomnum(i) == 8)
            o = i;
    }
    EXPECT_NEAR(total, 0.0, 1e-12);  // equalisation moves charge, makes none
    EXPECT_LT(s.q(o), -0.2);
    for (int k = 0; k < 2; ++k) {
        const int n = s.atom->get_iat(o, k);
        if (s.atom->get_atomnum(n) == 1) {
            EXPECT_GT(s.q(n), 0.1);  // the hydroxyl hydrogen
        }
    }
}

TEST(ChargesOther, PerTypeRecordsOnly)
{
    ChargeFixture s;
    s.build({{"C", 3}, {"C", 4}}, {{0, 1, 1}});
    s.params->charge_k->make_charge_constant(3, 0.12);
    s.run(3);
    EXPECT_EQ(s.q(0), 0.12);
    EXPECT_EQ(s.q(1), 0.0);
}

}  // namespace
