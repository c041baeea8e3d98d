// Display, Surface Area and Volume in the running program: the box with the
// van der Waals area and volume of the structure on screen, and the message
// when the surface cannot be completed.

#include "app_fixture.h"

#include "geometry/connolly.h"
#include "app/qtprompt.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }

}  // namespace

class AreaTest : public AppTest {
protected:
    // The choice is queued before the action is triggered because trigger() runs the connected
    // slots before it returns. start() must have been called first, since window is null until
    // then.
    void openFile(const QString& path)
    {
        prompt::FileChoice c;
        c.accepted = true;
        c.name = path;
        c.filter = "SDF (*.sdf *.mol)";
        prompts.files.push_back(c);
        window->find_action("&Open...")->trigger();
    }
    // The van der Waals area and volume of the store, computed directly.
    void direct(double* area, double* volume)
    {
        // ASSERT_TRUE needs a function returning void, so the results leave through the pointers.
        // A failure here ends only this helper, not the calling test.
        Connolly c(window->get_atom(), 1, 0.0, area, volume);
        ASSERT_TRUE(c.complete());
    }
};

TEST_F(AreaTest, CaffeineShowsItsVanDerWaalsAreaAndVolume)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    ASSERT_EQ(w.get_atom()->get_natom(), 24);
    QAction* act = w.find_action("Surface Area and Volume");
    ASSERT_TRUE(act && act->isEnabled());
    EXPECT_EQ(act->statusTip(), "Compute Surface Area and Molecular Volume");
    // Drops anything recorded while loading, so the size check below counts only what this action
    // shows.
    prompts.asked.clear();
    act->trigger();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Area/Volume Results");
    double area = 0, volume = 0;
    direct(&area, &volume);
    EXPECT_EQ(prompts.asked[0].text, QString("Area: %1 sq A\n Volume: %2 cu A")
                                         .arg(QString::number(area, 'g', 6),
                                              QString::number(volume, 'g', 6)));
    // Six significant digits of a caffeine-sized surface: "312.345"-like.
    const QStringList parts = prompts.asked[0].text.split(' ', Qt::SkipEmptyParts);
    // Splitting at spaces gives "Area:", then the number, so "312.345" without its point leaves 6
    // characters. The 'g' format drops trailing zeros: 312.340 would print as "312.34" and count
    // as 5.
    EXPECT_EQ(QString(parts[1]).remove('.').size(), 6) << parts[1].toStdString();
    // The expected text also comes from Connolly, so a fixed range is needed to catch an error
    // common to both sides.
    EXPECT_GT(area, 200.0);
    EXPECT_LT(area, 400.0);
    // Nothing in the structure changed.
    EXPECT_EQ(w.get_atom()->get_natom(), 24);
}

TEST_F(AreaTest, ASurfaceThatCannotBeCompletedShowsNoNumbers)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    prompts.asked.clear();
    // The switch is static and outlives this test, so it is turned off before the first ASSERT,
    // which could return early.
    Connolly::set_force_incomplete(true);
    w.find_action("Surface Area and Volume")->trigger();
    Connolly::set_force_incomplete(false);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Area/Volume Results");
    EXPECT_EQ(prompts.asked[0].text,
              "The surface area and volume could not be computed for this structure.");
    EXPECT_FALSE(prompts.asked[0].text.contains("Area:"));
}

TEST_F(AreaTest, TheResultBoxOverTheStructure)
{
    MainWindow& w = start();
    openFile(fixture("caffeine.sdf"));
    GLWidget* view = w.get_glwidget();
    if (!(view->isValid() && view->context() && view->context()->isValid()))
        GTEST_SKIP() << "needs an OpenGL context (run under xvfb)";
    view->repaint();
    const QImage img = view->render_image();
    ASSERT_FALSE(img.isNull());

    // The real message box, photographed while it is up and then closed.
    QtPrompt real;
    // real is a local, so the fixture's handler must be installed again before the test ends.
    prompt::install(&real);
    QString text;
    bool saved = false;
    // Armed before the trigger, which does not return while the modal box is up. With no box after
    // 200 ms, saved stays false and the test fails.
    QTimer::singleShot(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        QPixmap shot = w.grab();
        QPainter painter(&shot);
        painter.drawImage(view->mapTo(&w, QPoint(0, 0)), img);
        const QPixmap b = box->grab();
        // Centres the box over the window: widths of 800 and 300 give x = 250.
        painter.drawPixmap((shot.width() - b.width()) / 2, (shot.height() - b.height()) / 2, b);
        painter.end();
        QDir().mkpath("screenshots");
        saved = shot.save("screenshots/area-volume-caffeine.png");
        // Ends the box's event loop, which lets the trigger below return.
        box->accept();
    });
    w.find_action("Surface Area and Volume")->trigger();
    prompt::install(&prompts);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(text.startsWith("Area: ")) << text.toStdString();
}
