/*
 * Two dialogs work with atom types in five force fields: one lists the types of a chosen field,
 * the other changes the types of a single atom. Both refer to a field by its position 0 to 4, and
 * kFieldIds turns that position into the id under which the parameter tables are asked for rows.
 * The viewer refills its list from those rows when a field is picked. The editor checks typed
 * numbers against the same rows and writes to the atom only after the whole input has passed.
 */
#include "app/dlgAtomTypes.h"

#include "model/atom.h"
#include "model/prompt.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The five fields in the order of both dialogs.
constexpr int kFieldIds[5] = {1, 3, 7, 9, 8};

// The stretches on both sides share the spare width and so keep the buttons in the middle. The row
// has no parent yet; the caller must add it to a layout, which then owns it.
QHBoxLayout* centred(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

// `k` is a position, not a field id, and is not range-checked: it must be 0 to 4. The names follow
// the order of kFieldIds, so position 3 is OPLS_AA, whose id is 9.
QString fieldLabel(int k)
{
    static const char* const names[5] = {"TKF", "MM3", "MMFF94", "OPLS_AA", "United Atom"};
    return QString::fromLatin1(names[k]);
}

}  // namespace

// ---------------------------------------------------------------- viewer

dlgViewAtomTypes::dlgViewAtomTypes(QWidget* parent, Parameters* params, ForceField* ff)
    : QDialog(parent), param(params), ffield(ff)
{
    closeButton = new QPushButton(tr("Close"), this);
    tkfButton = new QRadioButton(tr("TKF"), this);
    mm3Button = new QRadioButton(tr("MM3"), this);
    mmffButton = new QRadioButton(tr("MMFF94"), this);
    oplsaaButton = new QRadioButton(tr("OPLS_AA"), this);
    oplsuaButton = new QRadioButton(tr("United Atom"), this);
    list = new QListWidget(this);

    auto* top = new QVBoxLayout(this);
    // field_button returns the member pointers, so the buttons must have been created by this
    // point.
    for (int k = 0; k < 5; ++k)
        top->addWidget(field_button(k));
    top->addWidget(list);
    top->addLayout(centred({closeButton}));

    connect(tkfButton, &QRadioButton::clicked, this, &dlgViewAtomTypes::load_tkf);
    connect(mm3Button, &QRadioButton::clicked, this, &dlgViewAtomTypes::load_mm3);
    connect(mmffButton, &QRadioButton::clicked, this, &dlgViewAtomTypes::load_mmff);
    connect(oplsaaButton, &QRadioButton::clicked, this, &dlgViewAtomTypes::load_oplsaa);
    connect(oplsuaButton, &QRadioButton::clicked, this, &dlgViewAtomTypes::load_oplsua);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    const int current = ffield->get_type();
    // A current field whose id is not in kFieldIds leaves the buttons unchecked and the list empty
    // until the user picks one.
    for (int k = 0; k < 5; ++k)
        if (kFieldIds[k] == current) {
            field_button(k)->setChecked(true);
            // setChecked does not emit clicked, so the list has to be filled here by hand.
            load(current);
        }
}

// The order must match kFieldIds, because the constructor checks the button at the position where
// it found the current id.
QRadioButton* dlgViewAtomTypes::field_button(int k) const
{
    QRadioButton* all[5] = {tkfButton, mm3Button, mmffButton, oplsaaButton, oplsuaButton};
    return k >= 0 && k < 5 ? all[k] : nullptr;
}

// Takes a field id, not a position. The old entries go first, so a field without rows shows an
// empty list.
void dlgViewAtomTypes::load(int id)
{
    list->clear();
    QStringList lines;
    // Row by row: type numbers need not be dense, and metal types lie far
    // beyond the count of rows.
    for (const Atom_k::AtomTypeRow& row : param->atom_k->snapshot_rows(id))
        lines << QStringLiteral("%1: %2").arg(row.key).arg(QString::fromStdString(row.description));
    list->addItems(lines);
}

// ---------------------------------------------------------------- editor

dlgEditAtomType::dlgEditAtomType(QWidget* parent, Atom* atom_, Parameters* params, int ia)
    : QDialog(parent), atom(atom_), param(params), iatom(ia)
{
    cancelButton = new QPushButton(tr("Cancel"), this);
    acceptButton = new QPushButton(tr("Accept"), this);
    tkfText = new QLineEdit(this);
    mm3Text = new QLineEdit(this);
    mmffText = new QLineEdit(this);
    oplsaaText = new QLineEdit(this);
    oplsuaText = new QLineEdit(this);
    // Same order as kFieldIds, since the loop below pairs each type with the label and input field
    // at the same position. The numbers are read once, when the dialog is made.
    const int types[5] = {atom->get_tkf_type(iatom), atom->get_mm3_type(iatom),
                          atom->get_mmff_type(iatom), atom->get_opls_type(iatom),
                          atom->get_oplsua_type(iatom)};

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int k = 0; k < 5; ++k) {
        grid->addWidget(new QLabel(fieldLabel(k), this), k, 0);
        present[k] = new QLabel(QString::number(types[k]), this);
        grid->addWidget(present[k], k, 1);
        grid->addWidget(field(k), k, 2);
    }
    top->addLayout(grid);
    top->addLayout(centred({acceptButton, cancelButton}));

    connect(acceptButton, &QPushButton::clicked, this, &dlgEditAtomType::check_types);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
}

// Gives the input field at position `k`, or null outside 0 to 4; check_types relies on the order
// matching kFieldIds.
QLineEdit* dlgEditAtomType::field(int k) const
{
    QLineEdit* all[5] = {tkfText, mm3Text, mmffText, oplsaaText, oplsuaText};
    return k >= 0 && k < 5 ? all[k] : nullptr;
}

// Works in two passes: the first checks and collects, the second writes. With a good number in the
// TKF field and a bad one in MM3, the loop returns at k = 1 and the atom keeps its TKF type too.
void dlgEditAtomType::check_types()
{
    // Each field numbers its types its own way: a value must be a type of that
    // field's own table. Nothing changes until every filled field is right.
    int value[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 5; ++k) {
        const QString text = field(k)->text().trimmed();
        // An empty field keeps its 0 in `value`, which the second pass reads as "leave this type
        // alone".
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int v = text.toInt(&ok, 10);
        const auto& rows = param->atom_k->snapshot_rows(kFieldIds[k]);
        // The lower bound of 1 keeps 0 free as the mark of an unfilled field. The number is
        // searched among the row keys rather than compared with the row count, since keys may have
        // gaps.
        const bool known = ok && v >= 1 &&
                           std::any_of(rows.begin(), rows.end(),
                                       [v](const Atom_k::AtomTypeRow& r) { return r.key == v; });
        if (!known) {
            // Shows the text as typed instead of `v`, which is 0 when the text is not a number.
            // The dialog stays open for a correction.
            prompt::information(tr("Edit Atom Type"),
                                tr("%1 has no atom type %2.").arg(fieldLabel(k), text));
            return;
        }
        value[k] = v;
    }
    if (value[0])
        atom->set_tkf_type(iatom, value[0]);
    if (value[1])
        atom->set_mm3_type(iatom, value[1]);
    if (value[2])
        atom->set_mmff_type(iatom, value[2]);
    if (value[3])
        atom->set_opls_type(iatom, value[3]);
    if (value[4])
        atom->set_oplsua_type(iatom, value[4]);
    // Reached on an accepted input even when the fields were all left empty.
    atom->set_flags(iatom, atomflag::FIXED_TYPE);
    // Closes with result 1, which is QDialog::Accepted, so a caller of exec can tell this from
    // Cancel.
    done(1);
}
