// The Gaussian and MOPAC setup dialogs: the keyword lines they compose from
// their choices, the Link0 lines and extra job sections, what OK hands to
// the file hub, and the settings kept between uses.

#include "formats/hub_fixture.h"
#include "qm/ui/dlg_batchsubmit.h"
#include "qm/ui/dlg_gamess.h"
#include "qm/ui/dlg_gauss.h"
#include "qm/ui/dlg_mopac.h"
#include "qm/ui/dlg_nwchem.h"
#include "support/gui_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>

#include <functional>

namespace {

// Each test builds a dialog around this fixture's atom store (the Gaussian and batch dialogs also
// take the file hub), sets lists, boxes and fields as a user would, and compares the composed
// texts. The Gaussian, MOPAC and NWChem dialogs load the application settings when built and store
// them on OK, so a second dialog in the same test opens with what the first one accepted. The
// constructor therefore empties that store, and each test starts from first-use defaults. Where a
// body needs a clean start more than once, it clears the store itself.
struct SetupTest : ::testing::Test {
    SetupTest()
    {
        // Members are constructed before this body runs, so a widget added as a fixture member
        // would be built before gui_app() is called. The dialogs are local to the tests for that
        // reason too.
        gui_app();
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
    }
    Hub hub;
};

using GaussStep = std::function<void(dlgGaussSetup&)>;

// Both numbers are captured by value because the step runs long after this call has returned.
// Selecting the row that is already current emits no change signal in Qt, so row(n, 0) on a list
// standing at row 0 would not make the dialog compose anything.
GaussStep row(int list, int r)
{
    return [=](dlgGaussSetup& d) { d.list(list)->setCurrentIndex(r); };
}
// click() toggles, so the result depends on the state the box had: a box that starts ticked is
// switched off. The step keeps just the pointer, so pass a string literal or something else that
// outlives the case table.
GaussStep tick(const char* text)
{
    return [=](dlgGaussSetup& d) { d.check(text)->click(); };
}
GaussStep press(const char* text)
{
    return [=](dlgGaussSetup& d) { d.radio(text)->click(); };
}

}  // namespace

