// The driver with the terms of every field, the hydrogen-bond, coordination-
// bond and solvation objects, on the parameter files that ship beside the
// program.

#include "compute/compute.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/fields_fixture.h"
#include "support/recording_prompt.h"
#include "terms/cbond.h"
#include "terms/derivs.h"
#include "terms/hbond.h"
#include "terms/nonbond.h"
#include "terms/solvation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

namespace {

struct FieldCalc : CalcFixture {
    RecordingPrompt prompts;  // the start-up reading reports through it
    FieldCalc()
    {
        load_startup_parameters(ff.get(), params.get(), ".");
        // The shipped TKF file has no bond row for the lone pairs of a
        // carbonyl oxygen (MM2 has none); these tests give it the row of the
        // ether oxygen's lone pairs.
        params->get_parameters(ffid::TKF);
        params->bond_k->make_bond_constant("007020", 4.6, 0.6);
        params->save_parameters(ffid::TKF);
        params->get_parameters(ffid::MMFF94);
    }

    void add(const testmol::Mol& m)
    {
        testmol::add_to_store(*atom, m);
        atom->typer->type();
    }
    // The job prologue and the set-up, as a job runs them.
    bool prepare(int field, bool gbsa = false)
    {
        ff->set_field(field);
        params->get_parameters(field);
        ff->set_field(field);
        ff->set_use_gbsa(gbsa ? 1 : 0);
        compute->check_lone_pairs(field);
        return compute->setup_calculation();
    }
    double coord(int i, int c) const
    {
        return c == 0 ? atom->get_x(i) : c == 1 ? atom->get_y(i) : atom->get_z(i);
    }
    void set_coord(int i, int c, double v)
    {
        if (c == 0)
            atom->set_x(i, v);
        else if (c == 1)
            atom->set_y(i, v);
        else
            atom->set_z(i, v);
    }
    double dist(int i, int j) const
    {
        return std::hypot(atom->get_x(i) - atom->get_x(j), atom->get_y(i) - atom->get_y(j),
                          atom->get_z(i) - atom->get_z(j));
    }
};

// Largest difference between the driver's gradient and central differences
// of its energy.
double gradient_error(FieldCalc& s)
{
    s.compute->gradient();
    const Derivs::Rows g = s.compute->get_derivs()->detotal;
    double worst = 0.0;
    const double h = 1e-5;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double x0 = s.coord(i, c);
            s.set_coord(i, c, x0 + h);
            const double ep = s.compute->energy();
            s.set_coord(i, c, x0 - h);
            const double em = s.compute->energy();
            s.set_coord(i, c, x0);
            worst = std::max(worst, std::fabs((ep - em) / (2 * h) - g[i][c]));
        }
    return worst;
}

// The term families of this field that the driver runs, with their
// gradient and Hessian-row routines.
struct Family {
    const char* name;
    std::function<void()> gradient;
    std::function<void(int)> rows;
};
std::vector<Family> families(FieldCalc& s)
{
    Compute& c = *s.compute;
    Nonbond* nb = c.get_nonbond();
    const ForceField& f = *s.ff;
    std::vector<Family> v;
    if (f.get_use_buck() && f.get_type() == ffid::TKF)
        v.push_back({"ebuck", [nb] { nb->ebuck1(); }, [nb](int i) { nb->ebuck2(i); }});
    if (f.get_use_buck() && f.get_type() == ffid::MM3)
        v.push_back({"ebuckmm3", [nb] { nb->ebuckmm31(); }, [nb](int i) { nb->ebuckmm32(i); }});
    if (f.get_use_lj())
        v.push_back({"elj", [nb] { nb->elj1(); }, [nb](int i) { nb->elj2(i); }});
    if (f.get_use_charge())
        v.push_back({"echarge", [nb] { nb->echarge1(); }, [nb](int i) { nb->echarge2(i); }});
    if (f.get_use_dipole())
        v.push_back({"echrg_dipole", [nb] { nb->echrg_dipole1(); },
                     [nb](int i) { nb->echrg_dipole2(i); }});
    if (f.get_use_highcoord())
        v.push_back({"ehigh_coord", [nb] { nb->ehigh_coord1(); },
                     [nb](int i) { nb->ehigh_coord2(i); }});
    if (HBond* h = c.get_hbond(); h && f.get_use_hbond())
        v.push_back({"ehbond", [h] { h->ehbond1(); }, [h](int i) { h->ehbond2(i); }});
    if (CBond* b = c.get_cbond(); b && f.get_use_coordb())
        v.push_back({"ecoord_bond", [b] { b->ecoord_bond1(); }, [b](int i) { b->ecoord_bond2(i); }});
    if (Solvation* g = c.get_solvation(); g && f.get_use_gbsa())
        v.push_back({"esolv", [g] { g->esolv1(); }, [g](int i) { g->esolv2(i); }});
    return v;
}

