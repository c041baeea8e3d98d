/*
 * Composes the keyword line of a Gaussian job from a modal dialog and hands the result to a Finfo.
 * The constructor builds the widgets, restores the choices of the last accepted dialog from
 * QSettings and brings the widgets into line with them. From then on each slot changes one member;
 * those that affect the keywords call updatekw, which rewrites the whole line, while the
 * checkpoint, memory, processor and Link1 slots edit text fields of their own. checkJob, run by
 * OK, reads the fields, fills the Finfo, if there is one, and saves the settings.
 */
#include "qm/ui/dlg_gauss.h"

#include "formats/files.h"
#include "model/atom.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

#include <array>

namespace {

// The lists below and their key tables are matched by row. The rows are also what writeSettings
// stores, so inserting or moving an entry changes the meaning of settings saved earlier.
const char* const kWave[] = {"Closed Shell", "Open Shell", "Restricted Open Shell"};
const char* const kMethodEntries[] = {
    "HF",          "B3LYP",         "B3PW91",        "MP2",        "MP4",          "QCISD",  "CASSCF",
    "B97D (D2)",   "B2PLYD (D2)",   "mPW2PLYD (D2)", "B2PLYPD3 (D3)", "B97D3 (D3)", "PW6B95D3 (D3)",
    "DFTBA",       "PM3",           "AM1",           "ZNDO",       "Amber",        "Dreiding", "UFF"};
// updatekw splits this table by position: rows 0 to 12 are followed by a slash and a basis set,
// rows 13 to 19 stand alone. Row 13, DFTBA, also sets use_dftb.
const char* const kMethodKeys[] = {"HF",       "B3LYP",    "B3PW91", "MP2",   "MP4",
                                   "QCISD",    "CASSCF",   "B97D",   "B2PLYD", "mPW2PLYD",
                                   "B2PLYPD3", "B97D3",    "PW6B95D3", "DFTBA", "PM3",
                                   "AM1",      "ZNDO",     "AMBER",  "DREIDING", "UFF"};
const char* const kBasis[] = {"3-21G", "STO-3G", "6-31G", "6-311G", "LANL2DZ", "aug-cc-pVTZ"};
// The first four stems lack their final G, because the diffuse key that follows supplies it: 6-31
// and +G give 6-31+G. The other two are complete and take no diffuse key.
const char* const kBasisStem[] = {"3-21", "STO-3", "6-31", "6-311", "LANL2DZ", "aug-cc-pVTZ "};
const char* const kDiffuse[] = {"None", "+", "++"};
const char* const kDiffuseKey[] = {"G", "+G", "++G"};
const char* const kHeavy[] = {"None", "d", "2d", "3d", "df", "2df", "3df"};
// Each key but the first opens a bracket that a kHydrogenKey entry closes, so the two must be
// written as a pair: (d and ,p) give (d,p).
const char* const kHeavyKey[] = {"", "(d", "(2d", "(3d", "(df", "(2df", "(3df"};
const char* const kHydrogen[] = {"None", "p", "2p", "3p", "pd", "2pd", "3pd"};
// Row 0 is not empty, since it has to close the bracket when there is no polarisation on hydrogen:
// (d and ) give (d).
const char* const kHydrogenKey[] = {") ", ",p) ", ",2p) ", ",3p) ", ",pd) ", ",2pd) ", ",3pd) "};
const char* const kPop[] = {"None", "Reg", "NPA", "NBO", "MKS", "ChelpG", "Atoms in Molecules"};
const char* const kPopKey[] = {"", "Pop=Reg ", "Pop=NPA ", "Pop=NBO ", "Pop=MK ", "Pop=CHelpG ",
                               "AIM "};
const char* const kSolv[] = {"None", "PCM", "IPCM", "SCIPCM"};
const char* const kSolvKey[] = {"", "SCRF=PCM ", "SCRF=IPCM ", "SCRF=SCIPCM "};

// Gives an empty string for a row outside the table, such as -1 for a list without a selection, so
// that updatekw can append the result unchecked.
template <std::size_t N>
const char* pick(const char* const (&table)[N], int i)
{
    return i >= 0 && i < static_cast<int>(N) ? table[i] : "";
}

template <std::size_t N>
QComboBox* combo(const char* const (&entries)[N])
{
    auto* c = new QComboBox;
    for (const char* e : entries)
        c->addItem(QString::fromLatin1(e));
    return c;
}

// Starting texts put in by setMem and setProc. checkJob hands on what the fields hold, so the
// marked part is for the user to edit.
const QString kMemTemplate = QStringLiteral("%Mem=4GB   --Edit--");
const QString kProcTemplate = QStringLiteral("%NProcShared=6  --Edit--");

}  // namespace

