// The search dialogs as forms: the progress panel's texts, the option ranges,
// the comparison atoms, the query lists and the ring slots.

#include "confsearch/ui/dlg_ctkf.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/gui_app.h"
#include "support/recording_prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared ground for the dialog tests. Each member is built from raw pointers to those declared
// before it, so the declaration order must stay: force field, parameters, atom store, engine. The
// engine gets a null compute pointer, so tests on this fixture may set and read its fields but not
// run a search.
struct Forms : ::testing::Test {
    RecordingPrompt prompts;
    std::unique_ptr<ForceField> ff = std::make_unique<ForceField>();
    std::unique_ptr<Parameters> params = std::make_unique<Parameters>(ff.get());
    std::unique_ptr<Atom> atom = std::make_unique<Atom>(params.get(), ff.get());
    Ctkf ctkf{atom.get(), nullptr};
    Forms()
    {
        atom->init();
        // Indices 0 to 2 are carbons and 3 to 5 hydrogens. The tests below pick atoms by these
        // numbers, and the coupling query depends on which of them are hydrogens.
        for (int i = 0; i < 6; ++i)
            atom->make_atom(i < 3 ? "C" : "H", 1.5 * i, 0, 0);
    }
};

TEST_F(Forms, ProgressPanelTexts)
{
    // Until update_abort runs, the labels hold placeholder texts rather than engine values.
    dlgCtkfAbort p(nullptr, &ctkf);
    EXPECT_EQ(p.jobname->text(), "Not Named");
    EXPECT_EQ(p.neminim->text(), "Num Minim");
    EXPECT_EQ(p.maxdupl->text(), "Max Num Duplicates");
    // The duplicate count of 7 is above the stored maximum of 3, so update_abort must raise the
    // maximum in the engine itself and then show 7 over the limit kdup, as "7/50".
    ctkf.ndupl = 7;
    ctkf.maxdupl = 3;
    ctkf.kdup = 50;
    ctkf.isitdupl = 6;
    ctkf.ecurrent = -12.3456789;
    p.update_abort();
    EXPECT_EQ(ctkf.maxdupl, 7);
    EXPECT_EQ(p.maxdupl->text(), "7/50");
    EXPECT_EQ(p.rate->text(), "0");
    EXPECT_EQ(p.method->text(), "Cart");
    EXPECT_EQ(p.reject->text(), "R; Double Bond Isomer");
    EXPECT_EQ(p.eCurrent->text(), "-12.3457");
    // The rate is the found conformers as a percentage of the minimizations: 2 of 8 gives 25.
    ctkf.neminim = 8;
    ctkf.nfound = 2;
    ctkf.smethod = 1;
    p.update_abort();
    EXPECT_EQ(p.rate->text(), "25");
    EXPECT_EQ(p.method->text(), "Bonds");
    const char* texts[] = {"Kept", "Ident", "Rej Energy", "R; Epimer", "R; Constrained Dist",
                           "R; Constrained Tor", "R; Double Bond Isomer", "R; Numerical Isomer",
                           "R; Enantiomer", "R; Hybridization", "R; Energy too High"};
    // The array is indexed by the engine's result code, so its order is part of the check. Code 11
    // lies past the last text and must give an empty string.
    for (int c = 0; c <= 10; ++c)
        EXPECT_EQ(dlgCtkfAbort::result_text(c), texts[c]);
    EXPECT_EQ(dlgCtkfAbort::result_text(11), "");
    // The two buttons leave different abort codes, 99 for stop and 97 for process, and the later
    // click replaces the earlier code.
    p.stop->click();
    EXPECT_EQ(ctkf.get_ctkf_abort(), 99);
    p.process->click();
    EXPECT_EQ(ctkf.get_ctkf_abort(), 97);
}

