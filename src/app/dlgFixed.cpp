/*
 * Edits fixed atoms and distance, angle and torsion restraints on temporary lists, which Accept
 * then makes live. dlgFixAtoms keeps its list in a vector of its own; dlgRestraint does the shared
 * work for the other three and reaches their lists in Fixed through virtual methods that each kind
 * supplies. A newly built dialog is empty: init_fix_atoms or open_list must load it. Changes then
 * go to the temporary list first, and update_list rebuilds the shown lines from it. Picked atoms
 * are read from Atom, and the selection is cleared once they are taken.
 */
#include "app/dlgFixed.h"

#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Six significant digits, trailing zeros dropped: 109.471221 becomes 109.471 and 10.0 becomes 10.
// The edit fields are filled with this text too, so Update reads back the rounded number, not the
// stored one.
QString num(double v) { return QString::number(v, 'g', 6); }

// Accept and Cancel centred between two stretches.
QHBoxLayout* acceptRow(QPushButton* accept, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(accept);
    row->addWidget(cancel);
    row->addStretch();
    return row;
}

QListView* makeList(QWidget* parent, QStringListModel* model)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    // A QStringListModel is editable by default. Without this a double-click could change the
    // shown text while the temporary list behind it stayed as it was.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

}  // namespace

// ---------------------------------------------------------------- fixed atoms

dlgFixAtoms::dlgFixAtoms(QWidget* parent, Atom* atom_, Fixed* fixed_)
    : QDialog(parent), atom(atom_), fixed(fixed_)
{
    acceptButton = new QPushButton(tr("Accept"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    addButton = new QPushButton(tr("Add Atoms"), this);
    deleteButton = new QPushButton(tr("Delete Atoms"), this);
    model = new QStringListModel(this);
    list = makeList(this, model);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list);
    middle->addLayout(buttons);
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(tr("Fixed Atoms"), this));
    top->addLayout(middle);
    top->addLayout(acceptRow(acceptButton, closeButton));

    connect(acceptButton, &QPushButton::clicked, this, &dlgFixAtoms::accept_fix_atoms);
    connect(closeButton, &QPushButton::clicked, this, &dlgFixAtoms::cancel_fix_atoms);
    connect(addButton, &QPushButton::clicked, this, &dlgFixAtoms::add_fix_atoms);
    connect(deleteButton, &QPushButton::clicked, this, &dlgFixAtoms::delete_fix_atoms);
}

void dlgFixAtoms::init_fix_atoms()
{
    // Starts from empty, so opening the dialog again does not list the live atoms twice. The live
    // atoms come first, then the picked ones.
    tmp_atoms.clear();
    for (int i = 0; i < fixed->get_nfix_atoms(); ++i)
        tmp_atoms.push_back(fixed->get_fixed_atoms(i));
    for (int k = 0; k < atom->get_nselatom(); ++k)
        tmp_atoms.push_back(atom->get_selatom(k));
    // The picks are now in the list; clearing them keeps Add Atoms from taking the same ones
    // again.
    atom->clear_selatom();
    update_list();
}

void dlgFixAtoms::update_list()
{
    // There is no header line here, unlike in the restraint dialogs, so row r is tmp_atoms[r];
    // delete_fix_atoms relies on this.
    QStringList lines;
    for (int a : tmp_atoms)
        lines << QStringLiteral("FixedAtom: %1").arg(a);
    model->setStringList(lines);
}

QStringList dlgFixAtoms::lines() const { return model->stringList(); }

void dlgFixAtoms::add_fix_atoms()
{
    for (int k = 0; k < atom->get_nselatom(); ++k) {
        const int a = atom->get_selatom(k);
        // An atom already listed is skipped: with 3 and 5 in the list, picking 5 and 7 gives 3, 5,
        // 7.
        if (std::find(tmp_atoms.begin(), tmp_atoms.end(), a) == tmp_atoms.end())
            tmp_atoms.push_back(a);
    }
    atom->clear_selatom();
    update_list();
}

