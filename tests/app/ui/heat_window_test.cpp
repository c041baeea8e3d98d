// Compute -> Minimize under TKF and MM3 with the shipped parameter files: the
// heat of formation of a real molecule reaches the log, the minimisation
// output window and the properties panel, and lies near experiment.

#include "app_fixture.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

class HeatWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!QFile::exists(QCoreApplication::applicationDirPath() + "/tkfconst.prm"))
            GTEST_SKIP() << "needs the parameter files beside the program";
    }
    void open(const QString& path)
    {
        prompt::FileChoice c;
        c.accepted = true;
        c.name = path;
        c.filter = "SDF (*.sdf *.mol)";
        prompts.files.push_back(c);
        window->find_action("&Open...")->trigger();
    }
    std::string log() const
    {
        std::ifstream in(window->get_finfo()->get_zntOutname());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(HeatWindow, MinimizeUnderTkfAndMm3ShowsTheHeatOfFormation)
{
    // Ethanol: -234.8 kJ/mol (NIST Chemistry WebBook), -56.12 kcal/mol.
    const double experiment = -234.8 / 4.184;
    struct Case {
        const char* action;
        int field;
        const char* label;
    };
    const Case cases[] = {{"TKF", 1, "Heat of Formation (SE + BE + EE + PFC) = "},
                          {"MM3", 3, "Heat of Formation (SE + BE + EE + PFC) =  "}};
    MainWindow& w = start();
    open(QString(ZIN_TEST_DATA) + "/compute/dynam/ethanol.sdf");
    ASSERT_GT(w.get_atom()->get_natom(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        w.find_action(c.action)->trigger();
        ASSERT_EQ(w.get_ffield()->get_type(), c.field);
        const std::size_t before = log().size();
        w.find_action("Minimize")->trigger();
        const std::string text = log().substr(before);
        const auto at = text.find(std::string("\n") + c.label);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("Parameters Unavailable"), std::string::npos) << text;
        const double hof = w.get_compute()->get_hfo();
        ASSERT_TRUE(w.get_compute()->hof_available()) << text;
        EXPECT_NEAR(std::stod(text.substr(at + 1 + std::string(c.label).size())), hof, 1e-3);
        EXPECT_NEAR(hof, experiment, 2.5);
        EXPECT_EQ(w.get_output_window()->value_text(1), QString::number(hof, 'g', 4));
        w.get_properties()->update();
        EXPECT_EQ(w.get_properties()->value_text(7), QString::number(hof, 'g', 6));
    }
    // A field without increments shows no figure left by the MM3 job.
    w.find_action("MMFF94")->trigger();
    w.find_action("Minimize")->trigger();
    EXPECT_EQ(w.get_output_window()->value_text(1), "Not Supported");
    w.get_properties()->update();
    EXPECT_EQ(w.get_properties()->value_text(7), "Not Supported");
}

}  // namespace
