// Protein backbone: residue lists from bonds or flags, and chain ranges.

#include "model/atom.h"
#include "support/molfile_loader.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

TEST(Backbone, TripeptideFromBonds)
{
    StoreFixture f;
    Atom& a = *f.atom;
    // N0 CA1 C2 O3 N4 CA5 CB6 C7 O8 N9 CA10 C11 O12 O13 (Gly-Ala-Gly)
    load_molfile(a, "geometry/glyalagly.mol");
    a.find_calpha();
    EXPECT_EQ(a.get_nresidue(), 3);
    ASSERT_EQ(a.get_ncalpha(), 3);
    EXPECT_EQ(a.get_calpha(0), 1);
    EXPECT_EQ(a.get_calpha(1), 5);
    EXPECT_EQ(a.get_calpha(2), 10);
    EXPECT_EQ(a.get_calpha(3), -1);
    EXPECT_EQ(a.get_calpha(-1), -1);
    ASSERT_EQ(a.get_nnamide(), 2);  // the free amino end is no amide
    EXPECT_EQ(a.get_namide(0), 4);
    EXPECT_EQ(a.get_namide(1), 9);
    ASSERT_EQ(a.get_nccarb(), 3);
    EXPECT_EQ(a.get_ccarb(0), 2);
    EXPECT_EQ(a.get_ccarb(2), 11);
    ASSERT_EQ(a.get_nocarb(), 3);
    EXPECT_EQ(a.get_ocarb(0), 3);
    EXPECT_EQ(a.get_ocarb(1), 8);
    EXPECT_TRUE(a.get_flags(1) & 0x10000000);
    EXPECT_TRUE(a.get_flags(4) & 0x8000000);
    EXPECT_TRUE(a.get_flags(2) & 0x20000000);
    EXPECT_TRUE(a.get_flags(3) & 0x40000000);
    EXPECT_FALSE(a.get_flags(6) & 0x10000000);  // the methyl is no alpha carbon
    ASSERT_EQ(a.get_nchain(), 2);
    EXPECT_EQ(a.get_chain_start(0), 0);
    EXPECT_EQ(a.get_chain_end(0), 3);
    EXPECT_EQ(a.get_chain_start(1), 4);
    EXPECT_EQ(a.get_chain_end(1), 4);
    // The flags make the same lists again.
    a.make_calpha();
    EXPECT_EQ(a.get_ncalpha(), 3);
    EXPECT_EQ(a.get_nchain(), 2);
}

TEST(Backbone, CyclicPeptideIsWalkedOnce)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/cyclo_gly3.mol");
    f.atom->find_calpha();
    EXPECT_EQ(f.atom->get_ncalpha(), 3);
    EXPECT_EQ(f.atom->get_nnamide(), 3);
    EXPECT_EQ(f.atom->get_nccarb(), 3);
    EXPECT_EQ(f.atom->get_nocarb(), 3);
}

TEST(Backbone, NoAmideGivesNoResidues)
{
    StoreFixture f;
    load_molfile(*f.atom, "geometry/acetic_acid.mol");
    f.atom->find_calpha();
    EXPECT_EQ(f.atom->get_nresidue(), 0);
    EXPECT_EQ(f.atom->get_ncalpha(), 0);
    StoreFixture e;
    e.atom->find_calpha();  // empty store
    EXPECT_EQ(e.atom->get_nresidue(), 0);
}

TEST(Backbone, ChainBreaksKeepEveryResidueInAChain)
{
    // As the PDB reader does: flag alpha carbons while reading, break after 10.
    StoreFixture f;
    Atom& a = *f.atom;
    a.increment_molecule();
    a.initialize_chain();
    for (int i = 0; i < 18; ++i) {
        a.make_atom("C", i * 3.8, 0, 0);
        a.set_flags(i, 0x10000000);
        if (i == 9)
            a.increment_chain();
    }
    a.finalize_chain();
    a.make_calpha();
    ASSERT_EQ(a.get_nchain(), 2);
    EXPECT_EQ(a.get_chain_start(0), 0);
    EXPECT_EQ(a.get_chain_end(0), 10);
    EXPECT_EQ(a.get_chain_start(1), 10);
    EXPECT_EQ(a.get_chain_end(1), 18);

    // A reader that never closed its last chain still leaves matching lists.
    StoreFixture g;
    g.atom->increment_molecule();
    g.atom->initialize_chain();
    g.atom->make_atom("C", 0, 0, 0);
    g.atom->set_flags(0, 0x10000000);
    g.atom->make_calpha();
    ASSERT_EQ(g.atom->get_nchain(), 1);
    EXPECT_EQ(g.atom->get_chain_end(0), 1);
}
