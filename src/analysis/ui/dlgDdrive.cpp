// The dihedral driver's dialog (dlgDdrive.h).

#include "analysis/ui/dlgDdrive.h"

#include "analysis/scans.h"
#include "analysis/ui/plotWindow.h"
#include "compute/compute.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char* const kTitle = "Dihedral Driver";
void tell(const QString& text) { prompt::information(QString::fromLatin1(kTitle), text); }
}  // namespace

// Builds and wires the widgets but fills in no torsion and checks neither "Start From" button.
// init() does both, so it has to run before the dialog is of use.
dlgDdrive::dlgDdrive(QWidget* parent, Atom* a, Compute* c, Fixed* f)
    : QDialog(parent), atom(a), compute(c), fixed(f)
{
    auto* grid = new QGridLayout;
    auto caption = [this, grid](int row, const char* text) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, 0);
    };
    caption(0, "Atom Numbers");
    caption(1, "Current Angle");
    caption(2, "Start Angle");
    caption(3, "Stop Angle");
    caption(4, "Step");
    caption(5, "Update Angle Info");
    atom_lbl1 = new QLabel(QStringLiteral("at1-at2-at3-at4"), this);
    atom_lbl2 = new QLabel(QStringLiteral("at1-at2-at3-at4"), this);
    angle1 = new QLabel(QStringLiteral("angle1"), this);
    angle2 = new QLabel(QStringLiteral("angle2"), this);
    start1 = new QLineEdit(this);
    start2 = new QLineEdit(this);
    stop1 = new QLineEdit(this);
    stop2 = new QLineEdit(this);
    step1 = new QLineEdit(this);
    step2 = new QLineEdit(this);
    getFirst = new QPushButton(QStringLiteral("Get First Angle"), this);
    getSecond = new QPushButton(QStringLiteral("Get Second Angle"), this);
    // Each array follows the caption rows from top to bottom, because the loop uses the array
    // index as the grid row. A new row needs a caption and an entry in both arrays, in the same
    // place, and a higher loop bound.
    QWidget* col1[] = {atom_lbl1, angle1, start1, stop1, step1, getFirst};
    QWidget* col2[] = {atom_lbl2, angle2, start2, stop2, step2, getSecond};
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(col1[r], r, 1);
        grid->addWidget(col2[r], r, 2);
    }
    origAng = new QRadioButton(QStringLiteral("Original Structure"), this);
    lastAng = new QRadioButton(QStringLiteral("Last Structure"), this);
    auto* from = new QHBoxLayout;
    from->addWidget(new QLabel(QStringLiteral("Start From"), this));
    from->addWidget(origAng);
    from->addWidget(lastAng);
    setJobfile = new QPushButton(QStringLiteral("Set Save Filename"), this);
    fileTxt = new QLabel(QStringLiteral("File Name for Save"), this);
    auto* file = new QHBoxLayout;
    file->addWidget(setJobfile);
    file->addWidget(fileTxt);
    calcButton = new QPushButton(QStringLiteral("Calculate"), this);
    closeButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calcButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(from);
    layout->addLayout(file);
    layout->addLayout(buttons);

    // Cancel goes through close(), so closeEvent() puts back the torsions that init() took out of
    // the store.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(getFirst, &QPushButton::clicked, this, &dlgDdrive::get_first_angle);
    connect(getSecond, &QPushButton::clicked, this, &dlgDdrive::get_second_angle);
    connect(calcButton, &QPushButton::clicked, this, &dlgDdrive::calculate);
    connect(origAng, &QRadioButton::clicked, this, &dlgDdrive::set_original);
    connect(lastAng, &QRadioButton::clicked, this, &dlgDdrive::set_last);
    connect(setJobfile, &QPushButton::clicked, this, &dlgDdrive::get_jobfile);
}

// Fills one column from the first four selected atoms, in the order they were picked; any column
// other than 1 means the second. With fewer than four it returns silently, so the button handlers
// check and tell the user first. Stop and step stay as they are, and the selection is left for the
// caller to clear.
void dlgDdrive::take(int column)
{
    const int n = atom->get_nselatom();
    if (n < 4)
        return;
    int s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = atom->get_selatom(k);
    // The label shows this angle to six significant digits while the start field gets whole
    // degrees: 59.7 is shown as 59.7 but starts the range at 60.
    const double angle = atom->dihdrl(s[0], s[1], s[2], s[3]);
    const QString atoms = QStringLiteral("%1-%2-%3-%4").arg(s[0]).arg(s[1]).arg(s[2]).arg(s[3]);
    // The start field is read as whole degrees: it gets the angle rounded.
    const QString startText = QString::number(static_cast<long>(std::lround(angle)));
    if (column == 1) {
        atom_lbl1->setText(atoms);
        angle1->setText(QString::number(angle, 'g', 6));
        start1->setText(startText);
        at11 = s[0];
        at12 = s[1];
        at13 = s[2];
        at14 = s[3];
        first = 1;
    } else {
        atom_lbl2->setText(atoms);
        angle2->setText(QString::number(angle, 'g', 6));
        start2->setText(startText);
        at21 = s[0];
        at22 = s[1];
        at23 = s[2];
        at24 = s[3];
        second = 1;
    }
}

