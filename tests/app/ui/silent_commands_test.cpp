// Commands that cannot do their work say why in a message, and the ones that
// work out of sight (the full printout, the backup) say where their result
// went; the Compare page's colours go with the page.

#include "app_fixture.h"

#include "compute/ui/minimWindow.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QFile>

namespace {

prompt::FileChoice chosen(const QString& path)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = "SDF (*.sdf *.mol)";
    return c;
}

QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }

}  // namespace

class SilentCommands : public AppTest {
protected:
    void open(const char* name)
    {
        prompts.files.push_back(chosen(fixture(name)));
        window->find_action("&Open...")->trigger();
    }
    // Triggers the action and gives the one message it showed (empty title
    // when it showed none or more).
    RecordedPrompt said(const QString& action)
    {
        QAction* a = window->find_action(action);
        EXPECT_TRUE(a) << action.toStdString();
        const std::size_t before = prompts.asked.size();
        if (a)
            a->trigger();
        if (prompts.asked.size() != before + 1)
            return {};
        return prompts.asked.back();
    }
};

TEST_F(SilentCommands, CommandsWithNothingToWorkOnSayWhy)
{
    start();
    const struct {
        const char* action;
        const char* title;
        const char* words;
    } cases[] = {
        {"Full Energy Printout", "Full Energy Printout", "no structure"},
        {"Write Backup File...", "Write Backup File", "no structure"},
        {"Dock", "Dock", "two molecules"},
        {"Epimer", "Epimer", "select the atom to epimerize"},
        {"Plot IR Spectrum", "Plot IR Spectrum", "No IR data"},
        {"Plot VCD Spectrum", "Plot VCD Spectrum", "No VCD data"},
        {"Plot NMR Spectrum", "Plot NMR Spectrum", "No NMR data"},
        {"Plot UV Spectrum", "Plot UV Spectrum", "No UV data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const RecordedPrompt p = said(c.action);
        EXPECT_EQ(p.kind, "message");
        EXPECT_EQ(p.title, c.title);
        EXPECT_TRUE(p.text.contains(c.words)) << p.text.toStdString();
    }
    // With a structure the spectra still have no data to plot.
    open("caffeine.sdf");
    EXPECT_EQ(said("Plot IR Spectrum").title, "Plot IR Spectrum");
}

TEST_F(SilentCommands, PrintoutAndBackupTellWhereTheyWent)
{
    MainWindow& w = start();
    open("caffeine.sdf");
    const QString log = QString::fromStdString(w.get_finfo()->get_zntOutname());
    ASSERT_FALSE(log.isEmpty());
    w.find_action("Full Energy Printout")->trigger();
    EXPECT_EQ(w.get_current_tool(), 7);
    const int n = w.get_output_window()->filled_lines();
    ASSERT_GT(n, 0);
    EXPECT_TRUE(w.get_output_window()->line_text(n).contains(log))
        << w.get_output_window()->line_text(n).toStdString();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Atom: 23"));

    const RecordedPrompt p = said("Write Backup File...");
    const QString backup = QString::fromStdString(w.get_finfo()->get_zntBakname());
    EXPECT_EQ(p.title, "Write Backup File");
    EXPECT_TRUE(p.text.contains(backup));
    EXPECT_TRUE(QFile::exists(backup));
}

TEST_F(SilentCommands, CompareColoursGoWithItsPage)
{
    MainWindow& w = start();
    GLWidget* view = w.get_glwidget();
    open("ethane.sdf");
    const int style = view->get_labelStyle();
    // One molecule: nothing to tell apart, the colours stay.
    w.find_action("Compare")->trigger();
    EXPECT_EQ(view->get_labelStyle(), style);
    // Two: coloured apart while the page is up, and back when it is left.
    prompts.items.push_back(1);  // Keep
    open("ethane.sdf");
    w.find_action("Compare")->trigger();
    EXPECT_EQ(view->get_labelStyle(), 12);
    w.find_action("Compare")->trigger();  // again: the view's own style is still the one kept
    w.set_active_tool(12);
    EXPECT_EQ(view->get_labelStyle(), style);
}

namespace {

// Records the buttons each message box was given.
struct ButtonsSeen : RecordingPrompt {
    std::vector<int> shown;
    int message(prompt::Icon icon, const QString& title, const QString& text, int buttons,
                int byDefault) override
    {
        shown.push_back(buttons);
        return RecordingPrompt::message(icon, title, text, buttons, byDefault);
    }
};

}  // namespace

TEST_F(SilentCommands, InformationBoxesAnswerWithOk)
{
    start();
    open("caffeine.sdf");
    std::vector<int> shown;
    {
        ButtonsSeen seen;
        for (const char* action : {"Cu&t", "&Copy", "&Paste", "Edit Atom Type", "Epimer",
                                   "Plot IR Spectrum", "Write Backup File..."})
            window->find_action(action)->trigger();
        shown = seen.shown;
    }
    prompt::install(&prompts);
    ASSERT_EQ(shown.size(), 7u);
    for (int b : shown)
        EXPECT_EQ(b, int(prompt::Ok));
}