TEST_F(Forms, OptionRanges)
{
    // Exactly one of the two member pointers is set in each row, and it tells whether the option
    // is a double or an int. The expected value is kept as a double for both kinds and cast back
    // for the int fields.
    struct Case {
        const char* field;
        const char* text;
        double Ctkf::*d;
        int Ctkf::*i;
        double expect;
    };
    // Values out of range are replaced, not clamped: a cutoff distance of 5 gives 0.25, not an
    // upper limit. Rows come in pairs around a bound where it matters, so 0.5 is refused as a
    // temperature but 0.51 is taken, and 10000 is refused where 9999 passes.
    const Case cases[] = {
        {"Boltzmann Temperature", "0.5", &Ctkf::boltz, nullptr, 300},
        {"Boltzmann Temperature", "0.51", &Ctkf::boltz, nullptr, 0.51},
        {"Min Cutoff Distance", "0.1", &Ctkf::crmsa, nullptr, 0.25},
        {"Min Cutoff Distance", "5", &Ctkf::crmsa, nullptr, 0.25},
        {"Min Cutoff Distance", "0.4", &Ctkf::crmsa, nullptr, 0.4},
        {"Min Cutoff Energy", "0.001", &Ctkf::ermsa, nullptr, 0.1},
        {"Min # Conf Minimized", "10000", nullptr, &Ctkf::kmin, 30},
        {"Min # Conf Minimized", "9999", nullptr, &Ctkf::kmin, 9999},
        {"Duplicate Conf found x Times", "many", nullptr, &Ctkf::kdup, 0},
        {"Emin found x Times", "0", nullptr, &Ctkf::kstop, 5},
        {"Max # Conf Minimized", "-4", nullptr, &Ctkf::max_search, 3000},
        {"Stop if No Lower Emin in x Minimized", "250", nullptr, &Ctkf::knew, 250},
        {"Stop if No Lower Emin in x Minimized", "0", nullptr, &Ctkf::knew, 0},
        {"Stop if No Lower Emin in x Minimized", "-1", nullptr, &Ctkf::knew, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        // Resetting the engine for each row keeps a value accepted in one row from passing for the
        // result of the next. The 30 for kmin differs from the 50 that the Defaults button sets,
        // so the two cannot be confused.
        ctkf.initialize_ctkf();
        ctkf.kmin = 30;
        dlgCtkfOptions d(nullptr, &ctkf);
        // The edit field is found by its Qt object name, which must match the table's text
        // exactly; findChild returns null otherwise and the call would dereference it.
        d.findChild<QLineEdit*>(c.field)->setText(c.text);
        d.closeButton->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        if (c.d)
            EXPECT_DOUBLE_EQ(ctkf.*(c.d), c.expect);
        else
            EXPECT_EQ(ctkf.*(c.i), static_cast<int>(c.expect));
    }
    // Two clicks on a check box leave the flag as it was; Defaults.
    dlgCtkfOptions d(nullptr, &ctkf);
    d.checkChiral->click();
    d.checkChiral->click();
    EXPECT_TRUE(ctkf.check_epimer);
    // Defaults writes to the engine at once, without closing the dialog. The loop left kmin at 30,
    // so the 50 read below can only come from this click.
    d.defButton->click();
    EXPECT_EQ(ctkf.max_search, 3000);
    EXPECT_EQ(ctkf.knew, 1000);
    EXPECT_EQ(ctkf.kmin, 50);
    EXPECT_EQ(ctkf.kdup, 50);
    EXPECT_EQ(d.maxSearch_txt->text(), "3000");
    EXPECT_EQ(d.noLower_txt->text(), "1000");
}

TEST_F(Forms, ComparisonAtoms)
{
    ctkf.comp = 6;
    dlgCtkfCompareOpt d(nullptr, atom.get(), &ctkf);
    EXPECT_TRUE(d.nonVolatile->isChecked());
    EXPECT_EQ(ctkf.comp, 6);
    d.update->click();  // nothing picked
    EXPECT_EQ(d.atom_txt->text(), "");
    // Choosing the picked atoms before any list is stored is refused: one message, comp set to 0,
    // and the radio button back on nonVolatile.
    d.selectedAtoms->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Comare Options");
    EXPECT_EQ(ctkf.comp, 0);
    EXPECT_TRUE(d.nonVolatile->isChecked());
    for (int a : {0, 4, 2})
        atom->add_selatom(a);
    // Update stores the picks in the order they were made, unsorted, and then empties the
    // selection. With a list stored, selectedAtoms is accepted and comp becomes 5.
    d.update->click();
    EXPECT_EQ(d.atom_txt->text(), "0 4 2 ");
    EXPECT_EQ(ctkf.ncompatoms, 3);
    EXPECT_EQ(atom->get_nselatom(), 0);
    d.selectedAtoms->click();
    EXPECT_EQ(ctkf.comp, 5);
    // More than the table holds is refused whole.
    for (int k = 0; k < 51; ++k)
        atom->add_selatom(k % 6);
    // The 51 picks repeat the same six atoms, so the limit applies to picks and not to distinct
    // atoms. The earlier list of 3 must survive the refusal.
    d.update->click();
    EXPECT_EQ(ctkf.ncompatoms, 3);
    EXPECT_TRUE(prompts.asked.back().text.contains("At most 50"));
}

TEST_F(Forms, QueryLists)
{
    dlgCtkfQueries q(nullptr, atom.get(), &ctkf);
    EXPECT_EQ(q.numDist->text(), "#");
    // The lists open as children of this dialog and are looked up by object name. These clicks
    // must return at once, since the three lists are used side by side.
    q.distButton->click();
    q.angButton->click();
    q.pmrButton->click();
    auto* dist = q.findChild<dlgQueryList*>("dlgQueryDist");
    auto* ang = q.findChild<dlgQueryList*>("dlgQueryAng");
    auto* pmr = q.findChild<dlgQueryList*>("dlgQueryPmr");
    ASSERT_TRUE(dist && ang && pmr);
    auto rows = [](dlgQueryList* l) { return l->model->stringList(); };
    // Five picks: the first two, ascending; the rest are dropped.
    for (int a : {4, 3, 0, 1, 2})
        atom->add_selatom(a);
    dist->addButton->click();
    EXPECT_EQ(rows(dist), QStringList{"3 4"});
    EXPECT_EQ(atom->get_nselatom(), 0);
    EXPECT_EQ(q.numDist->text(), "1");
    EXPECT_TRUE(ctkf.qdist);
    // One pick only: nothing, the pick stays.
    atom->add_selatom(1);
    dist->addButton->click();
    EXPECT_EQ(atom->get_nselatom(), 1);
    atom->clear_selatom();
    // Angles: the reverse is the same query, another vertex is not.
    for (auto t : {std::vector<int>{0, 1, 2}, {2, 1, 0}, {1, 0, 2}}) {
        for (int a : t)
            atom->add_selatom(a);
        // The first two triples share vertex 1 and differ only in direction, so they make one row;
        // the third has vertex 0 and makes a second.
        ang->addButton->click();
    }
    EXPECT_EQ(rows(ang), (QStringList{"0 1 2", "1 0 2"}));
    // Coupling constants need two hydrogens.
    atom->add_selatom(0);
    atom->add_selatom(3);
    pmr->addButton->click();
    EXPECT_EQ(prompts.asked.back().text, "One of the selected atoms is not a hydrogen!");
    EXPECT_TRUE(ctkf.pmr_atoms.empty());
    // The refused pair must have been dropped from the selection: were 0 and 3 still held, they
    // would come ahead of these picks and the row would not be "3 5".
    atom->add_selatom(5);
    atom->add_selatom(3);
    pmr->addButton->click();
    EXPECT_EQ(rows(pmr), QStringList{"3 5"});
    // Deleting the only distance.
    dist->listView1->setCurrentIndex(dist->model->index(0));
    dist->delButton->click();
    EXPECT_EQ(q.numDist->text(), "0");
    EXPECT_FALSE(ctkf.qdist);
}

TEST_F(Forms, RingSlots)
{
    std::vector<std::vector<int>> rings = {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8},
                                           {10, 11, 12, 13, 14, 15}};
    // The rings name atoms up to index 15, so the store is filled from 6 to 16 atoms.
    for (int i = 6; i < 16; ++i)
        atom->make_atom("C", 1.5 * i, 0, 0);
    dlgCtkfRings d(rings, nullptr, atom.get(), &ctkf);
    EXPECT_EQ(d.model->stringList().at(2), "6- 10 11 12 13 14 15");
    auto add = [&](int row) {
        d.listView->setCurrentIndex(d.model->index(row));
        d.addButton->click();
    };
    add(0);
    add(1);
    EXPECT_EQ(d.fields[0][2]->text(), "1.5");
    // The starting resolution depends on the ring: 30 for the ring of eight, 60 for the ring of
    // nine.
    EXPECT_EQ(d.tmp_ring_resolution[0], 30);
    EXPECT_EQ(d.tmp_ring_resolution[1], 60);
    // Deleting frees slot 0 without moving the ring in slot 1, and the next ring added takes the
    // free slot.
    d.deleteRing(0);
    add(2);
    EXPECT_EQ(d.tmp_natoms[0], 6);
    // A closure distance of 0.8 is refused and 1.5 is stored in its place, while 3 is accepted.
    d.fields[0][2]->setText("0.8");
    d.fields[1][2]->setText("3");
    d.okButton->click();
    ASSERT_EQ(ctkf.ring_atoms.size(), 2u);
    EXPECT_EQ(ctkf.ring_atoms[0].front(), 10);
    EXPECT_EQ(ctkf.clo_distance[0], 1.5);
    EXPECT_EQ(ctkf.clo_distance[1], 3.0);
    EXPECT_EQ(ctkf.clo_bond[1][0], 10);
    EXPECT_EQ(ctkf.clo_bond[2][0], 11);
    EXPECT_EQ(ctkf.clo_bond[0][0], -1);
    // The torsions number two fewer than the ring atoms: 6 give 4 and 9 give 7.
    EXPECT_EQ(ctkf.ring_bond_data[0].size(), 4u);
    EXPECT_EQ(ctkf.ring_bond_data[1].size(), 7u);
    // The engine's four places: a dialog that would pass them refuses.
    dlgCtkfRings more(rings, nullptr, atom.get(), &ctkf);
    // Two rings are already in the engine, so three more would make five. The whole addition is
    // refused and the first two stay.
    for (int r = 0; r < 3; ++r) {
        more.listView->setCurrentIndex(more.model->index(r));
        more.addButton->click();
    }
    more.okButton->click();
    EXPECT_EQ(ctkf.ring_atoms.size(), 2u);
    EXPECT_TRUE(prompts.asked.back().text.contains("At most 4"));
}

}  // namespace

