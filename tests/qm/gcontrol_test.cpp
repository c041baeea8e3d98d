// The Gaussian batch-job store.
#include "qm/gControl.h"

#include "support/store_fixture.h"

#include <gtest/gtest.h>

// The base StoreFixture is constructed before the member g, so atom already exists when g takes
// its pointer.
struct GControlTest : ::testing::Test, StoreFixture {
    gControl g{atom.get()};
};

TEST_F(GControlTest, FreshAndResetStores)
{
    EXPECT_EQ(g.get_job_name(), "Unknown Gaussian Job");
    EXPECT_EQ(g.get_natom(), 0);
    EXPECT_EQ(g.get_nbond(), 0);
    EXPECT_EQ(g.get_nconformer(), 0);
    g.set_job_name("job");
    g.set_natom(3);
    g.set_nbond(2);
    g.set_nconformer(2);
    g.set_qm_method("HF");
    // Every value checked below was changed first, so the defaults can only come from this call.
    g.init();
    EXPECT_EQ(g.get_job_name(), "Unknown Gaussian Job");
    EXPECT_EQ(g.get_natom(), 0);
    EXPECT_EQ(g.get_nbond(), 0);
    EXPECT_EQ(g.get_nconformer(), 0);
    EXPECT_EQ(g.get_qm_method(), "");
}

TEST_F(GControlTest, MethodAndBasisFromTheRoute)
{
    // The rows share one store and their order matters. The last route has no method/basis pair,
    // so it leaves the values of the row before in place.
    struct Row {
        const char* keywords;
        const char* method;
        const char* basis;
    } rows[] = {{"# B3LYP/6-31G* freq", "B3LYP", "6-31G*"},
                {"# B3LYP/6-31G(d,p) freq", "B3LYP", "6-31G(d"},
                {"# AM1 opt", "B3LYP", "6-31G(d"}};
    for (const Row& r : rows) {
        g.set_gaussian_data(r.keywords);
        EXPECT_EQ(g.get_qm_method(), r.method) << r.keywords;
        EXPECT_EQ(g.get_qm_basis(), r.basis) << r.keywords;
    }
}

TEST_F(GControlTest, CheckpointNamesLoseTheirFolder)
{
    g.set_natom(1);
    g.set_nconformer(2);
    g.set_conformer_checkpoint(0, "/home/user/run/job_c3.chk");
    g.set_conformer_checkpoint(1, "job_c4.chk");
    EXPECT_EQ(g.get_conformer_checkpoint(0), "job_c3.chk");
    EXPECT_EQ(g.get_conformer_checkpoint(1), "job_c4.chk");
}

TEST_F(GControlTest, BondsAreRecordedOnce)
{
    g.set_natom(6);
    g.set_bond_information(2, 5, 1);
    // The same pair the other way round and with another order. It is taken as a repeat: the order
    // of 1 from the first call stays.
    g.set_bond_information(5, 2, 2);
    int ia, ib, order;
    // The atom is asked for by index from 0, but ia and ib are numbers from 1, so index 1 reports
    // atom 2. The bond is also found from its other end, at index 4.
    g.get_bond_information(1, 0, ia, ib, order);
    EXPECT_EQ(ia, 2);
    EXPECT_EQ(ib, 5);
    EXPECT_EQ(order, 1);
    g.get_bond_information(4, 0, ia, ib, order);
    EXPECT_EQ(ib, 2);
    EXPECT_EQ(order, 1);
    // The second slot is unused: it still names its own atom, with partner -1 and order 0.
    g.get_bond_information(1, 1, ia, ib, order);
    EXPECT_EQ(ia, 2);
    EXPECT_EQ(ib, -1);
    EXPECT_EQ(order, 0);
}

TEST_F(GControlTest, ConformerSizes)
{
    g.set_natom(10);
    g.set_nconformer(3);
    for (int i = 0; i < 3; ++i) {
        // Three values for each of the 10 atoms, so 29 is the last mode index and 9 the last atom
        // index; both start at zero.
        EXPECT_EQ(g.get_nir_intensity(i), 30);
        EXPECT_EQ(g.get_nvcd_intensity(i), 30);
        EXPECT_EQ(g.get_conformer_nmrShift(i, 9), 0.0);
        EXPECT_EQ(g.get_conformer_frequency(i, 29), 0.0);
    }
    // A later atom count does not resize conformers that already exist.
    g.set_natom(4);
    EXPECT_EQ(g.get_nir_intensity(0), 30);
}

TEST_F(GControlTest, ReadStructureBuildsOrMoves)
{
    g.set_natom(3);
    g.set_atom_information(0, "O", 6, 8, 0.0, 0.0, 0.0);
    g.set_atom_information(1, "H", 21, 1, 0.96, 0.0, 0.0);
    g.set_atom_information(2, "H", 21, 1, -0.24, 0.93, 0.0);
    g.set_bond_information(1, 2, 1);
    g.set_bond_information(1, 3, 1);
    g.set_nconformer(3);
    // Only this atom of the last conformer is moved. Conformer 0 gets no coordinates of its own,
    // so the 0.96 expected below comes from the atom information.
    g.set_conformer_coordinates(2, 1, 0.0, 0.97, 0.0);

    g.read_structure(0);
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(atom->get_atomnum(0), 8);
    EXPECT_NE(atom->bond_order(0, 1), 0);
    EXPECT_NE(atom->bond_order(0, 2), 0);
    EXPECT_EQ(atom->bond_order(1, 2), 0);
    EXPECT_DOUBLE_EQ(atom->get_x(1), 0.96);

    // The atoms are already in the store, so they are moved; building again would give six.
    g.read_structure(2);
    EXPECT_EQ(atom->get_natom(), 3);
    EXPECT_DOUBLE_EQ(atom->get_x(1), 0.0);
    EXPECT_DOUBLE_EQ(atom->get_y(1), 0.97);

    // Index 3 is one past the last of three conformers, and the call must leave the atoms where
    // they are.
    g.read_structure(3);  // no such conformer
    EXPECT_DOUBLE_EQ(atom->get_y(1), 0.97);
}
