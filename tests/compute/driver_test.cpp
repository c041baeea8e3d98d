// The calculation driver: set-up and tear-down, the energy passes, the sparse
// Hessian and the energy summary block of the jobs.

#include "model/atom.h"
#include "params/field.h"
#include "support/calc_fixture.h"
#include "support/mmff_rows.h"
#include "terms/nonbond.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Loose atoms of MMFF94 type 1 or 6 at the given positions, MMFF94 current.
struct Loose : CalcFixture {
    // Builds the small systems the driver tests share: unbonded atoms whose types are set by hand,
    // so no typer runs and van der Waals is the only energy between them. The tests then follow
    // the order the driver needs: set-up, then energy, gradient or Hessian passes, then
    // end_calculation. The jobs, such as do_singlepoint, are called without a set-up by the test.
    explicit Loose(std::vector<std::array<double, 3>> pos, int type = 1)
    {
        for (const auto& p : pos) {
            // make_atom returns a number counted from 1, while the other calls take an index from
            // 0.
            const int i = -1 + atom->make_atom(type == 6 ? "O" : "C", p[0], p[1], p[2]);
            atom->set_mmff_type(i, type);
        }
        testparams::add_mmff_vdw_rows(*params->vdw_k);
        ff->set_field(7);
        // Must follow the adding of the rows, so that the set saved for field 7 contains them.
        params->save_parameters(7);
    }
};

TEST(Driver, SetupMakesTheTermObjectsAndEndRemovesThem)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.fixed->set_fixed_atoms(1);
    ASSERT_TRUE(s.compute->setup_calculation());
    EXPECT_NE(s.compute->get_derivs(), nullptr);
    EXPECT_NE(s.compute->get_nonbond(), nullptr);
    EXPECT_TRUE(s.atom->get_use(0));
    // Fixing an atom before set-up is what takes it out of use; atom 0 stays active, so the pair
    // still has an energy.
    EXPECT_FALSE(s.atom->get_use(1));
    EXPECT_EQ(s.atom->get_type(0), 1);
    EXPECT_EQ(s.atom->get_struct_forcefield_id(), 7);
    const double e = s.compute->energy();
    EXPECT_LT(e, 0.0);
    // With no bonds or charges the total is the van der Waals term alone.
    EXPECT_DOUBLE_EQ(e, s.compute->get_derivs()->evdw);
    s.compute->end_calculation();
    EXPECT_EQ(s.compute->get_derivs(), nullptr);
    EXPECT_EQ(s.compute->get_nonbond(), nullptr);
}

TEST(Driver, UnknownFieldComputesNothing)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.ff->set_field(5);
    EXPECT_FALSE(s.compute->setup_calculation());
    // Tear-down must also be callable after a set-up that failed.
    s.compute->end_calculation();
    s.ff->set_field_type(5);
    // A marker value: if the job stored any energy, even 0, it would be overwritten.
    s.atom->set_struct_energy(9999.9);
    s.compute->do_singlepoint();
    EXPECT_EQ(s.atom->get_struct_energy(), 9999.9);
    EXPECT_EQ(s.log(), "");
}

TEST(Driver, GradientPassZeroesPerAtomEnergiesAndLeavesTotalZero)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}, {0, 3.9, 0}});
    ASSERT_TRUE(s.compute->setup_calculation());
    s.compute->energy();
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += s.atom->get_energy(i);
    // Each pair's energy is credited in full to both of its atoms, so the atoms sum to twice the
    // total.
    EXPECT_NEAR(sum, 2.0 * s.compute->get_derivs()->total, 1e-12);
    s.compute->gradient();
    EXPECT_EQ(s.compute->get_derivs()->total, 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.atom->get_energy(i), 0.0);
    // Newton's third law on the total gradient.
    double fx = 0.0;
    for (int i = 0; i < 3; ++i)
        fx += s.compute->get_derivs()->detotal[i][0];
    EXPECT_NEAR(fx, 0.0, 1e-12);
    s.compute->end_calculation();
}

// Row r of the sparse Hessian is h[hinit[r]] up to but not including h[hstop[r]], with the columns
// in hindex at the same positions. The diagonal is kept apart in hdiag, which is why row lengths
// don't count it.
struct HessianLayout {
    std::vector<double> h, hdiag;
    std::vector<int> hinit, hstop, hindex;
    int rowlen(int r) const { return hstop[r] - hinit[r]; }
};

