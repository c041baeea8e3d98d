// The template palettes: rings, amino acids with caps, sugars and
// organometallic fragments; a click inserts the template at once.

#include "builder/read_templates.h"
#include "builder/ui/dlgAtomTypes.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "params/field.h"
#include "view/ui/glwidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalMapper>
#include <QStringList>
#include <QVBoxLayout>

// Each row holds a caption, a grid row, a grid column and the code sent to read_ring_data(). With
// three buttons to a line the code is 3 * row + column + 1: "Corr" at 5, 1 gives 17. The codes run
// from 1 to 32, and the constructor repeats the count 32, so a new entry needs both changed.
const RingTypes ringButton[32] = {
    {"C5", 0, 0, 1},       {"C6", 0, 1, 2},        {"C6 boat", 0, 2, 3},
    {"C7", 1, 0, 4},       {"C8", 1, 1, 5},        {"C9", 1, 2, 6},
    {"C10", 2, 0, 7},      {"C11", 2, 1, 8},       {"C12", 2, 2, 9},
    {"C13", 3, 0, 10},     {"C14", 3, 1, 11},      {"C16", 3, 2, 12},
    {"Ph", 4, 0, 13},      {"Naph", 4, 1, 14},     {"Anth", 4, 2, 15},
    {"Phen", 5, 0, 16},    {"Corr", 5, 1, 17},     {"C60", 5, 2, 18},
    {"B210", 6, 0, 19},    {"B310", 6, 1, 20},     {"B220", 6, 2, 21},
    {"B221", 7, 0, 22},    {"B222", 7, 1, 23},     {"B320", 7, 2, 24},
    {"B420", 8, 0, 25},    {"cDecalin", 8, 1, 26}, {"tDecalin", 8, 2, 27},
    {"Steroid", 9, 0, 28}, {"cSteroid", 9, 1, 29}, {"Indole", 9, 2, 30},
    {"Adamantane", 10, 0, 31}, {"Twistane", 10, 1, 32},
};

// Laid out like the rings, three to a line, with codes 1 to 24. Codes 25 to 28 go to the caps
// below, so a residue added here must not simply take the next number.
const AminoTypes aButton[24] = {
    {"Ala", 0, 0, 1},   {"Arg", 0, 1, 2},   {"Asn", 0, 2, 3},
    {"Asp", 1, 0, 4},   {"Cys", 1, 1, 5},   {"sCys", 1, 2, 6},
    {"Gln", 2, 0, 7},   {"Glu", 2, 1, 8},   {"Gly", 2, 2, 9},
    {"His", 3, 0, 10},  {"Ile", 3, 1, 11},  {"Leu", 3, 2, 12},
    {"Lys", 4, 0, 13},  {"Met", 4, 1, 14},  {"Phe", 4, 2, 15},
    {"Pro", 5, 0, 16},  {"Ser", 5, 1, 17},  {"Thr", 5, 2, 18},
    {"Trp", 6, 0, 19},  {"Tyr", 6, 1, 20},  {"Val", 6, 2, 21},
    {"bAla", 7, 0, 22}, {"Gaba", 7, 1, 23}, {"HPro", 7, 2, 24},
};

// Four buttons to a line, so the code is 4 * row + column + 1: "Gal" at 3, 2 gives 15. Codes are
// private to each palette: "Gly" is 1 here and 9 among the amino acids. untagged_sugar() goes by
// these codes, so renumbering the table changes which buttons Connect disables.
const SugarTypes sButton[25] = {
    {"Gly", 0, 0, 1},   {"Ery", 0, 1, 2},   {"Thr", 0, 2, 3},   {"Tar", 0, 3, 4},
    {"Ara", 1, 0, 5},   {"Lyx", 1, 1, 6},   {"Rib", 1, 2, 7},   {"Xyl", 1, 3, 8},
    {"Alo", 2, 0, 9},   {"Alt", 2, 1, 10},  {"Glc", 2, 2, 11},  {"Man", 2, 3, 12},
    {"Gul", 3, 0, 13},  {"Ido", 3, 1, 14},  {"Gal", 3, 2, 15},  {"Tal", 3, 3, 16},
    {"Fru", 4, 0, 17},  {"Psi", 4, 1, 18},  {"Sor", 4, 2, 19},  {"Tag", 4, 3, 20},
    {"FruF", 5, 0, 21}, {"PsiF", 5, 1, 22}, {"SorF", 5, 2, 23}, {"TagF", 5, 3, 24},
    {"GlcF", 6, 0, 25},
};

