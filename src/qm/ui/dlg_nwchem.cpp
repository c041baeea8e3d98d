/*
 * Builds a modal form for one NWChem job and composes its task and basis set lines. Lists and
 * boxes each drive a small slot that updates one member and calls updatekw, which rewrites the
 * keyword fields from the members. The constructor connects the signals before it loads the stored
 * choices, so setting the lists already runs those slots. Charge, multiplicity and memory are
 * parsed only when OK runs checkJob, which then saves the choices and closes the dialog with an
 * accepting result.
 */
#include "qm/ui/dlg_nwchem.h"

#include "model/atom.h"
#include "qm/qmfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The row numbers of these lists are what the members hold, what the settings store and what
// updatekw uses to index its own word tables. A new or moved entry needs the same change there,
// and it alters the meaning of stored numbers.
const char* const kTask[] = {"SCF", "DFT", "MP2"};
const char* const kMethods[] = {"HF",    "B3LYP",   "PBE0",     "PW91",     "B97D",    "B2PLYD",
                                "B97D3", "B3LYPD3", "PW6B95D3", "B2PLYPD3", "CAMB3LYP"};
const char* const kBasis[] = {"STO-3G",  "3-21G",       "6-31G",            "6-311G",
                              "LANL2DZ", "aug-cc-pVTZ", "DZ (Dunning-Hay)", "VDZ Alrichs",
                              "VTZ Alrichs", "SBKJC"};
const char* const kDiffuse[] = {"None", "+", "++"};
const char* const kHeavy[] = {"None", "d", "2d", "3d", "df", "2df", "3df"};
const char* const kHydrogen[] = {"None", "p", "2p", "3p"};

// The array is taken by reference so that its length is deduced and the loop covers exactly its
// entries. Qt selects the first entry as it is added, so a new list starts at row 0.
template <std::size_t N>
QComboBox* combo(const char* const (&entries)[N])
{
    auto* c = new QComboBox;
    for (const char* e : entries)
        c->addItem(QString::fromLatin1(e));
    return c;
}

}  // namespace