TEST(Driver, HessianStoresTheUpperTriangleOfActiveAtoms)
{
    {
        // One active atom: two elements in its x row, one in y, none in z.
        Loose s({{0, 0, 0}});
        ASSERT_TRUE(s.compute->setup_calculation());
        HessianLayout L;
        s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
        EXPECT_EQ(L.rowlen(0), 2);
        EXPECT_EQ(L.rowlen(1), 1);
        EXPECT_EQ(L.rowlen(2), 0);
        EXPECT_EQ(L.hindex[L.hinit[0]], 1);
        EXPECT_EQ(L.hindex[L.hinit[0] + 1], 2);
        s.compute->end_calculation();
    }
    {
        // Two active atoms with no cut-off: the full upper triangle, 15 elements.
        Loose s({{0, 0, 0}, {3.5, 0.4, 0.2}});
        ASSERT_TRUE(s.compute->setup_calculation());
        s.compute->set_hesscut(0.0);
        HessianLayout L;
        s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
        const int expect[6] = {5, 4, 3, 2, 1, 0};
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(L.rowlen(r), expect[r]) << "row " << r;
        // Rows 0 to 4 hold 5 + 4 + 3 + 2 + 1 = 15 elements and row 5 is empty, so the end of row 4
        // is the end of the data.
        EXPECT_EQ(L.hstop[4], 15);
        // The block of the pair is the negative of atom 0's own block here.
        EXPECT_NEAR(L.h[L.hinit[0] + 2], -L.hdiag[0], 1e-10);
        // A cut-off above the block's largest element drops it.
        s.compute->set_hesscut(1e6);
        s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
        // Only the block between the two atoms is subject to the cut-off. The xy and xz elements
        // within one atom stay, which leaves 2 in each x row.
        EXPECT_EQ(L.rowlen(0), 2);
        EXPECT_EQ(L.rowlen(3), 2);
        s.compute->end_calculation();
    }
    {
        // Everything fixed: no rows, zero diagonal.
        Loose s({{0, 0, 0}, {3.5, 0, 0}});
        s.fixed->set_fixed_atoms(0);
        s.fixed->set_fixed_atoms(1);
        ASSERT_TRUE(s.compute->setup_calculation());
        HessianLayout L;
        s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
        // Fixed atoms still have their rows, with equal start and stop, so a caller can walk all
        // six without a special case.
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(L.rowlen(r), 0);
            EXPECT_EQ(L.hdiag[r], 0.0);
        }
        s.compute->end_calculation();
    }
}

TEST(Driver, HessianBlockAtTheCutOffIsKeptWhole)
{
    Loose s({{0, 0, 0}, {3.5, 0.4, 0.2}});
    ASSERT_TRUE(s.compute->setup_calculation());
    HessianLayout L;
    s.compute->set_hesscut(0.0);
    s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
    double big = 0.0;
    // Columns from 3 on belong to atom 1, so this finds the largest element of the block between
    // the atoms.
    for (int r = 0; r < 3; ++r)
        for (int j = L.hinit[r]; j < L.hstop[r]; ++j)
            if (L.hindex[j] >= 3)
                big = std::max(big, std::fabs(L.h[j]));
    // A cut-off equal to that element must keep the block, smaller elements included: row 0 has 2
    // + 3 = 5 and row 2 has 0 + 3 = 3. Dropping single elements would shorten these rows.
    s.compute->set_hesscut(big);
    s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
    EXPECT_EQ(L.rowlen(0), 5);
    EXPECT_EQ(L.rowlen(2), 3);
    s.compute->end_calculation();
}

TEST(Driver, HessianGrowsPastTheRoomItIsGiven)
{
    std::vector<std::array<double, 3>> pos;
    // The bits of k choose the corners of a cube of edge 3.6; k = 5 gives (3.6, 0, 3.6).
    for (int k = 0; k < 8; ++k)
        pos.push_back({3.6 * (k % 2), 3.6 * ((k / 2) % 2), 3.6 * (k / 4)});
    Loose s(pos);
    ASSERT_TRUE(s.compute->setup_calculation());
    HessianLayout L;
    // Room for 4 elements where 276 are needed, so the Hessian must enlarge both arrays itself. No
    // cut-off is set, so the one in force by default has to keep even the pairs across the cube.
    L.h.resize(4);
    L.hindex.resize(4);
    s.compute->hessian(L.h, L.hinit, L.hstop, L.hindex, L.hdiag);
    EXPECT_EQ(L.hstop[23 - 1], 24 * 23 / 2);  // the full triangle of 24 coordinates
    EXPECT_GE(L.h.size(), 276u);
    s.compute->end_calculation();
}

