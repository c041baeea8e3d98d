#pragma once
// A view on a structure store, shown at a fixed size, with helpers that turn
// atoms into the window pixels the camera projects them to and send the mouse
// there.

#include "model/atom.h"
#include "model/fix.h"
#include "orbitals/dispLst.h"
#include "support/gui_app.h"
#include "support/store_fixture.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct ViewAtom {
    const char* symbol;
    double x, y, z;
};
struct ViewBond {
    int a, b, order;
};

class ViewTest : public ::testing::Test {
protected:
    StoreFixture s;
    Fixed fixed;
    DispLst disp{s.atom.get(), nullptr};
    std::unique_ptr<GLWidget> view;

    void SetUp() override
    {
        view = std::make_unique<GLWidget>(nullptr, s.atom.get(), s.params.get(), &fixed, &disp,
                                          s.ff.get());
        view->resize(800, 600);
        view->show();
        QTest::qWaitForWindowExposed(view.get());
        repaint();
    }

    Atom& atom() { return *s.atom; }
    Camera& camera() { return *view->get_camera(); }
    bool hasGL() const { return view->isValid() && view->context() && view->context()->isValid(); }

    // Paints now, so that the camera holds the projection of the current state.
    void repaint() { view->repaint(); }

    // Adds one molecule, recentres the view box and repaints.
    void molecule(const std::vector<ViewAtom>& atoms, const std::vector<ViewBond>& bonds)
    {
        atom().increment_molecule();
        const int base = atom().get_natom();
        for (const ViewAtom& a : atoms)
            atom().make_atom(a.symbol, a.x, a.y, a.z);
        for (const ViewBond& b : bonds)
            atom().make_bond(base + b.a, base + b.b, b.order);
        atom().generate_bonds();
        atom().initialTransform();
        repaint();
    }

    QPoint pixel(const Eigen::Vector3d& p)
    {
        const Eigen::Vector3d w = camera().project(p);
        return QPoint(static_cast<int>(std::lround(w.x())), static_cast<int>(std::lround(w.y())));
    }
    QPoint pixelOf(int ia) { return pixel(atom().get_coord(ia)); }
    QPoint midpoint(int ia, int ib) { return pixel((atom().get_coord(ia) + atom().get_coord(ib)) / 2); }

    void click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), b, m, p);
    }
    // Press at `from`, move in steps to `to`, release there.
    void drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton,
              Qt::KeyboardModifiers m = Qt::NoModifier, int steps = 4)
    {
        QTest::mousePress(view.get(), b, m, from);
        for (int k = 1; k <= steps; ++k)
            move(from + (to - from) * k / steps, b, m);
        QTest::mouseRelease(view.get(), b, m, to);
    }
    void move(QPoint to, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent ev(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, held, m);
        QApplication::sendEvent(view.get(), &ev);
    }
    void wheel(int delta)
    {
        const QPoint at(400, 300);
        QWheelEvent ev(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &ev);
    }
};
