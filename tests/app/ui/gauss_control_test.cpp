// A Gaussian control file opened in the real window: the batch job fills
// tool page 16, Display -> Display Gaussian Data from Batch Process brings it
// back, the IR window of all conformers opens from the page, and the PRN
// export's IR sum is that window's spectrum; with screenshots of the page
// with its IR window and of the IR plot.

#include "app_fixture.h"

#include "model/atom.h"
#include "qm/gControl.h"
#include "qm/ui/dlgGaussControl.h"
#include "qm/ui/dlgPlotGauss.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>

#include <fstream>
#include <sstream>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QCheckBox* box(dlgGaussControl* panel, const QString& text)
{
    for (QCheckBox* b : panel->findChildren<QCheckBox*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The window with the view's own rendering, and one more window drawn into
// its lower left corner over the view.
void save_shot(MainWindow& w, QWidget* over, const QString& name)
{
    GLWidget* view = w.get_glwidget();
    view->repaint();
    const QImage img = view->render_image();
    QPixmap full = w.grab();
    QPainter painter(&full);
    painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
    if (over)
        painter.drawPixmap(QPoint(8, full.height() - over->height() - 8), over->grab());
    painter.end();
    QDir().mkpath("screenshots");
    EXPECT_TRUE(full.save("screenshots/" + name)) << name.toStdString();
}

}  // namespace

class GaussControlWindow : public AppTest {};

TEST_F(GaussControlWindow, OpeningAControlFileShowsTheBatch)
{
    MainWindow& w = start();
    dlgGaussControl* panel = w.get_gauss_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(w.get_tool_layout()->widget(16), panel);
    QAction* show = w.find_action("Display Gaussian Data from Batch Process");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(show->isEnabled());

    prompts.files.push_back(chosen(QString(ZIN_TEST_DATA) + "/qm/control/butanol4.gctrl",
                                   "Batch Submit Gaussian Control (*.gctrl)"));
    w.find_action("&Open...")->trigger();
    EXPECT_EQ(w.get_current_tool(), 16);
    EXPECT_EQ(w.get_tool_layout()->currentWidget(), panel);
    EXPECT_EQ(w.get_atom()->get_natom(), 15);
    ASSERT_EQ(panel->list()->count(), 4);
    EXPECT_EQ(panel->list()->item(1)->text(), "x  Str2  1.598  -0.1144");

    // Another page, then the Display command brings the batch back.
    w.set_active_tool(12);
    show->trigger();
    EXPECT_EQ(w.get_current_tool(), 16);
    EXPECT_EQ(panel->flags(), std::deque<bool>(4, true));

    box(panel, "Plot IR")->click();
    plotIR_Dialog* ir = panel->ir_dialog();
    ASSERT_NE(ir, nullptr);
    ASSERT_TRUE(ir->isVisible());
    EXPECT_EQ(ir->parentWidget(), panel);
    ir->resize(780, 330);
    QApplication::processEvents();
    save_shot(w, ir, "gaussian-control-page16-ir.png");
    QDir().mkpath("screenshots");
    EXPECT_TRUE(ir->grab().save("screenshots/gaussian-conformer-ir-plot.png"));

    // The PRN export's IR sum is the IR window's spectrum of all conformers.
    prompts.files.push_back(chosen(tmp.path() + "/butanol.prn", "VCD PRN File (*.prn)"));
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == "Write PRN Files")
            b->click();
    std::ifstream in((tmp.path() + "/butanol_ir_ave.prn").toStdString());
    ASSERT_TRUE(in.good());
    const std::vector<double>& plot = ir->plot()->values();
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        int k;
        double v;
        ASSERT_TRUE(f >> k >> v);
        ASSERT_EQ(k, n + 1);
        EXPECT_NEAR(v, 100.0 * plot[static_cast<std::size_t>(n)], 5e-5);
        ++n;
    }
    EXPECT_EQ(n, 4000);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(QFile::exists(tmp.path() + QString("/butanol_c%1.prn").arg(c)));
}
