// Compute, Normal Vibrational Modes and Display, Assign Point Group through
// the real window, with the file and message prompts answered by the test.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "model/atom.h"
#include "params/field.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>

#include <cmath>

namespace {

// Builds the answer a user would give by picking path in a file dialog. Tests push it onto
// prompts.files before they trigger the action, because the prompt is answered while trigger() is
// still running.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString vibData(const char* name) { return QString(ZIN_TEST_DATA) + "/compute/vibrate/" + name; }

}  // namespace

class NormalModesWindow : public AppTest {
protected:
    // The base set-up runs first, then the parameter file is looked for in the folder of the test
    // program, not in the working directory. GTEST_SKIP here leaves SetUp and keeps the test body
    // from running.
    void SetUp() override
    {
        AppTest::SetUp();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/mmff94.prm"))
            GTEST_SKIP() << "needs the MMFF94 parameter file beside the program";
    }
    // Goes through window, so start() has to come first. The answer is queued before the trigger,
    // which asks for it at once.
    void open(const QString& path)
    {
        prompts.files.push_back(chosen(path, "SDF (*.sdf *.mol)"));
        window->find_action("&Open...")->trigger();
    }
    // Copies the matching prompts in the order they were asked, so the result stays valid when
    // prompts.asked grows or is cleared later.
    std::vector<RecordedPrompt> titled(const QString& title) const
    {
        std::vector<RecordedPrompt> v;
        for (const auto& p : prompts.asked)
            if (p.title == title)
                v.push_back(p);
        return v;
    }
};

TEST_F(NormalModesWindow, WritesTheFileAndShowsTheVibrationPage)
{
    MainWindow& w = start();
    open(vibData("water.sdf"));
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    QAction* act = w.find_action("Normal Vibrational Modes");
    ASSERT_TRUE(act->isEnabled());
    const QString out = tmp.path() + "/water.vib";
    prompts.files.push_back(chosen(out, "Vibration File (*.vib)"));
    act->trigger();
    const auto asked = titled("Save Vibration File");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "save");
    EXPECT_EQ(asked[0].filters, QStringList({"Vibration File (*.vib)"}));
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_EQ(w.get_current_tool(), 11);
    Compute* c = w.get_compute();
    // The length of the dipole vector, worked out from its components, is the reference for both
    // the stored moment and the text in the properties dialog.
    const double mu = std::hypot(c->get_xdipole(), c->get_ydipole(), c->get_zdipole());
    // With a zero dipole the relative tolerance below would be zero too, and an empty result could
    // match itself. This bound rules that out.
    EXPECT_GT(mu, 0.5);
    EXPECT_NEAR(c->get_dipoleMoment(), mu, 1e-12);
    // The value comes back from text, so it is compared relatively: a moment of 2 may be off by
    // 0.0002.
    EXPECT_NEAR(w.get_properties()->value_text(8).toDouble(), mu, 1e-4 * mu);
    EXPECT_TRUE(w.get_properties()->box(1)->isChecked());
}

TEST_F(NormalModesWindow, CancelledSaveDialogDoesNothing)
{
    MainWindow& w = start();
    open(vibData("water.sdf"));
    const int tool = w.get_current_tool();
    // The one queued answer went to open(), so this save prompt has none and comes back as
    // cancelled.
    w.find_action("Normal Vibrational Modes")->trigger();
    EXPECT_EQ(titled("Save Vibration File").size(), 1u);
    EXPECT_EQ(w.get_current_tool(), tool);
    EXPECT_FALSE(w.get_compute()->get_vib_analysis().done);
}

// Under TKF the lone pairs the minimisation gave water follow their oxygen:
// the analysis runs and lists water's three vibrations, none of them a lone
// pair's.
TEST_F(NormalModesWindow, LonePairsUnderTkfFollowTheirAtoms)
{
    MainWindow& w = start();
    open(vibData("water.sdf"));
    w.find_action("TKF")->trigger();
    ASSERT_EQ(w.get_ffield()->get_type(), 1);
    w.find_action("Minimize")->trigger();
    Atom* atom = w.get_atom();
    // Water has three atoms of its own, so a higher count shows that the minimisation added lone
    // pairs. They stand after the real atoms, which is why the type check starts at index 3.
    ASSERT_GT(atom->get_natom(), 3);
    for (int i = 3; i < atom->get_natom(); ++i)
        ASSERT_EQ(atom->get_tkf_type(i), 20);
    // Clears what opening and minimising asked, so the count of one below also proves that the
    // analysis showed no message.
    prompts.asked.clear();
    const QString out = tmp.path() + "/water.vib";
    prompts.files.push_back(chosen(out, "Vibration File (*.vib)"));
    w.find_action("Normal Vibrational Modes")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, "save");
    const Compute::VibAnalysis& v = w.get_compute()->get_vib_analysis();
    ASSERT_TRUE(v.done);
    // Three real atoms with three coordinates each give 9 modes. If lone pairs moved on their own,
    // each would add three more. Taking away 6 translations and rotations leaves the 3 that are
    // listed.
    EXPECT_EQ(v.freq.size(), 9u);
    ASSERT_EQ(v.thermo.listed.size(), 3u);
    // The listed values are indices into freq. The range takes in water's bend and its two
    // stretches and shuts out rigid motions, which lie near zero.
    for (int r : v.thermo.listed) {
        EXPECT_GT(v.freq[r], 1000.0);
        EXPECT_LT(v.freq[r], 4000.0);
    }
    EXPECT_EQ(w.get_current_tool(), 11);
}

TEST_F(NormalModesWindow, AssignPointGroupOfBenzene)
{
    MainWindow& w = start();
    open(vibData("benzene.sdf"));
    QAction* act = w.find_action("Assign Point Group");
    ASSERT_TRUE(act->isEnabled());
    prompts.asked.clear();
    act->trigger();
    const auto shown = titled("Point Group and Moments of Inertia");
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].text;
    ASSERT_TRUE(text.startsWith("Point Group: D6h \n\n Moments of Inertia: ")) << text.toStdString();
    const QStringList moments =
        text.mid(QString("Point Group: D6h \n\n Moments of Inertia: ").size()).split(' ');
    // Splitting at single spaces gives three parts for exactly three numbers. A doubled or
    // trailing space would add an empty part and fail here, before the parts are read.
    ASSERT_EQ(moments.size(), 3);
    // Benzene: two equal in-plane moments and their sum about the axis
    // (about 14.7 and 29.4 x 10^-39 g cm^2).
    const double a = moments[0].toDouble(), b = moments[1].toDouble(), c = moments[2].toDouble();
    // The checks rely on the order of the text, with the axis moment last. The tolerances are
    // relative, so about 0.015 for a moment of 14.7 and 0.029 for 29.4.
    EXPECT_NEAR(a, b, 1e-3 * a);
    EXPECT_NEAR(c, a + b, 1e-3 * c);
    EXPECT_NEAR(a, 14.7, 0.5);
}

TEST_F(NormalModesWindow, AssignPointGroupWithNothingOnScreen)
{
    MainWindow& w = start();
    prompts.asked.clear();
    w.find_action("Assign Point Group")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Point Group and Moments of Inertia");
    // The title is the same as for a real result, so the text is what tells the refusal from an
    // assignment.
    EXPECT_EQ(prompts.asked[0].text, "There is no structure to assign a point group to.");
}
