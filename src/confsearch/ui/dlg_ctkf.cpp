// The conformational-search dialogs and the progress panel.

#include "confsearch/ui/dlg_ctkf.h"

#include "confsearch/ctkf_select.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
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

#include <algorithm>

namespace {

// Edits the settings of a conformational search and shows its progress, with the shared Ctkf
// engine as the common store. The setup dialog opens the ring, bond, comparison, query and option
// dialogs, which write their results into the engine; the setup dialog then reads counts and names
// back from it. Slots that would change a search under way first call ctkf_refuse_while_running. A
// run starts by copying the runner, closing the setup dialog and passing on a job that holds just
// the engine pointer. While it runs, the progress panel copies engine counters to its labels and
// sends stop codes back.
QString num(double v) { return QString::number(v, 'g', 6); }

// Text that is no number gives 0, so callers cannot tell it from a typed 0. They rely on their
// range checks to turn it away, as apply_window does with its test for more than 1.
double to_number(const QString& s)
{
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Returns -1 when the view has no current row; callers test for that before they use the row as an
// index.
int current_row(QListView* v)
{
    const QModelIndex i = v->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void info(QWidget* parent, const QString& title, const QString& text)
{
    (void)parent;
    prompt::information(title, text);
}

}  // namespace

// Returns true when the caller must give up, after telling the user why. A null engine counts as
// not running, so the caller goes on and has to cope with the null itself.
bool ctkf_refuse_while_running(QWidget* parent, const Ctkf* ctkf)
{
    if (!ctkf || !ctkf->is_running())
        return false;
    info(parent, QStringLiteral("Search Dialog"),
         QStringLiteral("A search is running. Stop it or let it finish first."));
    return true;
}

// ================================================================ progress panel

dlgCtkfAbort::dlgCtkfAbort(QWidget* parent, Ctkf* c) : QWidget(parent), ctkf(c)
{
    setObjectName(QStringLiteral("dlgCtkfAbort"));
    setWindowTitle(tr("Conformational Search Progress"));
    // captions and values are parallel tables: row r of one belongs to row r of the other. A new
    // row needs an entry at the same place in both, and the size 13 changed here and in the loop.
    static const char* captions[13] = {"Jobname",     "Num Minim",      "Num Found",
                                       "Energy Current", "Result",      "Energy Minim",
                                       "Nsf Low",     "Nsf Found",      "Method",
                                       "Num Duplicates", "Max Num Duplicates", "Last Found",
                                       "Rate"};
    QLabel** values[13] = {&jobname, &neminim, &nfound, &eCurrent, &reject, &eminim, &nsflow,
                           &nsfound, &method,  &ndupl,  &maxdupl,  &lastk,  &rate};
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Conformational Search Progress"), this);
    title->setWordWrap(true);
    box->addWidget(title);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 13; ++r) {
        // The value label starts with the caption as its text and also takes it as object name, so
        // a changed caption changes the name under which the label can be found.
        str1[r] = new QLabel(tr(captions[r]), this);
        *values[r] = new QLabel(tr(captions[r]), this);
        (*values[r])->setObjectName(QString::fromLatin1(captions[r]));
        // The values may be narrower than their first text, the captions.
        (*values[r])->setMinimumWidth(60);
        grid->addWidget(str1[r], r, 0);
        grid->addWidget(*values[r], r, 1);
    }
    box->addLayout(grid);
    stopRule = new QLabel(this);
    stopRule->setObjectName(QStringLiteral("Stop Rule"));
    stopRule->setWordWrap(true);
    box->addWidget(stopRule);
    auto* row = new QHBoxLayout;
    process = new QPushButton(tr("Process Job"), this);
    stop = new QPushButton(tr("Stop Job"), this);
    row->addWidget(process);
    row->addWidget(stop);
    box->addLayout(row);
    box->addStretch();
    jobname->setText(QString::fromStdString(ctkf->jobname));
    connect(stop, &QPushButton::clicked, this, &dlgCtkfAbort::stop_job);
    connect(process, &QPushButton::clicked, this, &dlgCtkfAbort::process_job);
}

void dlgCtkfAbort::show_panel()
{
    show();
    raise();
    activateWindow();
}

// Turns the engine's result code into a label: 0 gives Kept, 1 gives Ident, 10 gives the last
// text. A code outside 0 to 10 gives an empty string and does not index the table.
QString dlgCtkfAbort::result_text(int code)
{
    static const char* texts[] = {"Kept",
                                  "Ident",
                                  "Rej Energy",
                                  "R; Epimer",
                                  "R; Constrained Dist",
                                  "R; Constrained Tor",
                                  "R; Double Bond Isomer",
                                  "R; Numerical Isomer",
                                  "R; Enantiomer",
                                  "R; Hybridization",
                                  "R; Energy too High"};
    return code >= 0 && code <= 10 ? QString::fromLatin1(texts[code]) : QString();
}

// Copies the engine's counters to the labels, then lets Qt handle waiting events. It also writes
// to the engine: maxdupl is kept up to date here.
void dlgCtkfAbort::update_abort()
{
    jobname->setText(QString::fromStdString(ctkf->jobname));
    neminim->setText(QString::number(ctkf->neminim));
    nfound->setText(QString::number(ctkf->nfound));
    eCurrent->setText(num(ctkf->ecurrent));
    reject->setText(result_text(ctkf->isitdupl));
    eminim->setText(num(ctkf->eminim));
    nsflow->setText(QString::number(ctkf->nsflow));
    // nsflow is used as an index into nsfound, so it is checked against the table size first; an
    // index outside it shows 0.
    const int f = ctkf->nsflow >= 0 && ctkf->nsflow < Ctkf::MAXCONF ? ctkf->nsfound[ctkf->nsflow]
                                                                      : 0;
    nsfound->setText(QString::number(f));
    method->setText(ctkf->smethod == 1 ? QStringLiteral("Bonds") : QStringLiteral("Cart"));
    ndupl->setText(QString::number(ctkf->ndupl));
    // Keeps the longest run of duplicates seen at any refresh. The label then shows it against the
    // limit, for instance 12/50 when kdup is 50.
    if (ctkf->ndupl > ctkf->maxdupl)
        ctkf->maxdupl = ctkf->ndupl;
    maxdupl->setText(QStringLiteral("%1/%2").arg(ctkf->maxdupl).arg(ctkf->kdup));
    lastk->setText(QString::number(ctkf->nlastk));
    // Percentage of minimisations that gave a conformer: 25 found in 200 shows 12.5. Before the
    // first minimisation the divisor is 0, so the rate is set to 0.
    rate->setText(num(ctkf->neminim > 0 ? 100.0 * ctkf->nfound / ctkf->neminim : 0.0));
    stopRule->setText(ctkf->stop_rule);
    // Repaints the panel and delivers clicks when the search runs on this same thread. Slots such
    // as stop_job can therefore run inside this call, before update_abort returns.
    QCoreApplication::processEvents();
}

// Stopping is a request: the slot hands the engine a code and returns, and does not wait for the
// search to end. process_job works the same way with another code.
void dlgCtkfAbort::stop_job() { ctkf->set_ctkf_abort(99); }
void dlgCtkfAbort::process_job() { ctkf->set_ctkf_abort(97); }

// ================================================================ options

dlgCtkfOptions::dlgCtkfOptions(QWidget* parent, Ctkf* c) : QDialog(parent), ctkf(c)
{
    setObjectName(QStringLiteral("dlgCtkfOptions"));
    closeButton = new QPushButton(tr("Close"), this);
    defButton = new QPushButton(tr("Defaults"), this);
    checkChiral = new QCheckBox(tr("Check Chirality"), this);
    checkBstereo = new QCheckBox(tr("Check Double Bond Stereochemistry"), this);
    // Makes a caption and its edit field in one go. The caption text is also the field's object
    // name, so rewording it renames the field.
    auto pair = [this](QLabel*& l, QLineEdit*& e, const char* text) {
        l = new QLabel(tr(text), this);
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(text));
    };
    pair(bTemp, bTemp_txt, "Boltzmann Temperature");
    pair(cutDist, cutDist_txt, "Min Cutoff Distance");
    pair(cutEnergy, cutEnergy_txt, "Min Cutoff Energy");
    stopSetup = new QLabel(tr("Stop Criteria"), this);
    pair(sMin, sMin_txt, "Emin found x Times");
    pair(duplConf, duplConf_txt, "Duplicate Conf found x Times");
    pair(minMinimize, minMinimize_txt, "Min # Conf Minimized");
    pair(maxSearch, maxSearch_txt, "Max # Conf Minimized");
    pair(noLower, noLower_txt, "Stop if No Lower Emin in x Minimized");
    auto* box = new QVBoxLayout(this);
    box->addWidget(checkChiral);
    box->addWidget(checkBstereo);
    auto* g1 = new QGridLayout;
    int r = 0;
    // The loop copies the label and field pointers, so the pair calls above must have filled them
    // first.
    for (auto [l, e] : {std::pair{bTemp, bTemp_txt}, {cutDist, cutDist_txt}, {cutEnergy, cutEnergy_txt}}) {
        g1->addWidget(l, r, 0);
        g1->addWidget(e, r++, 1);
    }
    box->addLayout(g1);
    box->addWidget(stopSetup);
    auto* g2 = new QGridLayout;
    r = 0;
    for (auto [l, e] : {std::pair{sMin, sMin_txt}, {duplConf, duplConf_txt},
                        {minMinimize, minMinimize_txt}, {maxSearch, maxSearch_txt},
                        {noLower, noLower_txt}}) {
        g2->addWidget(l, r, 0);
        g2->addWidget(e, r++, 1);
    }
    box->addLayout(g2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(closeButton);
    row->addWidget(defButton);
    box->addLayout(row);
    connect(closeButton, &QPushButton::clicked, this, &dlgCtkfOptions::get_options);
    connect(defButton, &QPushButton::clicked, this, &dlgCtkfOptions::set_defaults);
    connect(checkChiral, &QCheckBox::clicked, this, &dlgCtkfOptions::check_chiral);
    connect(checkBstereo, &QCheckBox::clicked, this, &dlgCtkfOptions::check_hbond);
    // Runs last, once the fields exist, so that the dialog opens with the engine's current values.
    update_options();
}

// Loads the widgets from the engine. num keeps six significant digits, so a longer value comes
// back rounded if get_options later reads the unchanged field.
void dlgCtkfOptions::update_options()
{
    // setChecked does not emit clicked, so check_chiral is not called and the engine flag is not
    // flipped while the box is being loaded.
    checkChiral->setChecked(ctkf->check_epimer);
    checkBstereo->setChecked(ctkf->check_bstereo);
    bTemp_txt->setText(num(ctkf->boltz));
    cutDist_txt->setText(num(ctkf->crmsa));
    cutEnergy_txt->setText(num(ctkf->ermsa));
    sMin_txt->setText(QString::number(ctkf->kstop));
    duplConf_txt->setText(QString::number(ctkf->kdup));
    minMinimize_txt->setText(QString::number(ctkf->kmin));
    maxSearch_txt->setText(QString::number(ctkf->max_search));
    noLower_txt->setText(QString::number(ctkf->knew));
}

// Applies the edit fields when Close is pressed; dismissing the window another way leaves them
// unread. A field outside its range is passed over without a message and the engine keeps its
// former value.
void dlgCtkfOptions::get_options()
{
    const double t = to_number(bTemp_txt->text());
    if (t > 0.5)
        ctkf->boltz = t;
    const double d = to_number(cutDist_txt->text());
    // Both ends are excluded: 0.25 is taken, while 0.1 and 5 are not. Unreadable text arrives as 0
    // and fails the same test.
    if (d > 0.1 && d < 5)
        ctkf->crmsa = d;
    const double e = to_number(cutEnergy_txt->text());
    if (e > 0.001 && e < 5)
        ctkf->ermsa = e;
    // The cast drops the fraction, so 2.9 becomes 2 and 0.9 becomes 0, which the test then turns
    // away.
    const int ks = static_cast<int>(to_number(sMin_txt->text()));
    if (ks > 0)
        ctkf->kstop = ks;
    ctkf->kdup = static_cast<int>(to_number(duplConf_txt->text()));
    const int km = static_cast<int>(to_number(minMinimize_txt->text()));
    if (km >= 1 && km <= 9999)
        ctkf->kmin = km;
    const int mx = static_cast<int>(to_number(maxSearch_txt->text()));
    if (mx > 0)
        ctkf->max_search = mx;
    // 0 switches the rule off.
    const int nl = static_cast<int>(to_number(noLower_txt->text()));
    if (nl >= 0)
        ctkf->knew = nl;
    done(QDialog::Accepted);
}

// Writes the defaults straight into the engine and then reloads the widgets from it. They take
// effect at once, without waiting for Close.
void dlgCtkfOptions::set_defaults()
{
    ctkf->check_epimer = ctkf->check_bstereo = true;
    ctkf->boltz = 300;
    ctkf->crmsa = 0.25;
    ctkf->ermsa = 0.1;
    ctkf->kstop = 5;
    ctkf->kdup = 50;
    ctkf->kmin = 50;
    ctkf->max_search = 3000;
    ctkf->knew = 1000;
    update_options();
}

// Acts on the engine at once, unlike the edit fields. Flipping stays right as long as box and flag
// agree beforehand, which update_options sees to.
void dlgCtkfOptions::check_chiral() { ctkf->check_epimer = !ctkf->check_epimer; }
// Despite its name, this flips check_bstereo, the flag behind the double bond box.
void dlgCtkfOptions::check_hbond() { ctkf->check_bstereo = !ctkf->check_bstereo; }

// ================================================================ compare options

dlgCtkfCompareOpt::dlgCtkfCompareOpt(QWidget* parent, Atom* a, Ctkf* c)
    : QDialog(parent), atom(a), ctkf(c)
{
    setObjectName(QStringLiteral("dlgCtkfCompareOpt"));
    nonVolatile = new QRadioButton(tr("Compare all NonVolatile Atoms"), this);
    selectedAtoms = new QRadioButton(tr("Compare Selected Atoms"), this);
    numIsomers = new QRadioButton(tr("Compare Numerical Isomers"), this);
    update = new QPushButton(tr("Update Atoms"), this);
    closeButton = new QPushButton(tr("Close"), this);
    atom_txt = new QLabel(tr("Use selA to select Atoms then Update"), this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(nonVolatile);
    box->addWidget(selectedAtoms);
    box->addWidget(numIsomers);
    auto* row = new QHBoxLayout;
    row->addWidget(atom_txt);
    row->addWidget(update);
    box->addLayout(row);
    box->addWidget(closeButton);
    (ctkf->comp == 5 ? selectedAtoms : ctkf->comp == 3 ? numIsomers : nonVolatile)
        ->setChecked(true);
    // Connected after the initial button is set. Since setChecked does not emit clicked anyway,
    // opening the dialog leaves comp unchanged.
    connect(nonVolatile, &QRadioButton::clicked, this, &dlgCtkfCompareOpt::compare_nonvolatile);
    connect(selectedAtoms, &QRadioButton::clicked, this, &dlgCtkfCompareOpt::compare_select);
    connect(numIsomers, &QRadioButton::clicked, this, &dlgCtkfCompareOpt::compare_Numisomers);
    connect(update, &QPushButton::clicked, this, &dlgCtkfCompareOpt::update_atoms);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void dlgCtkfCompareOpt::compare_nonvolatile()
{
    if (!ctkf_refuse_while_running(this, ctkf))
        ctkf->comp = 0;
}

// Mode 5 needs a stored atom list, so it is set only when ncompatoms is not 0. Otherwise the user
// is told how to fill the list, and both comp and the radio button go back to the nonvolatile
// choice.
void dlgCtkfCompareOpt::compare_select()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    if (ctkf->ncompatoms != 0) {
        ctkf->comp = 5;
        return;
    }
    info(this, QStringLiteral("Comare Options"),
         QStringLiteral("No comparison atoms found. Use SELA to select atoms and then the Update "
                        "button"));
    ctkf->comp = 0;
    nonVolatile->setChecked(true);
}

void dlgCtkfCompareOpt::compare_Numisomers()
{
    if (!ctkf_refuse_while_running(this, ctkf))
        ctkf->comp = 3;
}

// Replaces the engine's comparison atoms with the current selection; it does not add to them. It
// does not switch the mode either: compare_select does that, and needs this list to be filled
// first.
void dlgCtkfCompareOpt::update_atoms()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    // The table holds 50 atoms: a larger selection is refused whole.
    if (atom->get_nselatom() > Ctkf::MAXCOMP) {
        info(this, QStringLiteral("Comare Options"),
             QStringLiteral("At most %1 comparison atoms can be used; %2 are selected.")
                 .arg(Ctkf::MAXCOMP)
                 .arg(atom->get_nselatom()));
        return;
    }
    // The count is reset and the table filled with -1, so that no atoms of a longer earlier list
    // remain behind the new ones. Three atoms after ten leave three indices followed by -1.
    ctkf->ncompatoms = 0;
    ctkf->comp_atoms.fill(-1);
    QString text;
    for (int k = 0; k < atom->get_nselatom(); ++k) {
        ctkf->comp_atoms[ctkf->ncompatoms++] = atom->get_selatom(k);
        text += QString::number(atom->get_selatom(k)) + QLatin1Char(' ');
    }
    atom_txt->setText(text);
    // The selection is used up here, so the next pick starts from nothing. The text has to be
    // built before this call, since it reads the same selection.
    atom->clear_selatom();
}

// ================================================================ rings

dlgCtkfRings::dlgCtkfRings(std::vector<std::vector<int>> rings, QWidget* parent, Atom* a, Ctkf* c)
    : QDialog(nullptr), atom(a), ctkf(c), local_ratom(std::move(rings))
{
    (void)parent;
    setObjectName(QStringLiteral("dlgCtkfRings"));
    ringsList = new QLabel(tr("List of Rings - Size and Atom numbers"), this);
    listView = new QListView(this);
    model = new QStringListModel(this);
    QStringList rows;
    // Rows are added in the order of local_ratom, which lets selectRing use the row number as an
    // index into it.
    for (const auto& r : local_ratom)
        rows << ring_text(r);
    model->setStringList(rows);
    listView->setModel(model);
    addButton = new QPushButton(tr("Add"), this);
    searchList = new QLabel(tr("Rings to Search"), this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(ringsList);
    auto* row = new QHBoxLayout;
    row->addWidget(listView);
    row->addWidget(addButton);
    box->addLayout(row);
    box->addWidget(searchList);
    auto* grid = new QGridLayout;
    static const char* caps[4] = {"First Ring ", "Second Ring", "Third Ring", "Fourth Ring"};
    for (int s = 0; s < 4; ++s) {
        ringCaption[s] = new QLabel(tr(caps[s]), this);
        grid->addWidget(ringCaption[s], s, 0);
        for (int f = 0; f < 4; ++f) {
            fields[s][f] = new QLineEdit(this);
            grid->addWidget(fields[s][f], s, 1 + f);
        }
        del[s] = new QPushButton(QStringLiteral("Del%1").arg(s + 1), this);
        grid->addWidget(del[s], s, 5);
        // s is captured by value because the button is clicked long after the loop has ended; each
        // button keeps its own slot number.
        connect(del[s], &QPushButton::clicked, this, [this, s] { deleteRing(s); });
    }
    box->addLayout(grid);
    okButton = new QPushButton(tr("Ok"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(okButton);
    bottom->addWidget(closeButton);
    bottom->addStretch();
    box->addLayout(bottom);
    connect(addButton, &QPushButton::clicked, this, &dlgCtkfRings::selectRing);
    connect(okButton, &QPushButton::clicked, this, &dlgCtkfRings::finishDialog);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the size, a dash and the atoms: a five-ring of atoms 3 to 7 reads 5- 3 4 5 6 7.
QString dlgCtkfRings::ring_text(const std::vector<int>& r)
{
    QString t = QString::number(r.size()) + QLatin1Char('-');
    for (int a : r)
        t += QLatin1Char(' ') + QString::number(a);
    return t;
}

// Puts the chosen ring in the first free of four slots, with defaults that depend on its size. The
// engine is not touched until finishDialog, so Cancel drops these choices.
void dlgCtkfRings::selectRing()
{
    nselect = current_row(listView);
    if (nselect < 0 || nselect >= static_cast<int>(local_ratom.size()))
        return;
    int slot = 0;
    // Takes the lowest free slot, so a gap left by deleteRing is filled first: with slots 0 and 2
    // in use, the next ring goes to slot 1.
    while (slot < 4 && tmp_nrings[slot])
        ++slot;
    if (slot == 4) {
        info(this, QStringLiteral("Conformational Search"),
             QStringLiteral("Four rings are chosen already: remove one before adding another."));
        return;
    }
    const auto& r = local_ratom[nselect];
    const int n = static_cast<int>(r.size());
    ringCaption[slot]->setText(ring_text(r));
    // The first two atoms of the ring are proposed as the closure bond. The ring must therefore
    // have at least two atoms.
    fields[slot][0]->setText(QString::number(r[0]));
    fields[slot][1]->setText(QString::number(r[1]));
    tmp_clo_distance[slot] = ctkfselect::closure_distance(n);
    fields[slot][2]->setText(num(tmp_clo_distance[slot]));
    tmp_clo_ang[slot] = 120.0;
    fields[slot][3]->setText(QStringLiteral("120"));
    tmp_ring_resolution[slot] = ctkfselect::ring_resolution(n);
    tmp_ratoms[slot] = r;
    tmp_natoms[slot] = n;
    tmp_nrings[slot] = true;
}

// Empties one slot of the dialog and marks it free for selectRing. Later slots do not move up, and
// rings already stored in the engine by an earlier Ok are not affected.
void dlgCtkfRings::deleteRing(int s)
{
    ringCaption[s]->setText(QString());
    for (QLineEdit* e : fields[s])
        e->clear();
    tmp_ratoms[s].clear();
    tmp_natoms[s] = 0;
    tmp_clo_distance[s] = tmp_clo_ang[s] = 0.0;
    tmp_ring_resolution[s] = 0;
    tmp_nrings[s] = false;
}

// Appends the chosen rings to those already in the engine, so a second visit to the dialog adds
// rings and does not replace the first ones.
void dlgCtkfRings::finishDialog()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    // The total is checked before anything is stored, so a refusal leaves the engine as it was and
    // the dialog open for a ring to be removed.
    const int used = static_cast<int>(std::count(tmp_nrings.begin(), tmp_nrings.end(), true));
    if (static_cast<int>(ctkf->ring_atoms.size()) + used > Ctkf::MAXRINGS) {
        info(this, QStringLiteral("Rings Dialog"),
             QStringLiteral("At most %1 rings can be searched; %2 are chosen already.")
                 .arg(Ctkf::MAXRINGS)
                 .arg(ctkf->ring_atoms.size()));
        return;
    }
    for (int s = 0; s < 4; ++s) {
        if (!tmp_nrings[s])
            continue;
        ctkf->ring_atoms.push_back(tmp_ratoms[s]);
        // The ring's place in ring_atoms is also its column in the closure tables. With two rings
        // stored before, the new one gets r = 2 in each table, so the push must come first.
        const int r = static_cast<int>(ctkf->ring_atoms.size()) - 1;
        // The user may have edited the distance. A value of 1 or less, or unreadable text, leaves
        // the one that selectRing worked out from the ring size.
        const double d = to_number(fields[s][2]->text());
        if (d > 1.0)
            tmp_clo_distance[s] = d;
        ctkf->clo_bond[0][r] = -1;
        ctkf->clo_bond[1][r] = fields[s][0]->text().trimmed().toInt();
        ctkf->clo_bond[2][r] = fields[s][1]->text().trimmed().toInt();
        ctkf->clo_bond[3][r] = -1;
        ctkf->clo_distance[r] = tmp_clo_distance[s];
        ctkf->clo_ang[0][r] = tmp_clo_ang[s];
        ctkf->ring_resolution[r] = tmp_ring_resolution[s];
    }
    // Recomputes the torsions of the first four stored rings, old ones included, from their atom
    // lists. It has to follow the loop above, which adds the new lists.
    for (std::size_t r = 0; r < ctkf->ring_atoms.size() && r < 4; ++r)
        ctkf->ring_bond_data[r] = ctkfselect::ring_torsions(ctkf->ring_atoms[r]);
    accept();
}

// ================================================================ bonds

dlgCtkfBonds::dlgCtkfBonds(QWidget* parent, Atom* a, Ctkf* c) : QDialog(nullptr), atom(a), ctkf(c)
{
    (void)parent;
    setObjectName(QStringLiteral("dlgCtkfBonds"));
    bondsList = new QLabel(tr("List of Bonds"), this);
    listView1 = new QListView(this);
    addButton = new QPushButton(tr("Add"), this);
    selectButton = new QPushButton(tr("Select All"), this);
    includeEster = new QCheckBox(tr("Include Amides and Esters"), this);
    includeAlkene = new QCheckBox(tr("Include Alkene"), this);
    searchList = new QLabel(tr("Bonds to Search"), this);
    listView2 = new QListView(this);
    deleteButton = new QPushButton(tr("Delete Bond"), this);
    okButton = new QPushButton(tr("Ok"), this);
    closeButton = new QPushButton(tr("Cancel"), this);
    model = new QStringListModel(this);
    model1 = new QStringListModel(this);
    listView1->setModel(model);
    listView2->setModel(model1);
    auto* box = new QVBoxLayout(this);
    auto* r1 = new QHBoxLayout;
    auto* c1 = new QVBoxLayout;
    c1->addWidget(bondsList);
    c1->addWidget(listView1);
    r1->addLayout(c1);
    auto* c2 = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(addButton), static_cast<QWidget*>(selectButton),
                       static_cast<QWidget*>(includeEster), static_cast<QWidget*>(includeAlkene)})
        c2->addWidget(w);
    r1->addLayout(c2);
    box->addLayout(r1);
    auto* r2 = new QHBoxLayout;
    auto* c3 = new QVBoxLayout;
    c3->addWidget(searchList);
    c3->addWidget(listView2);
    r2->addLayout(c3);
    r2->addWidget(deleteButton);
    box->addLayout(r2);
    auto* r3 = new QHBoxLayout;
    r3->addStretch();
    r3->addWidget(okButton);
    r3->addWidget(closeButton);
    r3->addStretch();
    box->addLayout(r3);
    connect(addButton, &QPushButton::clicked, this, &dlgCtkfBonds::selectBond);
    connect(selectButton, &QPushButton::clicked, this, &dlgCtkfBonds::selectAll);
    connect(includeEster, &QCheckBox::clicked, this, &dlgCtkfBonds::include_amide);
    connect(includeAlkene, &QCheckBox::clicked, this, &dlgCtkfBonds::include_alkene);
    connect(deleteButton, &QPushButton::clicked, this, &dlgCtkfBonds::deleteBond);
    connect(okButton, &QPushButton::clicked, this, &dlgCtkfBonds::acceptBond);
    connect(closeButton, &QPushButton::clicked, this, &dlgCtkfBonds::cancelBond);
    // Opening the dialog drops the bonds chosen earlier, before the candidates are collected and
    // both lists are drawn. The user starts with an empty search list each time.
    ctkf->bond_data.clear();
    find_bonds();
    redraw();
}

// Replaces the whole candidate list under the current amide and alkene flags. Callers follow it
// with redraw, since the view is not updated here.
void dlgCtkfBonds::find_bonds() { ibond = ctkfselect::find_bonds(atom, incl_amide, incl_alkene); }

// Rows are written in the order of ibond and bond_data, so a row number is also an index into
// them. Resetting the models also clears the current rows, so each add or delete needs a new pick.
void dlgCtkfBonds::redraw()
{
    QStringList a, b;
    for (const TRIPLE& t : ibond)
        a << QStringLiteral("%1 %2").arg(t.ia).arg(t.ib);
    for (const TRIPLE& t : ctkf->bond_data)
        b << QStringLiteral("%1 %2").arg(t.ia).arg(t.ib);
    model->setStringList(a);
    model1->setStringList(b);
}

// Copies one candidate to the engine's list, which is the search list itself; there is no separate
// copy in the dialog. A bond already listed is left alone.
void dlgCtkfBonds::selectBond()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    nselect1 = current_row(listView1);
    if (nselect1 < 0 || nselect1 >= static_cast<int>(ibond.size()))
        return;
    // A copy is taken because the candidate is stored in another vector; the pair ia, ib decides
    // whether it is there already.
    const TRIPLE t = ibond[nselect1];
    for (const TRIPLE& b : ctkf->bond_data)
        if (b.ia == t.ia && b.ib == t.ib)
            return;
    ctkf->bond_data.push_back(t);
    redraw();
}

// Assigns the candidate list as a whole, so bonds picked one by one do not appear twice.
void dlgCtkfBonds::selectAll()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    ctkf->bond_data = ibond;
    redraw();
}