// Two buttons to a line, so the code is 2 * row + column + 1: "Fe-EDTA" at 7, 0 gives 15.
const OrgMetTypes OrgMetTypeButton[16] = {
    {"NiCl4 tet", 0, 0, 1},          {"NiCl4 sq_plane", 0, 1, 2},
    {"NiCl5", 1, 0, 3},              {"NiCl6", 1, 1, 4},
    {"Fe(CO)5", 2, 0, 5},            {"butadieneFe(CO)3", 2, 1, 6},
    {"Ferrocene", 3, 0, 7},          {"(CpFe(CO)2)2", 3, 1, 8},
    {"Co2(CO)8MeCCMe", 4, 0, 9},     {"18-Crown-6", 4, 1, 10},
    {"Ni(NH3)4 sq_plane", 5, 0, 11}, {"Ni(NH3)4", 5, 1, 12},
    {"Ni(NH3)5", 6, 0, 13},          {"Ni(NH3)6", 6, 1, 14},
    {"Fe-EDTA", 7, 0, 15},           {"9-BBN", 7, 1, 16},
};

namespace {

// Fills a grid with one button per table row, each delivering its code
// through the mapper.
template <class Row>
QGridLayout* button_grid(QWidget* owner, const Row* rows, int n, QPushButton** buttons,
                         QSignalMapper* mapper, const QString Row::*caption)
{
    // The grid is returned without a parent, and the caller has to add it to a layout. The buttons
    // belong to owner from the start, and the array passed in must have room for n of them.
    auto* grid = new QGridLayout;
    for (int i = 0; i < n; ++i) {
        // The caption comes through a pointer to member, while row, col and retval are used by
        // name, so every row type needs those three fields.
        buttons[i] = new QPushButton(rows[i].*caption, owner);
        narrow(buttons[i]);
        // The mapper remembers the code for this button and sends it on with mapped(int) when the
        // button is clicked, so one slot can serve the whole palette.
        mapper->setMapping(buttons[i], rows[i].retval);
        QObject::connect(buttons[i], SIGNAL(clicked()), mapper, SLOT(map()));
        grid->addWidget(buttons[i], rows[i].row, rows[i].col);
    }
    return grid;
}

// A palette may be created without a view; the template is then inserted and nothing is repainted.
void ask_repaint(GLWidget* view)
{
    if (view)
        view->update();
}

}  // namespace

// ---------------------------------------------------------------- rings

dlgRingTypes::dlgRingTypes(QWidget* parent, Atom* inAtom, GLWidget* view)
    : QWidget(parent), atom(inAtom), glwidget(view)
{
    auto* mapper = new QSignalMapper(this);
    auto* grid = button_grid(this, ringButton, 32, rtypeButton, mapper, &RingTypes::name);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    setLayout(box);
    // Connected to the mapper and not to the buttons: setRingType() receives the code from the
    // table, not the button's position in the array.
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setRingType(int)));
}

void dlgRingTypes::setRingType(int code)
{
    read_ring_data(code, atom);
    ask_repaint(glwidget);
}

// ---------------------------------------------------------------- amino acids

