// The builder palettes on their own: the codes they pass, their check states,
// the buttons Connect disables, tool mode and current type.

#include "builder/ui/dlgAtomTypes.h"
#include "builder/build_fixture.h"
#include "model/elements.h"
#include "support/gui_app.h"
#include "support/recording_prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(Palettes, AtomTypeButtonsSetToolModeAndType)
{
    BuildFixture f;
    dlgAtomTypes p(nullptr, f.atom.get());
    QSignalSpy spy(&p, &dlgAtomTypes::updateToolBar);
    struct Case {
        const char* caption;
        int type;
    } const cases[] = {{"C ", 1}, {"Cl-", 82}, {"Ge", 31}, {"Sn", 32}, {"Pb", 33}, {"Du", 60}};
    for (const Case& c : cases) {
        f.atom->set_clickmode(4);
        QPushButton* b = nullptr;
        for (QPushButton* x : p.atypeButton)
            if (x->text() == c.caption)
                b = x;
        ASSERT_NE(b, nullptr) << c.caption;
        b->click();
        EXPECT_EQ(f.atom->get_clickmode(), 13) << c.caption;
        EXPECT_EQ(f.atom->get_current_type(), c.type) << c.caption;
    }
    EXPECT_EQ(spy.count(), 6);
    // Grid places: row i at (i / 4, i % 4).
    QGridLayout* grid = nullptr;
    for (QGridLayout* g : p.findChildren<QGridLayout*>())
        if (g->indexOf(p.atypeButton[0]) >= 0)
            grid = g;
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 36; ++i) {
        int r, col, rs, cs;
        grid->getItemPosition(grid->indexOf(p.atypeButton[i]), &r, &col, &rs, &cs);
        EXPECT_EQ(r, i / 4);
        EXPECT_EQ(col, i % 4);
    }
}

TEST(Palettes, MetalButtons)
{
    BuildFixture f;
    dlgMetalTypes d(nullptr, f.atom.get());
    EXPECT_EQ(d.windowTitle(), "Metal Types");
    auto button = [&d](const QString& caption) -> QPushButton* {
        for (QPushButton* b : d.mtypeButton)
            if (b->text() == caption)
                return b;
        return nullptr;
    };
    struct Case {
        const char* caption;
        int type;
    } const cases[] = {{"Fe", 312}, {"K ", 305}, {"Co", 313}, {"Ni", 314}, {"Ge", 318},
                       {"Sn", 32},  {"Pb", 33},  {"Li", 301}};
    for (const Case& c : cases) {
        f.atom->set_clickmode(2);
        QPushButton* b = button(c.caption);
        ASSERT_NE(b, nullptr) << c.caption;
        b->click();
        EXPECT_EQ(f.atom->get_clickmode(), 13);
        EXPECT_EQ(f.atom->get_current_type(), c.type) << c.caption;
    }
    // "Lr" takes the element-table row of atomic number 103.
    int n = 0, lr = 0;
    double w = 0;
    ASSERT_EQ(get_element_data(get_element_name(103), n, w, lr), 1);
    button("Lr")->click();
    EXPECT_EQ(f.atom->get_current_type(), lr);
    // No element stands behind "Rf" to "Mt": disabled, in their places.
    for (const char* c : {"Rf", "Db", "Sg", "Bh", "Hs", "Mt"}) {
        ASSERT_NE(button(c), nullptr);
        EXPECT_FALSE(button(c)->isEnabled()) << c;
    }
    f.atom->set_current_type(7);
    d.setMetalType(104);
    d.setMetalType(0);
    EXPECT_EQ(f.atom->get_current_type(), 7);
}

TEST(Palettes, AminoCodesAndChecks)
{
    BuildFixture f;
    dlgAminoTypes p(nullptr, f.atom.get(), nullptr, f.ff.get());
    struct Step {
        QAbstractButton* click;
        int connect, turn;
        bool connectChecked, helixChecked;
    };
    const Step steps[] = {
        {nullptr, 0, -1, false, false},
        {p.bsheet, 0, 1, false, false},       // a radio button with Connect off
        {p.connectButton, 1, 0, true, true},  // Connect: aHelix checked, code 0
        {p.bturn2, 1, 3, true, false},
        {p.connectButton, 0, 3, false, false},  // off again: the code stays
        {p.connectButton, 1, 0, true, true},
        {p.bturn, 1, 2, true, false},
    };
    for (const Step& s : steps) {
        if (s.click)
            s.click->click();
        EXPECT_EQ(p.aminoConnect, s.connect);
        EXPECT_EQ(p.aminoTurn, s.turn);
        EXPECT_EQ(p.connectButton->isChecked(), s.connectChecked);
        EXPECT_EQ(p.ahelix->isChecked(), s.helixChecked);
    }
    EXPECT_EQ(p.aminoButton[23]->text(), "HPro");
}