dlgNWChemSetup::dlgNWChemSetup(QWidget* parent, QString file, Atom* a)
    : QDialog(parent), atom(a), filename(std::move(file))
{
    cWave = combo(kTask);
    cMethod = combo(kMethods);
    cBasis = combo(kBasis);
    cDiffuse = combo(kDiffuse);
    cHeavyPolar = combo(kHeavy);
    cHydrogenPolar = combo(kHydrogen);
    auto* grid = new QGridLayout;
    // The row order here is the one that list() answers to.
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Task", cWave},       {"DFT Method", cMethod},
        {"Basis Set", cBasis}, {"Diffuse", cDiffuse},
        {"Heavy Atom Polarization", cHeavyPolar}, {"Hydrogen Atom Polarization", cHydrogenPolar},
    };
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(new QLabel(tr(rows[r].first)), r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    xOpt = new QCheckBox(tr("Opt"));
    xFreq = new QCheckBox(tr("Frequencies"));
    auto* boxes = new QGridLayout;
    boxes->addWidget(xOpt, 0, 0);
    boxes->addWidget(xFreq, 1, 0);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(boxes);

    mult_txt = new QLineEdit;
    charge_txt = new QLineEdit;
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(tr("Mult")));
    second->addWidget(mult_txt);
    second->addWidget(new QLabel(tr("Charge")));
    second->addWidget(charge_txt);
    // The job's memory, sized from its atoms; an empty field writes no line.
    memory_txt = new QLineEdit;
    // Without a structure the size is worked out for zero atoms. The figure is not among the
    // stored settings, so it is computed anew each time the dialog is constructed.
    memory_txt->setText(QString::number(qmfiles::nwchem_default_memory(atom ? atom->get_natom() : 0)));
    second->addWidget(new QLabel(tr("Memory (MB)")));
    second->addWidget(memory_txt);
    second->addStretch();

    key1_txt = new QLineEdit;
    key2_txt = new QLineEdit;
    key3_txt = new QLineEdit;
    auto* keys = new QGridLayout;
    keys->addWidget(new QLabel(tr("Task")), 0, 0);
    keys->addWidget(key1_txt, 0, 1);
    keys->addWidget(new QLabel(tr("Method")), 1, 0);
    keys->addWidget(key2_txt, 1, 1);
    keys->addWidget(new QLabel(tr("Basis Set")), 2, 0);
    keys->addWidget(key3_txt, 2, 1);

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
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &dlgNWChemSetup::checkJob);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
    using Slot = void (dlgNWChemSetup::*)(int);
    // Pairs each list with its slot. The same table is used again below to put the stored rows
    // into the lists, so its order must match the array of stored values there.
    const std::pair<QComboBox*, Slot> lists[] = {
        {cWave, &dlgNWChemSetup::cWaveChange},
        {cMethod, &dlgNWChemSetup::cMethodChange},
        {cBasis, &dlgNWChemSetup::cBasisChange},
        {cDiffuse, &dlgNWChemSetup::cDiffuseChange},
        {cHeavyPolar, &dlgNWChemSetup::cHeavyPolarChange},
        {cHydrogenPolar, &dlgNWChemSetup::cHydrogenPolarChange},
    };
    // QOverload picks the int form of the signal, which Qt 5 also offers with a text argument.
    for (const auto& [box, slot] : lists)
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, slot);
    // clicked is not emitted by setChecked, so loading the stored state below does not flip opt
    // and freq. The slots rely on this because they toggle the member instead of reading the box.
    connect(xOpt, &QCheckBox::clicked, this, &dlgNWChemSetup::setOpt);
    connect(xFreq, &QCheckBox::clicked, this, &dlgNWChemSetup::setFreq);
    connect(charge_txt, &QLineEdit::textChanged, this, &dlgNWChemSetup::update_charge);
    connect(mult_txt, &QLineEdit::textChanged, this, &dlgNWChemSetup::update_mult);
    setModal(true);

    // These calls emit textChanged and so already run updatekw, which is why the keyword fields
    // have to exist by this point.
    charge_txt->setText(QString::number(charge));
    mult_txt->setText(QString::number(mult));
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    readSettings(settings);
    // The order must follow the lists table above: wave function, method, basis, diffuse, heavy
    // atoms, hydrogen.
    const int read[] = {Wave_func, Method, Basis_Set, Diffuse, Polarhvy, Polarh};
    for (int r = 0; r < 6; ++r)
        lists[r].first->setCurrentIndex(read[r]);
    xOpt->setChecked(opt);
    xFreq->setChecked(freq);
    // Needed even after the lists are set: a list already at its stored row emits nothing, and the
    // two boxes emit no clicked signal, so opt and freq would otherwise not show in the task line.
    updatekw();
    const int c = charge, m = mult;
    charge_txt->clear();
    charge_txt->setText(QString::number(c));
    mult_txt->clear();
    mult_txt->setText(QString::number(m));
}

// Null for a row outside 0 to 5.
QComboBox* dlgNWChemSetup::list(int row) const
{
    QComboBox* const all[] = {cWave, cMethod, cBasis, cDiffuse, cHeavyPolar, cHydrogenPolar};
    return row >= 0 && row < 6 ? all[row] : nullptr;
}