// The row refers to the lower list, which shows bond_data. The bond stays among the candidates
// above and can be added again.
void dlgCtkfBonds::deleteBond()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    nselect2 = current_row(listView2);
    if (nselect2 < 0 || nselect2 >= static_cast<int>(ctkf->bond_data.size()))
        return;
    ctkf->bond_data.erase(ctkf->bond_data.begin() + nselect2);
    redraw();
}

// Changing the rule makes a new candidate list, and the search list is emptied with it, so that it
// holds no bond the new rule would leave out. The user then has to choose again.
void dlgCtkfBonds::include_amide()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    incl_amide = !incl_amide;
    ctkf->bond_data.clear();
    find_bonds();
    redraw();
}

// Works as include_amide does, with its own flag; the two flags combine, since find_bonds passes
// both.
void dlgCtkfBonds::include_alkene()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    incl_alkene = !incl_alkene;
    ctkf->bond_data.clear();
    find_bonds();
    redraw();
}

// ================================================================ queries

dlgQueryList::dlgQueryList(QWidget* parent, Atom* a, Ctkf* c, Kind k)
    : QDialog(parent), atom(a), ctkf(c), kind(k)
{
    // The tables in this constructor are indexed by Kind, so their order must follow the enum:
    // distances, angles, dihedrals, coupling constants. needs in add_query depends on the same
    // order.
    static const char* labels[] = {"Distances for Search", "Angles for Search",
                                   "Dihedrals for Search", "Coupling Constants for Search"};
    static const char* adds[] = {"Update Distances", "Update Angles", "Update Dihedral",
                                 "Update Coupling Constants"};
    static const char* dels[] = {"Delete Distance", "Delete Angle", "Delete Dihedral",
                                 "Delete Coupling Constant"};
    static const char* names[] = {"dlgQueryDist", "dlgQueryAng", "dlgQueryDihed", "dlgQueryPmr"};
    setObjectName(QString::fromLatin1(names[k]));
    label = new QLabel(tr(labels[k]), this);
    listView1 = new QListView(this);
    model = new QStringListModel(this);
    listView1->setModel(model);
    addButton = new QPushButton(tr(adds[k]), this);
    delButton = new QPushButton(tr(dels[k]), this);
    closeButton = new QPushButton(tr("Close"), this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(listView1);
    auto* col = new QVBoxLayout;
    col->addWidget(addButton);
    col->addWidget(delButton);
    row->addLayout(col);
    box->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    box->addLayout(bottom);
    connect(addButton, &QPushButton::clicked, this, &dlgQueryList::add_query);
    connect(delButton, &QPushButton::clicked, this, &dlgQueryList::delete_query);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Writes one row for each query, in the order of the engine's list for this kind, which
// delete_query relies on when it uses the row as an index.
void dlgQueryList::redraw()
{
    QStringList rows;
    // Takes any number of indices, so pairs, triples and quads share one format: a dihedral of 4,
    // 5, 6 and 7 reads 4 5 6 7.
    auto line = [](std::initializer_list<int> v) {
        QStringList p;
        for (int x : v)
            p << QString::number(x);
        return p.join(QLatin1Char(' '));
    };
    switch (kind) {
    case Dist:
        for (const PAIR& p : ctkf->dist_atoms)
            rows << line({p.ia, p.ib});
        break;
    case Pmr:
        for (const PAIR& p : ctkf->pmr_atoms)
            rows << line({p.ia, p.ib});
        break;
    case Ang:
        for (const TRIPLE& t : ctkf->ang_atoms)
            rows << line({t.ia, t.ib, t.ic});
        break;
    case Dihed:
        for (const QUAD& q : ctkf->dihed_atoms)
            rows << line({q.ia, q.ib, q.ic, q.id});
        break;
    }
    model->setStringList(rows);
}

// Makes a query of the first atoms picked, in the order they were picked. Order matters for angles
// and dihedrals: the second atom of an angle is its centre.
void dlgQueryList::add_query()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    static const int needs[] = {2, 3, 4, 2};
    const int n = needs[kind];
    // With too few atoms the selection is kept, so the user can go on picking. Once there are
    // enough, it is cleared below, whether or not the query is accepted.
    if (atom->get_nselatom() < n)
        return;
    // The indices are copied out before the selection is cleared, since clearing would lose them.
    // Atoms picked beyond the number needed are ignored.
    std::vector<int> a;
    for (int k = 0; k < n; ++k)
        a.push_back(atom->get_selatom(k));
    atom->clear_selatom();
    const int natom = atom->get_natom();
    // The indices are checked before get_atomnum below uses them.
    for (int x : a)
        if (x < 0 || x >= natom)
            return;
    if (kind == Pmr && (atom->get_atomnum(a[0]) != 1 || atom->get_atomnum(a[1]) != 1)) {
        info(this, QStringLiteral("Coupling Constant Setup"),
             QStringLiteral("One of the selected atoms is not a hydrogen!"));
        return;
    }
    if (kind == Dist || kind == Pmr) {
        // A pair has no direction, so it is stored with the lower index first: picking 9 then 2
        // gives 2 9 and matches an earlier 2 9.
        const PAIR p{std::min(a[0], a[1]), std::max(a[0], a[1])};
        auto& list = kind == Dist ? ctkf->dist_atoms : ctkf->pmr_atoms;
        for (const PAIR& q : list)
            if (q.ia == p.ia && q.ib == p.ib)
                return;
        list.push_back(p);
    } else if (kind == Ang) {
        // An angle read backwards is the same angle: 1 2 3 equals 3 2 1. The centre must agree, so
        // 2 1 3 is a different one.
        for (const TRIPLE& t : ctkf->ang_atoms)
            if (t.ib == a[1] && ((t.ia == a[0] && t.ic == a[2]) || (t.ia == a[2] && t.ic == a[0])))
                return;
        ctkf->ang_atoms.push_back({a[0], a[1], a[2]});
    } else {
        // A dihedral is the same when all four atoms are reversed: 1 2 3 4 equals 4 3 2 1.
        // Swapping just the ends gives another dihedral and is accepted.
        for (const QUAD& q : ctkf->dihed_atoms)
            if ((q.ia == a[0] && q.ib == a[1] && q.ic == a[2] && q.id == a[3]) ||
                (q.ia == a[3] && q.ib == a[2] && q.ic == a[1] && q.id == a[0]))
                return;
        ctkf->dihed_atoms.push_back({a[0], a[1], a[2], a[3]});
    }
    redraw();
    // Tells dlgCtkfQueries to refresh its counts and the engine's query flags. The early returns
    // above skip it because they leave the lists unchanged.
    emit updateValue();
}

void dlgQueryList::delete_query()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    nselect = current_row(listView1);
    // A generic lambda, because the lists hold different types. It returns false for a missing or
    // outdated row, and then neither a redraw nor a signal follows.
    auto drop = [this](auto& list) {
        if (nselect < 0 || nselect >= static_cast<int>(list.size()))
            return false;
        list.erase(list.begin() + nselect);
        return true;
    };
    bool done = false;
    switch (kind) {
    case Dist: done = drop(ctkf->dist_atoms); break;
    case Pmr: done = drop(ctkf->pmr_atoms); break;
    case Ang: done = drop(ctkf->ang_atoms); break;
    case Dihed: done = drop(ctkf->dihed_atoms); break;
    }
    if (!done)
        return;
    redraw();
    emit updateValue();
}