#include "compute/compute.h"
#include "confsearch/ui/dlgGridSearch.h"
#include "formats/files.h"
#include "model/fix.h"

namespace {

// Adds the compute object and file hub that the setup and grid dialogs need. The hub is built
// last, so the others are pointed at it in the constructor body.
struct SetupForms : Forms {
    Fixed fixed;
    Compute compute{atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr};
    Finfo hub{atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr, nullptr, nullptr};

    SetupForms()
    {
        compute.set_file_info(&hub);
        ctkf.set_file_info(&hub);
    }
};

TEST_F(SetupForms, NamesWindowsAndFreshDefaults)
{
    {
        // This first dialog leaves a bonds-only method, another output format and one bond behind
        // in the engine. The second must start from defaults regardless, which init_dialog has to
        // restore.
        dlgCtkfSetup d(nullptr, atom.get(), &ctkf, &compute);
        d.init_dialog();
        d.searchBonds->click();
        d.useZintary->click();
        ctkf.bond_data.push_back({0, 1, 60});
    }
    dlgCtkfSetup d(nullptr, atom.get(), &ctkf, &compute);
    d.init_dialog();
    EXPECT_EQ(d.eWindow1_txt->text(), "3.5");
    EXPECT_EQ(d.eWindow2_txt->text(), "3");
    EXPECT_EQ(d.numBonds->text(), "0");
    EXPECT_EQ(d.numRings->text(), "0");
    EXPECT_TRUE(d.searchBoth->isChecked());
    EXPECT_TRUE(d.useSDF->isChecked());
    EXPECT_EQ(ctkf.method, 3);
    EXPECT_EQ(ctkf.defaultOutputFormat, 2);

    struct Name {
        const char *chosen, *jobfile, *jobname, *fo1;
    };
    // A name with a suffix is kept, and one without gets ".ctkf". The dot in the folder "set.b"
    // must not count as a suffix.
    for (Name n : {Name{"/data/run.a", "/data/run.a", "run", "/data/run1.sdf"},
                   Name{"/data/run", "/data/run.ctkf", "run", "/data/run1.sdf"},
                   Name{"/data/set.b/run", "/data/set.b/run.ctkf", "run", "/data/set.b/run1.sdf"}}) {
        prompts.files.push_back({true, n.chosen, "Conf Search Input Files (*.ctkf)"});
        d.setName->click();
        EXPECT_EQ(ctkf.jobfile, n.jobfile);
        EXPECT_EQ(ctkf.jobname, n.jobname);
        EXPECT_EQ(ctkf.foname, n.fo1);
        EXPECT_EQ(d.jobName_txt->text(), n.jobname);
    }
    struct Window {
        const char* text;
        double w1, w2;
    };
    // The order of rows matters: "1" and "abc" are refused and keep the 5 of the row before, not
    // the initial 3.5. The second window follows at 0.5 below the first.
    for (Window w : {Window{"5", 5, 4.5}, Window{"1", 5, 4.5}, Window{"abc", 5, 4.5},
                     Window{"2.5", 2.5, 2.0}}) {
        d.eWindow1_txt->setText(w.text);
        d.apply_window();
        EXPECT_EQ(ctkf.ewindow, w.w1) << w.text;
        EXPECT_EQ(ctkf.ewindow2, w.w2) << w.text;
    }
    // Bonds or Both without bonds or rings: refused with the message.
    prompts.asked.clear();
    d.searchBonds->click();
    d.run_ctkf->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "You must select bonds or rings to search when not doing a "
                                     "Cartesian only search!");
}