// Largest difference between the Hessian rows of one family and central
// differences of its gradient.
double rows_error(FieldCalc& s, const Family& fam)
{
    Derivs& d = *s.compute->get_derivs();
    const int n = s.atom->get_natom();
    double worst = 0.0;
    const double h = 1e-5;
    for (int i = 0; i < n; ++i) {
        d.zero_hessian_rows();
        fam.rows(i);
        const Derivs::Rows* hr[3] = {&d.hessx, &d.hessy, &d.hessz};
        for (int c = 0; c < 3; ++c) {
            const Derivs::Rows row = *hr[c];
            const double x0 = s.coord(i, c);
            auto grad = [&](double x) {
                s.set_coord(i, c, x);
                d.zero_gradient();
                fam.gradient();
                d.compute_total_gradient();
                return d.detotal;
            };
            const Derivs::Rows gp = grad(x0 + h);
            const Derivs::Rows gm = grad(x0 - h);
            s.set_coord(i, c, x0);
            for (int k = 0; k < n; ++k)
                for (int e = 0; e < 3; ++e)
                    worst = std::max(worst, std::fabs((gp[k][e] - gm[k][e]) / (2 * h) - row[k][e]));
        }
    }
    return worst;
}

void jiggle(Atom& a, double d, unsigned seed)
{
    unsigned v = seed;
    auto next = [&v, d] {
        v = v * 1103515245u + 12345u;
        return d * (((v >> 8) % 2001) / 1000.0 - 1.0);
    };
    for (int i = 0; i < a.get_natom(); ++i) {
        a.set_x(i, a.get_x(i) + next());
        a.set_y(i, a.get_y(i) + next());
        a.set_z(i, a.get_z(i) + next());
    }
}

struct Case {
    const char* name;
    int field;
    bool gbsa;
};

class EveryField : public ::testing::TestWithParam<Case> {};

TEST_P(EveryField, TermsSumToTheTotalAndDerivativesMatch)
{
    const Case c = GetParam();
    FieldCalc s;
    s.add(FieldsFixture::mol(c.name));
    ASSERT_TRUE(s.prepare(c.field, c.gbsa));
    jiggle(*s.atom, 0.03, 7);
    const double e = s.compute->energy();
    EXPECT_TRUE(std::isfinite(e));
    const Derivs& d = *s.compute->get_derivs();
    const double sum = d.estr + d.ebend + d.estrbnd + d.e14 + d.evdw + d.etor + d.eu + d.eopb +
                       d.eangang + d.estrtor + d.ehbond + d.eimptors + d.esolv;
    EXPECT_NEAR(e, sum, 1e-9 * (1.0 + std::fabs(e)));
    if (c.gbsa) {
        EXPECT_NE(d.esolv, 0.0);
    }
    EXPECT_LT(gradient_error(s), 2e-5 * (1.0 + std::fabs(e) / 100.0));
    const std::vector<Family> fams = families(s);
    EXPECT_FALSE(fams.empty());
    for (const Family& fam : fams)
        EXPECT_LT(rows_error(s, fam), 1e-5) << fam.name;
    // Nothing reported as missing but a pi calculation.
    const std::string log = s.log();
    for (std::size_t p = log.find("Term not available"); p != std::string::npos;
         p = log.find("Term not available", p + 1))
        EXPECT_EQ(log.compare(p, 37, "Term not available, skipped: pi-SCF\n"), 0);
    s.compute->end_calculation();
}