// The loop does not clear the settings between cases. That works because no case presses OK: the
// rows chosen in one dialog vanish with it and the next opens on the defaults. A step that
// accepted the dialog would leak into the cases after it.
TEST_F(SetupTest, GaussianRouteLines)
{
    // The steps run in the order listed, and some cases test just that order, such as the two with
    // VCD and Frequencies.
    struct Case {
        const char* what;
        std::vector<GaussStep> steps;
        const char* route;
    };
    // List 0 is the shell, 1 the method, 2 the basis, 3 diffuse functions, 4 heavy atom and 5
    // hydrogen polarization. So rows 1, 1, 2, 1 and 1 of lists 0, 1, 2, 4 and 5 give U + B3LYP,
    // 6-31G, d and p: "UB3LYP/6-31G(d,p)". On 3-21G the same polarization rows give "**". VCD and
    // Frequencies share one keyword and the later click decides it. TS shows up only once Opt is
    // ticked. Blanks count: plain aug-cc-pVTZ ends in two, with polarization in one.
    const Case cases[] = {
        {"defaults", {}, "# HF/3-21G "},
        {"open shell B3LYP 6-31G(d,p) opt freq",
         {row(0, 1), row(1, 1), row(2, 2), row(4, 1), row(5, 1), tick("Opt"), tick("Frequencies")},
         "# UB3LYP/6-31G(d,p) Opt Freq "},
        {"B3LYP 6-311++G(2df,2pd)", {row(1, 1), row(2, 3), row(3, 2), row(4, 5), row(5, 5)},
         "# B3LYP/6-311++G(2df,2pd) "},
        {"HF 3-21G**", {row(4, 1), row(5, 1)}, "# HF/3-21G** "},
        {"STO-3G with 3df and hydrogen none", {row(2, 1), row(4, 6)}, "# HF/STO-3G* "},
        {"LANL2DZ ignores diffuse and polarization", {row(2, 4), row(3, 1), row(4, 2)},
         "# HF/LANL2DZ "},
        {"aug-cc-pVTZ", {row(2, 5)}, "# HF/aug-cc-pVTZ  "},
        {"aug-cc-pVTZ with polarization", {row(2, 5), row(4, 1)}, "# HF/aug-cc-pVTZ "},
        {"hydrogen without heavy polarization", {row(2, 2), row(5, 3)}, "# HF/6-31G "},
        {"DFTBA opt freq", {row(1, 13), tick("Opt"), tick("Frequencies")}, "# DFTBA Opt Freq "},
        {"QST2 z-matrix", {row(1, 1), row(2, 2), row(4, 1), tick("Opt"), tick("Use Zmatrix"),
                           tick("Transition State"), press("QST2"), row(6, 5), row(7, 1),
                           tick("Symmetry"), press("Loose")},
         "# B3LYP/6-31G(d) Opt(QST2,Z-matrix) Pop=CHelpG SCRF=PCM Symm=Loose "},
        {"TS without opt adds nothing", {tick("Transition State")}, "# HF/3-21G "},
        {"TS then opt", {tick("Transition State"), tick("Opt")}, "# HF/3-21G Opt=TS "},
        {"TS z-matrix", {tick("Use Zmatrix"), tick("Transition State"), tick("Opt")},
         "# HF/3-21G Opt(TS,Z-matrix) "},
        {"frequencies then VCD", {tick("Frequencies"), tick("VCD (Freq=VCD)")},
         "# HF/3-21G Freq=VCD "},
        {"VCD then frequencies", {tick("VCD (Freq=VCD)"), tick("Frequencies")}, "# HF/3-21G Freq "},
        {"symmetry on", {tick("Symmetry")}, "# HF/3-21G NoSymm "},
        {"symmetry off again", {tick("Symmetry"), press("Loose"), tick("Symmetry")}, "# HF/3-21G "},
        {"restricted open shell AM1 NMR fchk IRC",
         {row(0, 2), row(1, 15), tick("NMR Chem Shifts"), tick("Formatted Checkpoint File"),
          tick("IRC")},
         "# ROAM1 NMR FCheck IRC(RCFC,Internal,StepSize=20,MaxPoints=25) Guess=Read "},
        {"Amber in capitals", {row(1, 17)}, "# AMBER "},
        {"B97D without its tag", {row(1, 7)}, "# B97D/3-21G "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlgGaussSetup d(nullptr, "/data/run.1/mol.gjf", hub.atom.get(), hub.hub.get());
        for (const GaussStep& s : c.steps)
            s(d);
        EXPECT_EQ(d.keywords_field()->text().toStdString(), c.route);
    }
}

TEST_F(SetupTest, GaussianFirstUseAndHandEdits)
{
    // The title goes into the store before the dialog is built, so that the title field can be
    // checked without any further action.
    hub.atom->set_struct_title("my water");
    dlgGaussSetup d(nullptr, "/data/mol.gjf", hub.atom.get(), hub.hub.get());
    EXPECT_EQ(d.list(0)->currentText(), "Closed Shell");
    EXPECT_EQ(d.list(1)->currentText(), "HF");
    EXPECT_EQ(d.list(2)->currentText(), "3-21G");
    for (int r = 3; r < 8; ++r)
        EXPECT_EQ(d.list(r)->currentText(), "None");
    EXPECT_EQ(d.mult_field()->text(), "1");
    EXPECT_EQ(d.charge_field()->text(), "0");
    EXPECT_EQ(d.dielectric_field()->text(), "1");
    EXPECT_EQ(d.title_field()->text(), "my water");
    EXPECT_TRUE(d.checkpoint_field()->text().isEmpty());
    // isHidden() asks whether the area itself was hidden. The dialog is never shown here, so
    // isVisible() would be false for all its children and would prove nothing.
    EXPECT_TRUE(d.link_area()->isHidden());

    // Link0 boxes leave a hand edit alone; a route option replaces it.
    d.keywords_field()->setText("# my own route");
    d.check("Checkpoint File")->click();
    d.check("Link0 - Memory")->click();
    EXPECT_EQ(d.keywords_field()->text(), "# my own route");
    // The route is composed anew from the lists and boxes, not merged with the typed text. The
    // untouched lists supply HF and 3-21G, and the two Link0 boxes ticked before leave no trace in
    // it.
    d.check("Opt")->click();
    EXPECT_EQ(d.keywords_field()->text(), "# HF/3-21G Opt ");
}

TEST_F(SetupTest, GaussianLink0Lines)
{
    struct Case {
        const char* file;
        const char* line;
    };
    // The checkpoint name is the file name up to its first dot, so mol.opt.gjf gives mol.chk and
    // not mol.opt.chk. Dots in the directory do not count: /data/run.1/mol has no extension, and
    // the line becomes a request to edit it instead of a path cut at "run".
    const Case cases[] = {
        {"/data/run.1/mol.gjf", "%Chk=/data/run.1/mol.chk"},
        {"/data/run.1/mol.opt.gjf", "%Chk=/data/run.1/mol.chk"},
        {"/data/run.1/mol", "%Chk=/--- You need to edit this before hitting OK ---"},
    };
    for (const Case& c : cases) {
        dlgGaussSetup d(nullptr, c.file, hub.atom.get(), hub.hub.get());
        d.check("Checkpoint File")->click();
        EXPECT_EQ(d.checkpoint_field()->text(), c.line) << c.file;
        d.check("Checkpoint File")->click();
        EXPECT_TRUE(d.checkpoint_field()->text().isEmpty());
    }
    // Three clicks leave the box on, off and on again. The line must then stand there once, so
    // switching back on may not append to what was there before.
    dlgGaussSetup d(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
    d.check("Link0 - Memory")->click();
    d.check("Link0 - Memory")->click();
    d.check("Link0 - Memory")->click();
    EXPECT_EQ(d.memory_field()->text(), "%Mem=4GB   --Edit--");
    d.check("Link0 - Shared Processors")->click();
    EXPECT_EQ(d.processor_field()->text(), "%NProcShared=6  --Edit--");
}

TEST_F(SetupTest, GaussianSectionsReachTheHubLineByLine)
{
    dlgGaussSetup d(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
    d.check("Checkpoint File")->click();
    // The checkpoint box is ticked before the sections are added, and the template text of section
    // 1 below carries the same %Chk line.
    for (int i = 0; i < 4; ++i)
        d.add_link_button()->click();  // the fourth changes nothing
    EXPECT_TRUE(d.section_used(3));
    // Removal takes the last section added. Section 3 goes while 1 and 2 stay in use, which is
    // what the hub flags show after OK.
    d.remove_link_button()->click();
    EXPECT_FALSE(d.section_used(3));
    EXPECT_TRUE(d.section(3)->isHidden());
    EXPECT_EQ(d.section(1)->toPlainText(),
              "--Link1--\n%Chk=/w/a.chk\n# Method/Basis Geom=allcheck Guess=tcheck more keywords");
    // The blank line in the middle is deliberate: the hub must receive it as an empty string
    // between its neighbours, since the buffer is compared element by element. The method change
    // that follows rewrites the route but must leave this hand-edited section alone.
    d.section(2)->setPlainText("--Link1--\n%Chk=/w/a.chk\n\n# B3LYP/6-31G Freq");
    d.list(1)->setCurrentIndex(13);  // DFTBA
    d.ok_button()->click();
    // This is a reference and not a copy. The checks through it have to come before the next
    // dialog is built, because its construction resets the same object.
    const Finfo& f = *hub.hub;
    EXPECT_TRUE(f.use_link1);
    EXPECT_TRUE(f.use_link2);
    EXPECT_FALSE(f.use_link3);
    EXPECT_EQ(f.link2Buffer, (std::vector<std::string>{"--Link1--", "%Chk=/w/a.chk", "",
                                                        "# B3LYP/6-31G Freq"}));
    EXPECT_TRUE(f.chkpt);
    EXPECT_EQ(f.chk_file, "%Chk=/w/a.chk");
    EXPECT_TRUE(f.use_dftb);
    EXPECT_EQ(f.keywords, "# DFTBA ");

    // The next dialog brings both sections back with fresh template text.
    dlgGaussSetup again(nullptr, "/w/b.gjf", hub.atom.get(), hub.hub.get());
    EXPECT_TRUE(again.section_used(1));
    EXPECT_TRUE(again.section_used(2));
    EXPECT_FALSE(again.section_used(3));
    // What is kept between uses is that a section was in use, not its text: the typed B3LYP route
    // is gone. The %Chk line appears without a click, so the checkpoint choice was kept as well,
    // and it is named after the new file b.gjf.
    EXPECT_EQ(again.section(2)->toPlainText(),
              "--Link1--\n%Chk=/w/b.chk\n# Method/Basis Geom=allcheck Guess=tcheck more keywords");
    EXPECT_EQ(again.list(1)->currentIndex(), 13);
    // Construction resets the hub's settings, whatever the dialog's end.
    EXPECT_FALSE(hub.hub->use_link1);
    // The method list already shows DFTBA again, yet the flag is off. The restored choices live in
    // the dialog at this point, and the hub does not have them until OK.
    EXPECT_FALSE(hub.hub->use_dftb);
}

TEST_F(SetupTest, GaussianCancelKeepsTheSettings)
{
    {
        // The inner blocks destroy each dialog before the next is built, so whatever the later one
        // shows must have come through the stored settings.
        dlgGaussSetup d(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
        d.list(1)->setCurrentIndex(1);
        d.charge_field()->setText("-1");
        d.mult_field()->setText("2");
        d.ok_button()->click();
        EXPECT_EQ(hub.hub->Charge, -1);
        EXPECT_EQ(hub.hub->Mult, 2);
    }
    {
        dlgGaussSetup d(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
        // Row 3 differs from both the default and the accepted row 1. If Cancel stored its
        // choices, the check on list 1 below would find 3, and if nothing had been stored at all
        // it would find 0.
        d.list(1)->setCurrentIndex(3);
        d.cancel_button()->click();
    }
    dlgGaussSetup d(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
    EXPECT_EQ(d.list(1)->currentIndex(), 1);
    EXPECT_EQ(d.charge_field()->text(), "-1");
    EXPECT_EQ(d.mult_field()->text(), "2");

    // A stored row the list does not hold leaves it without a selection.
    QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"))
        .setValue(QStringLiteral("Gaussian/Basis"), 9);
    dlgGaussSetup odd(nullptr, "/w/a.gjf", hub.atom.get(), hub.hub.get());
    EXPECT_EQ(odd.list(2)->currentIndex(), -1);
    // With no basis selected its name is empty, and the route keeps the slash with nothing after
    // it. The method is still row 1, B3LYP, from the accepted dialog.
    EXPECT_EQ(odd.keywords_field()->text(), "# B3LYP/ ");
}

// ---------------------------------------------------------------- MOPAC

TEST_F(SetupTest, MopacKeywordLines)
{
    using Step = std::function<void(dlgMopacSetup&)>;
    auto box = [](int i) { return Step([i](dlgMopacSetup& d) { d.box(i)->click(); }); };
    auto method = [](int i) { return Step([i](dlgMopacSetup& d) { d.method_list()->setCurrentIndex(i); }); };
    auto charge = [](const char* t) { return Step([t](dlgMopacSetup& d) { d.charge_field()->setText(t); }); };
    auto mult = [](const char* t) { return Step([t](dlgMopacSetup& d) { d.mult_field()->setText(t); }); };
    auto keys = [](const char* t) { return Step([t](dlgMopacSetup& d) { d.key1_field()->setText(t); }); };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* key1;
        const char* key2;
    };
    // The order must match the box numbers of the dialog, as these names are passed straight to
    // box(): Aux is 0, Force 2 and Cart 5.
    enum { Aux, EF, Force, Vectors, Precise, Cart };
    // Aux starts ticked, so box(Aux) switches it off; the FORCE line still ends in AUX. The second
    // line stays empty unless Force is ticked, and PRECISE goes to the first line alone. From
    // triplet to quintet C.I. is the multiplicity less one, so 4 gives "QUARTET C.I.=3", while a
    // doublet has no C.I. and 6 adds nothing. "+1" is read as a number and written as 1, and
    // letters add no keyword. Charge and multiplicity are added behind typed keywords without
    // replacing them.
    const Case cases[] = {
        {"defaults", {}, "MNDO AUX", ""},
        {"AM1 force precise", {method(1), box(Force), box(Precise)}, "AM1 AUX PRECISE",
         "AM1 oldgeo FORCE  AUX"},
        {"PM6 anion triplet", {method(5), charge("-2"), mult("3")},
         "PM6 AUX CHARGE= -2 TRIPLET C.I.=2", ""},
        {"plus one", {charge("+1")}, "MNDO AUX CHARGE= 1", ""},
        {"letters", {charge("abc"), mult("x")}, "MNDO AUX", ""},
        {"doublet", {mult("2")}, "MNDO AUX DOUBLET", ""},
        {"quartet", {mult("4")}, "MNDO AUX QUARTET C.I.=3", ""},
        {"quintet", {mult("5")}, "MNDO AUX QUINTET C.I.=4", ""},
        {"multiplicity 6 and 0", {mult("6")}, "MNDO AUX", ""},
        {"force on and off", {box(Force), box(Force)}, "MNDO AUX", ""},
        {"force without aux", {box(Aux), box(Force)}, "MNDO", "MNDO oldgeo FORCE  AUX"},
        {"EF vectors", {method(6), box(EF), box(Vectors)}, "PM7 AUX EF VECTORS LARGE", ""},
        {"typed keywords", {keys("PM7 XYZ T=60"), mult("3")}, "PM7 XYZ T=60 TRIPLET C.I.=2", ""},
        {"cartesian changes no line", {box(Cart)}, "MNDO AUX", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case ends with OK, which stores its choices. Without clearing, the ticked Force of
        // one case would be restored in the next, where clicking the box would switch it off.
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
        dlgMopacSetup d(nullptr, "/w/a.mop", hub.atom.get());
        for (const Step& s : c.steps)
            s(d);
        d.ok_button()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.get_key1(), c.key1);
        EXPECT_EQ(d.get_key2(), c.key2);
    }
}

TEST_F(SetupTest, MopacFirstUseSettingsAndCancel)
{
    hub.atom->set_struct_title("hcho");
    {
        dlgMopacSetup d(nullptr, "/w/a.mop", hub.atom.get());
        EXPECT_EQ(d.method_list()->currentText(), "MNDO");
        EXPECT_TRUE(d.box(0)->isChecked());
        for (int i = 1; i < 6; ++i)
            EXPECT_FALSE(d.box(i)->isChecked());
        EXPECT_EQ(d.charge_field()->text(), "0");
        EXPECT_EQ(d.mult_field()->text(), "1");
        EXPECT_EQ(d.title_field()->text(), "hcho");
        EXPECT_FALSE(d.get_cartesian());
        d.method_list()->setCurrentIndex(6);
        d.box(5)->click();
        d.box(2)->click();
        d.charge_field()->setText("-1");
        d.ok_button()->click();
        EXPECT_TRUE(d.get_cartesian());
        EXPECT_EQ(d.get_title(), "hcho");
    }
    {
        dlgMopacSetup d(nullptr, "/w/a.mop", hub.atom.get());
        d.method_list()->setCurrentIndex(1);
        // Force was restored as ticked, so this click unticks it. The check on box 2 further down
        // proves that Cancel dropped the change.
        d.box(2)->click();
        d.cancel_button()->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    dlgMopacSetup d(nullptr, "/w/a.mop", hub.atom.get());
    EXPECT_EQ(d.method_list()->currentText(), "PM7");
    EXPECT_TRUE(d.box(2)->isChecked());
    EXPECT_TRUE(d.box(5)->isChecked());
    EXPECT_EQ(d.charge_field()->text(), "-1");
    // No box is touched in this dialog: the second line is composed during construction from the
    // restored method and Force box.
    EXPECT_EQ(d.key2_field()->text(), "PM7 oldgeo FORCE  AUX");

    QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"))
        .setValue(QStringLiteral("Mopac/Method"), 9);
    dlgMopacSetup odd(nullptr, "/w/a.mop", hub.atom.get());
    EXPECT_EQ(odd.method_list()->currentIndex(), -1);
    // The missing method name leaves just the blank before AUX. The stored charge of -1 does not
    // appear in the field either; CHARGE= is seen in what get_key1() returns after OK.
    EXPECT_EQ(odd.key1_field()->text(), " AUX");
}

// ---------------------------------------------------------------- NWChem

TEST_F(SetupTest, NwchemTaskAndBasisTexts)
{
    using Step = std::function<void(dlgNWChemSetup&)>;
    // This hides the row() at the top of the file, whose steps take a Gaussian dialog and would
    // not fit here.
    auto row = [](int list, int r) { return Step([=](dlgNWChemSetup& d) { d.list(list)->setCurrentIndex(r); }); };
    auto opt = Step([](dlgNWChemSetup& d) { d.opt_box()->click(); });
    auto freq = Step([](dlgNWChemSetup& d) { d.freq_box()->click(); });
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* task;
        const char* basis;
    };
    // Frequencies alone also ask for an optimization first, so ticking Opt as well changes
    // nothing. For the 6-31G family d becomes "*" and d,p becomes "**", while larger sets are
    // spelled out, as in "(2df,p)". Hydrogen polarization without any on the heavy atoms is
    // dropped. The blanks are part of the expected text: "6-31+G** " with both polarizations ends
    // in one, "6-31G*" with the heavy one alone does not, and STO-3G has its blank before the
    // star.
    const Case cases[] = {
        {"defaults", {}, "task scf ", "STO-3G "},
        {"DFT frequencies", {row(0, 1), freq}, "task dft optimize; task dft freq ", "STO-3G "},
        {"SCF opt and frequencies", {opt, freq}, "task scf optimize; task scf freq ", "STO-3G "},
        {"MP2 opt", {row(0, 2), opt}, "task mp2 optimize ", "STO-3G "},
        {"STO-3G with d", {row(3, 2), row(4, 1)}, "task scf ", "STO-3G *"},
        {"6-31G hydrogen only", {row(2, 2), row(5, 2)}, "task scf ", "6-31G"},
        {"6-311+G(3df,3p)", {row(2, 3), row(3, 1), row(4, 6), row(5, 3)}, "task scf ",
         "6-311+G(3df,3p) "},
        {"6-31+G** (NWChem's name of 6-31+G(d,p))", {row(2, 2), row(3, 1), row(4, 1), row(5, 1)},
         "task scf ", "6-31+G** "},
        {"6-31G*", {row(2, 2), row(4, 1)}, "task scf ", "6-31G*"},
        {"6-31G(2df,p)", {row(2, 2), row(4, 5), row(5, 1)}, "task scf ", "6-31G(2df,p) "},
        {"6-311++G(2df)", {row(2, 3), row(3, 2), row(4, 5)}, "task scf ", "6-311++G(2df)"},
        {"LANL2DZ ignores the rest", {row(2, 4), row(3, 2), row(4, 3), row(5, 1)}, "task scf ",
         "LANL2DZ"},
        {"VDZ Alrichs", {row(2, 7)}, "task scf ", "Ahlrichs VDZ"},
        {"VTZ Alrichs", {row(2, 8)}, "task scf ", "Ahlrichs VTZ"},
        {"SBKJC", {row(2, 9)}, "task scf ", "SBKJC-VDZ"},
        {"DZ", {row(2, 6)}, "task scf ", "DZ (Dunning-Hay)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK stores the rows of each case, so the next one would otherwise open with them instead
        // of STO-3G and SCF.
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
        dlgNWChemSetup d(nullptr, "/w/a.nw", hub.atom.get());
        for (const Step& s : c.steps)
            s(d);
        d.task_field()->setText("typed");  // a display only
        d.ok_button()->click();
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(d.get_task().toStdString(), c.task);
        EXPECT_EQ(d.get_basis().toStdString(), c.basis);
        EXPECT_TRUE(d.method_field()->text().isEmpty());
    }
}

TEST_F(SetupTest, NwchemSettingsChargeAndMultiplicity)
{
    {
        dlgNWChemSetup d(nullptr, "/w/a.nw", hub.atom.get());
        EXPECT_EQ(d.list(0)->currentText(), "SCF");
        EXPECT_EQ(d.list(1)->currentText(), "HF");
        EXPECT_EQ(d.list(2)->currentText(), "STO-3G");
        EXPECT_EQ(d.charge_field()->text(), "0");
        EXPECT_EQ(d.mult_field()->text(), "1");
        d.list(1)->setCurrentIndex(1);
        d.list(2)->setCurrentIndex(2);
        d.charge_field()->setText("-1");
        // No multiplicity below 1 reaches NWChem.
        d.mult_field()->clear();
        d.ok_button()->click();
        EXPECT_EQ(d.get_charge(), -1);
        EXPECT_EQ(d.get_mult(), 1);
        EXPECT_EQ(d.get_method(), 1);  // also for an SCF task
    }
    {
        dlgNWChemSetup d(nullptr, "/w/a.nw", hub.atom.get());
        // This dialog opens with the method and charge accepted before and changes the basis and
        // multiplicity. Its OK must keep the two untouched values, which the last dialog checks.
        d.list(2)->setCurrentIndex(5);
        d.mult_field()->setText("0");
        d.ok_button()->click();
        EXPECT_EQ(d.get_mult(), 1);
    }
    {
        dlgNWChemSetup d(nullptr, "/w/a.nw", hub.atom.get());
        d.list(2)->setCurrentIndex(9);
        d.cancel_button()->click();
    }
    dlgNWChemSetup d(nullptr, "/w/a.nw", hub.atom.get());
    EXPECT_EQ(d.list(1)->currentIndex(), 1);
    // Row 5 is from the last accepted dialog; row 9 was chosen in the cancelled one.
    EXPECT_EQ(d.list(2)->currentIndex(), 5);
    EXPECT_EQ(d.charge_field()->text(), "-1");
    // The typed 0 does not come back either, so the lower limit of 1 holds for the next use as
    // well as for get_mult().
    EXPECT_EQ(d.mult_field()->text(), "1");
}

// ---------------------------------------------------------------- GAMESS

TEST_F(SetupTest, GamessGroupTexts)
{
    using Step = std::function<void(dlgGamessSetup&)>;
    auto row = [](int list, int r) { return Step([=](dlgGamessSetup& d) { d.list(list)->setCurrentIndex(r); }); };
    // Taking the field accessor as a member pointer lets one helper type into the charge,
    // multiplicity or control field.
    auto text = [](QLineEdit* (dlgGamessSetup::*field)() const, const char* t) {
        return Step([=](dlgGamessSetup& d) { (d.*field)()->setText(t); });
    };
    auto opt = Step([](dlgGamessSetup& d) { d.opt_box()->click(); });
    auto freq = Step([](dlgGamessSetup& d) { d.freq_box()->click(); });
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* control;
        const char* basis;
        const char* other;
        const char* solvent;
    };
    // A zero or unreadable charge leaves ICHARG out, whereas MULT is always written and is at
    // least 1 in these cases. B97D3 and B97-D have the same DFTTYP and differ only in the $DFT
    // text, IDCVER=3 against 2. The df choice gives NFFUNC with 6-31G but only NDFUNC with 3-21G.
    // The last two cases show that a list change rewrites typed control text, so an edit survives
    // only when it comes last.
    const Case cases[] = {
        {"defaults", {}, "SCFTYP=RHF  MULT=1", "GBASIS=STO NGAUSS=3 ", "", ""},
        {"anion", {text(&dlgGamessSetup::charge_field, "-1")}, "SCFTYP=RHF  ICHARG=-1 MULT=1",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"letters as charge", {text(&dlgGamessSetup::charge_field, "ab")}, "SCFTYP=RHF  MULT=1",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"multiplicity 0", {text(&dlgGamessSetup::mult_field, "0")}, "SCFTYP=RHF  MULT=1",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"triplet", {text(&dlgGamessSetup::mult_field, "3")}, "SCFTYP=RHF  MULT=3",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"open shell MP2", {row(0, 1), row(1, 1)}, "SCFTYP=UHF MPLEVL=2  MULT=1",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"B3LYP", {row(1, 2)}, "SCFTYP=RHF  DFTTYP=B3LYP  MULT=1", "GBASIS=STO NGAUSS=3 ",
         "DFT METHOD=GRID ", ""},
        {"B97D3", {row(1, 19)}, "SCFTYP=RHF DFTTYP=B97-D  MULT=1", "GBASIS=STO NGAUSS=3 ",
         "DFT METHOD=GRID  IDCVER=3 ", ""},
        {"B97-D", {row(1, 15)}, "SCFTYP=RHF DFTTYP=B97-D  MULT=1", "GBASIS=STO NGAUSS=3 ",
         "DFT METHOD=GRID  IDCVER=2 ", ""},
        {"df with 3-21G", {row(2, 1), row(4, 4)}, "SCFTYP=RHF  MULT=1", "GBASIS=N21 NGAUSS=3 NDFUNC=1 ",
         "", ""},
        {"df with 6-31G", {row(2, 2), row(4, 4)}, "SCFTYP=RHF  MULT=1",
         "GBASIS=N31 NGAUSS=6 NDFUNC=1 NFFUNC=1 ", "", ""},
        {"6-31+G(d,p)", {row(2, 2), row(3, 1), row(4, 1), row(5, 1)}, "SCFTYP=RHF  MULT=1",
         "GBASIS=N31 NGAUSS=6 DIFFS=.true. NDFUNC=1 NPFUNC=1 ", "", ""},
        {"opt replaces frequencies", {freq, opt}, "SCFTYP=RHF  MULT=1 RUNTYP=OPTIMIZE ",
         "GBASIS=STO NGAUSS=3 ", "", ""},
        {"frequencies", {freq}, "SCFTYP=RHF  MULT=1 RUNTYP=HESSIAN ", "GBASIS=STO NGAUSS=3 ", "", ""},
        {"acetone", {row(6, 15)}, "SCFTYP=RHF  MULT=1", "GBASIS=STO NGAUSS=3 ", "",
         "SOLVNT=CH3COCH3 "},
        {"solvent and back", {row(6, 1), row(6, 0)}, "SCFTYP=RHF  MULT=1", "GBASIS=STO NGAUSS=3 ",
         "", ""},
        {"typed control replaced", {text(&dlgGamessSetup::control_field, "typed"), row(2, 6)},
         "SCFTYP=RHF  MULT=1", "GBASIS=TZV ", "", ""},
        {"typed control kept", {row(2, 6), text(&dlgGamessSetup::control_field, "typed")}, "typed",
         "GBASIS=TZV ", "", ""},
    };
    // Here OK is pressed without clearing the settings in between. The expected texts all build on
    // RHF and STO-3G, so they also require that a GAMESS dialog does not open with the choices of
    // the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hub.atom->set_struct_title("water");
        dlgGamessSetup d(nullptr, "/w/a.inp", hub.atom.get());
        for (const Step& s : c.steps)
            s(d);
        d.ok_button()->click();
        EXPECT_EQ(d.result(), 1);
        EXPECT_EQ(d.get_control().toStdString(), c.control);
        EXPECT_EQ(d.get_basis().toStdString(), c.basis);
        EXPECT_EQ(d.get_other().toStdString(), c.other);
        EXPECT_EQ(d.get_solvent().toStdString(), c.solvent);
        EXPECT_EQ(d.get_system().toStdString(), " mwords=125 ");
        EXPECT_TRUE(d.get_guess().isEmpty());
        EXPECT_EQ(d.get_title().toStdString(), "water");
        // Opt and Frequencies both set RUNTYP, which holds one value, so ticking one has to
        // release the other.
        EXPECT_FALSE(d.opt_box()->isChecked() && d.freq_box()->isChecked());
    }
    dlgGamessSetup d(nullptr, "/w/a.inp", hub.atom.get());
    d.guess_field()->setText("GUESS=HUCKEL");
    d.ok_button()->click();
    EXPECT_EQ(d.get_guess(), "GUESS=HUCKEL");
}

// ---------------------------------------------------------------- batch dialogs

TEST_F(SetupTest, BatchProgramAndFileKind)
{
    // Programs are reported as numbers, here 1 for MOPAC, 2 for Gaussian and 4 for TurboMole. The
    // file kind is 1 for a single file with all conformers and 2 for one file each.
    dlgBatchSubmit d(nullptr, hub.atom.get(), hub.hub.get());
    EXPECT_EQ(d.get_program(), 1);
    EXPECT_EQ(d.get_file_type(), 1);
    EXPECT_TRUE(d.button("Mopac2012")->isChecked());
    EXPECT_TRUE(d.button("Single File with All Selected Conformers")->isChecked());
    d.button("Gaussian")->click();
    // Choosing GAMESS moves the file kind from 1 to 2 by itself.
    d.button("Gamess")->click();
    EXPECT_EQ(d.get_file_type(), 2);
    // While GAMESS is chosen the single file cannot be.
    d.button("Single File with All Selected Conformers")->click();
    EXPECT_EQ(d.get_file_type(), 2);
    // Going back to a program that allows the single file does not restore the earlier choice; it
    // has to be picked again.
    d.button("Gaussian")->click();
    EXPECT_EQ(d.get_program(), 2);
    EXPECT_EQ(d.get_file_type(), 2);
    EXPECT_TRUE(d.button("Multiple Files each with a Single Conformer")->isChecked());
    d.button("Single File with All Selected Conformers")->click();
    EXPECT_EQ(d.get_file_type(), 1);
    // TurboMole forces separate files in the same way, even though the single file was chosen just
    // before.
    d.button("TurboMole")->click();
    EXPECT_EQ(d.get_program(), 4);
    EXPECT_EQ(d.get_file_type(), 2);
}

TEST_F(SetupTest, ConformerUseFlags)
{
    // All conformers start as used. The flag is shown in front of the name, with "No" padded by a
    // second blank so that the names line up under "Yes".
    getConformers g({"one", "two", "three"}, nullptr);
    EXPECT_EQ(g.get_list()->item(0)->text(), "Yes one");
    // Both rows must stay selected for the one press below to change them, so the list has to
    // allow more than one selected row.
    g.get_list()->item(1)->setSelected(true);
    g.get_list()->item(2)->setSelected(true);
    g.change_button()->click();
    EXPECT_EQ(g.get_use(0), 1);
    EXPECT_EQ(g.get_use(1), 0);
    EXPECT_EQ(g.get_use(2), 0);
    EXPECT_EQ(g.get_list()->item(1)->text(), "No  two");
    // The button flips the flag instead of setting it, so a second press brings row 2 back to
    // used. The row is selected again explicitly, and the result does not depend on whether the
    // first press kept the selection.
    g.get_list()->item(2)->setSelected(true);
    g.change_button()->click();
    EXPECT_EQ(g.get_use(2), 1);
    EXPECT_EQ(g.get_list()->item(2)->text(), "Yes three");
}
