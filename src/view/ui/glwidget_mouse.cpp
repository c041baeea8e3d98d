// Mouse and wheel input: drags turn, shift and zoom the picture (or move the
// selected molecule or one atom), hovering marks what lies under the mouse, a
// Control-drag selects a region, and a click does what the store's tool mode
// says.

#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/param.h"
#include "perception/addHydrogen.h"
#include "view/ui/camera.h"
#include "view/ui/glwidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// After the Build tool turned a hydrogen into a carbon: every hydrogen and lone
// pair is taken off and the missing ones are added again.
void regrow_hydrogens(Atom* atom)
{
    atom->addH->hdelete(0);
    atom->hadd();
}

Eigen::Vector3d toSingle(const Eigen::Vector3d& p)
{
    return {static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())};
}

}  // namespace

// refPoint is the pivot of rotate_modelView and sets the depth at which a mouse position becomes a
// point in space. It is the clicked atom if there is one, otherwise the plain mean of the atoms: x
// values 0, 1 and 5 give 2. An empty store gives the origin, which also avoids dividing by zero.
void GLWidget::computeRefPoint()
{
    const int n = atom->get_natom();
    if (n == 0) {
        refPoint = Eigen::Vector3d::Zero();
        return;
    }
    if (valid_atom(clickedAtom)) {
        refPoint = atom->get_coord(clickedAtom);
        return;
    }
    Eigen::Vector3d c = Eigen::Vector3d::Zero();
    for (int i = 0; i < n; ++i)
        c += atom->get_coord(i);
    refPoint = c / n;
}

void GLWidget::mousePressEvent(QMouseEvent* event)
{
    lastPos = event->pos();
    PointX = InitX = event->x();
    PointY = InitY = event->y();
    HeldButton = 1;
    rubberBand = false;
    origin = event->pos();
    dragPoint = origin;

    const Qt::KeyboardModifiers mods = event->modifiers();
    const Qt::MouseButton b = event->button();
    // The modifiers are compared as a whole, so Shift with the left button stands for the right
    // one and Meta with left for the middle one, but Shift and Control together set no flag.
    // MouseMove then falls through to its last choice and turns the picture or the selected
    // molecule.
    if (b == Qt::LeftButton && mods == Qt::NoModifier)
        mouseLeft = true;
    if (b == Qt::MiddleButton || (b == Qt::LeftButton && mods == Qt::MetaModifier))
        mouseMiddle = true;
    if (b == Qt::RightButton || (b == Qt::LeftButton && mods == Qt::ShiftModifier))
        mouseRight = true;
    if ((b == Qt::LeftButton || b == Qt::RightButton) && mods == Qt::ControlModifier)
        rubberBand = true;

    int hit[2] = {-1, -1};
    clickedAtom = pick_all(0, PointX, PointY, hit) == 1 ? hit[0] : -1;
}

void GLWidget::mouseMoveEvent(QMouseEvent* event)
{
    PointX = event->x();
    PointY = event->y();
    const int dx = event->x() - lastPos.x();
    const int dy = event->y() - lastPos.y();
    // HeldButton tells a drag from hovering. A drag goes on to MouseMove or only stretches the
    // rubber band; with no button held, the pick result changes the marks. lastPos may be moved on
    // only after that, because MouseMove needs the previous position.
    if (HeldButton != 0) {
        if (rubberBand)
            dragPoint = event->pos();
        else
            MouseMove(dx, dy, event);
    } else {
        int hit[2] = {-1, -1};
        const int what = pick_all(0, PointX, PointY, hit);
        // pick_all answers -1 for nothing, 1 for an atom and 2 for a bond, whose two atoms are in
        // hit. An atom mark and a bond mark exclude each other, so setting one clears the other.
        if (what == -1 && Marked_atom != -1) {
            Marked_atom = -1;
            Marked_bond = 0;
        } else if (what == -1 && mb1 != -1) {
            Marked_bond = 0;
            mb1 = mb2 = -1;
        } else if (what == 1 && hit[0] != Marked_atom) {
            Marked_atom = hit[0];
            Marked_bond = 0;
        } else if (what == 2 && hit[0] != mb1) {
            Marked_atom = -1;
            Marked_bond = 1;
            mb1 = hit[0];
            mb2 = hit[1];
        }
    }
    lastPos = event->pos();
    update();
}

void GLWidget::zoom_steps(int steps)
{
    nZoom = steps;
    // Each step changes the scale by 0.1 with a floor of 0.01, so it cannot reach zero or turn
    // negative: 1.0 becomes 1.1 after one step, and 0.1 with a step of -1 is held at 0.01.
    screenScale += 0.1f * nZoom;
    if (screenScale < 0.01f)
        screenScale = 0.01f;
    nZoom = 0;
}

