// The nucleic-acid builder page.

#include "builder/ui/dlgNucleosides.h"

#include "model/atom.h"
#include "model/prompt.h"
#include "perception/atomType.h"
#include "view/ui/glwidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace nucleic;

// Builds the page in three stages: the widgets and their connections, the layouts, then init() for
// the starting state. init() has to come last because it sets buttons and the text field, which
// must exist by then. The slots hang on clicked, which Qt emits for a user's press but not for
// setChecked(), so init() can set the buttons without running them.
dlgNucleosides::dlgNucleosides(QWidget* parent, Atom* a, GLWidget* g)
    : QWidget(parent), atom(a), glwidget(g), builder(a)
{
    setObjectName(QStringLiteral("dlgNucleosides"));
    nucA_Button = new QPushButton(tr("A"));
    nucT_Button = new QPushButton(tr("T"));
    nucG_Button = new QPushButton(tr("G"));
    nucC_Button = new QPushButton(tr("C"));
    nucU_Button = new QPushButton(tr("U"));
    nucConnectButton = new QCheckBox(tr("Connect"));
    nucDnaButton = new QRadioButton(tr("DNA"));
    nucRnaButton = new QRadioButton(tr("RNA"));
    nucAlphaButton = new QRadioButton(tr("A"));
    nucBetaButton = new QRadioButton(tr("B"));
    nucZedButton = new QRadioButton(tr("Z"));
    nucString = new QLineEdit;
    buildSingleButton = new QPushButton(tr("Build Single"));
    buildDoubleButton = new QPushButton(tr("Build Double"));

    connect(nucA_Button, &QPushButton::clicked, this, &dlgNucleosides::nucReadA);
    connect(nucT_Button, &QPushButton::clicked, this, &dlgNucleosides::nucReadT);
    connect(nucG_Button, &QPushButton::clicked, this, &dlgNucleosides::nucReadG);
    connect(nucC_Button, &QPushButton::clicked, this, &dlgNucleosides::nucReadC);
    connect(nucU_Button, &QPushButton::clicked, this, &dlgNucleosides::nucReadU);
    connect(nucConnectButton, &QCheckBox::clicked, this, &dlgNucleosides::setNuc_connect);
    connect(nucDnaButton, &QRadioButton::clicked, this, &dlgNucleosides::setNuc_dna);
    connect(nucRnaButton, &QRadioButton::clicked, this, &dlgNucleosides::setNuc_rna);
    connect(nucAlphaButton, &QRadioButton::clicked, this, &dlgNucleosides::setNuc_alpha);
    connect(nucBetaButton, &QRadioButton::clicked, this, &dlgNucleosides::setNuc_beta);
    connect(nucZedButton, &QRadioButton::clicked, this, &dlgNucleosides::setNuc_zed);
    connect(buildSingleButton, &QPushButton::clicked, this, &dlgNucleosides::nucBuildSingle);
    connect(buildDoubleButton, &QPushButton::clicked, this, &dlgNucleosides::nucBuildDouble);

    auto* letters = new QHBoxLayout;
    for (QPushButton* b : {nucA_Button, nucT_Button, nucG_Button, nucC_Button, nucU_Button})
        letters->addWidget(b);
    auto* sugars = new QHBoxLayout;
    sugars->addWidget(nucDnaButton);
    sugars->addWidget(nucRnaButton);
    // The two sugar buttons sit on the panel and exclude each other; the
    // three forms sit in their group box.
    auto* sugarGroup = new QButtonGroup(this);
    sugarGroup->addButton(nucDnaButton);
    sugarGroup->addButton(nucRnaButton);
    auto* conformer = new QGroupBox(tr("Conformer"));
    auto* forms = new QHBoxLayout(conformer);
    forms->addWidget(nucAlphaButton);
    forms->addWidget(nucBetaButton);
    forms->addWidget(nucZedButton);
    auto* choice = new QVBoxLayout;
    choice->addLayout(sugars);
    choice->addWidget(conformer);
    choice->addStretch();
    auto* builds = new QHBoxLayout;
    builds->addWidget(buildSingleButton);
    builds->addWidget(buildDoubleButton);
    // The buttons were made without a parent. Installing this layout on the page and nesting the
    // others in it makes them descendants of the page, and the findChildren() call below finds
    // them through that.
    auto* main = new QVBoxLayout(this);
    main->addLayout(letters);
    main->addWidget(nucConnectButton);
    main->addLayout(choice);
    main->addWidget(nucString);
    main->addLayout(builds);
    main->addStretch();
    // The page shares the dock's width with the narrower panels: buttons may
    // shrink to their text.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setMinimumWidth(24);
    init();
}