dlgCtkfQueries::dlgCtkfQueries(QWidget* parent, Atom* a, Ctkf* c)
    : QDialog(parent), atom(a), ctkf(c)
{
    setObjectName(QStringLiteral("dlgCtkfQueries"));
    title = new QLabel(tr("Search Queries"), this);
    numText = new QLabel(tr("Number of Queries"), this);
    distButton = new QPushButton(tr("Distances"), this);
    angButton = new QPushButton(tr("Angles"), this);
    dihedButton = new QPushButton(tr("Dihedrals"), this);
    pmrButton = new QPushButton(tr("Coupling Constants"), this);
    numDist = new QLabel(QStringLiteral("#"), this);
    numAng = new QLabel(QStringLiteral("#"), this);
    numDihed = new QLabel(QStringLiteral("#"), this);
    numPmr = new QLabel(QStringLiteral("#"), this);
    closeButton = new QPushButton(tr("Close"), this);
    auto* box = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(title, 0, 0);
    g->addWidget(numText, 0, 1);
    int r = 1;
    for (auto [b, l] : {std::pair{distButton, numDist}, {angButton, numAng},
                        {dihedButton, numDihed}, {pmrButton, numPmr}}) {
        g->addWidget(b, r, 0);
        g->addWidget(l, r++, 1);
    }
    box->addLayout(g);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    box->addLayout(bottom);
    connect(distButton, &QPushButton::clicked, this, &dlgCtkfQueries::query_dist);
    connect(angButton, &QPushButton::clicked, this, &dlgCtkfQueries::query_angle);
    connect(dihedButton, &QPushButton::clicked, this, &dlgCtkfQueries::query_dihed);
    connect(pmrButton, &QPushButton::clicked, this, &dlgCtkfQueries::query_pmr);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Each list dialog is made on first use and kept, so its signal is connected once. It is shown
// without blocking, which leaves the main view free for picking atoms.
void dlgCtkfQueries::open_list(dlgQueryList::Kind k)
{
    if (!lists[k]) {
        lists[k] = new dlgQueryList(this, atom, ctkf, k);
        connect(lists[k], &dlgQueryList::updateValue, this, &dlgCtkfQueries::update_dialog);
    }
    lists[k]->show();
    lists[k]->raise();
    lists[k]->activateWindow();
}

// Sets the engine's query flags as well as the labels: each flag is true exactly when its list has
// entries. Code that changes a list has to end up here, or flag and list disagree.
void dlgCtkfQueries::update_dialog()
{
    numDist->setText(QString::number(ctkf->dist_atoms.size()));
    numAng->setText(QString::number(ctkf->ang_atoms.size()));
    numDihed->setText(QString::number(ctkf->dihed_atoms.size()));
    numPmr->setText(QString::number(ctkf->pmr_atoms.size()));
    ctkf->qdist = !ctkf->dist_atoms.empty();
    ctkf->qang = !ctkf->ang_atoms.empty();
    ctkf->qdihed = !ctkf->dihed_atoms.empty();
    ctkf->qpmr = !ctkf->pmr_atoms.empty();
}

// ================================================================ setup

dlgCtkfSetup::dlgCtkfSetup(QWidget* parent, Atom* a, Ctkf* c, Compute* comp)
    : QDialog(parent), atom(a), compute(comp), ctkf(c)
{
    setObjectName(QStringLiteral("dlgCtkfSetup"));
    setWindowTitle(tr("Conformational Search Setup"));
    setName = new QPushButton(tr("Set Job Files"), this);
    setName->setToolTip(tr("Provide filename and path for all files associated with this job. No "
                           "extension necessary."));
    jobName_txt = new QLabel(tr("Need Name"), this);
    eWindow1 = new QLabel(tr("Energy Window"), this);
    eWindow1_txt = new QLineEdit(this);
    eWindow1_txt->setObjectName(QStringLiteral("eWindow1_txt"));
    eWindow2 = new QLabel(tr("Energy Window 2nd Cycle"), this);
    eWindow2_txt = new QLineEdit(this);
    lMethod = new QLabel(tr("Calculation Method"), this);
    cMethod = new QComboBox(this);
    cMethod->addItems({tr("Ctkf"), tr("Grid"), tr("Optimize"), tr("Single Point")});
    auto* top = new QGridLayout;
    top->addWidget(setName, 0, 0);
    top->addWidget(jobName_txt, 0, 1);
    top->addWidget(eWindow1, 1, 0);
    top->addWidget(eWindow1_txt, 1, 1);
    top->addWidget(eWindow2, 2, 0);
    top->addWidget(eWindow2_txt, 2, 1);
    top->addWidget(lMethod, 3, 0);
    top->addWidget(cMethod, 3, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    auto* g1 = new QGroupBox(tr("Search On:"), this);
    // Each set of radio buttons has its own group box as parent, so choosing an output format does
    // not clear the search choice.
    searchBonds = new QRadioButton(tr("Bonds"), g1);
    searchAtoms = new QRadioButton(tr("Cartesian"), g1);
    searchBoth = new QRadioButton(tr("Both"), g1);
    auto* l1 = new QHBoxLayout(g1);
    l1->addWidget(searchBonds);
    l1->addWidget(searchAtoms);
    l1->addWidget(searchBoth);
    box->addWidget(g1);
    auto* g2 = new QGroupBox(tr("Output File Format"), this);
    useSDF = new QRadioButton(tr("SDF"), g2);
    useZintary = new QRadioButton(tr("Znt"), g2);
    auto* l2 = new QHBoxLayout(g2);
    l2->addWidget(useSDF);
    l2->addWidget(useZintary);
    box->addWidget(g2);
    setupRings = new QPushButton(tr("Setup Rings"), this);
    numRings = new QLabel(QStringLiteral("0"), this);
    setupBonds = new QPushButton(tr("Setup Bonds"), this);
    numBonds = new QLabel(QStringLiteral("0"), this);
    auto* counts = new QGridLayout;
    counts->addWidget(setupRings, 0, 0);
    counts->addWidget(numRings, 0, 1);
    counts->addWidget(setupBonds, 1, 0);
    counts->addWidget(numBonds, 1, 1);
    box->addLayout(counts);
    setupCompare = new QPushButton(tr("Compare"), this);
    setupQuery = new QPushButton(tr("Setup Queries"), this);
    setupOptions = new QPushButton(tr("Options"), this);
    readJob = new QPushButton(tr("Read Job File"), this);
    run_ctkf = new QPushButton(tr("Run Search"), this);
    run_ctkf2 = new QPushButton(tr("Run 2nd Cycle"), this);
    writeJob = new QPushButton(tr("Write Job File"), this);
    auto* buttons = new QGridLayout;
    buttons->addWidget(setupCompare, 0, 0);
    buttons->addWidget(setupQuery, 1, 0);
    buttons->addWidget(setupOptions, 2, 0);
    buttons->addWidget(readJob, 3, 0);
    buttons->addWidget(run_ctkf, 0, 1);
    buttons->addWidget(run_ctkf2, 1, 1);
    buttons->addWidget(writeJob, 3, 1);
    box->addLayout(buttons);
    closeButton = new QPushButton(tr("Cancel"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton);
    bottom->addStretch();
    box->addLayout(bottom);

    connect(setName, &QPushButton::clicked, this, &dlgCtkfSetup::get_job_name);
    // Connected after the combo box is filled: adding the first item makes it current and emits
    // currentIndexChanged, which would call cMethodChange during construction.
    connect(cMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &dlgCtkfSetup::cMethodChange);
    connect(searchBonds, &QRadioButton::clicked, this, &dlgCtkfSetup::set_search_bonds);
    connect(searchAtoms, &QRadioButton::clicked, this, &dlgCtkfSetup::set_search_coord);
    connect(searchBoth, &QRadioButton::clicked, this, &dlgCtkfSetup::set_search_both);
    connect(useSDF, &QRadioButton::clicked, this, &dlgCtkfSetup::set_sdf);
    connect(useZintary, &QRadioButton::clicked, this, &dlgCtkfSetup::set_zintary);
    connect(setupRings, &QPushButton::clicked, this, &dlgCtkfSetup::setup_ctkf_Rings);
    connect(setupBonds, &QPushButton::clicked, this, &dlgCtkfSetup::setup_ctkf_Bonds);
    connect(setupCompare, &QPushButton::clicked, this, &dlgCtkfSetup::setup_ctkf_Compare);
    connect(setupQuery, &QPushButton::clicked, this, &dlgCtkfSetup::setup_ctkf_Query);
    connect(setupOptions, &QPushButton::clicked, this, &dlgCtkfSetup::setup_ctkf_Options);
    connect(readJob, &QPushButton::clicked, this, &dlgCtkfSetup::read_ctkf_job);
    connect(writeJob, &QPushButton::clicked, this, &dlgCtkfSetup::write_ctkf_job);
    connect(run_ctkf, &QPushButton::clicked, this, &dlgCtkfSetup::start_job);
    connect(run_ctkf2, &QPushButton::clicked, this, &dlgCtkfSetup::start_second_cycle);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Resets the engine and then shows its values. The refusal comes first because a reset would pull
// the settings from under a running search. To show the engine without resetting it, use
// update_dialog.
void dlgCtkfSetup::init_dialog()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    ctkf->initialize_ctkf();
    useSDF->setChecked(ctkf->defaultOutputFormat == 2);
    useZintary->setChecked(ctkf->defaultOutputFormat == 1);
    eWindow1_txt->clear();
    eWindow2_txt->clear();
    eWindow1_txt->setText(num(ctkf->ewindow));
    eWindow2_txt->setText(num(ctkf->ewindow2));
    numRings->setText(QString::number(ctkf->ring_atoms.size()));
    numBonds->setText(QString::number(ctkf->bond_data.size()));
    (ctkf->method == 3 ? searchBoth : ctkf->method == 2 ? searchAtoms : searchBonds)
        ->setChecked(true);
}

// Refreshes the widgets from the engine without changing it, as needed after a job file is read.
// It overwrites window text that has been typed but not yet applied.
void dlgCtkfSetup::update_dialog()
{
    eWindow1_txt->setText(num(ctkf->ewindow));
    eWindow2_txt->setText(num(ctkf->ewindow2));
    numRings->setText(QString::number(ctkf->ring_atoms.size()));
    numBonds->setText(QString::number(ctkf->bond_data.size()));
    (ctkf->method == 3 ? searchBoth : ctkf->method == 2 ? searchAtoms : searchBonds)
        ->setChecked(true);
    jobName_txt->setText(QString::fromStdString(ctkf->jobname));
}

// Takes the typed window into the engine, with the second cycle's window 0.5 below it: 3.5 gives
// 3.5 and 3.0. A value of 1 or less, or unreadable text, changes neither. The callers run it
// before they write or start a job.
void dlgCtkfSetup::apply_window()
{
    const double v = to_number(eWindow1_txt->text());
    if (v > 1.0) {
        ctkf->ewindow = v;
        ctkf->ewindow2 = v - 0.5;
    }
}

// Sets the job, input and output names in the engine from one chosen path. The file itself is not
// written here. start_job refuses to run while jobfile is empty.
void dlgCtkfSetup::get_job_name()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    int type = 0;
    const QString name = ctkf->finfo->get_writefileName(
        QStringLiteral("Ctkf Job File Name"), {QStringLiteral("Conf Search Input Files (*.ctkf)")},
        &type);
    // An empty name means that no file was chosen; the earlier names stay in place.
    if (name.isEmpty())
        return;
    std::string path = name.toStdString();
    // The extension is looked for after the last slash, so /runs.old/job still gets .ctkf, while
    // job.txt keeps its own ending.
    const std::size_t slash = path.rfind('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        path += ".ctkf";
    ctkf->jobfile = path;
    ctkf->jobname = Ctkf::job_base(path);
    ctkf->finame = path;
    ctkf->foname = Ctkf::job_stem(path) + "1.sdf";
    ctkf->foname2 = Ctkf::job_stem(path) + "2.sdf";
    jobName_txt->setText(QString::fromStdString(ctkf->jobname));
}

void dlgCtkfSetup::read_ctkf_job()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    int type = 0;
    const QString name = ctkf->finfo->get_readfileName(
        QStringLiteral("Ctkf Job File Name"), {QStringLiteral("Conf Search Input File (*.ctkf)")},
        &type);
    if (name.isEmpty())
        return;
    const std::string path = name.toStdString();
    // The file is checked whole before the structure on screen is replaced.
    QString why;
    if (!ctkf->read_version2_input(path, &why, true)) {
        info(this, QStringLiteral("Read Job File"), why);
        // Redraws from the engine after a failed read too, so the dialog shows what the engine
        // holds at that point.
        update_dialog();
        return;
    }
    ctkf->foname = Ctkf::job_stem(path) + "1.sdf";
    ctkf->foname2 = Ctkf::job_stem(path) + "2.sdf";
    // A job file may leave no atoms in the store; bonds and the view transform are then left
    // alone.
    if (atom->get_natom() > 0) {
        // Typing is skipped when close_pairs reports any pair, or when no typer is set; bonds are
        // generated either way.
        if (atom->close_pairs().empty() && atom->typer)
            atom->typer->type();
        atom->generate_bonds();
        atom->initialTransform();
    }
    update_dialog();
    emit ctkf->updateScreen();
}

void dlgCtkfSetup::write_ctkf_job()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    int type = 0;
    const QString name = ctkf->finfo->get_writefileName(
        QStringLiteral("Ctkf Job File Name"), {QStringLiteral("Conf Search Input Files (*.ctkf)")},
        &type);
    if (name.isEmpty())
        return;
    // Brings the typed window into the engine first, since the job file is written from the engine
    // and would otherwise hold the former value.
    apply_window();
    ctkf->jobfile = name.toStdString();
    QString why;
    if (!ctkf->write_version2_input(ctkf->jobfile, &why))
        info(this, QStringLiteral("Write Job File"), why);
}

// Appends to the caller's vector without clearing it; the caller here passes an empty one.
void dlgCtkfSetup::find_searchable_rings(std::vector<std::vector<int>>& rings)
{
    for (auto& r : ctkfselect::find_searchable_rings(atom))
        rings.push_back(r);
}

void dlgCtkfSetup::setup_ctkf_Rings()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    std::vector<std::vector<int>> rings;
    find_searchable_rings(rings);
    // Stops before the ring dialog is built, which would have nothing to offer, and points the
    // user to the cartesian method.
    if (rings.empty()) {
        info(this, QStringLiteral("Rings Dialog"),
             QStringLiteral("No searchable rings were found. They were either too small, aromatic "
                            "or fused. Use the cartesian search method"));
        return;
    }
    // A modal dialog on the stack, built anew each time, so its four slots start empty. The engine
    // may hold more rings than were chosen in this visit, and the label shows that total.
    dlgCtkfRings d(rings, this, atom, ctkf);
    if (d.exec() == QDialog::Accepted)
        numRings->setText(QString::number(ctkf->ring_atoms.size()));
}