INSTANTIATE_TEST_SUITE_P(
    Molecules, EveryField,
    ::testing::Values(Case{"water_dimer", ffid::TKF, false}, Case{"methanol_dimer", ffid::TKF, true},
                      Case{"nma_dimer", ffid::TKF, false}, Case{"water_dimer", ffid::MM3, false},
                      Case{"methanol_dimer", ffid::MM3, true}, Case{"nma_dimer", ffid::MM3, false},
                      Case{"nma_dimer", ffid::OPLSAA, false}, Case{"ethanol", ffid::OPLSAA, true},
                      Case{"methylammonium", ffid::OPLSAA, true},
                      Case{"acetate", ffid::MMFF94, true}, Case{"ethanol", ffid::OPLSUA, true},
                      Case{"nma_dimer", ffid::OPLSUA, false},
                      Case{"zinc_tetraammine", ffid::TKF, false},
                      Case{"zinc_tetraammine", ffid::MM3, false},
                      Case{"zinc_tetraammine", ffid::MMFF94, false},
                      Case{"ferrocene", ffid::TKF, false}, Case{"ferrocene", ffid::MMFF94, false}),
    [](const ::testing::TestParamInfo<Case>& i) {
        const char* f = i.param.field == ffid::TKF      ? "TKF"
                        : i.param.field == ffid::MM3    ? "MM3"
                        : i.param.field == ffid::MMFF94 ? "MMFF94"
                        : i.param.field == ffid::OPLSAA ? "OPLSAA"
                                                        : "OPLSUA";
        return std::string(i.param.name) + "_" + f + (i.param.gbsa ? "_GBSA" : "");
    });

// The hydrogen bond of a dimer after a TKF minimisation: the shortest
// distance from a polar hydrogen of one molecule to an N or O of the other,
// and the interaction energy against the minimised monomer.
TEST(FieldMinimisation, TkfDimersKeepTheirHydrogenBonds)
{
    struct Case {
        const char* dimer;
        testmol::Mol monomer;
    };
    const Case cases[] = {{"water_dimer", FieldsFixture::mol("water")},
                          {"methanol_dimer", FieldsFixture::mol("methanol")},
                          {"nma_dimer", testmol::load_mol("n_methylacetamide")}};
    auto minimised = [](const testmol::Mol& m, FieldCalc& s) {
        s.add(m);
        s.ff->set_field(ffid::TKF);
        // The typing gives the amide hydrogen the amine type 23; MM2's
        // numbering, and its hydrogen-bond pairs, have 28 for it. With the
        // lone pairs in place the job keeps the types as they are.
        s.params->get_parameters(ffid::TKF);
        s.compute->check_lone_pairs(ffid::TKF);
        for (int h = 0; h < s.atom->get_natom(); ++h) {
            const int n = s.atom->get_iat(h, 0);
            if (s.atom->get_atomnum(h) == 1 && n >= 0 && s.atom->get_tkf_type(n) == 9)
                s.atom->set_tkf_type(h, 28);
        }
        s.compute->do_minimize();
        return s.atom->get_struct_energy();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimer);
        FieldCalc mono;
        const double e1 = minimised(c.monomer, mono);
        FieldCalc s;
        const testmol::Mol d = FieldsFixture::mol(c.dimer);
        const int half = static_cast<int>(d.atoms.size()) / 2;
        const double e2 = minimised(d, s);
        ASSERT_TRUE(std::isfinite(e2));
        // The file's atoms keep their numbers (lone pairs come after them):
        // the first half is the first molecule.
        double best = 1e9;
        for (int h = 0; h < 2 * half; ++h) {
            if (s.atom->get_atomnum(h) != 1 || s.atom->get_tkf_type(h) == 5)
                continue;
            for (int a = 0; a < 2 * half; ++a) {
                const int z = s.atom->get_atomnum(a);
                if ((z == 7 || z == 8) && (a < half) != (h < half))
                    best = std::min(best, s.dist(h, a));
            }
        }
        EXPECT_GT(best, 1.6);
        EXPECT_LT(best, 2.4);
        const double bind = e2 - 2.0 * e1;
        std::cout << c.dimer << ": H...acceptor " << best << " A, interaction " << bind
                  << " kcal/mol\n";
        EXPECT_LT(bind, -1.0);
        EXPECT_GT(bind, -12.0);
    }
}

