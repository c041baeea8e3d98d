// The POV-Ray export: the options dialog, the scene text (golden scenes and
// the edge cases of the bounding box) and scenes that POV-Ray really renders.

#include "view_fixture.h"

#include "support/molfile_loader.h"
#include "support/recording_prompt.h"
#include "view/ui/dlgPovRay.h"
#include "view/ui/povTables.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <regex>

namespace {

// A file that cannot be opened gives an empty array, so a missing scene shows up as a failed
// comparison.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString golden(const QString& name) { return QString(ZIN_TEST_DATA) + "/view/pov/" + name; }

// Reads a number back from a line such as "#declare  View_Distance = 40.0;", with two blanks after
// the keyword and one or more before the equals sign. The name goes into the pattern as it is, so
// it must hold no special characters. NAN for a name not found makes the comparisons in the tests
// fail, since it equals nothing and is near nothing.
double declared(const QByteArray& scene, const std::string& name)
{
    const std::string s = scene.toStdString();
    std::smatch m;
    if (!std::regex_search(s, m, std::regex("#declare  " + name + " += ([-0-9.e+]+);")))
        return NAN;
    return std::stod(m[1]);
}

// The text must match exactly. Callers mostly use the result at once, so a renamed button ends in
// a null pointer rather than a plain failure.
QPushButton* button(QWidget& w, const QString& text)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The same search for any widget class that has a text(), such as labels, check boxes and radio
// buttons; the first match in child order wins.
template <typename T>
T* byText(QWidget& w, const QString& text)
{
    for (T* b : w.findChildren<T*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

// Tests make their dialogs on the shared store and view, write scenes into a temporary directory
// that goes away with the fixture, and read messages back from prompts.asked instead of answering
// message boxes.
class PovRayTest : public ViewTest {
protected:
    RecordingPrompt prompts;
    QTemporaryDir dir;

    // The molecule number is raised before loading so that the new atoms do not join the previous
    // molecule. A failed ASSERT in here leaves only this function, and the calling test carries
    // on.
    void load(const char* name)
    {
        atom().increment_molecule();
        ASSERT_GE(load_molfile(atom(), std::string("view/") + name), 0);
        atom().initialTransform();
        repaint();
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // A failed write is recorded but does not stop the test; the contents are then whatever the
    // file holds, or empty.
    QByteArray write(dlgPovRay& d, const QString& name)
    {
        EXPECT_TRUE(d.write_pov(path(name)));
        return contents(path(name));
    }
    // Clicks the radio button as a user would, so that the dialog's own handling of the change
    // runs too.
    void style(dlgPovRay& d, const char* s)
    {
        byText<QRadioButton>(d, s)->click();
    }
};

TEST_F(PovRayTest, NewDialogShowsTheDefaults)
{
    load("formamide.sdf");
    // The scene starts in the view's style on the view's background.
    const struct {
        bool ballStick, cpk;
        QColor back;
        const char* style;
        const char* colour;
    } views[] = {
        {false, false, Qt::black, "Stick", "Black"},
        {false, true, QColor(255, 0, 0), "CPK", "Red"},
        {true, false, QColor(0, 0, 255), "Ball and Stick", "Blue"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.style);
        // Exactly one of the three styles is on in each case: stick is the one left when neither
        // of the others is set.
        view->set_stickStyle(!v.ballStick && !v.cpk);
        view->set_bsStyle(v.ballStick);
        view->set_cpkStyle(v.cpk);
        view->restore_background(v.back);
        dlgPovRay shown(nullptr, &atom(), view.get(), path("x.pov"));
        EXPECT_TRUE(byText<QRadioButton>(shown, v.style)->isChecked());
        EXPECT_NE(byText<QLabel>(shown, v.colour), nullptr);
    }
    // The view still holds the last case of the table, so this dialog has to come up as Ball and
    // Stick on Blue.
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    EXPECT_TRUE(byText<QRadioButton>(d, "Ball and Stick")->isChecked());
    EXPECT_FALSE(byText<QRadioButton>(d, "CPK")->isChecked());
    EXPECT_FALSE(byText<QCheckBox>(d, "Floor")->isChecked());
    EXPECT_FALSE(byText<QCheckBox>(d, "Stereo")->isChecked());
    QStringList fields;
    for (QLineEdit* e : d.findChildren<QLineEdit*>())
        fields << e->text();
    // In order: atom factor, bond factor and transmittance. The tests of refused input rely on the
    // same order when they fill the fields.
    EXPECT_EQ(fields, QStringList({"1", "0.08", "0.5"}));
    EXPECT_NE(byText<QLabel>(d, "Blue"), nullptr);
    for (const char* b : {"Cancel", "Defaults", "Accept", "BackGround Color", "Change Color", "Change Finish"})
        EXPECT_NE(button(d, b), nullptr) << b;
    // Other tests choose colours and finishes by their position in these tables, so the sizes and
    // a few entries are pinned here. Some names end in a blank that belongs to them.
    ASSERT_EQ(Colors().size(), 129u);
    ASSERT_EQ(Finish().size(), 14u);
    EXPECT_EQ(Colors()[50].color, "Gray60 ");
    EXPECT_EQ(Colors()[95].color, "Orange ");
    EXPECT_EQ(Finish()[11].type, "Plastic");
}

TEST_F(PovRayTest, ListRowsNameEachElementsColourAndFinish)
{
    // formamide atoms: O, C, N, H... in file order; a structure with C, H, O
    molecule({{"C", 0, 0, 0}, {"H", 1, 0, 0}, {"O", 0, 1, 0}}, {{0, 1, 1}, {0, 2, 1}});
    // Each element in the named colour nearest to its colour in the view.
    atom().set_atom_color(5, 0.0, 1.0, 1.0);     // carbon cyan
    // The view's colour table is indexed by atomic number less one: 0 for hydrogen, 5 for carbon,
    // 7 for oxygen.
    atom().set_atom_color(0, 0.6, 0.6, 0.6);     // hydrogen grey
    // Slightly off pure red, so the row can say Red only if the nearest named colour is looked
    // for.
    atom().set_atom_color(7, 1.0, 0.05, 0.0);    // oxygen red
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    // Gray60 is followed by three blanks: its own trailing one and the two that separate the
    // columns.
    EXPECT_EQ(d.list_rows(), QStringList({"C  Cyan  Plastic", "H  Gray60   Plastic", "O  Red  Plastic"}));
    // no row current: the message, nothing changes
    d.change_atom_colors();
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_EQ(prompts.asked.back().title, "POV_Ray");
    EXPECT_EQ(prompts.asked.back().text, "You must select an item in the list.");
    // a colour chosen in the chooser for the oxygen row
    d.list()->setCurrentIndex(d.list()->model()->index(2, 0));
    // The chooser is modal and change_atom_colors does not return until it is closed. The timer
    // therefore has to be queued first; it fires inside the chooser's event loop, picks a row and
    // accepts.
    QTimer::singleShot(0, [] {
        auto* c = qobject_cast<dlgListColors*>(QApplication::activeModalWidget());
        ASSERT_NE(c, nullptr);
        c->list()->setCurrentRow(127);
        button(*c, "Accept")->click();
    });
    d.change_atom_colors();
    EXPECT_EQ(d.list_rows()[2], "O  Yellow  Plastic");
    // the list is refilled with no row current
    const size_t asked = prompts.asked.size();
    // One more message proves that no row is current after the refill, so the choice has to be
    // made again for each change.
    d.change_atom_finish();
    EXPECT_EQ(prompts.asked.size(), asked + 1);
    // a chooser accepted without a row yields -1, which changes nothing
    dlgListFinish unpicked(&d, {"Dull", "Shiny"});
    EXPECT_EQ(unpicked.get_selected_finish(), -1);
    d.set_row_finish(0, unpicked.get_selected_finish());
    d.set_row_color(0, -1);
    EXPECT_EQ(d.list_rows()[0], "C  Cyan  Plastic");
    // Defaults keeps the changed colour
    byText<QCheckBox>(d, "Floor")->click();
    // The second click takes the floor off again, so the box is back at its default even before
    // the button is pressed.
    byText<QCheckBox>(d, "Floor")->click();
    EXPECT_FALSE(d.get_floor());
    byText<QCheckBox>(d, "Stereo")->click();
    style(d, "CPK");
    button(d, "Defaults")->click();
    EXPECT_FALSE(d.get_stereo());
    // The style goes back to that of the view, not to a fixed one.
    EXPECT_EQ(d.get_ballstick(), view->get_bsStyle());
    EXPECT_FALSE(d.get_cpk());
    EXPECT_EQ(d.list_rows()[2], "O  Yellow  Plastic");
}

TEST_F(PovRayTest, MoleculeRowsComeFirstInMoleculeColourMode)
{
    molecule({{"C", 0, 0, 0}, {"O", 1.2, 0, 0}}, {{0, 1, 2}});
    molecule({{"N", 4, 0, 0}, {"H", 5, 0, 0}}, {{0, 1, 1}});
    // Label style 12 is the one that colours by molecule.
    view->set_labelStyle(12);
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    const QStringList rows = d.list_rows();
    const int mols = int(d.get_pov_substr().size());
    // get_nmolecule gives the highest molecule index, here 1, so the number of molecules is one
    // more.
    ASSERT_EQ(mols, atom().get_nmolecule() + 1);
    ASSERT_EQ(mols, 2);
    EXPECT_EQ(rows[0], "Molecule 1 Blue  Plastic");
    EXPECT_EQ(rows[1], "Molecule 2 Green  Plastic");
    EXPECT_EQ(rows[2], "C  Cyan  Plastic");  // element rows follow, from the molecule table
    // Rows are numbered straight through both groups. With two molecules, rows 0 and 1 are theirs
    // and row 2 is the first element, which is stored at index 0 of its own table.
    d.set_row_color(mols, 102);  // the first element row
    EXPECT_EQ(d.get_pov_data()[0].a2, 102);
}

TEST_F(PovRayTest, RefusedFactorsNameTheFieldAndKeepTheDialogOpen)
{
    load("water.sdf");
    struct Case {
        const char* atomF;
        const char* bondF;
        const char* trans;
        bool accepted;
        const char* field;
    };
    // The limits are exclusive: the atom factor must lie between 0 and 10, the bond factor below 4
    // and the transmittance below 1. In the sixth case 3.9 passes as a bond factor, so the message
    // has to name the third field.
    const Case cases[] = {
        {"10", "0.08", "0.5", false, "Atom Factor"},  {"0", "0.08", "0.5", false, "Atom Factor"},
        {"9.99", "0.08", "0.5", true, ""},            {"1", "abc", "0.5", false, "Bond Factor"},
        {"1", "4", "0.5", false, "Bond Factor"},      {"1", "3.9", "1", false, "Transmitance"},
        {"1", "0.08", "0.99", true, ""},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that values accepted in one do not reach the next.
        dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
        const auto edits = d.findChildren<QLineEdit*>();
        edits[0]->setText(c.atomF);
        edits[1]->setText(c.bondF);
        edits[2]->setText(c.trans);
        d.show();
        const size_t before = prompts.asked.size();
        button(d, "Accept")->click();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.atomF << " " << c.bondF << " " << c.trans;
        if (c.accepted) {
            EXPECT_EQ(prompts.asked.size(), before);
            EXPECT_DOUBLE_EQ(d.get_atom_factor(), QString(c.atomF).toDouble());
            EXPECT_DOUBLE_EQ(d.get_transmit(), QString(c.trans).toDouble());
        } else {
            ASSERT_EQ(prompts.asked.size(), before + 1);
            EXPECT_TRUE(prompts.asked.back().text.contains(c.field)) << prompts.asked.back().text.toStdString();
            EXPECT_TRUE(d.isVisible());
            // The stored values are still the defaults. In the case with 3.9 and 1 the bond factor
            // itself was good, yet it stays at 0.08: nothing is taken over until all three fields
            // pass.
            EXPECT_DOUBLE_EQ(d.get_atom_factor(), 1.0);
            EXPECT_DOUBLE_EQ(d.get_bond_factor(), 0.08);
        }
    }
}

TEST_F(PovRayTest, GoldenScenesOfWaterAndFormamide)
{
    // With this variable set, each golden file is overwritten and then compared with what was just
    // written, so such a run cannot find a difference. It is for accepting an intended change of
    // the scene text.
    const bool update = qEnvironmentVariableIsSet("ZIN_UPDATE_GOLDEN");
    for (const char* mol : {"water", "formamide"}) {
        for (int molColour = 0; molColour < 2; ++molColour) {
            for (const char* s : {"Blob", "CPK", "Ball and Stick", "Stick"}) {
                // Empties the store so that each scene holds one molecule; load alone would add to
                // the one before.
                atom().init();
                load((std::string(mol) + ".sdf").c_str());
                view->set_labelStyle(molColour ? 12 : 0);
                dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
                style(d, s);
                byText<QCheckBox>(d, "Floor")->click();
                byText<QCheckBox>(d, "Stereo")->click();
                // Gives names such as water-elem-Ball_and_Stick.pov once the blanks are replaced.
                // Two molecules, two colourings and four styles make 16 files.
                QString name = QString("%1-%2-%3.pov").arg(mol, molColour ? "mol" : "elem", s);
                name.replace(' ', '_');
                // Written twice from one dialog, because writing must leave nothing behind in it
                // that changes the next scene.
                const QByteArray once = write(d, "once.pov");
                const QByteArray twice = write(d, "twice.pov");
                EXPECT_EQ(once, twice) << name.toStdString();
                if (update) {
                    // The file is closed at the end of this block, before contents reads it below.
                    // Moved out of the block, it could still hold unwritten data at that point.
                    QFile f(golden(name));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(once);
                }
                EXPECT_EQ(once, contents(golden(name))) << name.toStdString();
            }
        }
    }
}

TEST_F(PovRayTest, BoundingBoxEdgeCases)
{
    {
        // With no atoms there is no box to measure: the distance comes out as 30 and the union is
        // written empty but complete.
        dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
        byText<QCheckBox>(d, "Floor")->click();
        const QByteArray scene = write(d, "empty.pov");
        EXPECT_EQ(declared(scene, "View_Distance"), 30.0);
        EXPECT_TRUE(scene.contains("       y, 99999.5\n"));
        EXPECT_TRUE(scene.contains("union { \n\n  rotate    <     0.0000,    0.0000,   0.0000 > \n"));
    }
    // stick style: atom centres only; 10 A in X gives 40, with stereo 80
    molecule({{"C", 0, 0, 0}, {"C", 10, 0, 0}}, {});
    view->get_camera();
    const Eigen::Matrix4d mv = view->get_modelview();
    // The box is measured in the turned view, so the expected 40 holds only if the 10 between the
    // atoms lies along the screen's x axis.
    const double spanX = std::fabs((mv.block<3, 3>(0, 0) * Eigen::Vector3d(10, 0, 0)).x());
    ASSERT_NEAR(spanX, 10.0, 1e-9) << "the view is not turned";
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    style(d, "Stick");
    EXPECT_NEAR(declared(write(d, "a.pov"), "View_Distance"), 40.0, 1e-4);
    EXPECT_NEAR(declared(write(d, "a.pov"), "Radius_Scale"), 0.2, 1e-12);
    byText<QCheckBox>(d, "Stereo")->click();
    const QByteArray stereo = write(d, "b.pov");
    EXPECT_NEAR(declared(stereo, "View_Distance"), 80.0, 1e-4);
    // The stereo scene holds the molecule twice, moved 6 to either side, and its distance doubles
    // from 40 to 80.
    EXPECT_TRUE(stereo.contains("  translate <    -6,    0.0000,   0.0000 > \n"));
    EXPECT_TRUE(stereo.contains("  translate <    6,    0.0000,   0.0000 > \n"));
    // trailing-blank colour names keep their blank
    EXPECT_FALSE(stereo.contains("Gray60  }"));
    molecule({{"H", 3, 3, 0}}, {});
    atom().set_atom_color(0, 0.6, 0.6, 0.6);  // hydrogen in the view: Gray60, a name with a blank
    // A new dialog, made after the hydrogen's colour was set, so that its element row starts from
    // that colour.
    dlgPovRay dh(nullptr, &atom(), view.get(), path("x.pov"));
    EXPECT_TRUE(write(dh, "h.pov").contains("pigment { color Gray60  } \n"));
}

TEST_F(PovRayTest, LonePairsWidenTheBoxButDrawNothing)
{
    molecule({{"O", 0, 0, 0}, {"H", 0.96, 0, 0}}, {{0, 1, 1}});
    // Written before the lone pair exists, as the measure for the wider scene.
    dlgPovRay d0(nullptr, &atom(), view.get(), path("x.pov"));
    style(d0, "Stick");
    const QByteArray without = write(d0, "a.pov");
    // make_atom's result less one is the new atom's index. At x = 12 it lies far beyond the
    // hydrogen at 0.96, so the distance must grow clearly if the box counts it.
    const int lp = atom().make_atom("H", 12.0, 0.0, 0.0) - 1;  // made a lone pair below
    atom().set_atomnum(lp, 104);
    atom().set_atom_symbol(lp, "LP");
    atom().set_tkf_type(lp, 20);
    atom().make_bond(0, lp, 1);
    atom().generate_bonds();
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    style(d, "Stick");
    EXPECT_EQ(d.list_rows().size(), 2);  // no entry for the lone pair
    const QByteArray with = write(d, "b.pov");
    EXPECT_GT(declared(with, "View_Distance"), declared(without, "View_Distance"));
    EXPECT_FALSE(with.contains("LP"));
    // These are the counts for the oxygen, the hydrogen and their one bond. A lone pair that was
    // drawn, or its bond, would raise them.
    EXPECT_EQ(with.count("object {"), 2);
    EXPECT_EQ(with.count("cylinder {"), 2);
}

TEST_F(PovRayTest, UnwritableFileGivesAMessageNamingIt)
{
    load("water.sdf");
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    // The directory in this path does not exist, so the file cannot be created.
    const QString bad = path("missing/scene.pov");
    EXPECT_FALSE(d.write_pov(bad));
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_TRUE(prompts.asked.back().text.contains(bad));
    // an existing good file is not replaced by a failed write
    QFile good(path("good.pov"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("keep");
    good.close();
    // Without write permission on the directory no new file can be made in it, which makes a write
    // that needs one fail.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool wrote = d.write_pov(path("good.pov"));
    // Given back before any check can leave the test; otherwise the temporary directory could not
    // be cleared.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The write can still succeed, for instance for a user whom permissions do not bind, and then
    // there is nothing to check.
    if (!wrote) {
        EXPECT_EQ(contents(path("good.pov")), "keep");
    }
}

// ---------------------------------------------------------------- POV-Ray itself

class PovRayRenderTest : public PovRayTest {
protected:
    // These tests need the povray program on the search path and are skipped where it is not
    // found.
    void SetUp() override
    {
        PovRayTest::SetUp();
        if (QStandardPaths::findExecutable("povray").isEmpty())
            GTEST_SKIP() << "povray is not installed";
    }
    // Renders the scene to an 800 x 600 PNG; null when POV-Ray failed.
    QImage render(const QString& scene, const QString& png)
    {
        // Runs without a preview window and is given two minutes. On failure the last 2000 bytes
        // of the error output go into the message. No picture means a null image, which the
        // callers catch by comparing its size.
        QProcess p;
        p.start("povray", {"+I" + scene, "+O" + png, "+W800", "+H600", "-D"});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().right(2000).toStdString();
        return QImage(png);
    }
};

TEST_F(PovRayRenderTest, CaffeineRendersInEveryStyle)
{
    load("caffeine.sdf");
    for (const char* s : {"Blob", "CPK", "Ball and Stick", "Stick"}) {
        for (int stereo = 0; stereo < 2; ++stereo) {
            dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
            style(d, s);
            if (stereo) {
                byText<QCheckBox>(d, "Floor")->click();
                byText<QCheckBox>(d, "Stereo")->click();
            }
            // Queued before the call that opens the modal colour chooser, as the timer has to fire
            // inside it.
            QTimer::singleShot(0, [] {
                auto* c = qobject_cast<dlgListColors*>(QApplication::activeModalWidget());
                c->list()->setCurrentRow(126);  // White
                button(*c, "Accept")->click();
            });
            d.change_background_color();
            ASSERT_EQ(d.get_background_color(), 126);
            QString base = QString("caffeine-%1-%2").arg(s).arg(stereo);
            base.replace(' ', '_');
            write(d, base + ".pov");
            const QImage img = render(path(base + ".pov"), path(base + ".png"));
            ASSERT_EQ(img.size(), QSize(800, 600)) << base.toStdString();
            if (std::string(s) == "CPK" && !stereo) {
                QDir().mkpath("screenshots");
                img.save("screenshots/povray-caffeine-cpk.png");
            }
            // Only the upper corners are checked, as they show plain background even in the scenes
            // with a floor.
            for (QPoint corner : {QPoint(0, 0), QPoint(799, 0)})
                EXPECT_EQ(img.pixel(corner), qRgb(255, 255, 255)) << base.toStdString();
            // A stereo picture shows the molecule twice, each copy shifted, so the single
            // projection below would not hit an atom.
            if (stereo || !(std::string(s) == "CPK" || std::string(s) == "Ball and Stick"))
                continue;
            // the front oxygen, projected by the scene's camera
            const QByteArray scene = contents(path(base + ".pov"));
            const double D = declared(scene, "View_Distance");
            const Eigen::Matrix4d mv = view->get_modelview();
            // Starts far behind everything, so the loop ends with the oxygen of largest z, the one
            // nearest to the camera.
            Eigen::Vector3d best(0, 0, -1e9);
            for (int i = 0; i < atom().get_natom(); ++i) {
                if (atom().get_atomnum(i) != 8)
                    continue;
                const Eigen::Vector3d e = (mv * atom().get_coord(i).homogeneous()).head<3>();
                if (e.z() > best.z())
                    best = e;
            }
            // Pixels per unit of length at the oxygen's depth: the 400 pixels of half the width
            // span 10 degrees seen from D. With D = 40 and z = 0 that is 400 / 7.05, about 57
            // pixels.
            const double scale = 400.0 / ((D - best.z()) * std::tan(10.0 * M_PI / 180.0));
            // Measured from the centre of the picture; y is subtracted because rows count
            // downwards.
            const QPoint px(int(std::lround(400 + best.x() * scale)), int(std::lround(300 - best.y() * scale)));
            const QRgb c = img.pixel(px);
            // Asks only for a clear lead of red, since light and finish change the exact shade.
            EXPECT_GT(qRed(c), qGreen(c) + 40) << base.toStdString() << " " << std::hex << c;
            EXPECT_GT(qRed(c), qBlue(c) + 40) << base.toStdString() << " " << std::hex << c;
        }
    }
}

// Lays out 129 single hydrogens, 12 to a row and 1.5 apart; the last, k = 128, sits in column 8 of
// row 10. One scene thus passes every named colour and finish through POV-Ray.
TEST_F(PovRayRenderTest, EveryColourAndFinishRenders)
{
    // one molecule per colour, coloured by molecule
    for (int k = 0; k < 129; ++k)
        molecule({{"H", (k % 12) * 1.5, (k / 12) * 1.5, 0.0}}, {});
    view->set_labelStyle(12);
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    style(d, "CPK");
    const int rows = int(d.get_pov_substr().size());
    // With fewer rows than colours, part of the table would go untested.
    ASSERT_GE(rows, 129);
    // Rows 0 to 128 take each colour once, and any further row starts again at 0. The finishes
    // come round every 14 rows.
    for (int k = 0; k < rows; ++k) {
        d.set_row_color(k, k % 129);
        d.set_row_finish(k, k % 14);
    }
    write(d, "all.pov");
    const QByteArray scene = contents(path("all.pov"));
    // The name is looked for with its trailing blank, just as the table holds it.
    for (const POV_Ray_Col& c : Colors())
        EXPECT_TRUE(scene.contains(QByteArray("{color ") + c.color.c_str() + "}")) << c.color;
    EXPECT_EQ(render(path("all.pov"), path("all.png")).size(), QSize(800, 600));
}

TEST_F(PovRayRenderTest, ADialogMadeForMethaneWritesChloromethane)
{
    ASSERT_GE(load_molfile(atom(), "perception/methane.mol"), 0);
    atom().initialTransform();
    dlgPovRay d(nullptr, &atom(), view.get(), path("x.pov"));
    ASSERT_EQ(d.list_rows().size(), 2);
    // The store is emptied and filled again under the open dialog, whose rows were made for carbon
    // and hydrogen only.
    atom().init();
    ASSERT_GE(load_molfile(atom(), "perception/chloromethane.mol"), 0);
    atom().initialTransform();
    repaint();
    const QByteArray scene = write(d, "cl.pov");
    // Chlorine was not there when the dialog was made, so its texture must be added at the time of
    // writing; a scene using an undeclared texture would not render.
    EXPECT_TRUE(scene.contains("#declare  Texture_Cl   = texture { \n"));
    EXPECT_EQ(render(path("cl.pov"), path("cl.png")).size(), QSize(800, 600));
}