void dlgFixAtoms::delete_fix_atoms()
{
    // The row is -1 when no line is current. That is also the state after each update_list, since
    // setting the strings resets the model, so a second delete needs a new choice of line.
    const int r = list->currentIndex().row();
    if (r < 0 || r >= static_cast<int>(tmp_atoms.size()))
        return;
    tmp_atoms.erase(tmp_atoms.begin() + r);
    update_list();
}

void dlgFixAtoms::accept_fix_atoms()
{
    // The live list is started anew and refilled rather than patched, so an atom deleted in the
    // dialog is simply not set again.
    fixed->init_fixed_atoms();
    for (int a : tmp_atoms)
        fixed->set_fixed_atoms(a);
    tmp_atoms.clear();
    QDialog::accept();
}

void dlgFixAtoms::cancel_fix_atoms()
{
    tmp_atoms.clear();
    // The base class must be named: a plain reject() would reach the override below, which calls
    // this method again without end.
    QDialog::reject();
}

void dlgFixAtoms::reject() { cancel_fix_atoms(); }

// ---------------------------------------------------------------- restraints

dlgRestraint::dlgRestraint(QWidget* parent, Atom* atom_, Fixed* fixed_, int n, bool constant,
                           const Texts& t)
    : QDialog(parent), atom(atom_), fixed(fixed_), nAtoms(n), hasConstant(constant), texts(t)
{
    acceptButton = new QPushButton(tr("Accept"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    addButton = new QPushButton(texts.add, this);
    deleteButton = new QPushButton(texts.del, this);
    editButton = new QPushButton(texts.edit, this);
    updateButton = new QPushButton(tr("Update"), this);
    // The list stays empty here. Loading needs the pure virtual methods, and these cannot be
    // called while the base class is being built; open_list does it later.
    model = new QStringListModel(this);
    list = makeList(this, model);
    atom_lbl = new QLabel(texts.atomsInitial, this);
    value_txt = new QLineEdit(this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(deleteButton);
    buttons->addWidget(editButton);
    buttons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list);
    middle->addLayout(buttons);

    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(texts.title, this));
    top->addLayout(middle);
    if (hasConstant) {
        fcon_txt = new QLineEdit(this);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(tr("Atoms "), this), 0, 0);
        grid->addWidget(atom_lbl, 0, 1);
        grid->addWidget(new QLabel(texts.valueLabel, this), 1, 0);
        grid->addWidget(value_txt, 1, 1);
        grid->addWidget(new QLabel(texts.constLabel, this), 2, 0);
        grid->addWidget(fcon_txt, 2, 1);
        grid->addWidget(updateButton, 3, 0);
        top->addLayout(grid);
    } else {
        // Kinds without a force constant get a single row. fcon_txt stays null for them, which is
        // why the other methods test it before use, and the texts valueLabel and constLabel are
        // not shown.
        auto* row = new QHBoxLayout;
        row->addWidget(atom_lbl);
        row->addWidget(value_txt);
        row->addWidget(updateButton);
        top->addLayout(row);
    }
    top->addLayout(acceptRow(acceptButton, closeButton));

    connect(acceptButton, &QPushButton::clicked, this, [this] { accept_entries(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { cancel_entries(); });
    connect(addButton, &QPushButton::clicked, this, [this] { add_entry(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { delete_entry(); });
    connect(editButton, &QPushButton::clicked, this, [this] { edit_entry(); });
    connect(updateButton, &QPushButton::clicked, this, &dlgRestraint::update_atoms);
}

void dlgRestraint::open_list()
{
    // The temporary list holds what this opening shows and nothing older, so
    // a dialog opened again while it is still shown lists each restraint once.
    tmp_clear();
    makeChange = false;
    load_live();
    update_list();
    // Exactly the right number of picks is taken as a wish to restrain them, so the entry is added
    // at once. With two atoms picked the distance dialog opens with their distance listed; with
    // three it adds nothing and leaves the picks alone.
    if (atom->get_nselatom() == nAtoms)
        add_entry();
}

QStringList dlgRestraint::lines() const { return model->stringList(); }

void dlgRestraint::update_list()
{
    QStringList lines;
    const int n = tmp_count();
    // The header takes row 0 only when there are entries, so entry i is shown in row i + 1 and an
    // empty list shows no line.
    if (n > 0)
        lines << texts.header;
    for (int i = 0; i < n; ++i) {
        const Entry e = tmp_entry(i);
        QStringList ats;
        for (int k = 0; k < nAtoms; ++k)
            ats << QString::number(e.at[k]);
        // A distance between atoms 4 and 7 of 1.5 with constant 10 reads "4-7   1.5   10"; a
        // torsion line ends after its value.
        QString line = ats.join('-') + "   " + num(e.value);
        if (hasConstant)
            line += "   " + num(e.fcon);
        lines << line;
    }
    model->setStringList(lines);
}

void dlgRestraint::add_entry()
{
    // Too few picks leave both list and selection untouched, so the user can go on picking. With
    // more than nAtoms, the first nAtoms are used, in selection order; unused places in the entry
    // stay -1.
    if (atom->get_nselatom() < nAtoms)
        return;
    Entry e;
    for (int k = 0; k < nAtoms; ++k)
        e.at[k] = atom->get_selatom(k);
    // A new restraint starts at the value the structure has now, so adding it asks for no change
    // of geometry until the value is edited.
    e.value = measure(e.at);
    e.fcon = 10.0;
    tmp_append(e);
    update_list();
    atom->clear_selatom();
}

void dlgRestraint::delete_entry()
{
    const int r = list->currentIndex().row();
    if (r < 0)
        return;
    tmp_delete(r - 1);
    update_list();
}

void dlgRestraint::edit_entry()
{
    const int r = list->currentIndex().row();
    // The header line names no entry.
    if (r < 1 || r > tmp_count())
        return;
    const Entry e = tmp_entry(r - 1);
    // The atoms are remembered here because Update takes only the numbers from the fields; the
    // current line or the selection may have changed by then.
    edit_atoms = e.at;
    QStringList ats;
    for (int k = 0; k < nAtoms; ++k)
        ats << QString::number(e.at[k]);
    atom_lbl->setText(ats.join(QStringLiteral(" - ")));
    // The field shows the entry's value alone, however often Edit is pressed.
    value_txt->setText(num(e.value));
    if (fcon_txt)
        fcon_txt->setText(num(e.fcon));
    makeChange = true;
}

void dlgRestraint::update_atoms()
{
    if (makeChange) {
        bool okValue = false, okConst = true;
        Entry e;
        e.at = edit_atoms;
        e.value = value_txt->text().trimmed().toDouble(&okValue);
        if (fcon_txt)
            e.fcon = fcon_txt->text().trimmed().toDouble(&okConst);
        if (!okValue || !value_allowed(e.value)) {
            // The wording follows hasConstant while the test follows value_allowed. The two agree
            // for the present kinds; a new kind has to keep them in step.
            prompt::information(texts.pendingTitle,
                                hasConstant ? tr("The %1 must be a number greater than 0.")
                                                  .arg(texts.valueName)
                                            : tr("The %1 must be a number.").arg(texts.valueName));
            // makeChange stays true and the fields keep their text, so the entry can be corrected
            // and Update pressed again.
            return;
        }
        if (!okConst || e.fcon < 0.0) {
            prompt::information(texts.pendingTitle,
                                tr("The force constant must be a number of 0 or more."));
            return;
        }
        tmp_update(e);
    }
    // Reached after a stored change, and also when no edit was pending; in that case Update merely
    // empties the fields.
    value_txt->clear();
    if (fcon_txt)
        fcon_txt->clear();
    makeChange = false;
    update_list();
}

void dlgRestraint::accept_entries()
{
    if (makeChange) {
        // An edit not yet applied would be lost by committing now, so the dialog stays open until
        // Update succeeds or the user cancels.
        prompt::information(texts.pendingTitle, texts.pendingText);
        return;
    }
    commit();
    QDialog::accept();
}

void dlgRestraint::cancel_entries()
{
    // The temporary list lives in Fixed and not in this dialog, so closing alone would leave the
    // discarded entries there.
    tmp_clear();
    makeChange = false;
    QDialog::reject();
}

void dlgRestraint::reject() { cancel_entries(); }

// ---- distances

dlgFixDist::dlgFixDist(QWidget* parent, Atom* atom_, Fixed* fixed_)
    : dlgRestraint(parent, atom_, fixed_, 2, true,
                   {tr("Fixed Distances"), tr("Add Distance"), tr("Delete Distance"),
                    tr("Edit Fixed Distance"), tr("at1 - at2"), tr("At1  At2    Distance  Const"),
                    tr("Distance "), tr("Force Const"), tr("Fix Distance"),
                    tr("Changes in Fixed distances have not been set yet. Select Update button to "
                       "set changes or Cancel to leave dialog"),
                    tr("distance")})
{
}

// Copies live to temporary: get_fixed_distance reads the live list, set_fixed_dist_atoms appends
// to the temporary one. The bound is the live count, so the appends do not lengthen the loop.
void dlgFixDist::load_live()
{
    for (int i = 0; i < fixed->get_nfix_dist(); ++i) {
        int a = -1, b = -1;
        double d = 0.0, k = 0.0;
        fixed->get_fixed_distance(i, a, b, d, k);
        fixed->set_fixed_dist_atoms(a, b, d, k);
    }
}
int dlgFixDist::tmp_count() const { return fixed->get_nfix_dist_tmp(); }
dlgRestraint::Entry dlgFixDist::tmp_entry(int n) const
{
    Entry e;
    // Reads the temporary list, despite the likeness to get_fixed_distance above. Only two atom
    // places are filled; the last two stay -1.
    fixed->get_fixed_dist_data(n, e.at[0], e.at[1], e.value, e.fcon);
    return e;
}
void dlgFixDist::tmp_append(const Entry& e) { fixed->set_fixed_dist_atoms(e.at[0], e.at[1], e.value, e.fcon); }
void dlgFixDist::tmp_update(const Entry& e)
{
    // No row number is passed: the entry is named by its atoms, so these must be the ones
    // edit_entry remembered.
    fixed->update_fixed_dist_data(e.at[0], e.at[1], e.value, e.fcon);
}
void dlgFixDist::tmp_delete(int n) { fixed->delete_fixed_dist(n); }
void dlgFixDist::tmp_clear() { fixed->erase_fixdist_data(); }
void dlgFixDist::commit() { fixed->copy_temp_to_fixdist(); }
double dlgFixDist::measure(const std::array<int, 4>& at) const { return atom->distjm(at[0], at[1]); }

// ---- angles

dlgFixAngle::dlgFixAngle(QWidget* parent, Atom* atom_, Fixed* fixed_)
    : dlgRestraint(parent, atom_, fixed_, 3, true,
                   {tr("Fixed Angles"), tr("Add Angle"), tr("Delete Angle"), tr("Edit Fixed Angle"),
                    tr("at1 - at2 - at3"), tr("At1  At2 At3   Angle  Const"), tr("Angle "),
                    tr("Force Const "), tr("Fix Angle"),
                    tr("Changes in Fixed Angle have not been set yet. Select Update button to set "
                       "changes or Cancel to leave dialog"),
                    tr("angle")})
{
}

void dlgFixAngle::load_live()
{
    // Here n counts restraints, while i, j and k are the three atoms of one angle.
    for (int n = 0; n < fixed->get_nfix_angle(); ++n) {
        int i = -1, j = -1, k = -1;
        double a = 0.0, c = 0.0;
        fixed->get_fixed_angle(n, i, j, k, a, c);
        fixed->set_fixed_angle_atoms(i, j, k, a, c);
    }
}
int dlgFixAngle::tmp_count() const { return fixed->get_nfix_angle_tmp(); }
dlgRestraint::Entry dlgFixAngle::tmp_entry(int n) const
{
    Entry e;
    fixed->get_fixed_angle_data(n, e.at[0], e.at[1], e.at[2], e.value, e.fcon);
    return e;
}
void dlgFixAngle::tmp_append(const Entry& e)
{
    fixed->set_fixed_angle_atoms(e.at[0], e.at[1], e.at[2], e.value, e.fcon);
}
void dlgFixAngle::tmp_update(const Entry& e)
{
    fixed->update_fixed_angle_data(e.at[0], e.at[1], e.at[2], e.value, e.fcon);
}
void dlgFixAngle::tmp_delete(int n) { fixed->delete_fixed_angle(n); }
// init_fixed_angle_data serves as the clearing of the temporary list; the live angles are loaded
// after it in open_list.
void dlgFixAngle::tmp_clear() { fixed->init_fixed_angle_data(); }
void dlgFixAngle::commit()
{
    // The copy has to come first; clearing the temporary list before it would leave nothing to
    // make live.
    fixed->copy_temp_to_fixangle();
    fixed->init_fixed_angle_data();
}
double dlgFixAngle::measure(const std::array<int, 4>& at) const
{
    return atom->angljm(at[0], at[1], at[2]);
}

// ---- torsions

dlgFixTor::dlgFixTor(QWidget* parent, Atom* atom_, Fixed* fixed_)
    : dlgRestraint(parent, atom_, fixed_, 4, false,
                   {tr("Fixed Torsions"), tr("Add Torsion"), tr("Delete Torsion"),
                    tr("Edit Fixed Torsion"), tr("at1 - at2 - at3 - at4"),
                    tr("At1  At2 At3 At4  Angle"), QString(), QString(), tr("Fix Torsion"),
                    tr("Changes in Fixed Torsion have not been set yet. Select Update button to set "
                       "changes or Cancel to leave dialog"),
                    tr("torsion")})
{
}

void dlgFixTor::load_live()
{
    // Torsions carry four atoms and an angle but no force constant, so there is one value fewer to
    // copy than for the other kinds.
    for (int n = 0; n < fixed->get_nfix_dihed(); ++n) {
        int i = -1, j = -1, k = -1, l = -1;
        double a = 0.0;
        fixed->get_fixed_tor(n, i, j, k, l, a);
        fixed->set_fixed_tor_atoms(i, j, k, l, a);
    }
}
int dlgFixTor::tmp_count() const { return fixed->get_nfix_dihed_tmp(); }
dlgRestraint::Entry dlgFixTor::tmp_entry(int n) const
{
    Entry e;
    // fcon keeps its default of 0.0, as the store returns none for a torsion; update_list does not
    // show it.
    fixed->get_fixed_tor_tmp_data(n, e.at[0], e.at[1], e.at[2], e.at[3], e.value);
    return e;
}
void dlgFixTor::tmp_append(const Entry& e)
{
    // The constant of 10.0 that add_entry puts into each new entry is dropped here.
    fixed->set_fixed_tor_atoms(e.at[0], e.at[1], e.at[2], e.at[3], e.value);
}
void dlgFixTor::tmp_update(const Entry& e)
{
    fixed->update_fixed_tor_data(e.at[0], e.at[1], e.at[2], e.at[3], e.value);
}
void dlgFixTor::tmp_delete(int n) { fixed->delete_fixed_tor(n); }
void dlgFixTor::tmp_clear() { fixed->init_fixed_tor_data(); }
void dlgFixTor::commit()
{
    // As for angles, copy before clearing.
    fixed->copy_temp_to_fixtor();
    fixed->init_fixed_tor_data();
}
double dlgFixTor::measure(const std::array<int, 4>& at) const
{
    // This kind alone uses all four places of the array, and its value_allowed accepts zero and
    // negative angles.
    return atom->dihdrl(at[0], at[1], at[2], at[3]);
}
