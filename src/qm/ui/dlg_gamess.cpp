/*
 * Composes GAMESS keyword texts from the choices in a modal dialog. Each list, check box and the
 * charge and multiplicity fields has a slot that stores its value and calls updatekw, which
 * rebuilds the control, basis, solvent and other texts from scratch and writes them into editable
 * fields. checkJob, run by OK, reads the fields back into the members behind the getters, so what
 * the user typed last is what counts. The keyword tables are indexed by list row, which ties their
 * order to that of the enums and of the labels.
 */
#include "qm/ui/dlg_gamess.h"

#include "model/atom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These values are the row numbers of the matching lists and the indexes into the key tables. A
// new entry has to go at the same place in the enum, the labels and the keys.
enum { WAVE_FUNC_R, WAVE_FUNC_U, WAVE_FUNC_RO, WAVE_FUNC_GV, WAVE_FUNC_MC };
// The order carries meaning in updatekw: from METHOD_DFT_B3LYP on a method is a density
// functional, from METHOD_DFT_B97D on it also gets a dispersion version, and from
// METHOD_DFT_B2PLYPD3 on that version is 3 instead of 2.
enum {
    METHOD_HF,
    METHOD_MP2,
    METHOD_DFT_B3LYP,
    METHOD_DFT_BHHLYP,
    METHOD_DFT_SVWN,
    METHOD_DFT_SLYP,
    METHOD_DFT_SOP,
    METHOD_DFT_BVWN,
    METHOD_DFT_BLYP,
    METHOD_DFT_BOP,
    METHOD_DFT_GVWN,
    METHOD_DFT_GOP,
    METHOD_DFT_PBEVWN,
    METHOD_DFT_PBELYP,
    METHOD_DFT_PBEOP,
    METHOD_DFT_B97D,
    METHOD_DFT_B2PLYD,
    METHOD_DFT_mPW2PLYD,
    METHOD_DFT_B2PLYPD3,
    METHOD_DFT_B97D3,
    METHOD_DFT_PW6B95D3,
};
enum {
    BS_STO3G,
    BS_321G,
    BS_631G,
    BS_6311G,
    BS_DZV,
    BS_DH,
    BS_TZV,
    BS_MC,
    BS_SBKJC,
    BS_HW,
    BS_MNDO,
    BS_AM1,
    BS_PM3,
};
enum { DIFFUSE_NONE, DIFFUSE_P, DIFFUSE_PP };
enum { POLAR_HVA_none, POLAR_HVA_d, POLAR_HVA_2d, POLAR_HVA_3d, POLAR_HVA_df, POLAR_HVA_2df, POLAR_HVA_3df };
enum { POLAR_H_none, POLAR_H_p, POLAR_H_2p, POLAR_H_3p };

const char* const kWave[] = {"Closed Shell", "Open Shell", "Restricted Open Shell", "GVB", "MCSCF"};
const char* const kWaveKey[] = {"SCFTYP=RHF ", "SCFTYP=UHF ", "SCFTYP=ROHF ", "SCFTYP=GVB ",
                                "SCFTYP=MCSCF "};
const char* const kMethods[] = {"HF",     "MP2",     "B3LYP",   "BHHLYP", "SVWN",     "SLYP",
                                "SOP",    "BVWN",    "BLYP",    "BOP",    "GVWN",     "GOP",
                                "PBEVWN", "PBELYP",  "PBEOP",   "B97-D",  "B2PLYD",   "wPW2PLYD",
                                "B2PLYD3", "B97D3",  "PW6B95D3"};
// Indexed by method row. HF and MP2 have empty entries that keep the later rows aligned. B97-D
// stands twice, since B97-D and B97D3 differ only in the IDCVER that updatekw adds.
const char* const kDftType[] = {"", "", " DFTTYP=B3LYP ", " DFTTYP=BHHLYP ", " DFTTYP=SVWN ",
                                " DFTTYP=SLYP ", " DFTTYP=SOP ", " DFTTYP=BVWN ", " DFTTYP=BLYP ",
                                " DFTTYP=BOP ", " DFTTYP=GVWN ", " DFTTYP=GOP ", " DFTTYP=PBEVWN ",
                                " DFTTYP=PBELYP ", " DFTTYP=PBEOP ", "DFTTYP=B97-D ", "DFTTYP=B2PLYD ",
                                "DFTTYP=wPW2PLYD ", "DFTTYP=B2PLYPD3 ", "DFTTYP=B97-D ",
                                "DFTTYP=PW6B95D3 "};
const char* const kBasis[] = {"STO-3G", "3-21G", "6-31G", "6-311G", "DZV", "DH", "TZV",
                              "MC",     "SBKJC", "HW",    "MNDO",   "AM1", "PM3"};
