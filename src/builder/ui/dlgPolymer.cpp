// The polymer builder page.

#include "builder/ui/dlgPolymer.h"

#include "builder/polymer.h"
#include "model/atom.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace {

// The window's progress of a press of several copies: one step per copy,
// and its Cancel button stops the press.
class PressProgress : public Progress {
public:
    // The range runs from 0 to the number of copies. Window modality blocks input to the parent
    // window while yield() lets events through, so the builder page cannot start a second press in
    // the middle of the first.
    PressProgress(QWidget* parent, int copies)
        : dlg(QObject::tr("Adding monomers..."), QObject::tr("Cancel"), 0, copies, parent)
    {
        dlg.setWindowTitle(QObject::tr("Polymer Builder"));
        dlg.setWindowModality(Qt::WindowModal);
        // Qt shows the dialog only when the work is expected to outlast this many milliseconds, so
        // a quick press does not flash a window.
        dlg.setMinimumDuration(500);
    }
    void text(const QString& line) override { dlg.setLabelText(line); }
    void yield() override
    {
        // The value is reported before it is raised: three copies with one call each give 0, 1 and
        // 2. The maximum of 3 is not reached that way, which matters because QProgressDialog
        // resets and hides itself there.
        dlg.setValue(done++);
        // The build occupies the GUI thread, so waiting events are delivered here. Without that, a
        // click on Cancel might not arrive in time for stop_requested() to see it.
        QCoreApplication::processEvents();
    }
    bool stop_requested() override { return dlg.wasCanceled(); }

private:
    QProgressDialog dlg;
    int done = 0;
};

// QSettings cannot be copied, so the temporary is returned directly, which C++17 allows without a
// copy. Each caller gets its own object on the same stored settings, and that is how folders and
// filters carry over from one dialog to the next.
QSettings appSettings() { return QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")); }

// Shared by the save and the open dialog, so both list the same kind of file.
const char* kMonomerFilter = "Monomer Files (*.mono)";

}  // namespace