dlgAminoTypes::dlgAminoTypes(QWidget* parent, Atom* inAtom, GLWidget* view, ForceField* ff)
    : QWidget(parent), atom(inAtom), glwidget(view), ffield(ff)
{
    // The mapper carries the 24 residue buttons. The four cap buttons are wired one by one further
    // down, each to a slot with a fixed code.
    auto* mapper = new QSignalMapper(this);
    auto* grid = button_grid(this, aButton, 24, aminoButton, mapper, &AminoTypes::name);

    connectButton = new QCheckBox(tr("Connect"), this);
    // The four conformation buttons share this page as parent, so Qt keeps at most one of them
    // checked. None is checked here; setAminoConnect() checks the helix when it turns Connect on.
    ahelix = new QRadioButton(tr("aHelix"), this);
    bsheet = new QRadioButton(tr("bSheet"), this);
    bturn = new QRadioButton(tr("bTurn"), this);
    bturn2 = new QRadioButton(tr("bTurn2"), this);
    auto* conn = new QGridLayout;
    conn->addWidget(connectButton, 0, 0);
    conn->addWidget(ahelix, 0, 1);
    conn->addWidget(bsheet, 0, 2);
    conn->addWidget(bturn, 1, 1);
    conn->addWidget(bturn2, 1, 2);

    nCap = new QLabel(tr("N-Cap"), this);
    cCap = new QLabel(tr("C-Cap"), this);
    acetButton = new QPushButton(tr("Acet"), this);
    formButton = new QPushButton(tr("Form"), this);
    nmeButton = new QPushButton(tr("N-Me"), this);
    nh2Button = new QPushButton(tr("N-H2"), this);
    auto* caps = new QGridLayout;
    caps->addWidget(nCap, 0, 0);
    caps->addWidget(acetButton, 0, 1);
    caps->addWidget(formButton, 0, 2);
    caps->addWidget(cCap, 1, 0);
    caps->addWidget(nmeButton, 1, 1);
    caps->addWidget(nh2Button, 1, 2);

    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(conn);
    box->addLayout(caps);
    setLayout(box);

    connect(connectButton, SIGNAL(clicked()), this, SLOT(setAminoConnect()));
    connect(ahelix, SIGNAL(clicked()), this, SLOT(setAminoHelix()));
    connect(bsheet, SIGNAL(clicked()), this, SLOT(setAminoSheet()));
    connect(bturn, SIGNAL(clicked()), this, SLOT(setAminoTurn1()));
    connect(bturn2, SIGNAL(clicked()), this, SLOT(setAminoTurn2()));
    connect(acetButton, SIGNAL(clicked()), this, SLOT(setNcapAcet()));
    connect(formButton, SIGNAL(clicked()), this, SLOT(setNcapForm()));
    connect(nmeButton, SIGNAL(clicked()), this, SLOT(setCcapNME()));
    connect(nh2Button, SIGNAL(clicked()), this, SLOT(setCcapNH2()));
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setAminoType(int)));
}

// Common path for residues and caps. It switches the force field for the insertion, restores it,
// brings the types back in line, repaints and then shows at most one message.
void dlgAminoTypes::insert(int code)
{
    // Kept so that the user's field can be put back: field 7 is meant to hold for this one
    // insertion.
    const int was = ffield->get_type();
    ffield->set_field_type(7);
    QString refusal;
    // Two results come back: the numbers of the residues left too close to the rest, and a text
    // that is empty unless the insertion was refused.
    const std::vector<int> crowded =
        read_amino_data(code, atom, aminoConnect, aminoTurn, &refusal);
    // Restored ahead of the messages and the early return, so a refused insertion also ends with
    // the user's field.
    ffield->set_field_type(was);
    // The insertion typed the store under MMFF94: the current types follow
    // the field that is current again.
    set_current_field_types(atom, was);
    ask_repaint(glwidget);
    // A refusal ends the method here, so it is not followed by the message about crowded side
    // chains.
    if (!refusal.isEmpty()) {
        prompt::information(tr("Amino Acids"), refusal);
        return;
    }
    if (!crowded.empty()) {
        // One box covers all crowded residues: 3 and 7 are shown as "3, 7".
        QStringList residues;
        for (int r : crowded)
            residues << QString::number(r);
        prompt::information(tr("Amino Acids"),
                            tr("The side chain of residue %1 stays close to the rest of the "
                               "chain: no rotamer (chi1 -60, 180 or 60 degrees) clears it, and "
                               "a proline's ring cannot turn. It is left in the least crowded "
                               "place.")
                                .arg(residues.join(QStringLiteral(", "))));
    }
}

