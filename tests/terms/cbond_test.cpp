// Metal coordination-bond term.

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the metal coordination-bond term held in f.cbond: which entries it builds, their radii
// and depths, and its energy, gradient, Hessian rows and report. Each test adds a molecule, builds
// it under a force field, then reads the entry list or runs the term. Results land in the arrays
// shared through f.deriv, so cb_energy zeroes the energies first, and evdw then holds this term
// alone. An entry's TRIPLE names the metal (ia), the ligand atom (ib) and the ligand's lone pair
// (ic), with ic at -1 when no lone pair takes part.
double cb_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.cbond->ecoord_bond();
    return f.deriv->evdw;
}

// MMFF94 rows of the amine nitrogen and of the metals (test values of the
// published form: alpha, N, A, G).
void mmff_metal_rows(FieldsFixture& f)
{
    // The field is chosen before the rows are written and saved after them; the test that uses
    // these rows calls build only once this function has returned.
    f.parameters(ffid::MMFF94);
    Vdw_k& v = *f.params->vdw_k;
    v.make_vdw_mmff_constant(8, 1.15, 2.82, 3.89, 1.282, "A");
    v.make_vdw_mmff_constant(316, 0.43, 1.0, 3.89, 1.282, "-");
    v.make_vdw_mmff_constant(87, 0.45, 1.0, 3.89, 1.282, "-");
    v.make_vdw_mmff_constant(312, 0.45, 1.0, 3.89, 1.282, "-");  // coordinated iron
    v.make_vdw_mmff_constant(2, 1.35, 2.49, 3.89, 1.282, "-");
    v.make_vdw_mmff_constant(110, 1.35, 2.49, 3.89, 1.282, "-");
    v.make_vdw_mmff_constant(5, 0.25, 0.80, 4.20, 1.209, "-");
    f.params->save_parameters(ffid::MMFF94);
}

TEST(CoordinationBonds, EntriesByFieldAndLigand)
{
    {
        // TKF: every coordinated amine nitrogen acts through its lone pair.
        FieldsFixture f;
        f.add(FieldsFixture::mol("zinc_tetraammine"));
        ASSERT_TRUE(f.build(ffid::TKF));
        ASSERT_TRUE(f.cbond);
        EXPECT_EQ(f.ff->get_use_coordb(), 1);
        ASSERT_EQ(f.cbond->get_ncbnd(), 4);
        const Vdw_k& v = *f.params->vdw_k;
        for (int k = 0; k < 4; ++k) {
            const TRIPLE e = f.cbond->get_icbond(k);
            EXPECT_EQ(f.atom->get_atomnum(e.ia), 30);
            EXPECT_EQ(f.atom->get_atomnum(e.ib), 7);
            // Fatal on failure, because ic is used as an atom index in the next two checks and -1
            // would read outside the atoms.
            ASSERT_GE(e.ic, 0);
            EXPECT_EQ(f.atom->get_tkf_type(e.ic), 20);
            EXPECT_EQ(f.atom->get_iat(e.ic, 0), e.ib);
            // 0.7 of the arithmetic sum; D = trunc(0.6 lpd) of the amine.
            EXPECT_DOUBLE_EQ(f.cbond->get_vrad(k), 0.7 * (v.get_rad(316) + v.get_rad(8)));
            EXPECT_DOUBLE_EQ(f.cbond->get_veps(k), std::sqrt(v.get_eps(316) * v.get_eps(8)));
            EXPECT_EQ(f.cbond->get_lpd(k), static_cast<int>(0.6 * v.get_lpd(8)));
        }
    }
    {
        // Ferrocene's ring carbons are pi ligands: one entry per bond, R the
        // metal radius + 0.76, D 110 for a ligand without an acceptor class.
        FieldsFixture f;
        f.add(FieldsFixture::mol("ferrocene"));
        ASSERT_TRUE(f.build(ffid::TKF));
        // Two five-membered rings around one iron give ten metal-carbon bonds, hence ten entries.
        ASSERT_EQ(f.cbond->get_ncbnd(), 10);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(f.cbond->get_icbond(k).ic, -1);
            EXPECT_DOUBLE_EQ(f.cbond->get_vrad(k), f.params->vdw_k->get_rad(312) + 0.76);
            EXPECT_EQ(f.cbond->get_lpd(k), 110);
        }
    }
    for (int field : {ffid::MM3, ffid::OPLSAA}) {
        // Every other field: one entry per bond; under OPLS no parameters.
        FieldsFixture f;
        f.add(FieldsFixture::mol("zinc_tetraammine"));
        ASSERT_TRUE(f.build(field));
        ASSERT_EQ(f.cbond->get_ncbnd(), 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(f.cbond->get_icbond(k).ic, -1);
        // Both fields list four entries, so the count cannot show whether parameters were found.
        // The energy can: exactly zero under OPLS, nonzero under MM3.
        if (field == ffid::OPLSAA)
            EXPECT_EQ(cb_energy(f), 0.0);
        else
            EXPECT_NE(cb_energy(f), 0.0);
    }
}

