#include "support/store_fixture.h"

#include <gtest/gtest.h>

namespace {
struct Piece {
    std::vector<std::pair<const char*, std::array<double, 3>>> atoms;
    std::vector<std::array<int, 3>> bonds;  // i, j, order (within the piece)
};

void add(Atom& a, const Piece& p)
{
    a.increment_molecule();
    const int base = a.get_natom();
    for (const auto& [sym, xyz] : p.atoms)
        a.make_atom(sym, xyz[0], xyz[1], xyz[2]);
    for (const auto& b : p.bonds)
        a.make_bond(base + b[0], base + b[1], b[2]);
}

Piece benzene(double dx)
{
    Piece p;
    for (int k = 0; k < 6; ++k) {
        const double t = k * M_PI / 3;
        p.atoms.push_back({"C", {dx + 1.39 * std::cos(t), 1.39 * std::sin(t), 0}});
    }
    for (int k = 0; k < 6; ++k) {
        const double t = k * M_PI / 3;
        p.atoms.push_back({"H", {dx + 2.47 * std::cos(t), 2.47 * std::sin(t), 0}});
    }
    for (int k = 0; k < 6; ++k) {
        p.bonds.push_back({k, (k + 1) % 6, k % 2 ? 1 : 2});
        p.bonds.push_back({k, k + 6, 1});
    }
    return p;
}

const Piece water{{{"O", {0, 0, 10}}, {"H", {0.96, 0, 10}}, {"H", {-0.24, 0.93, 10}}},
                  {{0, 1, 1}, {0, 2, 1}}};
const Piece methane{{{"C", {0, 0, 0}}, {"H", {0.63, 0.63, 0.63}}, {"H", {-0.63, -0.63, 0.63}},
                     {"H", {-0.63, 0.63, -0.63}}, {"H", {0.63, -0.63, -0.63}}},
                    {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}};
const Piece chloroform{{{"C", {0, 0, 0}}, {"H", {0, 0, 1.1}}, {"Cl", {1.7, 0, -0.6}},
                        {"Cl", {-0.85, 1.47, -0.6}}, {"Cl", {-0.85, -1.47, -0.6}}},
                       {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}}};
const Piece nacl{{{"Na", {0, 0, 0}}, {"Cl", {2.36, 0, 0}}}, {{0, 1, 1}}};
const Piece ethanol{{{"C", {0, 0, 0}}, {"C", {1.5, 0, 0}}, {"O", {2, 1.3, 0}},
                     {"H", {-0.4, 1, 0}}, {"H", {-0.4, -0.5, 0.9}}, {"H", {-0.4, -0.5, -0.9}},
                     {"H", {1.9, -0.5, 0.9}}, {"H", {1.9, -0.5, -0.9}}, {"H", {2.9, 1.3, 0}}},
                    {{0, 1, 1}, {1, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {1, 6, 1}, {1, 7, 1},
                     {2, 8, 1}}};
}  // namespace

TEST(Molecules, FormulasAndWeightsOfRealMolecules)
{
    struct Case { const Piece* piece; const char* formula; double weight; } cases[] = {
        {&methane, "CH4", 16.043}, {&chloroform, "CH1Cl3", 119.378}, {&nacl, "ClNa", 58.443},
        {&water, "H2O", 18.015}, {&ethanol, "C2H6O", 46.069},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        add(*f.atom, *c.piece);
        EXPECT_EQ(f.atom->molecule_formula(0), c.formula);
        EXPECT_NEAR(f.atom->molecule_weight(0), c.weight, 0.01) << c.formula;
        EXPECT_EQ(f.atom->molecule_formula(3), "");
        EXPECT_EQ(f.atom->molecule_weight(3), 0.0);
    }
    StoreFixture f;
    add(*f.atom, benzene(0));
    EXPECT_EQ(f.atom->molecule_formula(0), "C6H6");
    EXPECT_NEAR(f.atom->molecule_weight(0), 78.11, 0.01);
}