void dlgNWChemSetup::readSettings(QSettings& s)
{
    // Absent keys fall back to row 0 in the lists, a neutral singlet and no optimization or
    // frequencies.
    Method = s.value(QStringLiteral("NWChem/Method"), 0).toInt();
    Basis_Set = s.value(QStringLiteral("NWChem/Basis"), 0).toInt();
    Wave_func = s.value(QStringLiteral("NWChem/WaveF"), 0).toInt();
    Diffuse = s.value(QStringLiteral("NWChem/Diffuse"), 0).toInt();
    Polarhvy = s.value(QStringLiteral("NWChem/PolarC"), 0).toInt();
    Polarh = s.value(QStringLiteral("NWChem/PolarH"), 0).toInt();
    charge = s.value(QStringLiteral("NWChem/Charge"), 0).toInt();
    mult = s.value(QStringLiteral("NWChem/Mult"), 1).toInt();
    opt = s.value(QStringLiteral("NWChem/opt"), false).toBool();
    freq = s.value(QStringLiteral("NWChem/freq"), false).toBool();
    chem_shift = s.value(QStringLiteral("NWChem/nmr"), false).toBool();
}

void dlgNWChemSetup::writeSettings(QSettings& s) const
{
    s.setValue(QStringLiteral("NWChem/Method"), Method);
    s.setValue(QStringLiteral("NWChem/Basis"), Basis_Set);
    s.setValue(QStringLiteral("NWChem/WaveF"), Wave_func);
    s.setValue(QStringLiteral("NWChem/Diffuse"), Diffuse);
    s.setValue(QStringLiteral("NWChem/PolarC"), Polarhvy);
    s.setValue(QStringLiteral("NWChem/PolarH"), Polarh);
    s.setValue(QStringLiteral("NWChem/Charge"), charge);
    s.setValue(QStringLiteral("NWChem/Mult"), mult);
    s.setValue(QStringLiteral("NWChem/opt"), opt);
    s.setValue(QStringLiteral("NWChem/freq"), freq);
    s.setValue(QStringLiteral("NWChem/nmr"), chem_shift);
}

// Composes the task and basis words from the members and replaces the contents of the key fields,
// clearing the second one. Text typed there by hand is lost at the next change, including a change
// of charge or multiplicity.
void dlgNWChemSetup::updatekw()
{
    task_word.clear();
    basis_word.clear();
    static const char* const words[] = {"scf", "dft", "mp2"};
    // A wave function outside the table, such as -1 for no selection, falls back to scf.
    const QString task = QString::fromLatin1(Wave_func >= 0 && Wave_func < 3 ? words[Wave_func] : "scf");
    // Frequencies always come after an optimization, so the Opt box makes no difference here.
    // arg() replaces both occurrences of %1: with DFT the result is "task dft optimize; task dft
    // freq ".
    if (freq) {
        task_word = QStringLiteral("task %1 optimize; task %1 freq ").arg(task);
    } else {
        task_word = QStringLiteral("task %1 ").arg(task);
        if (opt)
            task_word += QStringLiteral("optimize ");
    }

    // Row 0 is handled separately as STO-3G, so its stem stays empty and the remaining stems line
    // up with Basis_Set 1 to 3.
    static const char* const stems[] = {"", "3-21", "6-31", "6-311"};
    static const char* const diffuse[] = {"G", "+G", "++G"};
    // The bracket opened here is closed by the hydrogen word, or by a plain ")" when no hydrogen
    // functions are chosen. Changing one table means checking the other.
    static const char* const heavy[] = {"", "(d", "(2d", "(3d", "(df", "(2df", "(3df"};
    static const char* const hydrogen[] = {"", ",p) ", ",2p) ", ",3p) "};
    // These are the names written to the job, and some differ from the list entry the user sees:
    // "SBKJC" is written as "SBKJC-VDZ".
    static const char* const fixedSets[] = {"LANL2DZ",      "aug-cc-pVTZ", "DZ (Dunning-Hay)",
                                            "Ahlrichs VDZ", "Ahlrichs VTZ", "SBKJC-VDZ"};
    // These ranges keep the indexing inside the tables and treat -1 like "None".
    const bool heavySet = Polarhvy > 0 && Polarhvy < 7;
    const bool hydrogenSet = Polarh > 0 && Polarh < 4;
    if (Basis_Set == 0) {
        basis_word = QStringLiteral("STO-3G ");
        if (heavySet)
            basis_word += QStringLiteral("*");
    } else if (Basis_Set >= 1 && Basis_Set <= 3) {
        basis_word = QString::fromLatin1(stems[Basis_Set]);
        if (Diffuse >= 0 && Diffuse < 3)
            basis_word += QString::fromLatin1(diffuse[Diffuse]);
        // Only a single d set with at most one p set takes the star form. Basis row 2 with "+",
        // "d" and "p" gives "6-31+G** ", whereas "d" with "2p" goes on to the next branch and
        // gives "6-31G(d,2p) " when no diffuse functions are chosen.
        if (heavySet && Polarhvy == 1 && Polarh <= 1) {
            // NWChem's library knows one d set (with one p set) only by its
            // star names: "6-31G(d)" and "6-31G(d,p)" name no basis there.
            basis_word += hydrogenSet ? QStringLiteral("** ") : QStringLiteral("*");
        } else if (heavySet) {
            // For example, "2df" and "2p" on 6-31G give "6-31G(2df,2p) ", and "2df" alone gives
            // "6-31G(2df)".
            basis_word += QString::fromLatin1(heavy[Polarhvy]);
            basis_word += hydrogenSet ? QString::fromLatin1(hydrogen[Polarh]) : QStringLiteral(")");
        } else if (!hydrogenSet) {
            basis_word += QStringLiteral(" ");
        }
    } else if (Basis_Set >= 4 && Basis_Set <= 9) {
        // Subtracting 4 maps the list row to this table, so row 7 takes entry 3, "Ahlrichs VDZ".
        // The diffuse and polarization choices have no effect on these sets.
        basis_word = QString::fromLatin1(fixedSets[Basis_Set - 4]);
    }
    key1_txt->clear();
    key1_txt->insert(task_word);
    key2_txt->clear();
    key3_txt->clear();
    key3_txt->insert(basis_word);
}