// Creates the widgets, wires them and lays them out, but does not call init(). Until init() runs,
// the tag labels read -1 and the angle and copies fields are empty.
dlgPolymer::dlgPolymer(QWidget* parent, Atom* a, GLWidget* g) : QWidget(parent), atom(a), glwidget(g)
{
    setObjectName(QStringLiteral("dlgPolymer"));
    s1Button = new QPushButton(tr("S"));
    e1Button = new QPushButton(tr("E"));
    s1rButton = new QPushButton(tr("SR"));
    e1rButton = new QPushButton(tr("ER"));
    s1aButton = new QPushButton(tr("SA"));
    e1aButton = new QPushButton(tr("EA"));
    // The list holds the addresses of the label pointers, so the loop can create the labels and
    // store them in the members. The text matches the -1 that marks an unset tag.
    for (QLabel** l : {&s1Txt, &e1Txt, &s1rTxt, &e1rTxt, &s1aTxt, &e1aTxt})
        *l = new QLabel(QStringLiteral("-1"));
    setMonomerFile = new QPushButton(tr("Save Monomer"));
    getStr1 = new QPushButton(tr("Get Monomer1 Filename"));
    getStr2 = new QPushButton(tr("Get Monomer2 Filename"));
    getStr3 = new QPushButton(tr("Get Monomer3 Filename"));
    mono1Txt = new QLabel;
    mono2Txt = new QLabel;
    mono3Txt = new QLabel;
    getAngle1 = new QLineEdit;
    getAngle2 = new QLineEdit;
    getAngle3 = new QLineEdit;
    setNumCopies = new QLineEdit;
    addStr1 = new QPushButton(tr("Add Monomer1"));
    addStr2 = new QPushButton(tr("Add Monomer2"));
    addStr3 = new QPushButton(tr("Add Monomer3"));

    connect(s1Button, &QPushButton::clicked, this, &dlgPolymer::set_S1);
    connect(s1rButton, &QPushButton::clicked, this, &dlgPolymer::set_S1R);
    connect(s1aButton, &QPushButton::clicked, this, &dlgPolymer::set_S1A);
    connect(e1Button, &QPushButton::clicked, this, &dlgPolymer::set_E1);
    connect(e1rButton, &QPushButton::clicked, this, &dlgPolymer::set_E1R);
    connect(e1aButton, &QPushButton::clicked, this, &dlgPolymer::set_E1A);
    connect(setMonomerFile, &QPushButton::clicked, this, &dlgPolymer::set_monomer_file);
    connect(getStr1, &QPushButton::clicked, this, &dlgPolymer::get_polymer_file1);
    connect(getStr2, &QPushButton::clicked, this, &dlgPolymer::get_polymer_file2);
    connect(getStr3, &QPushButton::clicked, this, &dlgPolymer::get_polymer_file3);
    connect(addStr1, &QPushButton::clicked, this, &dlgPolymer::build_poly1);
    connect(addStr2, &QPushButton::clicked, this, &dlgPolymer::build_poly2);
    connect(addStr3, &QPushButton::clicked, this, &dlgPolymer::build_poly3);

    auto* setup = new QGroupBox(tr("Monomer Setup"));
    auto* tags = new QGridLayout(setup);
    tags->addWidget(s1Button, 0, 0);
    tags->addWidget(s1Txt, 0, 1);
    tags->addWidget(e1Button, 0, 2);
    tags->addWidget(e1Txt, 0, 3);
    tags->addWidget(s1rButton, 1, 0);
    tags->addWidget(s1rTxt, 1, 1);
    tags->addWidget(e1rButton, 1, 2);
    tags->addWidget(e1rTxt, 1, 3);
    tags->addWidget(s1aButton, 2, 0);
    tags->addWidget(s1aTxt, 2, 1);
    tags->addWidget(e1aButton, 2, 2);
    tags->addWidget(e1aTxt, 2, 3);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(setMonomerFile);
    saveRow->addStretch();
    auto* builder = new QGroupBox(tr("Polymer Builder"));
    auto* files = new QGridLayout(builder);
    // Each path under its button: the dock is narrow and paths are long.
    files->addWidget(getStr1, 0, 0);
    files->addWidget(mono1Txt, 1, 0);
    files->addWidget(getStr2, 2, 0);
    files->addWidget(mono2Txt, 3, 0);
    files->addWidget(getStr3, 4, 0);
    files->addWidget(mono3Txt, 5, 0);
    auto* angles = new QGridLayout;
    angles->addWidget(new QLabel(tr("Dihedral Angle 1-2")), 0, 0);
    angles->addWidget(getAngle1, 0, 1);
    angles->addWidget(new QLabel(tr("Dihedral Angle 1-3")), 1, 0);
    angles->addWidget(getAngle2, 1, 1);
    angles->addWidget(new QLabel(tr("Dihedral Angle 2-3")), 2, 0);
    angles->addWidget(getAngle3, 2, 1);
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(tr("Number of Copies")));
    copies->addWidget(setNumCopies);
    copies->addStretch();
    // One under the other, so that the three captions stay readable in the
    // dock.
    auto* adds = new QVBoxLayout;
    adds->addWidget(addStr1);
    adds->addWidget(addStr2);
    adds->addWidget(addStr3);
    // Putting the nested layouts into the page's own layout gives the widgets created above a
    // parent, which the findChildren() call below depends on.
    auto* main = new QVBoxLayout(this);
    main->addWidget(setup);
    main->addLayout(saveRow);
    main->addWidget(builder);
    main->addLayout(angles);
    main->addLayout(copies);
    main->addLayout(adds);
    main->addStretch();
    // The page shares the dock's width with the narrower panels: buttons may
    // shrink to their text, and a long monomer path is cut rather than
    // widening the dock.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setMinimumWidth(24);
    for (QLabel* l : {mono1Txt, mono2Txt, mono3Txt})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLineEdit* e : {getAngle1, getAngle2, getAngle3, setNumCopies})
        e->setMinimumWidth(40);
}

// Returns the page to its starting state, members and widgets together. Nothing in the structure
// itself is touched.
void dlgPolymer::init()
{
    // -1 means that no atom is tagged. Real tags start at 1, because set_tag() stores the atom
    // index plus one.
    e1 = s1 = e1r = e1a = s1r = s1a = -1;
    numCopies = 1;
    angle1 = angle2 = angle3 = 180.0;
    file1.clear();
    file2.clear();
    file3.clear();
    // The texts matter as much as the numbers above, since each build reads the copies and the
    // angle from these fields again.
    setNumCopies->setText(QStringLiteral("1"));
    for (QLineEdit* l : {getAngle1, getAngle2, getAngle3})
        l->setText(QStringLiteral("180"));
    // Cleared labels are blank here, while set_monomer_file() writes -1 for a tag that is still
    // unset.
    for (QLabel* l : {e1Txt, e1aTxt, e1rTxt, s1Txt, s1aTxt, s1rTxt, mono1Txt, mono2Txt, mono3Txt})
        l->clear();
}

