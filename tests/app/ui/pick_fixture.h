#pragma once
// A main window on a structure opened through File -> Open, with atoms picked
// by clicks at the pixels the camera projects them to, and the dialogs of the
// main window found among its children.

#include "app_fixture.h"

#include "model/atom.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

class PickTest : public AppTest {
protected:
    static QString fixture(const char* name) { return QString(ZIN_TEST_DATA) + "/app/" + name; }

    Atom& atom() { return *window->get_atom(); }
    GLWidget* view() { return window->get_glwidget(); }

    void trigger(const char* text)
    {
        QAction* a = window->find_action(text);
        ASSERT_NE(a, nullptr) << text;
        ASSERT_TRUE(a->isEnabled()) << text;
        a->trigger();
    }

    // File -> Open with the given file and filter; answers "Delete" when a
    // structure is on screen.
    void openFile(const QString& path, const QString& filter = "SDF (*.sdf *.mol)")
    {
        if (atom().get_natom() > 0)
            prompts.items.push_back(2);
        prompt::FileChoice c;
        c.accepted = true;
        c.name = path;
        c.filter = filter;
        prompts.files.push_back(c);
        window->find_action("&Open...")->trigger();
        view()->repaint();
    }

    QPoint pixelOf(int ia)
    {
        view()->repaint();
        const Eigen::Vector3d w = view()->get_camera()->project(atom().get_coord(ia));
        return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
    }

    // Picks atoms in select-atom mode by clicking where they are drawn; the
    // view's own picking decides which atom a click hits.
    void pick(std::initializer_list<int> atoms)
    {
        window->find_action("SelA")->trigger();
        for (int ia : atoms) {
            const int before = atom().get_nselatom();
            QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, pixelOf(ia));
            ASSERT_EQ(atom().get_nselatom(), before + 1) << "atom " << ia << " not hit";
            ASSERT_EQ(atom().get_selatom(before), ia) << "another atom drawn over " << ia;
        }
    }

    // Double click on an atom in view mode: picks its molecule.
    void pickMolecule(int ia)
    {
        atom().set_clickmode(4);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, pixelOf(ia));
    }

    template <typename T>
    T* newest()
    {
        const QList<T*> all = window->findChildren<T*>();
        return all.isEmpty() ? nullptr : all.back();
    }

    bool shot(QWidget* w, const QString& name)
    {
        QDir().mkpath("screenshots");
        QApplication::processEvents();
        return w->grab().save("screenshots/" + name);
    }

    // The window with the dialog drawn over the view. A widget grab leaves
    // the GL view empty, so the view's own picture goes into its place.
    bool shotOver(QWidget* dialog, const QString& name)
    {
        QDir().mkpath("screenshots");
        QApplication::processEvents();
        view()->repaint();
        QPixmap img = window->grab();
        QPainter painter(&img);
        const QImage scene = view()->render_image();
        if (!scene.isNull())
            painter.drawImage(view()->mapTo(window.get(), QPoint(0, 0)), scene);
        dialog->adjustSize();
        // In the view's right-hand corner, clear of the structure in its middle.
        const QPixmap d = dialog->grab();
        const int x = std::max(0, view()->width() - d.width() - 10);
        painter.drawPixmap(view()->mapTo(window.get(), QPoint(x, 10)), d);
        painter.end();
        return img.save("screenshots/" + name);
    }
};
