// The grid-search dialog.

#include "confsearch/ui/dlgGridSearch.h"

#include "confsearch/ctkf_select.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "perception/rings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cmath>

// Gathers the settings of a grid search and starts it. Bonds enter bondData from the whole
// molecule or from the bonds picked in the view; both routes pass through qualifies, and
// update_bondList redraws the list and the structure count afterwards. The step, window and
// comparison choice stay in the dialog until finishDialog checks them and copies them to the
// engine, while getJobName writes the file names to the engine at once. finishDialog then closes
// the dialog and starts the job through runner, or directly when no runner is set.
dlgGridSearch::dlgGridSearch(QWidget* parent, Atom* a, Ctkf* c, Compute* comp)
    : QDialog(parent), atom(a), compute(comp), ctkf(c)
{
    setObjectName(QStringLiteral("dlgGridSearch"));
    // Initialising would change the engine's state under a running search, so it is done only when
    // the engine is idle.
    if (!ctkf->is_running())
        ctkf->initialize_ctkf();
    closeButton = new QPushButton(tr("Cancel"), this);
    setJobName = new QPushButton(tr("Set Job File"), this);
    selectAll = new QPushButton(tr("All Rotatable Bonds"), this);
    selectAtoms = new QPushButton(tr("Selected Bonds"), this);
    deleteTor = new QPushButton(tr("Delete Selected Bond"), this);
    setupQueries = new QPushButton(tr("Setup Queries"), this);
    listBonds = new QListView(this);
    model = new QStringListModel(this);
    listBonds->setModel(model);
    thirtyButton = new QRadioButton(QStringLiteral("30"), this);
    sixtyButton = new QRadioButton(QStringLiteral("60"), this);
    onetwentyButton = new QRadioButton(QStringLiteral("120"), this);
    // Agrees with the default bond_res of 60. setChecked does not emit clicked, so setRes60 is not
    // called here.
    sixtyButton->setChecked(true);
    auto* steps = new QButtonGroup(this);
    for (QRadioButton* b : {thirtyButton, sixtyButton, onetwentyButton})
        steps->addButton(b);
    inclAlkeneButton = new QCheckBox(tr("Incl Alkene"), this);
    inclAmideButton = new QCheckBox(tr("Incl Amide"), this);
    numConformer = new QLabel(QStringLiteral("0"), this);
    jobName = new QLabel(tr("not set"), this);
    eWindow = new QLineEdit(QString::number(ewin, 'g', 6), this);
    eWindow->setObjectName(QStringLiteral("eWindow"));
    runJob = new QPushButton(tr("Run Grid Search"), this);

    auto* box = new QVBoxLayout(this);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(listBonds);
    auto* c1 = new QVBoxLayout;
    c1->addWidget(selectAll);
    c1->addWidget(selectAtoms);
    c1->addWidget(deleteTor);
    auto* checks = new QHBoxLayout;
    checks->addWidget(inclAlkeneButton);
    checks->addWidget(inclAmideButton);
    c1->addLayout(checks);
    r1->addLayout(c1);
    box->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(tr("Bond Resolution"), this));
    r2->addWidget(thirtyButton);
    r2->addWidget(sixtyButton);
    r2->addWidget(onetwentyButton);
    box->addLayout(r2);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(tr("Number of Structures"), this), 0, 0);
    g->addWidget(numConformer, 0, 1);
    g->addWidget(new QLabel(tr("Energy Window"), this), 1, 0);
    g->addWidget(eWindow, 1, 1);
    g->addWidget(setJobName, 2, 0);
    g->addWidget(jobName, 2, 1);
    g->addWidget(setupQueries, 3, 0);
    box->addLayout(g);
    box->addStretch();
    auto* comp_box = new QGroupBox(tr("Compare By:"), this);
    // With the group box as their parent, Qt keeps these two exclusive as a pair of their own,
    // apart from the step buttons.
    compRmsd = new QRadioButton(tr("RMSD"), comp_box);
    compInertia = new QRadioButton(tr("Moments of Inertia"), comp_box);
    compRmsd->setChecked(true);
    auto* cl = new QHBoxLayout(comp_box);
    cl->addWidget(compRmsd);
    cl->addWidget(compInertia);
    box->addWidget(comp_box);
    auto* r3 = new QHBoxLayout;
    r3->addStretch();
    r3->addWidget(runJob);
    r3->addWidget(closeButton);
    r3->addStretch();
    box->addLayout(r3);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(setJobName, &QPushButton::clicked, this, &dlgGridSearch::getJobName);
    connect(selectAll, &QPushButton::clicked, this, &dlgGridSearch::get_all_bonds);
    connect(selectAtoms, &QPushButton::clicked, this, &dlgGridSearch::update_bonds);
    connect(deleteTor, &QPushButton::clicked, this, &dlgGridSearch::delete_bond);
    connect(thirtyButton, &QRadioButton::clicked, this, &dlgGridSearch::setRes30);
    connect(sixtyButton, &QRadioButton::clicked, this, &dlgGridSearch::setRes60);
    connect(onetwentyButton, &QRadioButton::clicked, this, &dlgGridSearch::setRes120);
    // Both slots flip their flag instead of reading the box. That stays in step because box and
    // flag start off together and setChecked does not emit clicked.
    connect(inclAlkeneButton, &QCheckBox::clicked, this, &dlgGridSearch::addAlkene);
    connect(inclAmideButton, &QCheckBox::clicked, this, &dlgGridSearch::addAmide);
    connect(compRmsd, &QRadioButton::clicked, this, &dlgGridSearch::setCompRmsd);
    connect(compInertia, &QRadioButton::clicked, this, &dlgGridSearch::setCompInertia);
    connect(setupQueries, &QPushButton::clicked, this, &dlgGridSearch::setupQuery);
    connect(runJob, &QPushButton::clicked, this, &dlgGridSearch::finishDialog);
}