TEST(Driver, SinglePointWritesTheEnergySummaryBlock)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.compute->do_singlepoint();
    const double e = s.compute->get_total_energy();
    EXPECT_LT(e, 0.0);
    EXPECT_EQ(s.atom->get_struct_energy(), e);
    std::ostringstream expect;
    // Built with the default number format of a stream, so the log must print the energy with the
    // same six significant digits.
    expect << "\nInitial Energy : " << e << "\n"
           << "Str: 0 Bnd: 0 Tor: 0\n"
           << "StrBnd: 0 VDW: " << e << " QQ: 0\n"
           << "OOP: 0 AA: 0 Strtor: 0\n"
           << "Dielectric Const: 1\n\n";
    EXPECT_EQ(s.log(), expect.str());
}

TEST(Driver, SolvationLineOnlyWhileTheSwitchIsOn)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.ff->set_use_gbsa(1);
    s.compute->do_singlepoint();
    const std::string log = s.log();
    EXPECT_EQ(log.find("Term not available"), std::string::npos);
    // Ties the solvation line to its place right after the Strtor line; its value isn't checked.
    // The next search starts from here, so the dielectric line has to come later.
    const auto at = log.find("Strtor: 0\nSolvation: ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("\n\nDielectric Const: 1\n\n", at), std::string::npos);
}

TEST(Driver, PrintEnergiesListsAtomsThenTables)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.compute->do_printenergies();
    const std::string log = s.log();
    const auto atoms = log.find("\n\nAtom: 0     Type: 1    \nAtom: 1     Type: 1    \n");
    ASSERT_NE(atoms, std::string::npos) << log;
    const auto table = log.find("VDW Terms - MMFF Buffered 14-7 Potential ");
    ASSERT_NE(table, std::string::npos);
    // Both texts are in the log, so comparing positions is what fixes the order: atoms, numbered
    // from 0, before the tables.
    EXPECT_LT(atoms, table);
    EXPECT_NE(log.find("Buffered Charge-Charge Interactions"), std::string::npos);
}

TEST(Driver, LogThatCannotOpenStillStoresTheEnergy)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    // Nothing makes the folder "missing", so the log can't be opened; the job must still run and
    // store its result.
    s.finfo->set_zntOutname(s.dir.filePath("missing/zinta.out").toStdString());
    s.compute->do_singlepoint();
    EXPECT_LT(s.atom->get_struct_energy(), 0.0);
}

}  // namespace

namespace {

TEST(Driver, LonePairsAreRemovedForFieldsOtherThanTkf)
{
    Loose s({{0, 0, 0}}, 6);
    // Two lone pairs of type 20 bonded to the oxygen, as they would be left behind by a TKF
    // calculation.
    const int lp1 = -1 + s.atom->make_typed_atom(20, 1, 0.5, 0.3, 0, "LP");
    const int lp2 = -1 + s.atom->make_typed_atom(20, 1, -0.5, 0.3, 0, "LP");
    s.atom->make_bond(0, lp1, 1);
    s.atom->make_bond(0, lp2, 1);
    ASSERT_EQ(s.atom->get_natom(), 3);
    s.compute->check_lone_pairs(7);
    EXPECT_EQ(s.atom->get_natom(), 1);
    // The oxygen must survive with index 0, showing that the right atoms went.
    EXPECT_EQ(s.atom->get_atomnum(0), 8);
    // Nothing to remove: nothing changes.
    s.compute->check_lone_pairs(7);
    EXPECT_EQ(s.atom->get_natom(), 1);
}

TEST(Driver, TypesAndClassesOfTheField)
{
    Loose s({{0, 0, 0}, {3.8, 0, 0}});
    s.atom->set_mmff_type(1, 500);  // beyond the atom-type table: its own class
    // Differs from the MMFF94 type of the same atom, 1, so the checks can tell which field's type
    // was copied: 1 for field 7, 2 for field 1, and still 2 after the unknown field 4.
    s.atom->set_tkf_type(0, 2);
    s.compute->set_types(7);
    EXPECT_EQ(s.atom->get_type(0), 1);
    EXPECT_EQ(s.atom->get_type(1), 500);
    EXPECT_EQ(s.atom->get_tclass(1), 500);
    s.compute->set_types(1);
    EXPECT_EQ(s.atom->get_type(0), 2);
    s.compute->set_types(4);  // no such field: nothing changes
    EXPECT_EQ(s.atom->get_type(0), 2);
}

}  // namespace