// Stores the first selected atom as a tag and shows it. Atom indices count from 0 and tags from 1,
// so index 4 is stored and shown as 5. With nothing selected, the tag and its label keep their old
// values.
void dlgPolymer::set_tag(int* tag, QLabel* label)
{
    if (atom->get_nselatom() == 0)
        return;
    // Further selected atoms are ignored; the order of the selection decides which one is tagged.
    const int i = atom->get_selatom(0);
    // The index must lie inside the store: with 10 atoms, 0 to 9 pass and give tags 1 to 10.
    if (i < 0 || i >= atom->get_natom())
        return;
    *tag = i + 1;
    label->setText(QString::number(*tag));
}

// Each slot hands set_tag() its own field and the matching label. The two must stay paired, or the
// page would show one tag and save another.
void dlgPolymer::set_S1() { set_tag(&s1, s1Txt); }
void dlgPolymer::set_S1R() { set_tag(&s1r, s1rTxt); }
void dlgPolymer::set_S1A() { set_tag(&s1a, s1aTxt); }
void dlgPolymer::set_E1() { set_tag(&e1, e1Txt); }
void dlgPolymer::set_E1R() { set_tag(&e1r, e1rTxt); }
void dlgPolymer::set_E1A() { set_tag(&e1a, e1aTxt); }

// Checks the tags, asks for a file name, saves, and then takes back the tags as the save left
// them. A problem or a cancel along the way returns before anything is written.
void dlgPolymer::set_monomer_file()
{
    monomer::Tags tags;
    tags.s = s1;
    tags.sr = s1r;
    tags.sa = s1a;
    tags.e = e1;
    tags.er = e1r;
    tags.ea = e1a;
    const QStringList problems = monomer::save_problems(*atom, tags);
    if (!problems.isEmpty()) {
        // Every problem is shown in a box of its own, before the file dialog, so the user is not
        // asked for a name while the monomer cannot be saved.
        for (const QString& p : problems)
            prompt::information(tr("Monomer Setup"), p);
        return;
    }
    // The structure save dialog's folder and filter; an existing file is
    // replaced or the save cancelled (a monomer file holds one unit).
    QSettings settings = appSettings();
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const prompt::FileChoice c = prompt::saveFile(tr("Write Monomer File"), dir,
                                                  {QString::fromLatin1(kMonomerFilter)},
                                                  QString::fromLatin1(kMonomerFilter));
    if (!c.accepted || c.name.isEmpty())
        return;
    // Stored before the overwrite question, so the folder is remembered even when the user then
    // declines to replace the file.
    settings.setValue(QStringLiteral("Save Molecule Filter"), c.filter);
    settings.setValue(QStringLiteral("Save Molecule Path"), QFileInfo(c.name).absolutePath());
    // The answer is the position in the button list: 1 is Overwrite, and anything else leaves the
    // file as it is.
    if (QFileInfo::exists(c.name) &&
        prompt::choice(tr("Write Monomer File"), tr("The file exists. Do you want to overwrite it?"),
                       {tr("Cancel"), tr("Overwrite")}, 0) != 1)
        return;
    QString error;
    // The result is kept and not acted on yet, because the tags have to be copied back after a
    // failed save too.
    const bool ok = monomer::save(*atom, tags, c.name, &error);
    // Lone pairs removed before the tagged atoms renumber the tags.
    s1 = tags.s;
    s1r = tags.sr;
    s1a = tags.sa;
    e1 = tags.e;
    e1r = tags.er;
    e1a = tags.ea;
    // All six labels are rewritten from the new values, so label and field agree again. For
    // example, a tag of 7 that the save turned into 6 is shown as 6.
    const std::pair<int, QLabel*> shown[6] = {{s1, s1Txt},   {s1r, s1rTxt}, {s1a, s1aTxt},
                                              {e1, e1Txt},   {e1r, e1rTxt}, {e1a, e1aTxt}};
    for (const auto& sh : shown)
        sh.second->setText(QString::number(sh.first));
    if (!ok)
        prompt::information(tr("Monomer Setup"), error);
}

