// The Edit menu: erase everything, cut, copy and paste atoms or a molecule
// through the window's own paste buffer, pick every atom, invert a centre and
// lay three atoms in the xy plane.

#include "app/mainwindow.h"

#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "orbitals/ui/dlgSurface.h"
#include "view/ui/glwidget.h"

#include <QAction>

namespace {

constexpr int kLonePairType = 20;  // TKF type of a lone pair

}  // namespace

// The jobRunning test comes first, so no question is asked during a calculation. discardWork
// clears the structure and what was derived from it; the rest resets the compute state, the
// backbone and ribbon switches, the view and the labels.
void MainWindow::erase()
{
    if (jobRunning || !mayDiscard(QStringLiteral("Erase")))
        return;
    discardWork();
    compute->init();
    useAddedParAct->setChecked(false);
    bboneAct->setChecked(false);
    ribbonAct->setChecked(false);
    glWidget->glwidget_reset();
    glWidget->reset_flags();
    glWidget->update();
    glWidget->set_labelStyle(0);
    // With no atoms left, the window title comes from the structure title and not from the file
    // name.
    showFileName();
    set_active_tool(2);
}

// Picked atoms take precedence over a selected molecule. Both branches note which old numbers
// disappear, remove the atoms, then renumber the restraints with that list.
void MainWindow::cut()
{
    if (jobRunning)
        return;
    // The restraints follow the atoms they name to their new numbers; those on
    // an atom that was cut go with it.
    auto renumberFrom = [this](const std::vector<bool>& gone) {
        // Maps each old number to its new one, with -1 for an atom that is gone. For example, gone
        // = {no, yes, no, no} gives to = {0, -1, 1, 2}.
        std::vector<int> to(gone.size(), -1);
        int next = 0;
        for (std::size_t i = 0; i < gone.size(); ++i)
            if (!gone[i])
                to[i] = next++;
        fixed->renumber(to);
    };
    if (atom->get_nselatom() > 0) {
        for (int k = 0; k < atom->get_nselatom(); ++k)
            atom->delete_atom(atom->get_selatom(k));
        // The flags are read between delete_atom and reseq: a deleted atom shows by then as atomic
        // number 0 but still sits at its old number, which the renumbering needs.
        std::vector<bool> gone(static_cast<std::size_t>(atom->get_natom()));
        for (int i = 0; i < atom->get_natom(); ++i)
            gone[static_cast<std::size_t>(i)] = atom->get_atomnum(i) == 0;
        atom->reseq();
        atom->generate_bonds();
        renumberFrom(gone);
        // The selection and the last atom hold old numbers, which could now point at other atoms.
        atom->clear_selatom();
        atom->set_last_atom(-1);
    } else if (atom->get_selected_molecule() >= 0) {
        // Molecules are numbered from 0: the only molecule of a file can be cut.
        const int m = atom->get_selected_molecule();
        // Here the flags are taken before the deletion, while the atoms can still be asked for
        // their molecule.
        std::vector<bool> gone(static_cast<std::size_t>(atom->get_natom()));
        for (int i = 0; i < atom->get_natom(); ++i)
            gone[static_cast<std::size_t>(i)] = atom->get_molecule(i) == m;
        atom->delete_molecule(m);
        renumberFrom(gone);
        atom->clear_selatom();
        atom->set_selected_molecule(-1);
        atom->set_last_atom(-1);
    } else {
        prompt::information(tr("Edit->Cut"), tr("No atoms selected."));
        return;
    }
    glWidget->update();
    refreshPanels();
}

// The buffer keeps values and not references to atoms, so it can still be pasted after the
// originals are cut. It is emptied before the selection is looked at, so a copy with nothing
// selected leaves it empty.
void MainWindow::copy()
{
    paste_atoms.clear();
    auto record = [this](int i) {
        PasteAtom p;
        p.old_number = i;
        p.new_number = -1;
        p.symbol = atom->get_atom_symbol(i);
        p.x = atom->get_x(i);
        p.y = atom->get_y(i);
        p.z = atom->get_z(i);
        p.type = atom->get_type(i);
        p.tkf_type = atom->get_tkf_type(i);
        p.mm3_type = atom->get_mm3_type(i);
        p.mmff_type = atom->get_mmff_type(i);
        p.opls_type = atom->get_opls_type(i);
        p.oplsua_type = atom->get_oplsua_type(i);
        // Goes through the 15 neighbour slots of the atom; a negative entry is an unused slot.
        // Bonds are stored with the old numbers, including those to atoms that are not being
        // copied, and paste sorts them out.
        for (int j = 0; j < 15; ++j) {
            const int partner = atom->get_iat(i, j);
            if (partner >= 0)
                p.ibond.push_back({i, partner, atom->get_bo(i, j)});
        }
        paste_atoms.push_back(std::move(p));
    };
    if (atom->get_nselatom() > 0) {
        for (int k = 0; k < atom->get_nselatom(); ++k)
            record(atom->get_selatom(k));
        atom->clear_selatom();
    } else if (atom->get_selected_molecule() >= 0) {
        const int m = atom->get_selected_molecule();
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_molecule(i) == m)
                record(i);
    } else {
        prompt::information(tr("Edit->Copy"), tr("No atoms selected."));
        return;
    }
    glWidget->update();
}