TEST(Molecules, RenumberingAndGroups)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.set_molecule_visible(0, 0);
    add(a, benzene(0));
    add(a, benzene(8));
    add(a, water);
    a.set_use(3, false);
    a.rebuild_molecule_lists();
    EXPECT_EQ(a.get_nmolecule(), 2);
    EXPECT_EQ(a.get_molecule(0), 0);
    EXPECT_EQ(a.get_molecule(12), 1);
    EXPECT_EQ(a.get_molecule(24), 2);
    EXPECT_EQ(a.get_struct_title(), "molecule 0");
    for (int i = 0; i < a.get_natom(); ++i)
        EXPECT_TRUE(a.get_use(i));
    ASSERT_EQ(a.get_nmol_formula(), 3);
    EXPECT_EQ(a.get_mol_formula(1), "C6H6");
    EXPECT_EQ(a.get_mol_wt(0), 78);
    EXPECT_EQ(a.get_mol_wt(2), 18);

    a.rebuild_group_lists();
    ASSERT_EQ(a.get_nmol_group(), 2);
    EXPECT_EQ(a.get_mol_group(0).molList, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.get_mol_group(0).formula, "C6H6");
    EXPECT_EQ(a.get_mol_group(1).molList, (std::vector<int>{2}));

    a.delete_molecule(1);
    EXPECT_EQ(a.get_natom(), 15);
    EXPECT_EQ(a.get_molecule(12), 2) << "numbers are kept until the lists are rebuilt";
}

TEST(Molecules, ConnectivityFollowsEveryBond)
{
    StoreFixture f;
    Atom& a = *f.atom;
    for (int i = 0; i < 6; ++i)
        a.make_atom("C", i * 1.5, 0, 0);
    a.make_bond(0, 5, 1);
    a.make_bond(1, 2, 1);
    a.make_bond(2, 3, 1);
    a.make_bond(3, 4, 1);
    a.make_atom("Zn", 20, 0, 0);
    a.make_atom("N", 22, 0, 0);
    a.make_bond(6, 7, 9);
    a.find_all_molecules();
    EXPECT_EQ(a.get_nmolecule(), 2);
    EXPECT_EQ(a.get_molecule(0), 0);
    EXPECT_EQ(a.get_molecule(5), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(a.get_molecule(i), 1);
    EXPECT_EQ(a.get_molecule(6), 2);
    EXPECT_EQ(a.get_molecule(7), 2) << "a metal complex is one molecule";
}

TEST(Molecules, VisibilityAndGroupEdgeCases)
{
    StoreFixture f;
    Atom& a = *f.atom;
    EXPECT_EQ(a.get_molecule_visible(0), 1);
    EXPECT_EQ(a.get_nmolecule(), 0) << "the first look-up opens a molecule";
    EXPECT_EQ(a.get_molecule_visible(a.get_nvisible()), 1);
    EXPECT_EQ(a.get_molecule_visible(-1), 1);
    a.set_molecule_visible(0, 0);
    EXPECT_EQ(a.get_molecule_visible(0), 0);

    Atom::molGroup g;
    g.mw = 5;
    a.add_mol_group(g);
    a.rebuild_group_lists();  // one molecule: the list stays as it was
    EXPECT_EQ(a.get_nmol_group(), 1);
}

TEST(Molecules, ViewBox)
{
    StoreFixture f;
    Atom& a = *f.atom;
    a.make_atom("C", 0, 0, 0);
    a.make_atom("C", 10, 3, 2);
    a.initialTransform();
    EXPECT_DOUBLE_EQ(a.get_xrange(), 17.5);
    EXPECT_DOUBLE_EQ(a.get_mol_radius(), 8.75);
    EXPECT_DOUBLE_EQ(a.get_zmin(), -8.75);
    EXPECT_DOUBLE_EQ(a.get_x(0), -5.0);
    EXPECT_EQ(a.center(), Atom::Vec3(5, 1.5, 1));

    a.init();
    a.make_atom("O", 1, 1, 1);
    a.initialTransform();
    EXPECT_DOUBLE_EQ(a.get_xrange(), 7.0);
    EXPECT_EQ(a.get_x(0), 1.0) << "small structures are not moved";
}