// Asks for a monomer file and stores its name; the file is not read until a build uses it. A
// cancelled dialog returns false and leaves the earlier name and label in place.
bool dlgPolymer::get_polymer_file(std::string* file, QLabel* label)
{
    QSettings settings = appSettings();
    // The polymer dialog has its own settings keys, so opening monomers does not move the folder
    // used for saving structures.
    const QString filter = settings.value(QStringLiteral("Polymer Filter")).toString();
    const QString dir = settings.value(QStringLiteral("Polymer Path")).toString();
    const prompt::FileChoice c = prompt::openFile(tr("Read Monomer File"), dir,
                                                  {QString::fromLatin1(kMonomerFilter)}, filter);
    if (!c.accepted || c.name.isEmpty())
        return false;
    settings.setValue(QStringLiteral("Polymer Filter"), c.filter);
    settings.setValue(QStringLiteral("Polymer Path"), QFileInfo(c.name).absolutePath());
    *file = c.name.toStdString();
    label->setText(c.name);
    return true;
}

bool dlgPolymer::get_polymer_file1() { return get_polymer_file(&file1, mono1Txt); }
bool dlgPolymer::get_polymer_file2() { return get_polymer_file(&file2, mono2Txt); }
bool dlgPolymer::get_polymer_file3() { return get_polymer_file(&file3, mono3Txt); }

// Takes the field when it holds a whole number above zero, and otherwise keeps the last good
// count. After a 5, the entries "0", "-2" and "abc" all still give 5, though the field goes on
// showing what was typed.
int dlgPolymer::read_numcopies()
{
    bool ok = false;
    const int n = setNumCopies->text().trimmed().toInt(&ok);
    if (ok && n > 0)
        numCopies = n;
    return numCopies;
}

namespace {
double read_angle(QLineEdit* e)
{
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}
}  // namespace

// The assignment stores the angle in its member and yields the same value to the caller.
double dlgPolymer::read_angle1() { return angle1 = read_angle(getAngle1); }
double dlgPolymer::read_angle2() { return angle2 = read_angle(getAngle2); }
double dlgPolymer::read_angle3() { return angle3 = read_angle(getAngle3); }

// Common path of the three Add buttons: pick the file, read the copies and the angle, run the
// build with or without a progress window, report a failure and repaint.
void dlgPolymer::build_poly(int which)
{
    // which is 1, 2 or 3 and matches the number on the button; a value other than 1 or 2 selects
    // the third file.
    const std::string& file = which == 1 ? file1 : which == 2 ? file2 : file3;
    if (file.empty()) {
        prompt::information(tr("Polymer Builder"),
                            tr("Filename for monomer %1 is not set").arg(which));
        return;
    }
    const int n = read_numcopies();
    // Only the pressed button's angle is read. Fields and buttons are paired by number, so Add
    // Monomer2 uses getAngle2, the field captioned 1-3.
    const double theta = which == 1 ? read_angle1() : which == 2 ? read_angle2() : read_angle3();
    QString message;
    // own holds a progress window made here, while report is what the build uses. A Progress given
    // through set_progress() takes precedence. Without one, a window is made for two or more
    // copies, and a single copy runs with a null report.
    std::unique_ptr<PressProgress> own;
    Progress* report = progress;
    if (!report && n > 1) {
        own = std::make_unique<PressProgress>(this, n);
        report = own.get();
    }
    // The third argument is true for monomer 1 alone, so the builder can tell it from the other
    // two.
    const bool ok = polymer::add_monomer(*atom, file, which == 1, n, theta, report, &message);
    // The progress window is destroyed before a message can appear, so the two are not on screen
    // together.
    own.reset();
    if (!ok)
        prompt::information(tr("Polymer Builder"), message);
    // Repaints after a failure as well as after a success.
    if (glwidget)
        glwidget->update();
}

void dlgPolymer::build_poly1() { build_poly(1); }
void dlgPolymer::build_poly2() { build_poly(2); }
void dlgPolymer::build_poly3() { build_poly(3); }