dlgGaussSetup::dlgGaussSetup(QWidget* parent, QString file, Atom* inA, Finfo* inF)
    : QDialog(parent), atom(inA), finfo(inF), filename(std::move(file))
{
    // The hub's job settings start afresh even when this dialog is cancelled.
    if (finfo)
        finfo->initialize_gaussian_data();

    cWave = combo(kWave);
    cMethod = combo(kMethodEntries);
    cBasis = combo(kBasis);
    cDiffuse = combo(kDiffuse);
    cHeavyPolar = combo(kHeavy);
    cHydrogenPolar = combo(kHydrogen);
    cPop = combo(kPop);
    cSolv = combo(kSolv);
    auto* gridbox = new QGridLayout;
    // The rows are in the same order as in list(), which is how a caller finds a list by number.
    const std::array<std::pair<const char*, QComboBox*>, 8> rows = {{
        {"Wave Function", cWave},
        {"Method", cMethod},
        {"Basis Set", cBasis},
        {"Diffuse", cDiffuse},
        {"Heavy Atom Polarization", cHeavyPolar},
        {"Hydrogen Atom Polarization", cHydrogenPolar},
        {"Population", cPop},
        {"Solvation", cSolv},
    }};
    for (int r = 0; r < 8; ++r) {
        gridbox->addWidget(new QLabel(tr(rows[r].first)), r, 0);
        gridbox->addWidget(rows[r].second, r, 1);
    }

    xOpt = new QCheckBox(tr("Opt"));
    xFreq = new QCheckBox(tr("Frequencies"));
    xVcd = new QCheckBox(tr("VCD (Freq=VCD)"));
    xChemShift = new QCheckBox(tr("NMR Chem Shifts"));
    xTS = new QCheckBox(tr("Transition State"));
    xChk = new QCheckBox(tr("Checkpoint File"));
    xMem = new QCheckBox(tr("Link0 - Memory"));
    xProc = new QCheckBox(tr("Link0 - Shared Processors"));
    xIRC = new QCheckBox(tr("IRC"));
    xFchk = new QCheckBox(tr("Formatted Checkpoint File"));
    xZmat = new QCheckBox(tr("Use Zmatrix"));
    xSym = new QCheckBox(tr("Symmetry"));
    radioTs1 = new QRadioButton(tr("TS"));
    radioTs2 = new QRadioButton(tr("QST2"));
    radioTs3 = new QRadioButton(tr("QST3"));
    radioLoose = new QRadioButton(tr("None"));
    radioTight = new QRadioButton(tr("Loose"));
    // The five radio buttons end up with the dialog as their common parent and would otherwise
    // exclude one another as one set. The two groups let a transition state method and a symmetry
    // option be chosen side by side.
    tsLay = new QButtonGroup(this);
    for (QRadioButton* b : {radioTs1, radioTs2, radioTs3})
        tsLay->addButton(b);
    symLay = new QButtonGroup(this);
    symLay->addButton(radioLoose);
    symLay->addButton(radioTight);
    auto* tsButtons = new QHBoxLayout;
    tsButtons->addStretch();
    for (QRadioButton* b : {radioTs1, radioTs2, radioTs3})
        tsButtons->addWidget(b);
    auto* symButtons = new QHBoxLayout;
    symButtons->addStretch();
    symButtons->addWidget(radioLoose);
    symButtons->addWidget(radioTight);
    auto* prop = new QGridLayout;
    prop->addWidget(xOpt, 0, 0);
    prop->addWidget(xFreq, 1, 0);
    prop->addWidget(xVcd, 2, 0);
    prop->addWidget(xChemShift, 3, 0);
    prop->addWidget(xTS, 4, 0);
    prop->addLayout(tsButtons, 5, 0);
    prop->addWidget(xChk, 0, 1);
    prop->addWidget(xMem, 1, 1);
    prop->addWidget(xProc, 2, 1);
    prop->addWidget(xIRC, 0, 2);
    prop->addWidget(xFchk, 1, 2);
    prop->addWidget(xZmat, 2, 2);
    prop->addWidget(xSym, 3, 2);
    prop->addLayout(symButtons, 4, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(gridbox);
    top->addLayout(prop);

    mult_txt = new QLineEdit;
    charge_txt = new QLineEdit;
    dielc_txt = new QLineEdit;
    auto* middle = new QHBoxLayout;
    middle->addWidget(new QLabel(tr("Mult")));
    middle->addWidget(mult_txt);
    middle->addWidget(new QLabel(tr("Charge")));
    middle->addWidget(charge_txt);
    middle->addWidget(new QLabel(tr("Dielectric")));
    middle->addWidget(dielc_txt);
    middle->addStretch();

    sect1_txt = new QLineEdit;
    memText = new QLineEdit;
    procText = new QLineEdit;
    auto* pSection = new QVBoxLayout;
    pSection->addWidget(sect1_txt);
    pSection->addWidget(memText);
    pSection->addWidget(procText);
    auto* pTable = new QHBoxLayout;
    pTable->addWidget(new QLabel(tr("%Section")));
    pTable->addLayout(pSection);

    key1_txt = new QLineEdit;
    title_txt = new QLineEdit;
    auto* keyGrid = new QGridLayout;
    keyGrid->addWidget(new QLabel(tr("Keywords")), 0, 0);
    keyGrid->addWidget(key1_txt, 0, 1);
    keyGrid->addWidget(new QLabel(tr("Title")), 1, 0);
    keyGrid->addWidget(title_txt, 1, 1);

    addLinkButton = new QPushButton(tr("Add Link1 Section"));
    removeLinkButton = new QPushButton(tr("Remove Link1 Section"));
    auto* lControls = new QHBoxLayout;
    lControls->addWidget(new QLabel(tr("Multi-Step Job Control:")));
    lControls->addWidget(addLinkButton);
    lControls->addWidget(removeLinkButton);
    lControls->addStretch();

    linkArea = new QSplitter(Qt::Vertical);
    link1Text = new QPlainTextEdit;
    link2Text = new QPlainTextEdit;
    link3Text = new QPlainTextEdit;
    for (QPlainTextEdit* e : {link1Text, link2Text, link3Text})
        linkArea->addWidget(e);

    OKButton = new QPushButton(tr("OK"));
    CancelButton = new QPushButton(tr("Cancel"));
    auto* closeBox = new QHBoxLayout;
    closeBox->addStretch();
    closeBox->addWidget(OKButton);
    closeBox->addWidget(CancelButton);
    closeBox->addStretch();

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(top);
    mainLayout->addLayout(middle);
    mainLayout->addLayout(pTable);
    mainLayout->addLayout(keyGrid);
    mainLayout->addLayout(lControls);
    mainLayout->addWidget(linkArea);
    mainLayout->addLayout(closeBox);

    using Slot = void (dlgGaussSetup::*)(int);
    const std::pair<QComboBox*, Slot> lists[] = {
        {cWave, &dlgGaussSetup::cWaveChange},
        {cMethod, &dlgGaussSetup::cMethodChange},
        {cBasis, &dlgGaussSetup::cBasisChange},
        {cDiffuse, &dlgGaussSetup::cDiffuseChange},
        {cHeavyPolar, &dlgGaussSetup::cHeavyPolarChange},
        {cHydrogenPolar, &dlgGaussSetup::cHydrogenPolarChange},
        {cPop, &dlgGaussSetup::cPopChange},
        {cSolv, &dlgGaussSetup::cSolvChange},
    };
    // Connected once the lists are filled, so filling them calls no slot. Setting the stored rows
    // further down does.
    for (const auto& [box, slot] : lists)
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
    using Click = void (dlgGaussSetup::*)();
    // clicked is emitted for the user's clicks and not by setChecked. Most of these slots flip a
    // flag, so the code can set a box to match a flag without flipping it back.
    const std::pair<QAbstractButton*, Click> clicks[] = {
        {xOpt, &dlgGaussSetup::setOpt},
        {xFreq, &dlgGaussSetup::setFreq},
        {xVcd, &dlgGaussSetup::setVcd},
        {xChemShift, &dlgGaussSetup::setChemShift},
        {xTS, &dlgGaussSetup::setTS},
        {radioTs1, &dlgGaussSetup::setTs1},
        {radioTs2, &dlgGaussSetup::setTs2},
        {radioTs3, &dlgGaussSetup::setTs3},
        {xChk, &dlgGaussSetup::setChk},
        {xMem, &dlgGaussSetup::setMem},
        {xProc, &dlgGaussSetup::setProc},
        {xIRC, &dlgGaussSetup::setIRC},
        {xFchk, &dlgGaussSetup::setFchk},
        {xZmat, &dlgGaussSetup::setZmat},
        {xSym, &dlgGaussSetup::setSym},
        {radioLoose, &dlgGaussSetup::setSym1},
        {radioTight, &dlgGaussSetup::setSym2},
        {addLinkButton, &dlgGaussSetup::add_link1},
        {removeLinkButton, &dlgGaussSetup::remove_link1},
        {OKButton, &dlgGaussSetup::checkJob},
    };
    for (const auto& [button, slot] : clicks)
        connect(button, &QAbstractButton::clicked, this, slot);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);

    charge_txt->setText(QString::number(charge));
    mult_txt->setText(QString::number(mult));
    dielc_txt->setText(QString::number(dielc));
    title_txt->setText(QString::fromStdString(atom ? atom->get_struct_title() : std::string()));
    // These stay disabled until setTS or setSym enables their group.
    for (QRadioButton* b : {radioTs1, radioTs2, radioTs3, radioLoose, radioTight})
        b->setEnabled(false);
    setWindowTitle(QStringLiteral("Gaussian Setup"));
    setModal(true);
    // The memory and processor fields and the Link1 editors take up room only while in use;
    // setMem, setProc and add_link1 show them.
    memText->hide();
    procText->hide();
    for (QPlainTextEdit* e : {link1Text, link2Text, link3Text})
        e->hide();
    linkArea->hide();

    // checkJob opens the same store; both names must agree there and here, or the saved choices
    // are not found again.
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    readSettings(settings);
    // Selecting a row calls the list's slot; a row the list does not hold
    // leaves it without a selection (-1).
    const std::pair<QComboBox*, int*> selections[] = {
        {cWave, &Wave_func},   {cMethod, &Method},       {cBasis, &Basis_Set},
        {cDiffuse, &Diffuse},  {cHeavyPolar, &Polarhvy}, {cHydrogenPolar, &Polarh},
        {cPop, &Pop},          {cSolv, &Solv},
    };
    // The slot runs only if the row really changes. The field is therefore set from the list
    // afterwards, which also covers a stored row equal to the current one and turns a row out of
    // range into -1.
    for (const auto& [box, field] : selections) {
        const int row = *field >= 0 && *field < box->count() ? *field : -1;
        box->setCurrentIndex(row);
        *field = box->currentIndex();
    }
    // setChecked calls none of the slots, so the flags just read stay as they are. updatekw picks
    // them up below.
    xOpt->setChecked(opt);
    xChemShift->setChecked(chem_shift);
    xFreq->setChecked(freq);
    xVcd->setChecked(vcd);
    xZmat->setChecked(zmat);
    // A stored option comes back exactly as switching it on makes it.
    xChk->setChecked(chkpt);
    // setChk flips the flag, so it is inverted first. A stored true becomes false, and setChk then
    // turns it on and writes the line; a stored false ends as false with an empty field. Memory
    // and processors work the same way.
    chkpt = !chkpt;
    setChk();
    xMem->setChecked(p_mem);
    p_mem = !p_mem;
    setMem();
    xProc->setChecked(p_proc);
    p_proc = !p_proc;
    setProc();
    // Has to follow the three options above, because add_link1 copies their lines into the new
    // section. The texts of the sections are not stored, so each comes back as a fresh template.
    for (int i = 1; i <= 3; ++i)
        if (used(i)) {
            // Frees the place so that add_link1 can take the lowest free one. This also closes
            // gaps: if only 2 and 3 were stored as used, they come back as 1 and 2.
            used(i) = false;
            add_link1();
        }
    // Needed even if no list changed its row, since the check boxes were restored without calling
    // a slot.
    updatekw();
    charge_txt->clear();
    mult_txt->clear();
    charge_txt->setText(QString::number(charge));
    mult_txt->setText(QString::number(mult));
    dielc_txt->setText(QString::number(dielc, 'g', 3));
}