// Fills the columns from two sources. Four selected atoms go into the first column, then one or
// two live torsions overwrite the atoms and ranges from the first column on. Those torsions move
// out of the store into `taken` until the dialog starts a run or gives them back. Three or more
// stay in the store, and calculate() then refuses to run.
void dlgDdrive::init()
{
    if (atom->get_nselatom() > 3)
        take(1);
    else
        getSecond->setEnabled(false);
    const int n = fixed->get_nfix_dihed();
    if (n == 1 || n == 2) {
        taken.clear();
        for (int t = 0; t < n; ++t) {
            Taken k{};
            fixed->get_fixed_tor_data(t, k.a[0], k.a[1], k.a[2], k.a[3], k.start, k.stop, k.step);
            int i, j, l, m;
            double ang = 0.0;
            fixed->get_fixed_tor(t, i, j, l, m, ang);
            // The cast drops the fraction, since the current angles are handed back to the store
            // as whole degrees.
            k.current = static_cast<int>(ang);
            taken.push_back(k);
            const QString atoms =
                QStringLiteral("%1-%2-%3-%4").arg(k.a[0]).arg(k.a[1]).arg(k.a[2]).arg(k.a[3]);
            if (t == 0) {
                atom_lbl1->setText(atoms);
                start1->setText(QString::number(k.start));
                stop1->setText(QString::number(k.stop));
                step1->setText(QString::number(k.step));
                first = 1;
                getSecond->setEnabled(true);
                at11 = k.a[0];
                at12 = k.a[1];
                at13 = k.a[2];
                at14 = k.a[3];
            } else {
                atom_lbl2->setText(atoms);
                start2->setText(QString::number(k.start));
                stop2->setText(QString::number(k.stop));
                step2->setText(QString::number(k.step));
                second = 1;
                at21 = k.a[0];
                at22 = k.a[1];
                at23 = k.a[2];
                at24 = k.a[3];
            }
        }
        // The store is emptied only after every torsion has been copied. If they stayed,
        // calculate() would take them for foreign restraints and refuse.
        fixed->init_fixed_tor();
    }
    if (iold == 1)
        origAng->setChecked(true);
    else
        lastAng->setChecked(true);
    setWindowTitle(QStringLiteral("Dihedral Driver Setup"));
}

void dlgDdrive::get_first_angle()
{
    if (atom->get_nselatom() < 4) {
        tell(QStringLiteral("Select Four Atoms using SelAtom"));
        return;
    }
    take(1);
    // Clearing the selection makes the next four picks a fresh set for the second torsion.
    atom->clear_selatom();
    getSecond->setEnabled(true);
}

void dlgDdrive::get_second_angle()
{
    if (atom->get_nselatom() < 4) {
        tell(QStringLiteral("Select Four Atoms using SelAtom"));
        return;
    }
    take(2);
    atom->clear_selatom();
}

void dlgDdrive::get_jobfile()
{
    bool append = false;
    // When no file is chosen, an earlier choice and its append answer stay in force.
    if (scanform::choose_save_file(compute->get_file_info(), fileTxt, append)) {
        save_output = true;
        append_first = append;
    }
}

void dlgDdrive::set_original() { iold = 1; }
void dlgDdrive::set_last() { iold = 0; }

