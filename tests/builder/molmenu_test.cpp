// The Molecule menu's edits of the store.

#include "builder/molmenu.h"
#include "build_fixtures.h"

#include "model/atom.h"
#include "perception/atomType.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

namespace {

// Adds the molecules, each as a molecule of its own, and types the store.
void fill(StoreFixture& s, const std::vector<std::string>& names)
{
    // The first molecule keeps its coordinates, the second moves 8 along x, the third 16, so that
    // the molecules do not lie on top of one another in the store.
    double shift = 0;
    for (const std::string& n : names) {
        testmol::Mol m = build_mol(n);
        for (auto& a : m.atoms)
            a.x += shift;
        shift += 8.0;
        testmol::add_to_store(*s.atom, m);
    }
    s.atom->typer->type();
    s.atom->generate_bonds();
}

// The first atom of molecule `mol` with atomic number z.
int first_of(const Atom& at, int mol, int z)
{
    // Returns a 0-based store index, or -1 when the molecule has no such element. Molecules are
    // numbered from 0 in the order in which fill() was given their names.
    for (int i = 0; i < at.get_natom(); ++i)
        if (at.get_molecule(i) == mol && at.get_atomnum(i) == z)
            return i;
    return -1;
}

}  // namespace

TEST(MoleculeMenu, SelectTakesTheLastPickedAtomsMolecule)
{
    StoreFixture s;
    RecordingPrompt rp;
    fill(s, {"water", "methane", "methanol"});
    Atom& at = *s.atom;
    // With nothing picked the call is refused with a single message, and the selected molecule
    // keeps its "none" value of -1.
    EXPECT_FALSE(molmenu::select_molecule(at));
    ASSERT_EQ(rp.asked.size(), 1u);
    EXPECT_EQ(rp.asked[0].title, "Molecule Select");
    EXPECT_EQ(rp.asked[0].text, "No atoms selected!");
    EXPECT_EQ(at.get_selected_molecule(), -1);
    // The picks go to methanol's oxygen (molecule 2) and then water's (molecule 0). Expecting 0
    // shows that the later pick decides, not the higher molecule number or the first pick.
    at.add_selatom(first_of(at, 2, 8));
    at.add_selatom(first_of(at, 0, 8));
    EXPECT_TRUE(molmenu::select_molecule(at));
    EXPECT_EQ(at.get_selected_molecule(), 0);
    // Selecting a molecule does not use up the picks: both atoms are still selected afterwards.
    EXPECT_EQ(at.get_nselatom(), 2);
    molmenu::clear_selected_molecule(at);
    EXPECT_EQ(at.get_selected_molecule(), -1);
}

TEST(MoleculeMenu, ConnectRefusals)
{
    struct Case {
        const char* what;
        std::vector<std::string> mols;
        // An atomic number of -2 is a marker, not an element. It asks for propane's middle carbon,
        // which first_of() cannot tell from the end carbons.
        std::vector<std::pair<int, int>> picks;  // (molecule, atomic number)
        // A null text means that only the title of the message is compared.
        const char* text;
    };
    const Case cases[] = {
        {"one molecule", {"methane"}, {{0, 1}, {0, 6}},
         "Requires two molecules to connect. There are not enough molecules to proceed!"},
        {"one pick", {"methane", "methane"}, {{0, 1}},
         "You must select one atom in each structure to connect!"},
        {"same molecule", {"methane", "methane"}, {{1, 1}, {1, 6}},
         "Atoms selected have the same molecule number!"},
        {"middle carbon", {"methane", "propane"}, {{0, 1}, {1, -2}}, nullptr},
    };
    for (const Case& c : cases) {
        // Store and prompt are new for each case, so neither picks nor messages carry over and
        // asked.size() counts this case's messages alone.
        StoreFixture s;
        RecordingPrompt rp;
        fill(s, c.mols);
        Atom& at = *s.atom;
        for (const auto& p : c.picks) {
            int ia = -1;
            if (p.second == -2) {
                // propane's middle carbon: the carbon with two carbon neighbours
                for (int i = 0; i < at.get_natom(); ++i)
                    if (at.get_molecule(i) == p.first && at.get_atomnum(i) == 6 &&
                        at.count_heavy_attach(i) == 2)
                        ia = i;
            } else {
                ia = first_of(at, p.first, p.second);
            }
            // Stops the test before a -1 from a failed search can reach add_selatom() as an index.
            ASSERT_GE(ia, 0) << c.what;
            at.add_selatom(ia);
        }
        // The copy is taken after the picks, so a difference found below comes from
        // connect_molecules() itself. A refused join must leave the atom count, the x coordinates
        // and the first neighbour of each atom as they were.
        const Atom::Saved before = at.save_store();
        EXPECT_FALSE(molmenu::connect_molecules(at)) << c.what;
        ASSERT_EQ(rp.asked.size(), 1u) << c.what;
        EXPECT_EQ(rp.asked[0].title, "Molecule Connect");
        if (c.text) {
            EXPECT_EQ(rp.asked[0].text.toStdString(), c.text);
        }
        EXPECT_EQ(at.get_natom(), before.data.natom) << c.what;
        for (int i = 0; i < at.get_natom(); ++i) {
            EXPECT_EQ(at.get_x(i), before.data.x[static_cast<size_t>(i)]);
            EXPECT_EQ(at.get_iat(i, 0), before.data.iat[static_cast<size_t>(i)][0]);
        }
    }
}

