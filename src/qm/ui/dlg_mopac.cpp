/*
 * Builds a modal form for one MOPAC job and turns its choices into two keyword lines. The choices
 * live in plain members. A list change or a box click alters one of them and calls updateMopKey,
 * which composes both lines afresh. The constructor loads the stored choices, copies them into the
 * widgets and composes once more. OK runs checkJob, which takes the first line as it stands in its
 * field, appends charge and spin words, stores the choices and accepts the dialog.
 */
#include "qm/ui/dlg_mopac.h"

#include "model/atom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The position in this table is the value held in Hamiltonian and saved in the settings, and the
// text is both the list entry and the keyword written. Reordering the entries would change what a
// stored number selects.
const char* const kMethods[] = {"MNDO", "AM1", "PM3", "RM1", "MNDO_D", "PM6", "PM7"};
// Must equal the number of entries above, since it is the upper bound checked before kMethods is
// indexed.
constexpr int kNumMethods = 7;

}  // namespace

// The order matters: the widgets are created, then connected, then filled from the settings. The
// list is filled before its signal is connected, so adding the entries does not reach
// cMethodChange.
dlgMopacSetup::dlgMopacSetup(QWidget* parent, QString filename, Atom* a)
    : QDialog(parent), atom(a), fileName(std::move(filename))
{
    cMethod = new QComboBox;
    for (const char* m : kMethods)
        cMethod->addItem(QString::fromLatin1(m));

    aux = new QCheckBox(tr("Aux"));
    ef = new QCheckBox(tr("EF"));
    force = new QCheckBox(tr("Force"));
    vectors = new QCheckBox(tr("Vectors"));
    precise = new QCheckBox(tr("Precise"));
    cart = new QCheckBox(tr("Cartesian File"));
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(new QLabel(tr("Common Keywords")));
    for (QCheckBox* b : {aux, ef, force, vectors, precise, cart})
        boxes->addWidget(b);

    key1_txt = new QLineEdit;
    key2_txt = new QLineEdit;
    title_txt = new QLineEdit;
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Keywords")), 0, 0);
    grid->addWidget(key1_txt, 0, 1);
    grid->addWidget(new QLabel(tr("Add Keywords")), 1, 0);
    grid->addWidget(key2_txt, 1, 1);
    grid->addWidget(new QLabel(tr("Title")), 2, 0);
    grid->addWidget(title_txt, 2, 1);

    charge_txt = new QLineEdit;
    mult_txt = new QLineEdit;
    auto* chargeRow = new QHBoxLayout;
    chargeRow->addWidget(new QLabel(tr("Charge")));
    chargeRow->addWidget(charge_txt);
    chargeRow->addWidget(new QLabel(tr("Mult")));
    chargeRow->addWidget(mult_txt);

    OKButton = new QPushButton(tr("OK"));
    CancelButton = new QPushButton(tr("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* main = new QVBoxLayout(this);
    main->addWidget(cMethod);
    main->addLayout(boxes);
    main->addLayout(grid);
    main->addLayout(chargeRow);
    main->addLayout(buttons);

    // Closing this way bypasses checkJob, so the stored settings keep their earlier values.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(OKButton, &QPushButton::clicked, this, &dlgMopacSetup::checkJob);
    connect(cMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &dlgMopacSetup::cMethodChange);
    // The boxes use clicked, which Qt emits for user action but not for setChecked. The slots flip
    // their flag instead of reading the box, so a signal that also fired on setChecked would
    // invert the choices while they are being loaded.
    connect(aux, &QCheckBox::clicked, this, &dlgMopacSetup::setAux);
    connect(ef, &QCheckBox::clicked, this, &dlgMopacSetup::setEF);
    connect(force, &QCheckBox::clicked, this, &dlgMopacSetup::setForce);
    connect(vectors, &QCheckBox::clicked, this, &dlgMopacSetup::setVectors);
    connect(precise, &QCheckBox::clicked, this, &dlgMopacSetup::setPrecise);
    connect(cart, &QCheckBox::clicked, this, &dlgMopacSetup::setCart);
    setWindowTitle(QStringLiteral("Mopac Setup"));
    setModal(true);

    aux->setChecked(false);
    updateMopKey();
    charge_txt->setText(QStringLiteral("0"));
    mult_txt->setText(QStringLiteral("1"));
    // The dialog can be opened without a structure; the title then starts out empty.
    title_txt->setText(QString::fromStdString(atom ? atom->get_struct_title() : std::string()));
    key2.clear();

    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    readSettings(settings);
    // From here on, box and flag have to agree, because every later click flips both of them.
    aux->setChecked(AUX);
    ef->setChecked(EF);
    force->setChecked(FORCE);
    vectors->setChecked(VECTORS);
    precise->setChecked(PRECISE);
    cart->setChecked(CARTESIAN);
    // An index the list does not hold leaves it without a selection.
    const int stored = Hamiltonian;
    cMethod->setCurrentIndex(stored >= 0 && stored < kNumMethods ? stored : -1);
    // Selecting row -1 emits the index signal, and cMethodChange then sets Hamiltonian to -1.
    // Assigning the stored number again undoes that, so a value outside the list, say 9, is
    // written back unchanged on OK unless the user picks a method.
    Hamiltonian = stored;
    charge_txt->clear();
    mult_txt->clear();
    charge_txt->setText(QString::number(charge));
    mult_txt->setText(QString::number(mult));
    updateMopKey();
}

// The index follows the order in which the boxes are laid out; outside 0 to 5 the result is null.
QCheckBox* dlgMopacSetup::box(int i) const
{
    QCheckBox* const all[] = {aux, ef, force, vectors, precise, cart};
    return i >= 0 && i < 6 ? all[i] : nullptr;
}

void dlgMopacSetup::readSettings(QSettings& s)
{
    // The second argument is the value used when the key is absent. On first use that gives MNDO,
    // charge 0, multiplicity 1 and only AUX switched on, although the AUX member itself starts as
    // false.
    Hamiltonian = s.value(QStringLiteral("Mopac/Method"), 0).toInt();
    charge = s.value(QStringLiteral("Mopac/Charge"), 0).toInt();
    mult = s.value(QStringLiteral("Mopac/Mult"), 1).toInt();
    AUX = s.value(QStringLiteral("Mopac/Aux"), true).toBool();
    EF = s.value(QStringLiteral("Mopac/Ef"), false).toBool();
    FORCE = s.value(QStringLiteral("Mopac/Force"), false).toBool();
    VECTORS = s.value(QStringLiteral("Mopac/Vectors"), false).toBool();
    PRECISE = s.value(QStringLiteral("Mopac/Precise"), false).toBool();
    CARTESIAN = s.value(QStringLiteral("Mopac/Cartesian"), false).toBool();
}

void dlgMopacSetup::writeSettings(QSettings& s) const
{
    s.setValue(QStringLiteral("Mopac/Method"), Hamiltonian);
    s.setValue(QStringLiteral("Mopac/Charge"), charge);
    s.setValue(QStringLiteral("Mopac/Mult"), mult);
    s.setValue(QStringLiteral("Mopac/Aux"), AUX);
    s.setValue(QStringLiteral("Mopac/Ef"), EF);
    s.setValue(QStringLiteral("Mopac/Force"), FORCE);
    s.setValue(QStringLiteral("Mopac/Vectors"), VECTORS);
    s.setValue(QStringLiteral("Mopac/Precise"), PRECISE);
    s.setValue(QStringLiteral("Mopac/Cartesian"), CARTESIAN);
}

// Rebuilds both lines from the flags alone, so text typed by hand into either field is lost at the
// next click or method change. With PM6, AUX and PRECISE chosen, the first line becomes "PM6 AUX
// PRECISE".
void dlgMopacSetup::updateMopKey()
{
    key1_txt->clear();
    key2_txt->clear();
    // A number outside the table gives an empty method word instead of reading past the array.
    const std::string method =
        Hamiltonian >= 0 && Hamiltonian < kNumMethods ? kMethods[Hamiltonian] : "";
    std::string line = method;
    if (AUX)
        line += " AUX";
    if (EF)
        line += " EF";
    if (FORCE) {
        // The second line carries AUX whatever the Aux box says; that box affects the first line
        // only.
        key2 = method + " oldgeo FORCE  AUX";
        key2_txt->setText(QString::fromStdString(key2));
    } else {
        // Without FORCE there is no second line, so the text of an earlier choice must not remain
        // in key2.
        key2.clear();
    }
    if (VECTORS)
        line += " VECTORS LARGE";
    if (PRECISE)
        line += " PRECISE";
    key1_txt->setText(QString::fromStdString(line));
    key1 = line;
}

void dlgMopacSetup::setAux()
{
    AUX = !AUX;
    updateMopKey();
}

void dlgMopacSetup::setEF()
{
    EF = !EF;
    updateMopKey();
}

void dlgMopacSetup::setForce()
{
    FORCE = !FORCE;
    updateMopKey();
}

void dlgMopacSetup::setVectors()
{
    VECTORS = !VECTORS;
    updateMopKey();
}

void dlgMopacSetup::setPrecise()
{
    PRECISE = !PRECISE;
    updateMopKey();
}

void dlgMopacSetup::setCart()
{
    // This flag adds no keyword; callers read it through get_cartesian.
    CARTESIAN = !CARTESIAN;
    updateMopKey();
}

void dlgMopacSetup::cMethodChange(int i)
{
    // Receives -1 when the list loses its selection, which updateMopKey turns into an empty method
    // word.
    Hamiltonian = i;
    updateMopKey();
}

void dlgMopacSetup::checkJob()
{
    // Text that is not a whole number counts as 0.
    charge = charge_txt->text().trimmed().toInt();
    mult = mult_txt->text().trimmed().toInt();
    // Starts from the field and not from key1, so keywords the user typed into the first line are
    // kept.
    std::string line = key1_txt->text().toStdString();
    // The additions go into key1 and not back into the field. "PM6 AUX" with charge -1 and
    // multiplicity 2 ends as "PM6 AUX CHARGE= -1 DOUBLET".
    if (charge != 0)
        line += " CHARGE= " + std::to_string(charge);
    key1 = line;
    title = title_txt->text().toStdString();
    // For 3 to 5 the C.I. number is the multiplicity less one. Multiplicity 1, and values outside
    // 2 to 5, add no word.
    switch (mult) {
    case 2: key1 += " DOUBLET"; break;
    case 3: key1 += " TRIPLET C.I.=2"; break;
    case 4: key1 += " QUARTET C.I.=3"; break;
    case 5: key1 += " QUINTET C.I.=4"; break;
    default: break;
    }
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    writeSettings(settings);
    accept();
}