TEST(Palettes, ResidueAndCapButtonsKeepTheFieldAndItsTypes)
{
    // Under TKF a residue runs under the MMFF94 id and leaves TKF current types.
    BuildFixture f;
    f.ff->set_field_type(1);
    dlgAminoTypes p(nullptr, f.atom.get(), nullptr, f.ff.get());
    p.aminoButton[0]->click();  // Ala
    EXPECT_EQ(f.ff->get_type(), 1);
    ASSERT_EQ(f.atom->get_natom(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(f.atom->get_type(i), f.atom->get_tkf_type(i)) << i;
    // A cap under OPLS-AA joins without losing a heavy atom.
    BuildFixture g;
    g.ff->set_field_type(9);
    dlgAminoTypes q(nullptr, g.atom.get(), nullptr, g.ff.get());
    q.connectButton->click();
    q.aminoButton[0]->click();  // Ala
    q.acetButton->click();
    q.nmeButton->click();
    EXPECT_EQ(g.ff->get_type(), 9);
    int heavy = 0;
    for (int i = 0; i < g.atom->get_natom(); ++i) {
        heavy += g.atom->get_atomnum(i) > 1 && g.atom->get_atomnum(i) < 104;
        EXPECT_EQ(g.atom->get_type(i), g.atom->get_opls_type(i)) << i;
        EXPECT_EQ(g.atom->get_molecule(i), g.atom->get_molecule(0)) << i;
    }
    // alanine, acetyl and the N-methyl amide, less the hydroxyl oxygen the
    // C-terminal cap replaces
    EXPECT_EQ(heavy, 6 + 3 + 2 - 1);
    EXPECT_EQ(g.atom->molecule_formula(g.atom->get_molecule(0)), "C6H12N2O2");
}

TEST(Palettes, AProlineInsideAHelixIsRefusedAndSaid)
{
    // Six alanines as a helix meet nothing; a proline joined as residue 7
    // would stand on the carbonyl oxygen of residue 3: it is not joined, the
    // chain stays as it was and the palette says why (no rotamer is blamed).
    BuildFixture f;
    RecordingPrompt prompts;
    dlgAminoTypes p(nullptr, f.atom.get(), nullptr, f.ff.get());
    p.connectButton->click();
    for (int k = 0; k < 6; ++k)
        p.aminoButton[0]->click();  // Ala
    EXPECT_TRUE(prompts.asked.empty());
    const int before = f.atom->get_natom();
    p.aminoButton[15]->click();  // Pro
    EXPECT_EQ(f.atom->get_natom(), before);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Amino Acids");
    const QString& text = prompts.asked[0].text;
    EXPECT_TRUE(text.startsWith(
        QLatin1String("Residue 7 was not joined in this backbone conformation: O")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(" of residue 3 and "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(" of residue 7 stand "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("rotamer"))) << text.toStdString();
}

TEST(Palettes, SugarConnectDisablesTheUntaggedSugars)
{
    BuildFixture f;
    dlgSugarTypes p(nullptr, f.atom.get(), nullptr);
    EXPECT_EQ(p.sugarTurn, 11);
    EXPECT_EQ(p.sugarConn, 4);
    EXPECT_FALSE(p.alpha->isChecked());
    EXPECT_FALSE(p.t14->isChecked());
    p.t16->click();
    EXPECT_EQ(p.sugarConn, 6);
    p.beta->click();
    EXPECT_EQ(p.sugarTurn, 12);
    p.connectButton->click();
    EXPECT_EQ(p.sugarConnect, 1);
    EXPECT_EQ(p.sugarTurn, 11);
    EXPECT_EQ(p.sugarConn, 4);
    EXPECT_TRUE(p.alpha->isChecked());
    EXPECT_TRUE(p.t14->isChecked());
    for (int i = 0; i < 25; ++i) {
        const int code = sButton[i].retval;
        EXPECT_EQ(p.sugarButton[i]->isEnabled(), code >= 9 && code <= 17) << code;
    }
    p.t12->click();
    p.connectButton->click();
    EXPECT_EQ(p.sugarConnect, 0);
    EXPECT_EQ(p.sugarConn, 2);
    EXPECT_EQ(p.sugarTurn, 11);
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(p.sugarButton[i]->isEnabled());
    // "GlcF" alone in grid row 6.
    int r = -1, c = -1, rs, cs;
    for (QGridLayout* grid : p.findChildren<QGridLayout*>())
        if (grid->indexOf(p.sugarButton[24]) >= 0)
            grid->getItemPosition(grid->indexOf(p.sugarButton[24]), &r, &c, &rs, &cs);
    EXPECT_EQ(p.sugarButton[24]->text(), "GlcF");
    EXPECT_EQ(r, 6);
    EXPECT_EQ(c, 0);
    p.sugarButton[24]->click();
    EXPECT_EQ(f.atom->get_natom(), 24);
    p.setSugarType(26);
    p.setSugarType(0);
    EXPECT_EQ(f.atom->get_natom(), 24);
}

TEST(Palettes, TemplateButtonsAddAMoleculeAndLeaveTheToolMode)
{
    BuildFixture f;
    f.atom->set_clickmode(2);
    dlgRingTypes rings(nullptr, f.atom.get(), nullptr);
    dlgOrgMet org(nullptr, f.atom.get(), nullptr, f.params.get());
    rings.rtypeButton[12]->click();  // Ph
    EXPECT_EQ(f.atom->get_nmolecule(), 0);
    EXPECT_EQ(f.atom->get_natom(), 12);
    org.orgMetButton[6]->click();  // ferrocene
    EXPECT_EQ(f.atom->get_nmolecule(), 1);
    EXPECT_EQ(f.atom->get_natom(), 33);
    rings.rtypeButton[31]->click();  // Twistane
    EXPECT_EQ(f.atom->get_nmolecule(), 2);
    EXPECT_EQ(f.atom->get_clickmode(), 2);
    EXPECT_EQ(rings.rtypeButton[31]->text(), "Twistane");
    EXPECT_EQ(org.orgMetButton[15]->text(), "9-BBN");
}