TEST(MoleculeMenu, TwoMethanesJoinedAtHydrogensGiveEthane)
{
    ParamStore s;
    RecordingPrompt rp;
    fill(s, {"methane", "methane"});
    Atom& at = *s.atom;
    // Two methanes hold 2 carbons and 8 hydrogens. The two picked hydrogens give way to the new
    // C-C bond, which leaves 2 carbons and 6 hydrogens.
    at.add_selatom(first_of(at, 0, 1));
    at.add_selatom(first_of(at, 1, 1));
    at.add_selatom(first_of(at, 1, 6));  // a third pick is ignored
    ASSERT_TRUE(molmenu::connect_molecules(at));
    EXPECT_TRUE(rp.asked.empty());
    // A successful join clears the picks, the ignored third one included.
    EXPECT_EQ(at.get_nselatom(), 0);
    int nc = 0, nh = 0;
    std::vector<int> carbons;
    for (int i = 0; i < at.get_natom(); ++i) {
        // The comparison adds 1 when true and 0 when false.
        nc += at.get_atomnum(i) == 6;
        nh += at.get_atomnum(i) == 1;
        if (at.get_atomnum(i) == 6)
            carbons.push_back(i);
        // The atoms of the second methane take over the number of the first, so no atom of
        // molecule 1 remains.
        EXPECT_EQ(at.get_molecule(i), 0);
    }
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(nh, 6);
    ASSERT_EQ(carbons.size(), 2u);
    EXPECT_TRUE(at.is_bond(carbons[0], carbons[1]));
    // The join keeps the first molecule's carbon where it was and brings the
    // second one to bonding distance (its length is set by the join itself).
    const double cc = at.distjm(carbons[0], carbons[1]);
    EXPECT_GT(cc, 1.4);
    EXPECT_LT(cc, 1.7);
    // Renumbering afterwards: one molecule, no gap.
    molmenu::find_all_molecules(at);
    // get_nmolecule() gives the highest molecule number, not a count, so 0 stands for a single
    // molecule.
    EXPECT_EQ(at.get_nmolecule(), 0);
}