// Runs the cheap index and neighbour tests first, then the ring, type and methyl tests. An atom
// with a single attachment fails, since turning a bond to it moves nothing else.
bool dlgGridSearch::qualifies(int a, int b) const
{
    const int n = atom->get_natom();
    if (a < 0 || b < 0 || a >= n || b >= n || a == b)
        return false;
    if (atom->count_attachments(a) <= 1 || atom->count_attachments(b) <= 1)
        return false;
    // Pairs are stored with the lower index first, so 7-4 and 4-7 both become 4 7 and the
    // duplicate test below needs one comparison.
    const int ia = std::min(a, b), ib = std::max(a, b);
    if (atom->get_atomnum(ia) < 3 || atom->get_atomnum(ib) < 3)
        return false;
    for (const BondData& d : bondData)
        if (d.ia == ia && d.ib == ib)
            return false;
    if (ctkfselect::in_one_ring(atom, ia, ib))
        return false;
    const int ta = atom->get_tkf_type(ia), tb = atom->get_tkf_type(ib);
    if (!inclAmide && ((ta == 3 && tb == 9) || (ta == 9 && tb == 3)))
        return false;
    // A methyl end is four attachments of which three are hydrogens. Turning it gives no new
    // heavy-atom shape: in butane with its hydrogens, only the central carbon-carbon bond passes.
    auto methyl = [this](int x) {
        if (atom->count_attachments(x) != 4)
            return false;
        int h = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(x, s);
            if (j >= 0 && atom->get_atomnum(j) == 1)
                ++h;
        }
        return h == 3;
    };
    return !methyl(ia) && !methyl(ib);
}

// Adds to bondData without clearing it. Each bond is met from both of its ends; because a match is
// stored at once, qualifies refuses it the second time.
void dlgGridSearch::find_bonds()
{
    const int limit = inclAlkene ? 2 : 1;
    atom->rings->find_large_rings();
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->count_attachments(i) <= 1)
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j < 0 || atom->get_bo(i, s) > limit || !qualifies(i, j))
                continue;
            bondData.push_back({std::min(i, j), std::max(i, j), bond_res});
        }
    }
}

void dlgGridSearch::update_bondList()
{
    QStringList rows;
    for (const BondData& d : bondData)
        rows << QStringLiteral("%1 %2").arg(d.ia).arg(d.ib);
    model->setStringList(rows);
    // Each bond takes 360 / bond_res positions, and the positions multiply. At 60 degrees three
    // bonds give 6 * 6 * 6 = 216; at 30 degrees they give 12 * 12 * 12 = 1728.
    const double count = std::pow(360 / bond_res, static_cast<double>(bondData.size()));
    numConformer->setText(QString::number(count, 'g', 5));
}

void dlgGridSearch::getJobName()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    int type = 0;
    const QString name = ctkf->finfo->get_writefileName(
        QStringLiteral("Set Gridsearch Output Name"), {Finfo::ftype_to_filter(ftype::SDF)}, &type);
    if (name.isEmpty())
        return;
    std::string path = name.toStdString();
    // The dot is looked for after the last slash, so a dot in a folder name does not count as an
    // extension: /my.dir/run becomes /my.dir/run.grid.
    const std::size_t slash = path.rfind('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        path += ".grid";
    ctkf->jobfile = path;
    ctkf->jobname = Ctkf::job_base(path);
    ctkf->finame = path;
    ctkf->foname = Ctkf::job_stem(path) + "1.sdf";
    ctkf->foname2 = Ctkf::job_stem(path) + "2.sdf";
    jobName->setText(QString::fromStdString(ctkf->jobname));
}