// Each key ends in a blank because updatekw appends further keywords directly after it.
const char* const kBasisKey[] = {"GBASIS=STO NGAUSS=3 ", "GBASIS=N21 NGAUSS=3 ", "GBASIS=N31 NGAUSS=6 ",
                                 "GBASIS=N311 NGAUSS=6 ", "GBASIS=DZV ", "GBASIS=DH ", "GBASIS=TZV ",
                                 "GBASIS=MC ", "GBASIS=SBKJC ", "GBASIS=HW ", "GBASIS=MNDO ",
                                 "GBASIS=AM1 ", "GBASIS=PM3 "};
const char* const kDiffuse[] = {"None", "+", "++"};
const char* const kHeavy[] = {"None", "d", "2d", "3d", "df", "2df", "3df"};
const char* const kHydrogen[] = {"None", "p", "2p", "3p"};
// Serves both as the labels and as the values written after SOLVNT=; row 0, None, is never
// written.
const char* const kSolvents[] = {"None",    "H2O",    "CH3OH",   "C2H5OH",  "CHCl3",  "CH2Cl2",
                                 "C2H4Cl2", "CCl4",   "C6H6",    "C6H5CH3", "C6H5Cl", "CH3NO2",
                                 "C7H16",   "C6H12",  "C6H5NH2", "CH3COCH3", "THF",   "DMSO"};

// Fills a new list in table order, so that the row equals the table index. The list has no parent
// until a layout takes it in.
template <std::size_t N>
QComboBox* combo(const char* const (&entries)[N])
{
    auto* c = new QComboBox;
    for (const char* e : entries)
        c->addItem(QString::fromLatin1(e));
    return c;
}

// Tells whether i can index the table. Only the array's length is used, and the check also rejects
// -1, the row Qt reports for a list without a selection.
template <std::size_t N>
bool in(const char* const (&)[N], int i)
{
    return i >= 0 && i < static_cast<int>(N);
}

}  // namespace

dlgGamessSetup::dlgGamessSetup(QWidget* parent, QString file, Atom* a)
    : QDialog(parent), atom(a), filename(std::move(file))
{
    cWave = combo(kWave);
    cMethod = combo(kMethods);
    cBasis = combo(kBasis);
    cDiffuse = combo(kDiffuse);
    cHeavyPolar = combo(kHeavy);
    cHydrogenPolar = combo(kHydrogen);
    cSolv = combo(kSolvents);
    auto* grid = new QGridLayout;
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Wave Function", cWave},  {"Method", cMethod},
        {"Basis Set", cBasis},     {"Diffuse", cDiffuse},
        {"Heavy Atom Polarization", cHeavyPolar}, {"Hydrogen Atom Polarization", cHydrogenPolar},
    };
    // Covers the six lists in rows; the solvent list stands apart beside the title.
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(new QLabel(tr(rows[r].first)), r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    xOpt = new QCheckBox(tr("Opt"));
    xFreq = new QCheckBox(tr("Frequencies"));
    title_txt = new QLineEdit;
    auto* solvGrid = new QGridLayout;
    solvGrid->addWidget(new QLabel(tr("Solvation")), 0, 0);
    solvGrid->addWidget(cSolv, 0, 1);
    solvGrid->addWidget(new QLabel(tr("Title")), 1, 0);
    solvGrid->addWidget(title_txt, 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(xOpt);
    right->addWidget(xFreq);
    right->addLayout(solvGrid);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(right);

    mult_txt = new QLineEdit;
    charge_txt = new QLineEdit;
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(tr("Mult")));
    second->addWidget(mult_txt);
    second->addWidget(new QLabel(tr("Charge")));
    second->addWidget(charge_txt);
    second->addStretch();

    control_txt = new QLineEdit;
    basis_txt = new QLineEdit;
    auto* keys = new QGridLayout;
    keys->addWidget(new QLabel(tr("Control")), 0, 0);
    keys->addWidget(control_txt, 0, 1);
    keys->addWidget(new QLabel(tr("Basis")), 1, 0);
    keys->addWidget(basis_txt, 1, 1);

    system_txt = new QLineEdit;
    guess_txt = new QLineEdit;
    solvent_txt = new QLineEdit;
    other_txt = new QLineEdit;
    auto* groups = new QGridLayout;
    groups->addWidget(new QLabel(tr("System")), 0, 0);
    groups->addWidget(system_txt, 0, 1);
    groups->addWidget(new QLabel(tr("Guess")), 0, 2);
    groups->addWidget(guess_txt, 0, 3);
    groups->addWidget(new QLabel(tr("Solvent")), 1, 0);
    groups->addWidget(solvent_txt, 1, 1);
    groups->addWidget(new QLabel(tr("Other")), 1, 2);
    groups->addWidget(other_txt, 1, 3);

    OKButton = new QPushButton(tr("OK"));
    CancelButton = new QPushButton(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addLayout(keys);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    using Slot = void (dlgGamessSetup::*)(int);
    const std::pair<QComboBox*, Slot> lists[] = {
        {cWave, &dlgGamessSetup::cWaveChange},
        {cMethod, &dlgGamessSetup::cMethodChange},
        {cBasis, &dlgGamessSetup::cBasisChange},
        {cDiffuse, &dlgGamessSetup::cDiffuseChange},
        {cHeavyPolar, &dlgGamessSetup::cHeavyPolarChange},
        {cHydrogenPolar, &dlgGamessSetup::cHydrogenPolarChange},
        {cSolv, &dlgGamessSetup::cSolvChange},
    };
    // The lists are connected after they were filled, since adding the first item already changes
    // the current index and would call updatekw before the text fields exist.
    for (const auto& [box, slot] : lists)
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
    // clicked comes from the user and not from setChecked, which lets setOpt and setFreq uncheck
    // each other's box without setting off the other slot.
    connect(xOpt, &QCheckBox::clicked, this, &dlgGamessSetup::setOpt);
    connect(xFreq, &QCheckBox::clicked, this, &dlgGamessSetup::setFreq);
    connect(charge_txt, &QLineEdit::textChanged, this, &dlgGamessSetup::update_charge);
    connect(mult_txt, &QLineEdit::textChanged, this, &dlgGamessSetup::update_mult);
    connect(OKButton, &QPushButton::clicked, this, &dlgGamessSetup::checkJob);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);

    // The connections are already in place, so these two calls run updatekw and compose the first
    // keywords. With the defaults, control becomes SCFTYP=RHF MULT=1 and basis GBASIS=STO
    // NGAUSS=3.
    charge_txt->setText(QString::number(charge));
    mult_txt->setText(QString::number(mult));
    // updatekw never touches the system, guess and title fields, so this text stays until the user
    // edits it.
    system_txt->setText(QStringLiteral(" mwords=125 "));
    title_txt->setText(QString::fromStdString(atom ? atom->get_struct_title() : std::string()));
    setWindowTitle(QStringLiteral("Gamess Setup"));
    setModal(true);
}