TEST(MoleculeMenu, GroupsOfAlikeMolecules)
{
    struct Case {
        const char* what;
        std::vector<std::string> mols;
        int groups;   // -1: refused
        // In the accepted cases this is one less than the number of groups: 1 for two groups, 0
        // for one. The refused case never compares it.
        int ngroup;
    };
    std::vector<std::string> solute = {"methanol"};
    for (int k = 0; k < 10; ++k)
        solute.push_back("water");
    std::vector<std::string> forty(40, "water");
    const Case cases[] = {
        {"solute and ten waters", solute, 2, 1},
        {"two molecules", {"water", "methane"}, 2, 1},
        {"forty waters", forty, 1, 0},
        {"one molecule", {"methane"}, -1, 0},
        {"alternating", {"water", "methane", "water", "methane"}, 2, 1},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        RecordingPrompt rp;
        fill(s, c.mols);
        Atom& at = *s.atom;
        const bool ok = molmenu::group_molecules(at);
        if (c.groups < 0) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(rp.asked.size(), 1u);
            EXPECT_EQ(rp.asked[0].title, "Reduce Molecule");
            EXPECT_TRUE(rp.asked[0].text.startsWith("Only one molecule is detected."));
            continue;
        }
        ASSERT_TRUE(ok) << c.what;
        ASSERT_EQ(at.get_nmol_group(), c.groups) << c.what;
        EXPECT_EQ(molmenu::ngroup(at), c.ngroup) << c.what;
        size_t total = 0;
        // Starts below the lowest molecule number, so that a first group beginning with molecule 0
        // passes the check.
        int lastFirst = -1;
        // Groups come in the order of their first molecule, and the list inside a group rises
        // strictly, so no molecule is listed twice there. The alternating case gives {0, 2} and
        // {1, 3}: alike molecules need not be neighbours to share a group.
        for (int g = 0; g < at.get_nmol_group(); ++g) {
            const Atom::molGroup grp = at.get_mol_group(g);
            total += grp.molList.size();
            EXPECT_GT(grp.molList.front(), lastFirst);
            lastFirst = grp.molList.front();
            for (size_t k = 1; k < grp.molList.size(); ++k)
                EXPECT_LT(grp.molList[k - 1], grp.molList[k]);
            for (int m : grp.molList) {
                EXPECT_EQ(at.get_mol_formula(m), grp.formula);
                EXPECT_EQ(at.get_mol_wt(m), grp.mw);
            }
        }
        // The group sizes must add up to the number of molecules filled in, for example 1 + 10 for
        // the solute and its waters.
        EXPECT_EQ(total, c.mols.size()) << c.what;
    }
}

TEST(MoleculeMenu, DeletionListsGroupsOrMolecules)
{
    {
        // Grouped: a solute and ten waters, the waters' row removes all ten.
        StoreFixture s;
        std::vector<std::string> mols = {"methanol"};
        for (int k = 0; k < 10; ++k)
            mols.push_back("water");
        fill(s, mols);
        Atom& at = *s.atom;
        ASSERT_TRUE(molmenu::group_molecules(at));
        // Set to the opposite of the expected answer, so that the check passes only if
        // deletion_rows() writes the flag. The ungrouped block below starts from true for the same
        // reason.
        bool groups = false;
        const QStringList rows = molmenu::deletion_rows(at, &groups);
        EXPECT_TRUE(groups);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].toStdString(), "CH4O MW: 32 Copies: 1");
        EXPECT_EQ(rows[1].toStdString(), "H2O MW: 18 Copies: 10");
        ASSERT_TRUE(molmenu::delete_row(at, groups, 1));
        // Methanol alone is left: one carbon, one oxygen and four hydrogens.
        EXPECT_EQ(at.get_natom(), 6);
        EXPECT_EQ(at.get_nmolecule(), 0);
        // A row beyond the end of the list is refused.
        EXPECT_FALSE(molmenu::delete_row(at, groups, 5));
    }
    {
        // Ungrouped: one formula per molecule; row 2 removes molecule 2 only.
        StoreFixture s;
        fill(s, {"water", "methane", "methanol", "water"});
        Atom& at = *s.atom;
        // group_molecules() is not called in this block, so the molecule lists are brought up to
        // date here before the rows are asked for.
        at.rebuild_molecule_lists();
        bool groups = true;
        const QStringList rows = molmenu::deletion_rows(at, &groups);
        EXPECT_FALSE(groups);
        EXPECT_EQ(rows, (QStringList{"H2O", "CH4", "CH4O", "H2O"}));
        ASSERT_TRUE(molmenu::delete_row(at, groups, 2));
        // Water, methane and water remain, 11 atoms, after methanol's six are gone.
        EXPECT_EQ(at.get_natom(), 3 + 5 + 3);
        // The numbers close up after the deletion: the last water moves from 3 to 2, and the
        // highest number is 2 for three molecules.
        EXPECT_EQ(at.get_nmolecule(), 2);
        int no = 0, nc = 0;
        for (int i = 0; i < at.get_natom(); ++i) {
            no += at.get_atomnum(i) == 8;
            nc += at.get_atomnum(i) == 6;
        }
        // One oxygen from each water and methane's carbon. Had another row been removed, these
        // counts would differ.
        EXPECT_EQ(no, 2);
        EXPECT_EQ(nc, 1);
    }
}