TEST(CoordinationBonds, MetalMarksWidenTheBondAndWeakenTheAttraction)
{
    struct Case {
        int flags;
        double dr;   // added to 0.7 (rM + rL)
        int lpd60;   // of trunc(0.6 lpd)
    };
    for (const Case c : {Case{0, 0.0, 0}, Case{16, 0.0, 0}, Case{16 | 32 | 64, 0.15, -1},
                         Case{16 | 32 | 128, 0.15, -1}, Case{32, 0.30, -2}}) {
        SCOPED_TRACE(c.flags);
        FieldsFixture f;
        f.add(FieldsFixture::mol("zinc_tetraammine"));
        // The mark goes on the metal, atom 0, before build, because the radius and depth checked
        // below are already worked out when build returns.
        f.atom->set_flags(0, c.flags);
        ASSERT_TRUE(f.build(ffid::TKF));
        const Vdw_k& v = *f.params->vdw_k;
        const double base = 0.7 * (v.get_rad(316) + v.get_rad(8));
        EXPECT_NEAR(f.cbond->get_vrad(0), base + c.dr, 1e-12);
        const int d = static_cast<int>(0.6 * v.get_lpd(8));
        // Here -2 selects a rule and is not an offset. With d = 18, 0.85 * 18 = 15.3 truncates to
        // 15, less one gives 14, whereas the -1 rows would give 17.
        if (c.lpd60 == -2)  // "> 18 electron": 0.85 of it, then one less
            EXPECT_EQ(f.cbond->get_lpd(0), static_cast<int>(0.85 * d) - 1);
        else
            EXPECT_EQ(f.cbond->get_lpd(0), d + c.lpd60);
    }
}

TEST(CoordinationBonds, GradientAndHessianRowsMatchFiniteDifferences)
{
    struct Case {
        const char* name;
        int field;
    };
    for (const Case c : {Case{"zinc_tetraammine", ffid::TKF}, Case{"zinc_tetraammine", ffid::MM3},
                         Case{"zinc_tetraammine", ffid::MMFF94}, Case{"ferrocene", ffid::TKF},
                         Case{"ferrocene", ffid::MMFF94}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.field));
        FieldsFixture f;
        f.add(FieldsFixture::mol(c.name));
        if (c.field == ffid::MMFF94)
            mmff_metal_rows(f);
        ASSERT_TRUE(f.build(c.field, false, c.field == ffid::MMFF94));
        f.jiggle(0.05, 23);
        // Guards the two comparisons below: a term without entries would give zeros on both sides
        // and pass them.
        EXPECT_NE(cb_energy(f), 0.0);
        EXPECT_LT(f.gradient_error([&] { return cb_energy(f); }, [&] { f.cbond->ecoord_bond1(); }),
                  1e-6);
        // The Hessian rows are compared with differences of the ecoord_bond1 gradient, so the
        // gradient check above has to hold for this one to mean anything.
        EXPECT_LT(f.hessian_error([&] { f.cbond->ecoord_bond1(); },
                                  [&](int i) { f.cbond->ecoord_bond2(i); }),
                  1e-5);
    }
}