TEST_F(SetupForms, GridDialogBondsAndCounts)
{
    // Ethanol: C-C ends in a methyl, C-O qualifies; the outer atom of O is
    // its hydrogen.
    atom->init();
    // make_atom returns a number one above the index that make_bond takes, hence the subtraction.
    const int c1 = atom->make_atom("C", 0, 0, 0) - 1;
    const int c2 = atom->make_atom("C", 1.52, 0, 0) - 1;
    const int o = atom->make_atom("O", 2.0, 1.35, 0) - 1;
    const int ho = atom->make_atom("H", 2.95, 1.3, 0) - 1;
    atom->make_bond(c1, c2, 1);
    atom->make_bond(c2, o, 1);
    atom->make_bond(o, ho, 1);
    const double hs[5][3] = {{-0.4, 1, 0}, {-0.4, -0.5, 0.9}, {-0.4, -0.5, -0.9},
                             {1.9, -0.5, 0.9}, {1.9, -0.5, -0.9}};
    for (int k = 0; k < 5; ++k) {
        const int h = atom->make_atom("H", hs[k][0], hs[k][1], hs[k][2]) - 1;
        atom->make_bond(k < 3 ? c1 : c2, h, 1);
    }
    atom->generate_bonds();
    dlgGridSearch g(nullptr, atom.get(), &ctkf, &compute);
    EXPECT_EQ(g.numConformer->text(), "0");
    g.selectAll->click();
    ASSERT_EQ(g.bondData.size(), 1u);
    EXPECT_EQ(g.bondData[0].ia, c2);
    EXPECT_EQ(g.bondData[0].ib, o);
    EXPECT_EQ(g.numConformer->text(), "6");
    // The count is 360 divided by the step, so 30 degrees gives 12 for one bond. It follows the
    // button, as the bond's own ires stays at 60.
    g.thirtyButton->click();
    EXPECT_EQ(g.numConformer->text(), "12");
    EXPECT_EQ(g.bondData[0].ires, 60);
    // Without a job file: the message, nothing set.
    g.runJob->click();
    EXPECT_EQ(prompts.asked.back().text, "You must set the Job File before running!");
    EXPECT_TRUE(ctkf.grid_dihed.empty());
    // Five bonds at 60 degrees.
    g.bondData.assign(5, {0, 1, 60});
    // Five bonds with six positions each give 6 to the fifth power, 7776.
    g.sixtyButton->click();
    EXPECT_EQ(g.numConformer->text(), "7776");
    g.bondData.clear();
    // Fills both the bond data and the list model, so that row 0 exists to be deleted. With no
    // bonds left the count is 1, the empty product, unlike the "0" shown on opening.
    g.get_all_bonds();
    g.listBonds->setCurrentIndex(g.model->index(0));
    g.deleteTor->click();
    EXPECT_TRUE(g.bondData.empty());
    EXPECT_EQ(g.numConformer->text(), "1");
}

}  // namespace