void dlgNWChemSetup::cWaveChange(int i)
{
    // May be -1 when nothing is selected; the range checks in updatekw deal with that here and in
    // the slots that follow.
    Wave_func = i;
    updatekw();
}
void dlgNWChemSetup::cMethodChange(int i)
{
    Method = i;
    updatekw();
}
void dlgNWChemSetup::cBasisChange(int i)
{
    Basis_Set = i;
    updatekw();
}
void dlgNWChemSetup::cDiffuseChange(int i)
{
    Diffuse = i;
    updatekw();
}
void dlgNWChemSetup::cHeavyPolarChange(int i)
{
    Polarhvy = i;
    updatekw();
}
void dlgNWChemSetup::cHydrogenPolarChange(int i)
{
    Polarh = i;
    updatekw();
}
void dlgNWChemSetup::setOpt()
{
    // Flips the flag instead of reading the box, so the two must start out equal, as the
    // constructor arranges.
    opt = !opt;
    updatekw();
}
void dlgNWChemSetup::setFreq()
{
    freq = !freq;
    updatekw();
}
// Recomposes the lines only. The typed number is not taken over until checkJob, so a half-typed
// entry such as "-" does no harm.
void dlgNWChemSetup::update_charge() { updatekw(); }
void dlgNWChemSetup::update_mult() { updatekw(); }

// Reads the number fields, brings them into range and only then saves, so the settings receive the
// corrected multiplicity.
void dlgNWChemSetup::checkJob()
{
    charge = charge_txt->text().trimmed().toInt();
    mult = mult_txt->text().trimmed().toInt();
    // Text that is not a whole number parses as 0, and negative input is raised to 0 as well, so
    // an empty field and "-5" give the same value.
    memoryMb = std::max(memory_txt->text().trimmed().toInt(), 0);
    // NWChem has no state of multiplicity below 1.
    if (mult < 1)
        mult = 1;
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    writeSettings(settings);
    // 1 is the value of QDialog::Accepted, so a caller using exec() sees the same result as after
    // accept().
    done(1);
}