TEST(CoordinationBonds, CloseContactLeavesTheLonePairOut)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("zinc_tetraammine"));
    ASSERT_TRUE(f.build(ffid::TKF));
    const TRIPLE e = f.cbond->get_icbond(0);
    const double R = f.cbond->get_vrad(0);
    // Move the first nitrogen (with its hydrogens and lone pair) in to R/4.
    const double r = std::hypot(f.atom->get_x(e.ib), f.atom->get_y(e.ib), f.atom->get_z(e.ib));
    // Adding s times the position scales it by R / 4 / r. With R = 2 and r = 2, s is -0.75, and
    // the nitrogen ends 0.5 from the origin.
    const double s = R / 4.0 / r - 1.0;
    // Fixed before the loop, since the loop moves the nitrogen itself; one common shift keeps the
    // ligand's inner geometry unchanged.
    const double shift[3] = {f.atom->get_x(e.ib) * s, f.atom->get_y(e.ib) * s,
                             f.atom->get_z(e.ib) * s};
    // Atoms whose first neighbour is this nitrogen move with it. The metal is excluded by name
    // because its own first neighbour may be that nitrogen too.
    for (int i = 0; i < f.atom->get_natom(); ++i)
        if (i == e.ib || (i != e.ia && f.atom->get_iat(i, 0) == e.ib)) {
            f.atom->set_x(i, f.atom->get_x(i) + shift[0]);
            f.atom->set_y(i, f.atom->get_y(i) + shift[1]);
            f.atom->set_z(i, f.atom->get_z(i) + shift[2]);
        }
    f.deriv->zero_energies();
    // The lone pair's gradient is compared with exactly zero below, so nothing may remain from an
    // earlier evaluation.
    f.deriv->zero_gradient();
    f.cbond->ecoord_bond1();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(f.deriv->devdw[e.ic][c], 0.0);
    EXPECT_LT(f.gradient_error([&] { return cb_energy(f); }, [&] { f.cbond->ecoord_bond1(); }),
              1e-3);
}

TEST(CoordinationBonds, ReportAndBadEntries)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("zinc_tetraammine"));
    ASSERT_TRUE(f.build(ffid::TKF));
    // Drops what build logged, so the text searched below comes from ecoord_bond3 alone.
    f.clear_log();
    f.deriv->zero_energies();
    f.cbond->ecoord_bond3();
    const std::string log = f.log();
    // Atoms are printed by index plus one, so the metal at index 0 appears as 1. The match stops
    // before the numeric columns, whose values are not checked.
    EXPECT_NE(log.find("\n  Coord Bonds - Buckingham Potential \n"
                       "      At1      At2       Rik    Radius     Eps       Ehb\n"
                       "CBND: Zn(  1) -  N(  2) : LP( 18) : "),
              std::string::npos)
        << log;
    // A coordinate bond between two non-metals gives no entry.
    f.atom->cbonds->make_new_coord_bond(1, 2);
    testing::internal::CaptureStdout();
    // Entries are gathered on construction, so a new term is needed to see the added bond; f.cbond
    // was built before it existed. The capture starts first so that it covers the constructor's
    // output.
    CBond c(f.atom->cbonds, f.atom.get(), f.ff.get(), f.params.get(), f.deriv.get(),
            f.finfo.get_zntOutname());
    const std::string out = testing::internal::GetCapturedStdout();
    // The bond list now has one bond more, yet the count stays at four, and the empty output shows
    // that the extra bond is skipped silently.
    EXPECT_EQ(c.get_ncbnd(), 4);
    EXPECT_EQ(out, "");
}

}  // namespace