void dlgCtkfSetup::setup_ctkf_Bonds()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    dlgCtkfBonds d(this, atom, ctkf);
    if (d.exec() == 1)
        numBonds->setText(QString::number(ctkf->bond_data.size()));
}

// The dialog is kept and shown without blocking, so atoms can be picked in the view while it is
// open. It can stay open into a run, which is why its own slots check for a running search.
void dlgCtkfSetup::setup_ctkf_Compare()
{
    if (!dlgCompare)
        dlgCompare = new dlgCtkfCompareOpt(this, atom, ctkf);
    dlgCompare->show();
    dlgCompare->raise();
    dlgCompare->activateWindow();
}

void dlgCtkfSetup::setup_ctkf_Query()
{
    if (!dlgQuery)
        dlgQuery = new dlgCtkfQueries(this, atom, ctkf);
    dlgQuery->show();
    dlgQuery->raise();
    dlgQuery->activateWindow();
}

void dlgCtkfSetup::setup_ctkf_Options()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    // Built on each call, so its fields are loaded afresh from the engine. exec blocks until the
    // dialog closes.
    dlgCtkfOptions d(this, ctkf);
    d.exec();
}

void dlgCtkfSetup::start_job()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    if (ctkf->jobfile.empty()) {
        info(this, QStringLiteral("Search Dialog"),
             QStringLiteral("You must set the job name and files before starting a "
                            "conformational search!"));
        return;
    }
    // Method 2 is the cartesian choice and needs no bonds or rings. The others need at least one
    // of either, or there would be nothing to turn.
    if (ctkf->bond_data.empty() && ctkf->ring_atoms.empty() && ctkf->method != 2) {
        info(this, QStringLiteral("Search Dialog"),
             QStringLiteral("You must select bonds or rings to search when not doing a Cartesian "
                            "only search!"));
        return;
    }
    // Must come before done, while the dialog and its window field are certain to exist.
    apply_window();
    // The dialog may be gone once it is done: keep what the run needs.
    const CtkfRunner run = runner;
    done(QDialog::Accepted);
    Ctkf* c = ctkf;
    // Captures the engine pointer by value and not this, so the job does not depend on the dialog.
    // The engine must outlive the job.
    auto job = [c] { c->run_ctkf(); };
    // The runner decides how and when the job is executed. Without one it runs right here, and the
    // click handler does not return until the search ends.
    if (run)
        run(job);
    else
        job();
}