TEST(FieldMinimisation, MetalComplexesMinimiseWithoutExploding)
{
    // The metals carry the user charge +2 of their marks. The structures stay
    // together: finite energies below the starting ones, every ligand atom
    // still near its metal, no atom far from where it started.
    for (int field : {ffid::TKF, ffid::MM3, ffid::MMFF94})
        for (const char* name : {"zinc_tetraammine", "ferrocene"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(field));
            FieldCalc s;
            s.add(FieldsFixture::mol(name));
            s.atom->add_user_charge(0, 2);
            const int n = s.atom->get_natom();
            std::vector<double> x0(n), y0(n), z0(n);
            for (int i = 0; i < n; ++i) {
                x0[i] = s.atom->get_x(i);
                y0[i] = s.atom->get_y(i);
                z0[i] = s.atom->get_z(i);
            }
            ASSERT_TRUE(s.prepare(field));
            // MM3's ferrocene C-H type for all ten ring carbons, though the
            // file writes each ring as a diene beside a carbanion.
            if (field == ffid::MM3 && std::string(name) == "ferrocene") {
                for (int i = 0; i < n; ++i) {
                    if (s.atom->get_atomnum(i) == 6) {
                        EXPECT_EQ(s.atom->get_mm3_type(i), 113) << "atom " << i + 1;
                    }
                }
            }
            const double start = s.compute->energy();
            s.compute->end_calculation();
            s.compute->do_minimize();
            const double end = s.atom->get_struct_energy();
            EXPECT_TRUE(std::isfinite(end));
            EXPECT_LT(end, start);
            for (int k = 0; k < s.atom->cbonds->get_ncoord(); ++k) {
                int a = -1, b = -1;
                s.atom->cbonds->get_coord_bond(k, a, b);
                EXPECT_GT(s.dist(a, b), 1.5);
                EXPECT_LT(s.dist(a, b), 5.5);
            }
            // Under TKF the typing makes each ring a diene with a carbanion,
            // and the ring slips from the five-carbon to a two-carbon contact.
            const bool slips = field == ffid::TKF && std::string(name) == "ferrocene";
            for (int i = 0; i < n; ++i)
                EXPECT_LT(std::hypot(s.atom->get_x(i) - x0[i], s.atom->get_y(i) - y0[i],
                                     s.atom->get_z(i) - z0[i]),
                          slips ? 5.0 : 4.0);
        }
}

// Under MMFF94 the five carbons of each ferrocene ring take one type, the
// vinylic carbon (2) that RDKit and Open Babel give the carbons of the
// cyclopentadienide anion, though the file writes each ring as a diene beside
// a carbanion; the ring's -1 is shared among them. MMFF94 has no aromatic
// type for the ring, so it minimises to its diene, with the bond lengths of
// RDKit's MMFF94 minimum of the free anion: 1.342 (twice), 1.440 (twice) and
// 1.452 A.
TEST(FieldMinimisation, FerroceneRingsTakeMmff94sCyclopentadienideTypes)
{
    FieldCalc s;
    s.add(FieldsFixture::mol("ferrocene"));
    s.atom->add_user_charge(0, 2);
    ASSERT_TRUE(s.prepare(ffid::MMFF94));
    const int n = s.atom->get_natom();
    std::vector<int> carbons;
    for (int i = 0; i < n; ++i)
        if (s.atom->get_atomnum(i) == 6)
            carbons.push_back(i);
    ASSERT_EQ(carbons.size(), 10u);
    double ring = 0.0;  // the first ring's carbons and hydrogens (atoms 2 to 11)
    for (int i = 1; i <= 10; ++i)
        ring += s.atom->get_charge(i);
    EXPECT_NEAR(ring, -1.0, 1e-6);
    for (int c : carbons) {
        EXPECT_EQ(s.atom->get_type(c), 2) << "atom " << c + 1;
        EXPECT_NEAR(s.atom->get_charge(c), s.atom->get_charge(carbons[0]), 1e-9) << "atom " << c + 1;
    }
    s.compute->end_calculation();
    s.compute->do_minimize();
    ASSERT_TRUE(std::isfinite(s.atom->get_struct_energy()));
    const double rdkit[5] = {1.342, 1.342, 1.440, 1.440, 1.452};
    for (int r = 0; r < 2; ++r) {
        std::vector<double> cc;
        for (int k = 0; k < 5; ++k)
            cc.push_back(s.dist(carbons[5 * r + k], carbons[5 * r + (k + 1) % 5]));
        std::sort(cc.begin(), cc.end());
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(cc[k], rdkit[k], 0.015) << "ring " << r + 1 << " bond " << k + 1;
    }
}

