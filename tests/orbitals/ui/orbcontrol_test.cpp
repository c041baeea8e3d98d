// The orbital panel on hand-made Gaussian data: the list with HOMO and LUMO,
// the selection label, the display choices and the data it refuses.
#include "orbitals/ui/dlgOrbControl.h"

#include "orbitals/dispLst.h"
#include "orbitals/orbData.h"
#include "support/gui_app.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

struct OrbControl : ::testing::Test, StoreFixture {
    QApplication* app = gui_app();
    RecordingPrompt prompts;
    OrbData orb{atom.get()};
    DispLst disp{atom.get(), &orb};
    dlgOrbControl panel{nullptr, atom.get(), &orb, &disp};

    // n s functions on one carbon, orbital m the function m, energies -1+m/10.
    void load(int n, int nelec)
    {
        atom->init();
        atom->make_atom("C", 0, 0, 0);
        atom->set_charge(0, 0.3);
        atom->make_atom("H", 1.1, 0, 0);
        atom->set_charge(1, -0.3);
        orb.clear();
        orb.set_nbasis(n);
        orb.set_nelec(nelec);
        orb.allocate_gshell(n);
        for (int b = 0; b < n; ++b)
            orb.add_gshell(b % 2, "S", {0.3 + b}, {1.0}, {}, b);
        orb.allocate_mo_energy();
        orb.allocate_mo_coef();
        for (int m = 0; m < n; ++m) {
            orb.set_energy(m, -1.0 + m / 10.0);
            orb.set_coef(m, m, 1.0);
        }
        orb.set_abinitio(true);
        orb.set_limits(0.5);
        orb.allocate_array();
        orb.set_MO(orb.homo() < 0 ? 0 : orb.homo());
    }
    template <typename W>
    W* child(const char* name)
    {
        return panel.findChild<W*>(QString::fromLatin1(name));
    }
    QStringList rows()
    {
        QStringList r;
        auto* list = child<QListWidget>("orbList");
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    }
};

TEST_F(OrbControl, ListMarksHomoAndLumo)
{
    struct Case {
        int nelec, homo_row, lumo_row;  // -1: no such row
    };
    for (const Case& c : {Case{10, 4, 5}, Case{11, 5, 6}, Case{0, -1, 0}}) {
        load(8, c.nelec);
        panel.update_orbControl();
        const QStringList r = rows();
        ASSERT_EQ(r.size(), 8);
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].endsWith(" HOMO "), i == c.homo_row) << c.nelec << " " << i;
            EXPECT_EQ(r[i].endsWith(" LUMO "), i == c.lumo_row) << c.nelec << " " << i;
        }
    }
    load(8, 10);
    panel.update_orbControl();
    EXPECT_EQ(rows()[4], QStringLiteral("5: -0.6 HOMO "));
    EXPECT_EQ(rows()[0], QStringLiteral("1: -1"));
    EXPECT_EQ(child<QLineEdit>("threshBox")->text(), QStringLiteral("0.05"));
    // No orbitals: an empty list.
    orb.clear();
    panel.update_orbControl();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(OrbControl, SelectionLabelAndRedraw)
{
    load(8, 10);
    panel.update_orbControl();
    QSignalSpy repaint(&panel, &dlgOrbControl::updateScreen);
    struct Case {
        int row;
        const char* label;
    };
    for (const Case& c : {Case{4, "HOMO"}, Case{5, "LUMO"}, Case{0, "1"}, Case{7, "8"}}) {
        child<QListWidget>("orbList")->setCurrentRow(c.row);
        EXPECT_EQ(child<QLabel>("selectedOrb")->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(orb.get_MO(), c.row);
    }
    EXPECT_EQ(repaint.count(), 4);
    EXPECT_FALSE(disp.px.empty());
    EXPECT_EQ(child<QLineEdit>("threshBox")->text(), QStringLiteral("0.1"));
    // Row -1 (nothing current): a message and nothing changed.
    const size_t before = disp.px.size();
    panel.getOrbital(-1);
    EXPECT_EQ(orb.get_MO(), 7);
    EXPECT_EQ(disp.px.size(), before);
    EXPECT_EQ(prompts.asked.size(), 1u);
}

TEST_F(OrbControl, DisplayChoicesAndTheirColours)
{
    load(6, 4);
    panel.update_orbControl();
    auto* box = child<QComboBox>("displayOption");
    box->setCurrentIndex(1);  // Density: green at 0.05^2
    EXPECT_TRUE(orb.get_Density());
    ASSERT_FALSE(disp.px.empty());
    EXPECT_EQ(disp.pg.front(), 1.0);
    EXPECT_EQ(child<QLineEdit>("threshBox")->text(), QStringLiteral("0.05"));
    box->setCurrentIndex(3);  // Density + Charge: recoloured red to blue
    ASSERT_EQ(disp.pep.size(), disp.px.size());
    bool red = false, blue = false;
    for (size_t q = 0; q < disp.px.size(); ++q) {
        red = red || (disp.pr[q] == 1.0 && disp.pb[q] == 0.0);
        blue = blue || (disp.pb[q] == 1.0 && disp.pr[q] == 0.0);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    // A finer grid keeps the charge colours.
    child<QComboBox>("resolution")->setCurrentIndex(1);
    EXPECT_EQ(orb.get_xinc(), 0.3);
    EXPECT_EQ(disp.pep.size(), disp.px.size());
    box->setCurrentIndex(0);
    EXPECT_FALSE(orb.get_Density());
    // Contours and Surface only set the builder's mode.
    child<QRadioButton>("solidButton")->click();
    EXPECT_TRUE(disp.get_surface_display());
    child<QRadioButton>("contourButton")->click();
    EXPECT_FALSE(disp.get_surface_display());
    EXPECT_TRUE(disp.get_contour_display());
}

TEST_F(OrbControl, RefusalsLeaveTheSurfacesAsTheyWere)
{
    load(6, 4);
    panel.update_orbControl();
    child<QListWidget>("orbList")->setCurrentRow(1);
    const std::vector<double> before = disp.px;
    ASSERT_FALSE(before.empty());
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* title;
    };
    const Case cases[] = {
        {"partial orbital set",
         [&] {
             orb.set_completeMO(false);
             child<QComboBox>("displayOption")->setCurrentIndex(1);
             orb.set_completeMO(true);
         },
         "Compute Density"},
        {"abc as iso-value",
         [&] {
             child<QLineEdit>("threshBox")->setText(QStringLiteral("abc"));
             child<QPushButton>("renderButton")->click();
         },
         "IsoValue"},
        {"zero electrons",
         [&] {
             orb.set_nelec(0);
             child<QComboBox>("resolution")->setCurrentIndex(2);
             orb.set_nelec(4);
         },
         "Processing Orbital Data"},
    };
    for (const Case& c : cases) {
        prompts.asked.clear();
        c.act();
        ASSERT_EQ(prompts.asked.size(), 1u) << c.what;
        EXPECT_EQ(prompts.asked[0].title, QString::fromLatin1(c.title)) << c.what;
        EXPECT_EQ(disp.px, before) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    }
    EXPECT_EQ(orb.get_xinc(), 0.5);
    EXPECT_FALSE(orb.get_Density());
}