void dlgAminoTypes::setAminoType(int code)
{
    // Keeps this slot to the residue codes of aButton; the cap codes 25 to 28 go straight to
    // insert().
    if (code < 1 || code > 24)
        return;
    insert(code);
}

// Switches Connect on or off. Switching it on always starts from the helix, while switching it off
// leaves the chosen conformation stored.
void dlgAminoTypes::setAminoConnect()
{
    if (aminoConnect == 1) {
        aminoConnect = 0;
    } else {
        aminoConnect = 1;
        // The value and the button are set together, because setChecked() does not emit clicked
        // and so setAminoHelix() would not run.
        aminoTurn = 0;
        ahelix->setChecked(true);
    }
}

// The number is passed to read_amino_data() with each insertion, so a change affects the next
// residue. 0 must stay the helix, since setAminoConnect() sets it directly.
void dlgAminoTypes::setAminoHelix() { aminoTurn = 0; }
void dlgAminoTypes::setAminoSheet() { aminoTurn = 1; }
void dlgAminoTypes::setAminoTurn1() { aminoTurn = 2; }
void dlgAminoTypes::setAminoTurn2() { aminoTurn = 3; }
// The cap codes carry on after the last residue code, 24. Caps take the same path as residues,
// with the field switch and the messages.
void dlgAminoTypes::setNcapAcet() { insert(25); }
void dlgAminoTypes::setNcapForm() { insert(26); }
void dlgAminoTypes::setCcapNME() { insert(27); }
void dlgAminoTypes::setCcapNH2() { insert(28); }

// ---------------------------------------------------------------- sugars

namespace {

// The buttons that "Connect" disables: the records without chain tags.
bool untagged_sugar(int code) { return code <= 8 || code >= 18; }

}  // namespace

dlgSugarTypes::dlgSugarTypes(QWidget* parent, Atom* inAtom, GLWidget* view)
    : QWidget(parent), atom(inAtom), glwidget(view)
{
    auto* mapper = new QSignalMapper(this);
    auto* grid = button_grid(this, sButton, 25, sugarButton, mapper, &SugarTypes::name);

    connectButton = new QCheckBox(tr("Connect"), this);
    stereo = new QLabel(tr("Stereochemistry"), this);
    // Alpha and Beta have the page as parent and the four link buttons have the group box. Qt
    // makes radio buttons exclusive among siblings, so this split lets one of each set be checked
    // at the same time.
    alpha = new QRadioButton(tr("Alpha"), this);
    beta = new QRadioButton(tr("Beta"), this);
    auto* conn = new QGridLayout;
    conn->addWidget(connectButton, 0, 0);
    conn->addWidget(stereo, 0, 1);
    conn->addWidget(alpha, 1, 1);
    conn->addWidget(beta, 2, 1);

    auto* group = new QGroupBox(tr("Connection"), this);
    t12 = new QRadioButton(tr("1-2"), group);
    t13 = new QRadioButton(tr("1-3"), group);
    t14 = new QRadioButton(tr("1-4"), group);
    t16 = new QRadioButton(tr("1-6"), group);
    auto* links = new QGridLayout;
    links->addWidget(t12, 0, 0);
    links->addWidget(t13, 0, 1);
    links->addWidget(t14, 1, 0);
    links->addWidget(t16, 1, 1);
    group->setLayout(links);

    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(conn);
    box->addWidget(group);
    box->addStretch();
    setLayout(box);

    connect(connectButton, SIGNAL(clicked()), this, SLOT(setSugarConnect()));
    connect(alpha, SIGNAL(clicked()), this, SLOT(setSugarAlpha()));
    connect(beta, SIGNAL(clicked()), this, SLOT(setSugarBeta()));
    connect(t12, SIGNAL(clicked()), this, SLOT(setSugar12()));
    connect(t13, SIGNAL(clicked()), this, SLOT(setSugar13()));
    connect(t14, SIGNAL(clicked()), this, SLOT(setSugar14()));
    connect(t16, SIGNAL(clicked()), this, SLOT(setSugar16()));
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setSugarType(int)));
}