TEST(FieldPrint, TablesOfTheFieldInTermOrder)
{
    FieldCalc s;
    s.add(FieldsFixture::mol("methanol_dimer"));
    ASSERT_TRUE(s.prepare(ffid::TKF, true));
    s.clear_log();
    s.compute->print_energy();
    const std::string log = s.log();
    const auto vdw = log.find("VDW Terms - Buckingham Potential");
    const auto hb = log.find("Hydrogen Bonding Terms in TKF");
    const auto qq = log.find("Charge-Charge Interactions : Diele  = 1.5");
    const auto solv = log.find("Solvation Energy");
    ASSERT_NE(vdw, std::string::npos);
    ASSERT_NE(hb, std::string::npos);
    ASSERT_NE(qq, std::string::npos);
    ASSERT_NE(solv, std::string::npos);
    EXPECT_LT(vdw, hb);
    EXPECT_LT(hb, qq);
    EXPECT_LT(qq, solv);
    // The printed pass gives the energies of the plain one.
    const Derivs& d = *s.compute->get_derivs();
    const double printed = d.evdw + d.e14 + d.ehbond + d.eu + d.esolv;
    s.compute->energy();
    EXPECT_NEAR(d.evdw + d.e14 + d.ehbond + d.eu + d.esolv, printed, 1e-9);
    s.compute->end_calculation();
}

TEST(FieldObjects, MadeForTheirFieldsAndStructures)
{
    FieldCalc s;
    s.add(FieldsFixture::mol("zinc_tetraammine"));
    ASSERT_TRUE(s.prepare(ffid::TKF));
    EXPECT_TRUE(s.compute->get_cbond());
    EXPECT_TRUE(s.compute->get_hbond());
    EXPECT_FALSE(s.compute->get_solvation());
    EXPECT_EQ(s.ff->get_use_coordb(), 1);
    s.compute->end_calculation();
    ASSERT_TRUE(s.prepare(ffid::MMFF94));
    EXPECT_TRUE(s.compute->get_cbond());
    EXPECT_FALSE(s.compute->get_hbond());
    EXPECT_EQ(s.ff->get_use_hbond(), 0);
    // The lone pairs of TKF left with the change of field.
    for (int i = 0; i < s.atom->get_natom(); ++i)
        EXPECT_NE(s.atom->get_tkf_type(i), 20);
    s.compute->end_calculation();
    EXPECT_FALSE(s.compute->get_cbond());
    // GB/SA has no radius for zinc: the set-up fails with a message.
    s.prompts.asked.clear();
    EXPECT_FALSE(s.prepare(ffid::MMFF94, true));
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_TRUE(s.prompts.asked[0].text.startsWith("Error - Atom not available for GB/SA"));
    s.compute->end_calculation();
}

TEST(FieldObjects, WaterGetsLonePairsUnderTkf)
{
    // Water carries hydrogens (TKF type 21, none of type 5): the lone pairs
    // come all the same, and with them the hydrogen-bond term.
    FieldCalc s;
    s.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(s.prepare(ffid::TKF));
    int lps = 0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        lps += s.atom->get_tkf_type(i) == 20;
    EXPECT_EQ(lps, 4);
    ASSERT_TRUE(s.compute->get_hbond());
    EXPECT_EQ(s.compute->get_hbond()->get_npair(), 8);
    s.compute->end_calculation();
}

}  // namespace