// Works in two passes, since a bond can only be made when both its atoms have new numbers: first
// the atoms are made and their new numbers noted in the records, then the bonds are translated.
// The new numbers are overwritten on each paste, so one copy can be pasted repeatedly.
void MainWindow::paste()
{
    if (jobRunning)
        return;
    if (paste_atoms.empty()) {
        prompt::information(tr("Edit->Paste"), tr("No atoms in paste buffer."));
        return;
    }
    atom->increment_molecule();
    double ymax = -10000.0, ymin = 10000.0;
    for (const PasteAtom& p : paste_atoms) {
        ymax = std::max(ymax, p.y);
        ymin = std::min(ymin, p.y);
    }
    const double shift = 2.0 * ymax - ymin;
    for (PasteAtom& p : paste_atoms) {
        const int before = atom->get_natom();
        int n = before;
        // A lone pair is no element: it is made as the TKF type it is.
        if (p.symbol == "LP" || p.tkf_type == kLonePairType)
            n = atom->make_typed_atom(kLonePairType, 1, p.x, p.y + shift, p.z, "LP");
        else
            n = atom->make_atom(p.symbol, p.x, p.y + shift, p.z);
        if (n <= before) {
            // Nothing was made from this record: its bonds are dropped below.
            p.new_number = -1;
            continue;
        }
        // The make calls return the atom count after the addition, so the new atom is one below
        // it: with 10 atoms present the call gives 11 and the new number is 10.
        p.new_number = n - 1;
        atom->set_type(p.new_number, p.type);
        atom->set_atomtype(p.new_number, p.tkf_type, p.mm3_type, p.mmff_type, p.opls_type,
                           p.oplsua_type);
    }
    // Translates an old number to the pasted one. It gives -1 for an atom that was not copied or
    // could not be made.
    auto made = [this](int old) {
        for (const PasteAtom& p : paste_atoms)
            if (p.old_number == old)
                return p.new_number;
        return -1;
    };
    for (const PasteAtom& p : paste_atoms)
        for (const PasteBond& b : p.ibond) {
            const int ia = made(b.ia);
            const int ib = made(b.ib);
            // A bond between two copied atoms is listed in the records of both, and ia < ib lets
            // only one of them through. A bond leading out of the copied set has a -1 end and is
            // dropped: if atoms 4 and 7 were copied, a bond from 7 to 9 is not made.
            if (ia >= 0 && ib >= 0 && ia < ib)
                atom->make_bond(ia, ib, b.ibo);
        }
    atom->generate_bonds();
    glWidget->update();
    refreshPanels();
}

void MainWindow::selectAll()
{
    // Emptied first so that atoms already picked are not entered twice.
    atom->clear_selatom();
    for (int i = 0; i < atom->get_natom(); ++i)
        atom->add_selatom(i);
    glWidget->update();
}

void MainWindow::epimer()
{
    if (jobRunning)
        return;
    if (atom->get_nselatom() < 3) {
        prompt::information(tr("Epimer"),
                            tr("You must select the atom to epimerize and the two atoms to "
                               "interchange!"));
        return;
    }
    // The order of picking decides the roles: the first atom is the centre, the next two are
    // interchanged, and later picks are ignored.
    atom->epimer(atom->get_selatom(0), atom->get_selatom(1), atom->get_selatom(2));
    glWidget->update();
}

void MainWindow::orientxy()
{
    if (jobRunning)
        return;
    if (atom->get_nselatom() < 3) {
        prompt::information(tr("OrientXY"), tr("You must select three atoms to lie in the XY plane!"));
        return;
    }
    // Only the first three picks are used, in the order they were made.
    atom->orientxy(atom->get_selatom(0), atom->get_selatom(1), atom->get_selatom(2));
    glWidget->update();
}