// These three read the fields as they are now, not a copy made by checkJob, so they also show text
// typed since.
std::string dlgGaussSetup::get_checkpt() const { return sect1_txt->text().toStdString(); }
std::string dlgGaussSetup::get_pmem_text() const { return memText->text().toStdString(); }
std::string dlgGaussSetup::get_pproc_text() const { return procText->text().toStdString(); }

// Numbers the lists from 0 in grid order, Population being 6 and Solvation 7; other rows give
// nullptr.
QComboBox* dlgGaussSetup::list(int row) const
{
    QComboBox* const all[] = {cWave, cMethod, cBasis, cDiffuse, cHeavyPolar, cHydrogenPolar, cPop,
                              cSolv};
    return row >= 0 && row < 8 ? all[row] : nullptr;
}

// Searches the dialog's child widgets by shown, translated label, and gives nullptr when none
// matches.
QCheckBox* dlgGaussSetup::check(const QString& text) const
{
    for (QCheckBox* b : findChildren<QCheckBox*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Searches both radio groups at once, which works because their five labels differ.
QRadioButton* dlgGaussSetup::radio(const QString& text) const
{
    for (QRadioButton* b : findChildren<QRadioButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Sections are numbered from 1 to 3; any other number gives nullptr.
QPlainTextEdit* dlgGaussSetup::editor(int i) const
{
    return i == 1 ? link1Text : i == 2 ? link2Text : i == 3 ? link3Text : nullptr;
}

QPlainTextEdit* dlgGaussSetup::section(int i) const { return editor(i); }

// Unlike used(), this accepts any number and gives false outside 1 to 3.
bool dlgGaussSetup::section_used(int i) const
{
    return i == 1 ? use_link1 : i == 2 ? use_link2 : i == 3 ? use_link3 : false;
}

// Gives a reference, so callers can set the flag through it. Every number but 1 and 2 lands on
// use_link3, so the caller must keep to 1 to 3.
bool& dlgGaussSetup::used(int i) { return i == 1 ? use_link1 : i == 2 ? use_link2 : use_link3; }

// Fills the members only; the constructor brings the widgets into line afterwards. A missing key
// gives the default, which makes a first run HF/3-21G with charge 0 and multiplicity 1. The rows
// are not checked here but when the lists are set.
void dlgGaussSetup::readSettings(QSettings& s)
{
    Method = s.value(QStringLiteral("Gaussian/Method"), 0).toInt();
    Basis_Set = s.value(QStringLiteral("Gaussian/Basis"), 0).toInt();
    Wave_func = s.value(QStringLiteral("Gaussian/WaveF"), 0).toInt();
    Diffuse = s.value(QStringLiteral("Gaussian/Diffuse"), 0).toInt();
    Polarhvy = s.value(QStringLiteral("Gaussian/PolarC"), 0).toInt();
    Polarh = s.value(QStringLiteral("Gaussian/PolarH"), 0).toInt();
    charge = s.value(QStringLiteral("Gaussian/Charge"), 0).toInt();
    mult = s.value(QStringLiteral("Gaussian/Mult"), 1).toInt();
    Pop = s.value(QStringLiteral("Gaussian/Pop"), 0).toInt();
    Solv = s.value(QStringLiteral("Gaussian/Solv"), 0).toInt();
    dielc = s.value(QStringLiteral("Gaussian/Dielc"), 1.0).toDouble();
    opt = s.value(QStringLiteral("Gaussian/opt"), false).toBool();
    freq = s.value(QStringLiteral("Gaussian/freq"), false).toBool();
    vcd = s.value(QStringLiteral("Gaussian/vcd"), false).toBool();
    chem_shift = s.value(QStringLiteral("Gaussian/nmr"), false).toBool();
    zmat = s.value(QStringLiteral("Gaussian/zmat"), false).toBool();
    chkpt = s.value(QStringLiteral("Gaussian/chkpt"), false).toBool();
    p_mem = s.value(QStringLiteral("Gaussian/pmem"), false).toBool();
    p_proc = s.value(QStringLiteral("Gaussian/pproc"), false).toBool();
    use_link1 = s.value(QStringLiteral("Gaussian/link1"), false).toBool();
    use_link2 = s.value(QStringLiteral("Gaussian/link2"), false).toBool();
    use_link3 = s.value(QStringLiteral("Gaussian/link3"), false).toBool();
}

// Keys and members must pair up exactly as in readSettings. The transition state, symmetry, IRC
// and formatted checkpoint choices are not stored, nor are the title and the edited texts.
void dlgGaussSetup::writeSettings(QSettings& s) const
{
    s.setValue(QStringLiteral("Gaussian/Method"), Method);
    s.setValue(QStringLiteral("Gaussian/Basis"), Basis_Set);
    s.setValue(QStringLiteral("Gaussian/WaveF"), Wave_func);
    s.setValue(QStringLiteral("Gaussian/Diffuse"), Diffuse);
    s.setValue(QStringLiteral("Gaussian/PolarC"), Polarhvy);
    s.setValue(QStringLiteral("Gaussian/PolarH"), Polarh);
    s.setValue(QStringLiteral("Gaussian/Charge"), charge);
    s.setValue(QStringLiteral("Gaussian/Mult"), mult);
    s.setValue(QStringLiteral("Gaussian/Pop"), Pop);
    s.setValue(QStringLiteral("Gaussian/Solv"), Solv);
    s.setValue(QStringLiteral("Gaussian/Dielc"), dielc);
    s.setValue(QStringLiteral("Gaussian/opt"), opt);
    s.setValue(QStringLiteral("Gaussian/freq"), freq);
    s.setValue(QStringLiteral("Gaussian/vcd"), vcd);
    s.setValue(QStringLiteral("Gaussian/nmr"), chem_shift);
    s.setValue(QStringLiteral("Gaussian/zmat"), zmat);
    s.setValue(QStringLiteral("Gaussian/chkpt"), chkpt);
    s.setValue(QStringLiteral("Gaussian/pmem"), p_mem);
    s.setValue(QStringLiteral("Gaussian/pproc"), p_proc);
    s.setValue(QStringLiteral("Gaussian/link1"), use_link1);
    s.setValue(QStringLiteral("Gaussian/link2"), use_link2);
    s.setValue(QStringLiteral("Gaussian/link3"), use_link3);
}

// Rebuilds the whole keyword line, so any hand edit in the field is lost at the next change of an
// option. Closed shell B3LYP with 6-31G, +, d and p gives # B3LYP/6-31+G(d,p), and further
// keywords follow in a fixed order. Each piece brings its own trailing blank.
void dlgGaussSetup::updatekw()
{
    QString kw;
    // The prefix has no blank after U or RO, so it joins the method name: open shell B3LYP becomes
    // # UB3LYP.
    kw += Wave_func == 1 ? "# U" : Wave_func == 2 ? "# RO" : "# ";
    // Cleared on every pass, so that changing from DFTBA to another method takes the flag back.
    use_dftb = false;
    if (Method >= 0 && Method <= 12)
        kw += QString::fromLatin1(kMethodKeys[Method]) + "/";
    else if (Method >= 13 && Method <= 19)
        kw += QString::fromLatin1(kMethodKeys[Method]) + " ";
    if (Method == 13)
        use_dftb = true;
    // The methods from row 13 on take no basis set, so the basis, diffuse and polarisation choices
    // have no effect on them.
    if (Method <= 12) {
        kw += pick(kBasisStem, Basis_Set);
        const bool small = Basis_Set == 0 || Basis_Set == 1;
        const bool pople = Basis_Set >= 0 && Basis_Set <= 3;
        if (pople)
            kw += pick(kDiffuseKey, Diffuse);
        // Without heavy atom polarisation the hydrogen choice is ignored, and LANL2DZ takes no
        // polarisation at all. The blank ends the basis name.
        if (Polarhvy == 0 || Basis_Set == 4) {
            kw += " ";
        } else if (pople) {
            // 3-21G and STO-3G use the star notation, where only the presence of polarisation
            // counts: 2d with 2p gives 3-21G** just as d with p does. The larger sets spell the
            // functions out in brackets.
            if (small) {
                kw += "*";
                kw += Polarh != 0 ? "* " : " ";
            } else {
                kw += pick(kHeavyKey, Polarhvy);
                kw += pick(kHydrogenKey, Polarh);
            }
        }
    }
    // ts matters only together with opt: 0 is a plain optimisation, 1 TS, 2 QST2 and 3 QST3. With
    // zmat and ts at 2 the text is Opt(QST2,Z-matrix).
    if (opt) {
        static const char* const withZ[] = {"Opt=Z-matrix ", "Opt(TS,Z-matrix) ",
                                            "Opt(QST2,Z-matrix) ", "Opt(QST3,Z-matrix) "};
        static const char* const plain[] = {"Opt ", "Opt=TS ", "Opt=QST2 ", "Opt=QST3 "};
        kw += zmat ? pick(withZ, ts) : pick(plain, ts);
    }
    kw += pick(kPopKey, Pop);
    kw += pick(kSolvKey, Solv);
    if (freq)
        kw += "Freq ";
    if (vcd)
        kw += "Freq=VCD ";
    if (chem_shift)
        kw += "NMR ";
    if (fchk)
        kw += "FCheck ";
    if (irc)
        kw += "IRC(RCFC,Internal,StepSize=20,MaxPoints=25) Guess=Read ";
    // sym is 1 for no symmetry and 2 for loose symmetry; 0 adds nothing.
    if (sym == 1)
        kw += "NoSymm ";
    if (sym == 2)
        kw += "Symm=Loose ";
    key1_txt->clear();
    key1_txt->insert(kw);
}

// The list slots store the row and recompose the line. They also run when the constructor sets the
// stored rows, and may then receive -1.
void dlgGaussSetup::cWaveChange(int i)
{
    Wave_func = i;
    updatekw();
}
void dlgGaussSetup::cMethodChange(int i)
{
    Method = i;
    updatekw();
}
void dlgGaussSetup::cBasisChange(int i)
{
    Basis_Set = i;
    updatekw();
}
void dlgGaussSetup::cDiffuseChange(int i)
{
    Diffuse = i;
    updatekw();
}
void dlgGaussSetup::cHeavyPolarChange(int i)
{
    Polarhvy = i;
    updatekw();
}
void dlgGaussSetup::cHydrogenPolarChange(int i)
{
    Polarh = i;
    updatekw();
}
void dlgGaussSetup::cPopChange(int i)
{
    Pop = i;
    updatekw();
}
void dlgGaussSetup::cSolvChange(int i)
{
    Solv = i;
    updatekw();
}

// This slot and the next four flip a flag that no other option depends on, and recompose. They
// rely on the box and the flag being equal before the click.
void dlgGaussSetup::setOpt()
{
    opt = !opt;
    updatekw();
}
void dlgGaussSetup::setChemShift()
{
    chem_shift = !chem_shift;
    updatekw();
}
void dlgGaussSetup::setZmat()
{
    zmat = !zmat;
    updatekw();
}
void dlgGaussSetup::setIRC()
{
    irc = !irc;
    updatekw();
}
void dlgGaussSetup::setFchk()
{
    fchk = !fchk;
    updatekw();
}

// Freq and Freq=VCD exclude each other, so switching one on clears the other's flag and box.
// Unchecking the box does not emit clicked; if it did, setVcd would find its flag already cleared
// and switch it on again.
void dlgGaussSetup::setFreq()
{
    if (freq) {
        freq = false;
    } else {
        freq = true;
        vcd = false;
        xVcd->setChecked(false);
    }
    updatekw();
}

// Mirrors setFreq, with the two flags exchanged.
void dlgGaussSetup::setVcd()
{
    if (vcd) {
        vcd = false;
    } else {
        vcd = true;
        freq = false;
        xFreq->setChecked(false);
    }
    updatekw();
}

// Turns the transition state search on or off and enables its three buttons to match. It starts at
// TS each time, even if QST3 was chosen before. The result shows in the keywords only while Opt is
// on.
void dlgGaussSetup::setTS()
{
    const bool on = ts <= 0;
    ts = on ? 1 : 0;
    for (QRadioButton* b : {radioTs1, radioTs2, radioTs3})
        b->setEnabled(on);
    // Checking the button does not call setTs1, which is why ts was set to 1 above.
    if (on)
        radioTs1->setChecked(true);
    updatekw();
}
void dlgGaussSetup::setTs1()
{
    ts = 1;
    updatekw();
}
void dlgGaussSetup::setTs2()
{
    ts = 2;
    updatekw();
}
void dlgGaussSetup::setTs3()
{
    ts = 3;
    updatekw();
}

// Checking the box starts with the button labelled None, which is radioLoose and writes NoSymm.
// Unchecking sets sym to 0 and disables both buttons.
void dlgGaussSetup::setSym()
{
    const bool on = sym <= 0;
    sym = on ? 1 : 0;
    radioLoose->setEnabled(on);
    radioTight->setEnabled(on);
    if (on)
        radioLoose->setChecked(true);
    updatekw();
}
void dlgGaussSetup::setSym1()
{
    sym = 1;
    radioLoose->setEnabled(true);
    radioTight->setEnabled(true);
    radioLoose->setChecked(true);
    updatekw();
}
// Belongs to radioTight, whose label is Loose: 2 makes updatekw write Symm=Loose.
void dlgGaussSetup::setSym2()
{
    sym = 2;
    updatekw();
}

// Switches the checkpoint line on or off. The line has its own field and is not a keyword, so
// updatekw is not called.
void dlgGaussSetup::setChk()
{
    if (chkpt) {
        chkpt = false;
        sect1_txt->clear();
        return;
    }
    // Cuts at the first dot after the last slash, so dots in directory names do not count:
    // /data/run.1/mol.v2.pdb gives %Chk=/data/run.1/mol.chk. Without any slash, lastIndexOf gives
    // -1 and the search starts at 0.
    const int slash = filename.lastIndexOf(QLatin1Char('/'));
    const int dot = filename.indexOf(QLatin1Char('.'), slash + 1);
    QString line;
    // A file name without a dot gives a line that asks the user to fill in the path.
    if (dot < 0)
        line = QStringLiteral("%Chk=/--- You need to edit this before hitting OK ---");
    else
        line = QStringLiteral("%Chk=") + filename.left(dot) + QStringLiteral(".chk");
    chkpt = true;
    sect1_txt->insert(line);
}

// Shows the field with the template, or hides and empties it. Text typed earlier is not kept when
// the option is switched off and on again.
void dlgGaussSetup::setMem()
{
    if (p_mem) {
        p_mem = false;
        memText->hide();
        memText->clear();
        return;
    }
    p_mem = true;
    memText->show();
    memText->insert(kMemTemplate);
}

// Works as setMem does, for the processor line.
void dlgGaussSetup::setProc()
{
    if (p_proc) {
        p_proc = false;
        procText->hide();
        procText->clear();
        return;
    }
    p_proc = true;
    procText->show();
    procText->insert(kProcTemplate);
}

// Opens the lowest free section and fills it with a template; with three in use it does nothing.
// With checkpoint and memory on, the text is --Link1--, the checkpoint line, the memory line and a
// keyword line to edit.
void dlgGaussSetup::add_link1()
{
    int i = 1;
    while (i <= 3 && used(i))
        ++i;
    if (i > 3)
        return;
    used(i) = true;
    QPlainTextEdit* e = editor(i);
    // The splitter around the editors is hidden while no section is in use, so the first one has
    // to show it as well.
    if (i == 1)
        linkArea->show();
    e->show();
    e->clear();
    QStringList lines{QStringLiteral("--Link1--")};
    // The lines are copied as they stand now; later changes to the checkpoint, memory or processor
    // fields do not reach a section already open.
    if (chkpt)
        lines << sect1_txt->text();
    if (p_mem)
        lines << memText->text();
    if (p_proc)
        lines << procText->text();
    lines << QStringLiteral("# Method/Basis Geom=allcheck Guess=tcheck more keywords");
    e->setPlainText(lines.join(QLatin1Char('\n')));
}

// Closes the highest section in use, so the used ones stay numbered from 1 without gaps, as
// add_link1 fills them. The hidden editor keeps its text until add_link1 clears it.
void dlgGaussSetup::remove_link1()
{
    for (int i = 3; i >= 1; --i)
        if (used(i)) {
            used(i) = false;
            editor(i)->hide();
            if (i == 1)
                linkArea->hide();
            return;
        }
}

// Reads the fields, passes the job to the Finfo, saves the settings and accepts. Without a Finfo
// the settings are still saved. Cancel does not come through here, so it stores no settings.
void dlgGaussSetup::checkJob()
{
    charge = charge_txt->text().trimmed().toInt();
    mult = mult_txt->text().trimmed().toInt();
    // Taken from the field and not composed anew, so the user's own edits go into the job.
    keywords = key1_txt->text();
    title = title_txt->text();
    checkpt_file = sect1_txt->text();
    if (finfo) {
        // Options that are off are not written. They keep what the Finfo holds since the
        // constructor had it initialise its Gaussian data.
        if (chkpt) {
            finfo->set_chkpt(true);
            finfo->set_chkfile(checkpt_file.toStdString());
        }
        if (p_mem) {
            finfo->set_pmem(true);
            finfo->set_memText(memText->text().toStdString());
        }
        if (p_proc) {
            finfo->set_pproc(true);
            finfo->set_procText(procText->text().toStdString());
        }
        finfo->set_keywords(keywords.toStdString());
        finfo->set_gaussTitle(title.toStdString());
        finfo->set_Charge(charge);
        finfo->set_Mult(mult);
        finfo->set_zmat(zmat);
        // Follows the method last seen by updatekw, not what the user may have typed into the
        // keyword line.
        if (use_dftb)
            finfo->set_use_dftb(true);
        using Add = void (Finfo::*)(const std::string&);
        using Use = void (Finfo::*)(bool);
        // Section i uses entry i - 1 of both tables, so their order must follow the section
        // numbers.
        const Use uses[] = {&Finfo::set_useLink1, &Finfo::set_useLink2, &Finfo::set_useLink3};
        const Add adds[] = {&Finfo::set_link1_buffer, &Finfo::set_link2_buffer,
                            &Finfo::set_link3_buffer};
        for (int i = 1; i <= 3; ++i) {
            if (!used(i))
                continue;
            (finfo->*uses[i - 1])(true);
            // The section is handed over line by line from top to bottom. split keeps empty parts,
            // so blank lines are passed on too.
            const QStringList lines = editor(i)->toPlainText().split(QLatin1Char('\n'));
            for (const QString& l : lines)
                (finfo->*adds[i - 1])(l.toStdString());
        }
    }
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    // charge and mult were read from their fields above, so the values saved are those of this job
    // and return when the dialog is next opened.
    writeSettings(settings);
    accept();
}