// Checks every filled column before anything reaches the restraint store, so a refused entry
// leaves the dialog open and the store unchanged. Only then are the torsions entered, the dialog
// closed and the drive started.
void dlgDdrive::calculate()
{
    if (!first && !second)
        return;
    if (!save_output) {
        tell(QStringLiteral("The output filename must be set"));
        return;
    }
    // Ties a column's three edit fields to the members that receive their values, so one loop
    // checks both torsions alike.
    struct Fields {
        QLineEdit *start, *stop, *step;
        const char* which;
        int *vstart, *vstop, *vstep;
    };
    std::vector<Fields> cols;
    if (first)
        cols.push_back({start1, stop1, step1, "first", &start_ang1, &stop_ang1, &step_ang1});
    if (second)
        cols.push_back({start2, stop2, step2, "second", &start_ang2, &stop_ang2, &step_ang2});
    for (const Fields& c : cols) {
        if (c.start->text().isEmpty()) {
            tell(QStringLiteral("A start angle is required"));
            return;
        }
        if (c.stop->text().isEmpty()) {
            tell(QStringLiteral("A final angle is required"));
            return;
        }
        if (c.step->text().isEmpty()) {
            tell(QStringLiteral("A step size is required"));
            return;
        }
        const QString which = QString::fromLatin1(c.which);
        int st = 0, sp = 0, sz = 0;
        const std::pair<QLineEdit*, const char*> named[] = {
            {c.start, "start angle"}, {c.stop, "stop angle"}, {c.step, "step size"}};
        int* values[] = {&st, &sp, &sz};
        for (int k = 0; k < 3; ++k)
            if (!scanform::read_whole(named[k].first, *values[k])) {
                tell(QStringLiteral("The %1 of the %2 torsion must be a whole number of degrees")
                         .arg(QString::fromLatin1(named[k].second), which));
                return;
            }
        // drive_dihedrals() returns without a message when a range has no points, so the user is
        // told here. For example, 0 to 90 in steps of -30 gives a quotient of -3 and no points.
        // Equal start and stop pass with a step of either sign and give one point.
        if (sz == 0) {
            tell(QStringLiteral("The step size of the %1 torsion must not be zero").arg(which));
            return;
        }
        if (st < sp && sz < 0) {
            tell(QStringLiteral(
                "The stop angle is greater than the start angle but the step size is less than "
                "zero"));
            return;
        }
        if (sp < st && sz > 0) {
            tell(QStringLiteral(
                "The stop angle is less than the start angle but the step size is greater than "
                "zero"));
            return;
        }
        *c.vstart = st;
        *c.vstop = sp;
        *c.vstep = sz;
    }
    // The drive treats every live torsion as a driven one, so a restraint left here would be
    // counted among them.
    if (fixed->get_nfix_dihed() > 0) {
        tell(QStringLiteral("Torsion restraints are set: the driven torsions cannot be held "
                            "beside them. Remove them under Mark, Fix Torsions first"));
        return;
    }
    // Entered first, this is torsion 0, which drive_dihedrals() steps in its outer loop.
    if (first)
        fixed->set_fixed_tor_data(at11, at12, at13, at14, start_ang1, stop_ang1, step_ang1);
    if (second)
        fixed->set_fixed_tor_data(at21, at22, at23, at24, start_ang2, stop_ang2, step_ang2);
    // Set before done() so that give_back() does nothing from here on and the old torsions cannot
    // return beside the driven ones.
    ran = true;
    done(1);
    // The callable holds `this`, so the dialog must still exist when the runner calls it. Without
    // a runner the whole drive runs inside this call.
    if (runner)
        runner([this] { ddriver(); });
    else
        ddriver();
}

void dlgDdrive::ddriver()
{
    const int n = fixed->get_nfix_dihed();
    if (n != 1 && n != 2)
        return;
    const scans::Outcome out =
        scans::drive_dihedrals(compute, fixed, iold == 1, scans::SaveFile{append_first}, progress);
    // Only the number of recorded points decides: a run stopped early still gets its plot, while
    // one that failed in the set-up gets none.
    if (out.points == 0)
        return;
    plotDialog = new plotWindowDialog(this, fixed, 0);
    if (n == 2)
        plotDialog->set_plot_type(1);
    plotDialog->show();
}

// Undoes init() when the dialog is left without a run. It also holds back if torsions have been
// set meanwhile, so the old ones are not added to them.
void dlgDdrive::give_back()
{
    if (ran || taken.empty() || fixed->get_nfix_dihed() != 0)
        return;
    for (const Taken& k : taken)
        fixed->set_fixed_tor_data(k.a[0], k.a[1], k.a[2], k.a[3], k.start, k.stop, k.step);
    // The current angles are not among the arguments of set_fixed_tor_data(), so they are restored
    // separately.
    if (!taken.empty())
        fixed->set_current_ang1(taken[0].current);
    if (taken.size() > 1)
        fixed->set_current_ang2(taken[1].current);
    taken.clear();
}

// QDialog::closeEvent() calls reject() on a visible dialog, so give_back() can run twice. The
// second call finds `taken` empty and returns.
void dlgDdrive::closeEvent(QCloseEvent* event)
{
    give_back();
    QDialog::closeEvent(event);
}

// Escape arrives here without a close event, so this path has to restore the torsions too.
void dlgDdrive::reject()
{
    give_back();
    QDialog::reject();
}