// Rows 0 to 5 follow the grid and 6 is the solvent list; other rows give nullptr.
QComboBox* dlgGamessSetup::list(int row) const
{
    QComboBox* const all[] = {cWave, cMethod, cBasis, cDiffuse, cHeavyPolar, cHydrogenPolar, cSolv};
    return row >= 0 && row < 7 ? all[row] : nullptr;
}

// Rebuilds four of the texts from the stored rows and flags, and overwrites hand edits in their
// fields. For B97D3 with 6-31G, 2df and p, at charge 0 and multiplicity 1, control holds
// SCFTYP=RHF DFTTYP=B97-D MULT=1, other holds DFT METHOD=GRID IDCVER=3, and basis holds GBASIS=N31
// NGAUSS=6 NDFUNC=2 NFFUNC=1 NPFUNC=1. The fields written here have no slot of their own, so the
// call cannot trigger itself.
void dlgGamessSetup::updatekw()
{
    control.clear();
    basis.clear();
    other.clear();
    if (in(kWaveKey, Wave_func))
        control = QString::fromLatin1(kWaveKey[Wave_func]);
    if (Method == METHOD_MP2)
        control += QStringLiteral("MPLEVL=2 ");
    // Testing for B3LYP or later keeps HF and MP2 out, whose table entries are empty.
    if (Method >= METHOD_DFT_B3LYP && in(kDftType, Method)) {
        other = QStringLiteral("DFT METHOD=GRID ");
        control += QString::fromLatin1(kDftType[Method]);
        if (Method >= METHOD_DFT_B97D)
            other += Method >= METHOD_DFT_B2PLYPD3 ? QStringLiteral(" IDCVER=3 ")
                                                   : QStringLiteral(" IDCVER=2 ");
    }
    // toInt gives 0 for empty or unreadable text, such as a lone minus sign while the user is
    // still typing. A charge of 0 is left out of the keywords.
    charge = charge_txt->text().trimmed().toInt();
    if (charge != 0)
        control += QStringLiteral(" ICHARG=") + QString::number(charge);
    mult = mult_txt->text().trimmed().toInt();
    // Empty or unreadable text gives 0 here too and is taken as a singlet. The field itself is not
    // corrected, so typing is not disturbed.
    if (mult == 0)
        mult = 1;
    control += QStringLiteral(" MULT=") + QString::number(mult);

    if (in(kBasisKey, Basis_Set))
        basis = QString::fromLatin1(kBasisKey[Basis_Set]);
    if (Diffuse == DIFFUSE_P)
        basis += QStringLiteral("DIFFS=.true. ");
    else if (Diffuse == DIFFUSE_PP)
        basis += QStringLiteral("DIFFSP=.true. ");
    // Counts the d functions alone: df, 2df and 3df share the cases of d, 2d and 3d, and their f
    // function follows below.
    switch (Polarhvy) {
    case POLAR_HVA_d:
    case POLAR_HVA_df: basis += QStringLiteral("NDFUNC=1 "); break;
    case POLAR_HVA_2d:
    case POLAR_HVA_2df: basis += QStringLiteral("NDFUNC=2 "); break;
    case POLAR_HVA_3d:
    case POLAR_HVA_3df: basis += QStringLiteral("NDFUNC=3 "); break;
    default: break;
    }
    // One f function is added for df, 2df and 3df alike, but not for STO-3G and 3-21G, the two
    // rows up to BS_321G.
    if (Polarhvy >= POLAR_HVA_df && Polarhvy <= POLAR_HVA_3df && Basis_Set > BS_321G)
        basis += QStringLiteral("NFFUNC=1 ");
    // The row number is also the count of p functions: 2p is row 2 and gives NPFUNC=2.
    if (Polarh >= POLAR_H_p && Polarh <= POLAR_H_3p)
        basis += QStringLiteral("NPFUNC=%1 ").arg(Polarh);
    // Both flags write RUNTYP, so only one may be set; setOpt and setFreq see to that.
    if (opt)
        control += QStringLiteral(" RUNTYP=OPTIMIZE ");
    if (freq)
        control += QStringLiteral(" RUNTYP=HESSIAN ");
    solvent = Solv >= 1 && in(kSolvents, Solv)
                  ? QStringLiteral("SOLVNT=") + QString::fromLatin1(kSolvents[Solv]) + " "
                  : QString();

    // After clear, insert puts the whole text into an empty field.
    solvent_txt->clear();
    solvent_txt->insert(solvent);
    control_txt->clear();
    control_txt->insert(control);
    basis_txt->clear();
    basis_txt->insert(basis);
    other_txt->clear();
    other_txt->insert(other);
}

