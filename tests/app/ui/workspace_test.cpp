// What the window shows follows what was done: every tool page's buttons
// keep a usable width at the dock's narrowest, New, Erase and Open with
// "Delete" leave nothing of the discarded work behind (orbitals, surfaces,
// movie), the title names the file, a surface repaints the view and the movie
// label follows its frames.

#include "app_fixture.h"

#include "analysis/ui/dlgMovie.h"
#include "formats/files.h"
#include "model/atom.h"
#include "orbitals/dispLst.h"
#include "orbitals/orbData.h"
#include "orbitals/ui/dlgSurface.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>

#include <functional>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString data(const char* name) { return QString(ZIN_TEST_DATA) + "/" + name; }

}  // namespace

class WorkspaceTest : public AppTest {
protected:
    void open(const QString& path, const char* filter)
    {
        prompts.files.push_back(chosen(path, filter));
        window->find_action("&Open...")->trigger();
    }
    dlgMovie* movie() const { return window->get_movie_panel(); }

    // Orbitals of water drawn, a vdW surface calculated and drawn, and a
    // 25-frame movie read into the movie panel.
    void makeWork()
    {
        MainWindow& w = *window;
        if (w.get_atom()->get_natom() > 0) {
            prompts.items.push_back(2);  // Delete what is on screen
            prompts.items.push_back(2);  // Discard, in the save question
        }
        open(data("qm/water_sto3g.fchk"), "Gaussian Fchk (*.fch *.fchk)");
        ASSERT_EQ(w.get_atom()->get_natom(), 3);
        w.find_action("Orbitals")->trigger();
        ASSERT_TRUE(w.get_glwidget()->get_drawOrbitals());
        ASSERT_FALSE(w.get_displst()->px.empty());
        w.find_action("Vdw Surfaces")->trigger();
        w.get_surface_panel()->iso_line()->setText("0.5");
        w.get_surface_panel()->calc_button()->click();
        ASSERT_TRUE(w.get_glwidget()->get_drawVdwSurf());
        ASSERT_FALSE(w.get_surface_panel()->surface().poly.empty());
        prompts.files.push_back(chosen(data("analysis/movie/butane_scan25.sdf"), "SDF (*.sdf *.mol)"));
        movie()->read_file();
        ASSERT_EQ(movie()->label()->text(), "Structure 1/25");
    }

    // Nothing of makeWork is left; Play and Step bring back none of the movie.
    void expectNoWork(const char* after)
    {
        SCOPED_TRACE(after);
        MainWindow& w = *window;
        EXPECT_FALSE(w.get_glwidget()->get_drawOrbitals());
        EXPECT_TRUE(w.get_displst()->px.empty());
        EXPECT_EQ(w.get_orbdata()->get_norb(), 0);
        EXPECT_FALSE(w.get_glwidget()->get_drawVdwSurf());
        EXPECT_FALSE(w.find_action("Vdw Surfaces")->isChecked());
        EXPECT_TRUE(w.get_surface_panel()->surface().poly.empty());
        EXPECT_EQ(movie()->label()->text(), "Structure 1/1");
        int frames = 0;
        movie()->set_frame_hook([&frames](int) { ++frames; });
        for (QPushButton* b : {movie()->play_button(), movie()->step_button()})
            b->click();
        movie()->set_frame_hook(nullptr);
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(w.get_atom()->get_natom(), 0);
    }
};

TEST_F(WorkspaceTest, EveryToolPageButtonKeepsItsWidthAtTheNarrowestDock)
{
    MainWindow& w = start();
    w.resize(1, 1);  // the window, and with it the dock, at their smallest
    QStackedLayout* pages = w.get_tool_layout();
    for (int k = 1; k < pages->count(); ++k) {
        w.set_active_tool(k);
        QApplication::processEvents();
        QWidget* page = pages->widget(k);
        ASSERT_NE(page, nullptr);
        if (page->layout())
            page->layout()->activate();
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            // A row of buttons at the style's least button width may lose a
            // pixel or three each to rounding; a button narrower than that
            // cannot show its text.
            EXPECT_GE(b->width(), b->sizeHint().width() * 95 / 100)
                << "page " << k << " (" << page->objectName().toStdString() << "): \""
                << b->text().toStdString() << "\"";
        }
    }
}