void GLWidget::MouseMove(int dx, int dy, QMouseEvent* event)
{
    const bool moleculeSelected = atom->get_selected_molecule() != -1 && editingEnabled;
    if (mouseMiddle) {
        if (dx > 0 || dy > 0)
            zoom_steps(1);
        else if (dx < 0 || dy < 0)
            zoom_steps(-1);
    } else if (mouseRight) {
        if (moleculeSelected)
            translate_selected_molecule(event->pos(), lastPos);
        else if (atom->get_clickmode() == 10 && editingEnabled)
            translate_selected_atom(event->pos(), lastPos);
        else
            translate_modelView(event->pos(), lastPos);
    } else if (moleculeSelected) {
        if (dx != 0) {
            // The dials take the motion as a fraction of the window, so 40 pixels in a width of
            // 800 turn dial 1 by 0.05. Each dial has its own bit in ReDrawFlag, and update_str
            // runs after both.
            WrapDial(1, static_cast<double>(dx) / XRange);
            ReDrawFlag |= 2;
        }
        if (dy != 0) {
            WrapDial(0, static_cast<double>(dy) / YRange);
            ReDrawFlag |= 1;
        }
        update_str();
    } else {
        // Vertical motion turns about the horizontal axis and horizontal motion about the vertical
        // one, hence dy before dx.
        rotate_modelView(dy, dx, 0);
    }
}

void GLWidget::rotate_modelView(int dx, int dy, int dz)
{
    // The axes are read before the first rotation, so all three turns use them as they stood at
    // the start. The translations to and from refPoint make that point the pivot; 100 pixels give
    // an angle of 0.5.
    const Eigen::Vector3d xAxis = camera->backTransformedXAxis();
    const Eigen::Vector3d yAxis = camera->backTransformedYAxis();
    const Eigen::Vector3d zAxis = camera->backTransformedZAxis();
    camera->translate(refPoint);
    camera->rotate(0.005 * dx, xAxis);
    camera->rotate(0.005 * dy, yAxis);
    camera->rotate(0.005 * dz, zAxis);
    camera->translate(-refPoint);
}

void GLWidget::translate_modelView(QPoint curPos, QPoint last)
{
    const Eigen::Vector3d a = camera->unProject(last, refPoint);
    const Eigen::Vector3d b = camera->unProject(curPos, refPoint);
    camera->translate(6.0 * (b - a));
}

void GLWidget::tilt_zoom_modelView(int dx, int dy, int dz)
{
    (void)dy;
    (void)dz;
    rotate_modelView(0, 0, dx);
}

void GLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    PointX = event->x();
    PointY = event->y();
    mouseLeft = mouseMiddle = mouseRight = false;
    clickedAtom = -1;
    computeRefPoint();
    if (HeldButton == 1 && event->modifiers() == Qt::ControlModifier) {
        std::vector<int> found;
        select_region(InitX, InitY, PointX, PointY, found);
        atom->clear_selatom();
        for (int a : found)
            atom->add_selatom(a);
    } else {
        // A drag is a view motion, not a click.
        const QPoint moved = event->pos() - QPoint(InitX, InitY);
        // HeldButton is 0 here after a double click, whose handler clears it. That release counts
        // as a click without regard to distance, since InitX and InitY are from the earlier press.
        if (HeldButton == 0 || moved.manhattanLength() < QApplication::startDragDistance()) {
            dispatchmouse(PointX, PointY);
            const int mode = atom->get_clickmode();
            if (editingEnabled && (mode == 2 || mode == 3 || mode == 6 || mode == 9 || mode == 13))
                emit structureEdited();
        }
    }
    HeldButton = 0;
    rubberBand = false;
    update();
}

void GLWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    PointX = event->x();
    PointY = event->y();
    int hit[2] = {-1, -1};
    if (atom->get_natom() > 0 && atom->get_nmolecule() >= 0 &&
        pick_all(0, PointX, PointY, hit) == 1) {
        atom->set_selected_molecule(atom->get_molecule(hit[0]));
        update();
    }
    HeldButton = 0;
}

void GLWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // Only the sign of the wheel motion counts, so deltas of 15 and 120 both make one step, and a
    // purely sideways scroll makes none.
    zoom_steps(delta > 0 ? 1 : (delta < 0 ? -1 : 0));
    update();
}