// The list is emptied first because qualifies refuses bonds that are already in it.
void dlgGridSearch::get_all_bonds()
{
    bondData.clear();
    find_bonds();
    update_bondList();
}

// Adds the picked bonds to those already listed; picks that do not qualify are passed over without
// a message.
void dlgGridSearch::update_bonds()
{
    for (int k = 0; k < atom->get_nselbnd(); ++k) {
        const Atom::SelBond b = atom->get_selbnd(k);
        if (qualifies(b.ia, b.ib))
            bondData.push_back({std::min(b.ia, b.ib), std::max(b.ia, b.ib), bond_res});
    }
    update_bondList();
}

void dlgGridSearch::delete_bond()
{
    const QModelIndex i = listBonds->currentIndex();
    if (!i.isValid() || i.row() >= static_cast<int>(bondData.size()))
        return;
    // The atom pair is read back from the row's text and looked up in bondData, so the text must
    // keep the two numbers first, as update_bondList writes them.
    const QStringList parts = model->stringList().at(i.row()).simplified().split(QLatin1Char(' '));
    if (parts.size() < 2)
        return;
    const int a = parts[0].toInt(), b = parts[1].toInt();
    for (auto it = bondData.begin(); it != bondData.end(); ++it)
        if (it->ia == a && it->ib == b) {
            bondData.erase(it);
            break;
        }
    update_bondList();
}

void dlgGridSearch::set_res(int r)
{
    bond_res = r;
    if (!bondData.empty())
        update_bondList();
}

// A filled list is rebuilt from the whole molecule under the new rule, which replaces bonds the
// user had picked or removed by hand. An empty list stays empty.
void dlgGridSearch::addAlkene()
{
    inclAlkene = !inclAlkene;
    if (!bondData.empty())
        get_all_bonds();
}

void dlgGridSearch::addAmide()
{
    inclAmide = !inclAmide;
    if (!bondData.empty())
        get_all_bonds();
}

void dlgGridSearch::setupQuery()
{
    if (!dlgQuery)
        dlgQuery = new dlgCtkfQueries(this, atom, ctkf);
    dlgQuery->show();
    dlgQuery->raise();
    dlgQuery->activateWindow();
}

void dlgGridSearch::finishDialog()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    if (bondData.empty())
        return;
    if (ctkf->jobfile.empty()) {
        prompt::information(QStringLiteral("Search Dialog"),
                            QStringLiteral("You must set the Job File before running!"));
        return;
    }
    bool ok = false;
    const double w = eWindow->text().trimmed().toDouble(&ok);
    if (!ok || !(w > 0.0)) {
        prompt::information(QStringLiteral("Search Dialog"),
                            QStringLiteral("The energy window must be a number above 0."));
        return;
    }
    // The outer atom of each end: its first other neighbour that is no
    // hydrogen, else its first other neighbour.
    auto outer = [this](int end, int other) {
        int first = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(end, s);
            if (j < 0 || j == other)
                continue;
            // Remembers a fallback, which may be a hydrogen, in case the end has no heavier
            // neighbour. qualifies asked for more than one attachment, so such a neighbour is
            // expected.
            if (first < 0)
                first = j;
            if (atom->get_atomnum(j) >= 2)
                return j;
        }
        return first;
    };
    // Each dihedral runs outer atom, ia, ib, outer atom. For a chain 0-1-2-3 the bond 1 2 becomes
    // 0 1 2 3. The old list is cleared so that a second run does not add to it.
    ctkf->grid_dihed.clear();
    for (const BondData& d : bondData)
        ctkf->grid_dihed.push_back({outer(d.ia, d.ib), d.ia, d.ib, outer(d.ib, d.ia)});
    ctkf->ewindow = ctkf->ewindow2 = w;
    if (compMethod == 2)
        ctkf->set_ctkf_comp(6);
    // The runner, engine pointer and step are copied to locals, and the job captures no dialog
    // member, so it can still run if the dialog is gone after done.
    const CtkfRunner run = runner;
    done(1);
    Ctkf* c = ctkf;
    const int res = bond_res;
    auto job = [c, res] { c->grid_search(res); };
    if (run)
        run(job);
    else
        job();
}