void dlgSugarTypes::setSugarType(int code)
{
    // Only the codes of sButton, 1 to 25, go on to read_sugar_data().
    if (code < 1 || code > 25)
        return;
    QString refusal;
    // The anomer and the link are passed whether or not Connect is on; sugarConnect tells the
    // reader which case it is.
    read_sugar_data(code, atom, sugarConnect, sugarTurn, sugarConn, &refusal);
    // The view is repainted before the message, which would otherwise hold the repaint request
    // back until it is closed.
    ask_repaint(glwidget);
    if (!refusal.isEmpty())
        prompt::information(tr("Sugars"), refusal);
}

// Switches Connect and with it the set of usable buttons. Each switch on starts again from alpha
// and a 1-4 link.
void dlgSugarTypes::setSugarConnect()
{
    if (sugarConnect == 1) {
        sugarConnect = 0;
        // All 25 are enabled without a test, which undoes whatever the other branch disabled.
        for (int i = 0; i < 25; ++i)
            sugarButton[i]->setEnabled(true);
    } else {
        sugarConnect = 1;
        // These values must match the two buttons checked below, because checking them from code
        // does not run setSugarAlpha() or setSugar14().
        sugarTurn = 11;
        sugarConn = 4;
        alpha->setChecked(true);
        t14->setChecked(true);
        // Codes up to 8 and from 18 on are disabled. That leaves 9 to 17, "Alo" to "Fru", as the
        // sugars that can be joined to a chain.
        for (int i = 0; i < 25; ++i)
            if (untagged_sugar(sButton[i].retval))
                sugarButton[i]->setEnabled(false);
    }
}

// 11 stands for alpha and 12 for beta in the call to read_sugar_data(); setSugarConnect() relies
// on the same 11.
void dlgSugarTypes::setSugarAlpha() { sugarTurn = 11; }
void dlgSugarTypes::setSugarBeta() { sugarTurn = 12; }
// The stored number is the second position of the link, so 1-6 is kept as 6 and not as the fourth
// choice.
void dlgSugarTypes::setSugar12() { sugarConn = 2; }
void dlgSugarTypes::setSugar13() { sugarConn = 3; }
void dlgSugarTypes::setSugar14() { sugarConn = 4; }
void dlgSugarTypes::setSugar16() { sugarConn = 6; }

// ---------------------------------------------------------------- organometallics

dlgOrgMet::dlgOrgMet(QWidget* parent, Atom* inAtom, GLWidget* view, Parameters* inParams)
    : QWidget(parent), atom(inAtom), glwidget(view), params(inParams)
{
    // Built like the ring palette: table, mapper and one slot, with no options and no Connect
    // mode.
    auto* mapper = new QSignalMapper(this);
    auto* grid = button_grid(this, OrgMetTypeButton, 16, orgMetButton, mapper, &OrgMetTypes::name);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    setLayout(box);
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setOrgMetType(int)));
}

void dlgOrgMet::setOrgMetType(int code)
{
    // params is kept by this palette for this call; the ring and sugar readers work without it.
    read_orgmet_data(code, atom, params);
    ask_repaint(glwidget);
}
