// The dynamics and docking dialogs: what their fields write into the engine
// objects, the sampling and minimisation toggles, and Cancel.

#include "compute/dock.h"
#include "compute/dynam.h"
#include "compute/ui/dlgDock.h"
#include "compute/ui/dlgDynam.h"
#include "support/calc_fixture.h"
#include "support/gui_app.h"
#include "support/recording_prompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct DynamDialogTest : ::testing::Test {
    DynamDialogTest() { gui_app(); }
    RecordingPrompt prompts;
    CalcFixture calc;
    Dynam dynam{calc.atom.get(), calc.compute.get(), nullptr};
    dlgDynam dialog{nullptr, calc.atom.get(), &dynam};
    int runs = 0;
    void SetUp() override
    {
        dialog.set_runner([this](const std::function<void()>&) { ++runs; });
        dialog.init_dialog();
        dialog.show();
    }
};

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

TEST_F(DynamDialogTest, FieldsWriteTheSettings)
{
    struct Case {
        const char* runTime;
        const char* timeStep;
        const char* sampleTemp;
        int steps;
        double step;
        double temp;
    };
    // A time step of 0, a negative one or text that is no number is ignored;
    // a run time that is no number gives 0 steps.
    for (const Case c : {Case{"2000", "0.5", "250", 2000, 0.5, 250.0},
                         Case{"abc", "0", "300", 0, 1.0, 300.0},
                         Case{"10", "-2", "310.5", 10, 1.0, 310.5},
                         Case{"10", "x", "300", 10, 1.0, 300.0}}) {
        SCOPED_TRACE(c.runTime);
        dynam.set_timestep(1.0);
        dialog.init_dialog();
        dialog.field(0)->setText(c.runTime);
        dialog.field(1)->setText(c.timeStep);
        dialog.field(2)->setText(c.sampleTemp);
        dialog.field(5)->setText("0.25");  // heat-transfer time, kept only
        dialog.run_button()->click();
        EXPECT_EQ(dynam.get_runtime(), c.steps);
        EXPECT_EQ(dynam.get_timestep(), c.step);
        EXPECT_EQ(dynam.get_sampleTemp(), c.temp);
        EXPECT_EQ(dynam.get_heatTime(), 0.25);
        EXPECT_FALSE(dialog.isVisible());
        dialog.show();
    }
    EXPECT_EQ(runs, 4);
}

TEST_F(DynamDialogTest, CancelChangesNothing)
{
    dialog.field(0)->setText("5");
    dialog.field(1)->setText("2");
    dialog.cancel_button()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dynam.get_runtime(), 100000);
    EXPECT_EQ(dynam.get_timestep(), 1.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(DynamDialogTest, SamplingToggle)
{
    // Cancelling the file dialog leaves sampling off and the box unticked.
    dialog.sample_box()->click();
    EXPECT_FALSE(dynam.get_sample_run());
    EXPECT_FALSE(dialog.sample_box()->isChecked());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, QString("Save Dynam Run Structures"));
    EXPECT_EQ(prompts.asked[0].filters,
              QStringList({"Zintary (*.znt)", "SDF (*.sdf *.mol)", "Mol2 (*.mol2)"}));

    // A file chosen: sampling on, the hub's own write file untouched.
    calc.finfo->set_write_file("own.znt", "/somewhere/own.znt", 1);
    const QString file = calc.dir.filePath("md.mol2");
    prompts.files.push_back(chosen(file, "Mol2 (*.mol2)"));
    dialog.sample_box()->click();
    EXPECT_TRUE(dynam.get_sample_run());
    EXPECT_TRUE(dialog.sample_box()->isChecked());
    EXPECT_EQ(dialog.sample_interval()->text(), "50");
    EXPECT_EQ(dialog.sample_file_field()->text(), file);
    EXPECT_EQ(dynam.get_sampleFileName(), file.toStdString());
    EXPECT_EQ(dynam.get_sample_type(), 5);
    EXPECT_FALSE(dynam.get_sample_append());
    EXPECT_EQ(calc.finfo->get_full_write_name(), QString("/somewhere/own.znt"));

    // The interval is read only while sampling is on.
    dialog.sample_interval()->setText("25");
    dialog.run_button()->click();
    EXPECT_EQ(dynam.get_sampleTime(), 25);
    dialog.show();

    // "Sample File Name" while sampling is on switches it off, and the box
    // shows it.
    dialog.sample_file_button()->click();
    EXPECT_FALSE(dynam.get_sample_run());
    EXPECT_FALSE(dialog.sample_box()->isChecked());
    EXPECT_EQ(dialog.sample_file_field()->text(), "");
    EXPECT_EQ(dialog.sample_interval()->text(), "0");
    EXPECT_EQ(dynam.get_sampleFileName(), "");
}

struct DockDialogTest : ::testing::Test {
    DockDialogTest() { gui_app(); }
    CalcFixture calc;
    Dock dock{calc.atom.get(), calc.compute.get(), nullptr};
    dlgDock dialog{nullptr, calc.atom.get(), &dock};
    int runs = 0;
    void SetUp() override
    {
        dialog.set_runner([this](const std::function<void()>&) { ++runs; });
        dialog.init_dialog();
        dialog.show();
    }
};

TEST_F(DockDialogTest, FieldsAndMinimisationToggle)
{
    EXPECT_EQ(dialog.steps_field()->text(), "5000");
    EXPECT_EQ(dialog.distance_field()->text(), "0.5");
    EXPECT_EQ(dialog.angle_field()->text(), "15");
    EXPECT_EQ(dialog.interval_field()->text(), "");
    dialog.minimize_box()->click();
    EXPECT_TRUE(dock.get_minFlag());
    EXPECT_EQ(dialog.interval_field()->text(), "500");
    dialog.interval_field()->setText("20");
    dialog.steps_field()->setText("no number");
    dialog.distance_field()->setText("0");
    dialog.run_button()->click();
    EXPECT_EQ(dock.get_numStep(), 0);
    EXPECT_EQ(dock.get_xyzDist(), 0.0);
    EXPECT_EQ(dock.get_rotAngle(), 15.0);
    EXPECT_EQ(dock.get_minStep(), 20);
    EXPECT_EQ(runs, 1);

    // Unticked, the interval entered is not read.
    dialog.show();
    dialog.minimize_box()->click();
    EXPECT_FALSE(dock.get_minFlag());
    EXPECT_EQ(dialog.interval_field()->text(), "");
    dialog.interval_field()->setText("7");
    dialog.run_button()->click();
    EXPECT_EQ(dock.get_minStep(), 20);
}

TEST_F(DockDialogTest, CancelChangesNothing)
{
    dialog.steps_field()->setText("12");
    dialog.cancel_button()->click();
    EXPECT_EQ(dock.get_numStep(), 5000);
    EXPECT_EQ(runs, 0);
}

}  // namespace