void dlgNucleosides::init()
{
    // The flag and the check box are cleared together because setNuc_connect() flips the flag
    // without reading the box.
    nucConnect = 0;
    nucConnectButton->setChecked(false);
    // Checking the DNA button from code does not run setNuc_dna(), so the type and the enabled
    // state of T and U are set here by hand. The same holds for the form and the B button.
    nucType = DNA;
    nucDnaButton->setChecked(true);
    nucT_Button->setEnabled(true);
    nucU_Button->setEnabled(false);
    nucAngle = BETA;
    nucBetaButton->setChecked(true);
    Residues.clear();
    nucString->setText(Residues);
}

// Turning Connect off leaves Residues alone, so a sequence already spelled can still be built and
// is continued when Connect is turned on again.
void dlgNucleosides::setNuc_connect() { nucConnect = nucConnect ? 0 : 1; }

// A change of sugar switches nucType and the T and U buttons. Letters already in Residues stay as
// they were spelled.
void dlgNucleosides::setNuc_dna()
{
    nucType = DNA;
    nucT_Button->setEnabled(true);
    nucU_Button->setEnabled(false);
}

void dlgNucleosides::setNuc_rna()
{
    nucType = RNA;
    nucT_Button->setEnabled(false);
    nucU_Button->setEnabled(true);
}

// The form is handed to the builder with each build call, so a change affects the next build and
// not the atoms already placed.
void dlgNucleosides::setNuc_alpha() { nucAngle = ALPHA; }
void dlgNucleosides::setNuc_beta() { nucAngle = BETA; }
void dlgNucleosides::setNuc_zed() { nucAngle = ZED; }

void dlgNucleosides::nucReadA() { readLetter(QLatin1Char('A')); }
void dlgNucleosides::nucReadT() { readLetter(QLatin1Char('T')); }
void dlgNucleosides::nucReadC() { readLetter(QLatin1Char('C')); }
void dlgNucleosides::nucReadG() { readLetter(QLatin1Char('G')); }
void dlgNucleosides::nucReadU() { readLetter(QLatin1Char('U')); }

// Serves the five letter buttons in two ways: with Connect on, the letter joins the sequence and
// no atom is added; with it off, one nucleotide is built at once from the current type and form.
void dlgNucleosides::readLetter(QChar letter)
{
    if (nucConnect) {
        // Residues is the sequence that both builds use; the text field just shows it. Pressing G
        // and then C gives "GC".
        Residues += letter;
        nucString->clear();
        nucString->setText(Residues);
        return;
    }
    // Counted before the build, since afterwards the new atoms are included. It tells whether the
    // nucleotide joins an existing structure, and substr_scale() runs in that case alone.
    const int before = atom->get_natom();
    atom->increment_molecule();
    builder.build_one_residue(letter_code(letter, nucType), nucType, nucAngle);
    atom->typer->type();
    if (before > 0)
        atom->substr_scale();
    // From here on the steps match finishBuild(), which is not called because the scaling has to
    // go between typing and bond generation.
    atom->generate_bonds();
    atom->initialTransform();
    if (glwidget)
        glwidget->update();
}

void dlgNucleosides::finishBuild()
{
    atom->typer->type();
    atom->generate_bonds();
    atom->initialTransform();
    if (glwidget)
        glwidget->update();
}

void dlgNucleosides::nucBuildSingle()
{
    // One letter is not a strand: "A" returns silently, "AT" is built. Residues is kept after a
    // build, so a second press builds the same sequence again.
    if (Residues.size() < 2)
        return;
    atom->increment_molecule();
    builder.build_one_strand(Residues, nucType, nucAngle);
    finishBuild();
}

void dlgNucleosides::nucBuildDouble()
{
    if (Residues.size() < 2)
        return;
    // At most one message appears: the reason when the build fails, or the note when it succeeds
    // and has something to tell.
    QString why, note;
    if (!builder.build_duplex(Residues, nucType, nucAngle, &why, &note))
        prompt::information(tr("Nucleosides"), why);
    else if (!note.isEmpty())
        prompt::information(tr("Nucleosides"), note);
    // Reached after a failed build as well, so typing, bonds and the view are brought up to date
    // in either case.
    finishBuild();
}