void GLWidget::dispatchmouse(int ix, int iy)
{
    const int mode = atom->get_clickmode();
    // mouseReleaseEvent has the same list of modes to decide whether to report an edit, so a new
    // editing mode has to be added in both places.
    const bool edits = mode == 2 || mode == 3 || mode == 6 || mode == 9 || mode == 13;
    if (edits && !editingEnabled)
        return;
    int hit[2] = {-1, -1};
    switch (mode) {
    case 3: {
        if (pick_atoms(1, ix, iy, hit) != 1)
            return;
        const int a = hit[0];
        atom->set_last_atom(a);
        if (atom->get_atomnum(a) != 1)
            return;
        atom->set_atomtype(a, 1, 1, 1, 1, 1);
        atom->set_atomnum(a, 6);
        atom->set_atom_symbol(a, "C");
        const int n = atom->get_iat(a, 0);
        if (n < 0)
            return;
        const Eigen::Vector3d c = atom->get_coord(n);
        // scaleAtom multiplies coordinates, so the neighbour is first moved to the origin and the
        // bond grows along its own direction. With the neighbour at x = 2 and the hydrogen at
        // 3.10, the offset 1.10 becomes 1.53 and the atom ends at 3.53.
        atom->translateMolecule(-c.x(), -c.y(), -c.z());
        const double f = 1.53 / 1.10;
        atom->scaleAtom(a, f, f, f);
        atom->translateMolecule(c.x(), c.y(), c.z());
        regrow_hydrogens(atom);
        atom->initialTransform();
        update();
        return;
    }
    case 2: {
        const int found = pick_atoms(1, ix, iy, hit);
        const int last = atom->get_last_atom();
        int made;
        if (found != 1) {
            computeRefPoint();
            const Eigen::Vector3d p = toSingle(camera->unProject(QPoint(ix, iy), refPoint));
            if (atom->get_natom() == 0)
                atom->increment_molecule();
            const int before = atom->get_natom();
            if (atom->make_atom("C", p.x(), p.y(), p.z()) == before)
                return;
            made = before;
            atom->note_drawn_atom(made);
        } else {
            made = hit[0];
        }
        // The atom just made or clicked is joined to the last one and then becomes the last one
        // itself, so a row of clicks draws a chain. Clicking an earlier atom of the chain closes a
        // ring, and clicking the last atom again makes no bond with itself.
        if (last != -1 && last != made && valid_atom(last))
            atom->make_bond(made, last, 1);
        atom->set_last_atom(made);
        atom->generate_bonds();
        update();
        return;
    }
    case 0: {
        if (pick_atoms(1, ix, iy, hit) != 1 || !valid_atom(hit[0]))
            return;
        for (int k = 0; k < atom->get_nselatom(); ++k)
            if (atom->get_selatom(k) == hit[0])
                return;
        atom->add_selatom(hit[0]);
        update();
        return;
    }
    case 1:
        if (pick_bonds(2, ix, iy, hit) == 2) {
            atom->add_selbnd({hit[0], hit[1]});
            update();
        }
        return;
    case 12: {
        // Clicks on atoms fill up to four slots of the open query; further hits are counted but
        // not stored. A click beside the atoms fixes the query's position and moves on to the next
        // one, until kMaxQuery is reached.
        if (nquery >= kMaxQuery)
            return;
        if (pick_atoms(1, ix, iy, hit) == 1) {
            const int count = atom->get_hitcount();
            if (count <= 3)
                qatom[nquery][count] = hit[0];
            atom->set_last_atom(hit[0]);
            atom->set_hitcount(count + 1);
            update();
            return;
        }
        computeRefPoint();
        const Eigen::Vector3d p = toSingle(camera->unProject(QPoint(ix, iy), refPoint));
        qxpos[nquery] = p.x();
        qypos[nquery] = p.y();
        qzpos[nquery] = p.z();
        ++nquery;
        atom->set_hitcount(0);
        update();
        return;
    }
    case 6:
        // The order check keeps a bond of order 3 or more from being passed to make_bond.
        if (pick_bonds(2, ix, iy, hit) == 2 && atom->bond_order(hit[0], hit[1]) <= 2) {
            atom->make_bond(hit[0], hit[1], 1);
            atom->generate_bonds();
            update();
        }
        return;
    case 9: {
        const int what = pick_all(2, ix, iy, hit);
        if (what == 1) {
            atom->delete_atom(hit[0]);
            atom->reseq();
            // The numbering changed: nothing may point at the old atoms.
            atom->set_last_atom(-1);
            atom->clear_selatom();
            atom->clear_selbnd();
            Marked_atom = -1;
            Marked_bond = 0;
            mb1 = mb2 = -1;
        } else if (what == 2) {
            atom->delete_bond(hit[0], hit[1]);
        } else {
            return;
        }
        atom->generate_bonds();
        update();
        return;
    }
    case 13: {
        if (pick_atoms(1, ix, iy, hit) != 1)
            return;
        const int t = atom->get_current_type();
        int number = -1;
        double weight = 0.0;
        std::string symbol;
        // Types from 300 up are looked up with get_metal_data, lower ones in the atom_k tables;
        // the same boundary decides in draw_molecule which atoms get a label.
        if (t < 300) {
            number = params->atom_k->get_def_tkf_number(t);
            weight = params->atom_k->get_def_tkf_weight(t);
            symbol = params->atom_k->get_def_tkf_symbol(t);
        } else if (!get_metal_data(t, number, weight, symbol)) {
            number = -1;
        }
        // A type the tables do not know leaves the atom as it is.
        if (number >= 1)
            atom->set_atomdata(hit[0], t, number, weight, symbol);
        update();
        return;
    }
    default:
        return;
    }
}