// Starts the second cycle from a conformer file picked by the user, not from the first cycle's
// settings. It therefore needs no job name, bonds or rings beforehand.
void dlgCtkfSetup::start_second_cycle()
{
    if (ctkf_refuse_while_running(this, ctkf))
        return;
    Finfo* hub = ctkf->finfo;
    const QStringList filters
        = {Finfo::ftype_to_filter(ftype::ZNT), Finfo::ftype_to_filter(ftype::SDF)};
    int type = -1;
    const QString name = hub->get_readfileName(QStringLiteral("Read Conformer File"), filters, &type);
    if (name.isEmpty())
        return;
    // Any type other than ZNT is registered as SDF, including the starting value -1.
    hub->set_read_file(QFileInfo(name).fileName(), name,
                       type == ftype::ZNT ? ftype::ZNT : ftype::SDF);
    const std::string path = name.toStdString();
    ctkf->jobname = Ctkf::job_base(path);
    ctkf->finame = path;
    // The other file names are derived from the conformer file's stem, so they replace any names
    // set earlier with Set Job Files.
    const std::string stem = Ctkf::job_stem(path);
    ctkf->jobfile = stem + ".inp";
    ctkf->foname = stem + "1.sdf";
    ctkf->foname2 = stem + "2.sdf";
    ctkf->tmpname = stem + ".tmp";
    ctkf->rmsname = stem + ".rms";
    apply_window();
    const CtkfRunner run = runner;
    done(QDialog::Accepted);
    Ctkf* c = ctkf;
    // finame is read when the job runs, not when it is made, so it must stay unchanged until then.
    auto job = [c] { c->run_ctkf2_external(c->finame); };
    if (run)
        run(job);
    else
        job();
}