TEST_F(WorkspaceTest, NewAndOpenWithDeleteLeaveNothingOfTheDiscardedWork)
{
    MainWindow& w = start();
    makeWork();
    prompts.items.push_back(2);  // Discard
    w.find_action("&New")->trigger();
    ASSERT_EQ(w.get_atom()->get_natom(), 0);
    expectNoWork("New");

    makeWork();
    prompts.items.push_back(2);  // Delete
    prompts.items.push_back(2);  // Discard, in the save question
    open(data("app/caffeine.sdf"), "SDF (*.sdf *.mol)");
    ASSERT_EQ(w.get_atom()->get_natom(), 24);
    EXPECT_FALSE(w.get_glwidget()->get_drawOrbitals());
    EXPECT_TRUE(w.get_displst()->px.empty());
    EXPECT_EQ(w.get_orbdata()->get_norb(), 0);
    EXPECT_FALSE(w.get_glwidget()->get_drawVdwSurf());
    EXPECT_TRUE(w.get_surface_panel()->surface().poly.empty());
    EXPECT_EQ(movie()->label()->text(), "Structure 1/1");
    // The movie now plays the file opened, not the one discarded.
    movie()->play_button()->click();
    EXPECT_EQ(w.get_atom()->get_natom(), 24);

    makeWork();
    prompts.items.push_back(2);  // Discard
    w.find_action("Erase")->trigger();
    ASSERT_EQ(w.get_atom()->get_natom(), 0);
    expectNoWork("Erase");
}

TEST_F(WorkspaceTest, TheTitleNamesTheFileOnScreen)
{
    MainWindow& w = start();
    EXPECT_EQ(w.windowTitle(), "untitled");
    open(data("app/caffeine.sdf"), "SDF (*.sdf *.mol)");
    EXPECT_EQ(w.windowTitle(), "caffeine.sdf");
    const QString saved = tmp.filePath("kept.xyz");
    prompts.files.push_back(chosen(saved, "XYZ (*.xyz)"));
    w.find_action("&Save")->trigger();
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(w.windowTitle(), "kept.xyz");
    prompts.items.push_back(2);  // Discard
    w.find_action("&New")->trigger();
    EXPECT_EQ(w.windowTitle(), "untitled");
}

TEST_F(WorkspaceTest, SurfaceRepaintsAndTheMovieLabelFollowsItsFrames)
{
    MainWindow& w = start();
    open(data("app/caffeine.sdf"), "SDF (*.sdf *.mol)");
    w.find_action("Vdw Surfaces")->trigger();
    QSignalSpy repaint(w.get_surface_panel(), &dlgSurface::updateScreen);
    w.get_surface_panel()->iso_line()->setText("0.5");
    w.get_surface_panel()->calc_button()->click();
    EXPECT_FALSE(w.get_surface_panel()->surface().poly.empty());
    EXPECT_EQ(repaint.count(), 1);

    prompts.files.push_back(chosen(data("analysis/movie/butane_scan25.sdf"), "SDF (*.sdf *.mol)"));
    movie()->read_file();
    QStringList labels;
    movie()->set_frame_hook([&](int) { labels << movie()->label()->text(); });
    movie()->play_button()->click();
    ASSERT_EQ(labels.size(), 25);
    EXPECT_EQ(labels.front(), "Structure 1/25");
    EXPECT_EQ(labels[11], "Structure 12/25");
    EXPECT_EQ(labels.back(), "Structure 25/25");
    movie()->step_button()->click();
    EXPECT_EQ(movie()->label()->text(), "Structure 1/25");
}