// The seven list slots work alike: they store the row and recompose. Nothing is range checked
// here, because updatekw tests the values before it uses them as indexes.
void dlgGamessSetup::cWaveChange(int i)
{
    Wave_func = i;
    updatekw();
}
void dlgGamessSetup::cMethodChange(int i)
{
    Method = i;
    updatekw();
}
void dlgGamessSetup::cBasisChange(int i)
{
    Basis_Set = i;
    updatekw();
}
void dlgGamessSetup::cDiffuseChange(int i)
{
    Diffuse = i;
    updatekw();
}
void dlgGamessSetup::cHeavyPolarChange(int i)
{
    Polarhvy = i;
    updatekw();
}
void dlgGamessSetup::cHydrogenPolarChange(int i)
{
    Polarh = i;
    updatekw();
}
void dlgGamessSetup::cSolvChange(int i)
{
    Solv = i;
    updatekw();
}

// Flips the flag instead of reading the box, so box and flag must start out equal, both off.
// Choosing Opt switches Frequencies off, as a run has one RUNTYP.
void dlgGamessSetup::setOpt()
{
    opt = !opt;
    if (opt && freq) {
        freq = false;
        xFreq->setChecked(false);
    }
    updatekw();
}

// The counterpart of setOpt: switching frequencies on takes optimisation off, flag and box
// together.
void dlgGamessSetup::setFreq()
{
    freq = !freq;
    if (freq && opt) {
        opt = false;
        xOpt->setChecked(false);
    }
    updatekw();
}

void dlgGamessSetup::update_charge() { updatekw(); }
void dlgGamessSetup::update_mult() { updatekw(); }

// Takes the texts from the fields, not from updatekw, so hand edits reach the getters. system,
// guess and title are filled nowhere else and stay empty when the dialog is cancelled.
void dlgGamessSetup::checkJob()
{
    control = control_txt->text();
    system = system_txt->text();
    basis = basis_txt->text();
    guess = guess_txt->text();
    solvent = solvent_txt->text();
    other = other_txt->text();
    title = title_txt->text();
    // 1 is QDialog::Accepted, so exec returns the same value as after accept.
    done(1);
}
