#include "compute/ui/minimWindow.h"
#include "support/gui_app.h"

#include <QPushButton>

#include <cmath>

#include <gtest/gtest.h>

class MinimWindowTest : public ::testing::Test {
protected:
    void SetUp() override { gui_app(); }
    minimWindow w;
};

TEST_F(MinimWindowTest, FreshPanelShowsZerosAndTheFieldItIsTold)
{
    for (int row : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_EQ(w.value_text(row), "0.0") << "row " << row;
    EXPECT_EQ(w.value_text(5), "");
    EXPECT_EQ(w.value_text(6), "   ");
    EXPECT_EQ(w.value_text(7), "");  // no field is named before one is told
    EXPECT_EQ(w.windowTitle(), "Minimization Output");
    for (int l = 1; l <= 10; ++l)
        EXPECT_EQ(w.line_text(l), "");
    w.show_field(7);
    EXPECT_EQ(w.value_text(7), "MMFF94");
    w.clearMinimWindow();
    EXPECT_EQ(w.value_text(7), "MMFF94");
}

TEST_F(MinimWindowTest, ProgressLinesClampTheMiddleValue)
{
    const struct {
        double value;
        const char* shown;
    } table[] = {{250.0, "1   99   -12.5"}, {12.5, "2   12.5   -12.5"}, {3.2e-05, "3   3.2e-05   -12.5"}};
    int iter = 0;
    for (const auto& row : table) {
        ++iter;
        w.outminstat(iter, row.value, -12.5);
        EXPECT_EQ(w.line_text(iter), row.shown);
    }
}

// Every progress line (each comes with a redraw of the view) shows the
// energies of that moment; the eleventh line starts the list again.
TEST_F(MinimWindowTest, EveryReportRefreshesTheEnergiesAndTheEleventhRestartsTheList)
{
    int refreshes = 0;
    w.set_energy_source([&](EnergyReport& r) {
        ++refreshes;
        r.field = 8;
        r.total = refreshes + 0.5;
        return true;
    });
    const int iters[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    for (int i : iters) {
        w.outminstat(i, 1.0, 2.0);
        EXPECT_EQ(w.value_text(0), QString::number(refreshes + 0.5)) << i;
    }
    EXPECT_EQ(w.filled_lines(), 10);
    EXPECT_EQ(refreshes, 10);
    w.outminstat(12, 1.0, 2.0);
    EXPECT_EQ(refreshes, 11);
    EXPECT_EQ(w.filled_lines(), 1);
    EXPECT_EQ(w.line_text(1), "12   1   2");
    EXPECT_EQ(w.line_text(2), "");
    EXPECT_EQ(w.value_text(0), "11.5");
    EXPECT_EQ(w.value_text(7), "United Atom");
}

TEST_F(MinimWindowTest, IterationFiveRestartsTheList)
{
    w.outminstat(1, 1.0, 2.0);
    w.outminstat(5, 1.0, 2.0);
    EXPECT_EQ(w.filled_lines(), 1);
    EXPECT_EQ(w.line_text(1), "5   1   2");
}

TEST_F(MinimWindowTest, EnergyPanelFormats)
{
    struct Case {
        int field;
        bool hof;
        const char* fieldText;
        const char* hofText;
    };
    const Case cases[] = {{1, true, "TKF", "-12.35"},      {3, true, "MM3", "-12.35"},
                          {7, false, "MMFF94", "Not Supported"}, {9, false, "OPLSAA", "Not Supported"},
                          {8, false, "United Atom", "Not Supported"}};
    for (const Case& c : cases) {
        EnergyReport r;
        r.field = c.field;
        r.has_hof = c.hof;
        r.hof = -12.3456;
        r.total = 1.23456789;
        r.dipole = 2.71828;
        r.xlogp = 1.624;
        r.weight = 30.0694;
        r.formula = "C2H6";
        r.estr = 0.123456;
        r.evdw = -1.5;
        w.writeEnergy(r);
        EXPECT_EQ(w.value_text(7), c.fieldText);
        EXPECT_EQ(w.value_text(1), c.hofText);
        EXPECT_EQ(w.value_text(0), "1.23457");
        EXPECT_EQ(w.value_text(2), "2.718");
        EXPECT_EQ(w.value_text(3), "1.624");
        // The molecular weight as the properties page shows it (6 digits).
        EXPECT_EQ(w.value_text(4), "30.0694");
        EXPECT_EQ(w.value_text(5), "C2H6");
        EXPECT_EQ(w.value_text(8), "0.1235");
        EXPECT_EQ(w.value_text(13), "-1.5000");
    }
    // A protein's weight stays a plain number, as on the properties page.
    {
        EnergyReport big;
        big.field = 8;  // the field of the last case, which the check below expects
        big.weight = 36040.42;
        w.writeEnergy(big);
        EXPECT_EQ(w.value_text(4), "36040.4");
    }
    // A structure without a logP shows why in its place.
    {
        EnergyReport none;
        none.field = 8;
        none.xlogp = std::nan("");
        none.xlogp_problem = "no logP: atom 2 (Si, type 19) belongs to no atom class";
        w.writeEnergy(none);
        EXPECT_EQ(w.value_text(3), none.xlogp_problem);
    }
    // An unknown field keeps the name shown before.
    EnergyReport r;
    r.field = 10;
    w.writeEnergy(r);
    EXPECT_EQ(w.value_text(7), "United Atom");
}

TEST_F(MinimWindowTest, StopButtonRaisesTheRequestUntilCleared)
{
    EXPECT_FALSE(w.stop_requested());
    w.stop_button()->click();
    EXPECT_TRUE(w.stop_requested());
    w.clear_stop();
    EXPECT_FALSE(w.stop_requested());
}
