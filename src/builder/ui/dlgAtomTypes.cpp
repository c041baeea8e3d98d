// The atom-type and metal palettes: a click sets the view's type-setting
// tool mode (13) and the type that every atom then clicked takes on.

#include "builder/ui/dlgAtomTypes.h"

#include "model/atom.h"
#include "model/elements.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalMapper>
#include <QVBoxLayout>

// Fills two button palettes from constant tables and turns a click into the atom type that the
// store hands out next. Each table row gives a caption, a grid place and a code; the constructors
// make one button per row, and a QSignalMapper carries the code of the clicked button to the slot.
// Codes of this first table are types and go to the store unchanged, while those of the metal
// table are atomic numbers that setMetalType first looks up. Both slots announce the click with
// updateToolBar before they set the mode and the type.
const AtomTypes aTypeButton[36] = {
    {"C ", 0, 0, 1},   {"CA", 0, 1, 40},   {"C+", 0, 2, 30},   {"C.", 0, 3, 29},
    {"C-", 1, 0, 48},  {"H ", 1, 1, 5},    {"D ", 1, 2, 36},   {"S ", 1, 3, 15},
    {"N ", 2, 0, 8},   {"N+", 2, 1, 41},   {"N-", 2, 2, 77},   {"S+", 2, 3, 16},
    {"O ", 3, 0, 6},   {"O+", 3, 1, 46},   {"O-", 3, 2, 42},   {"P ", 3, 3, 25},
    {"F ", 4, 0, 11},  {"Cl", 4, 1, 12},   {"Br", 4, 2, 13},   {"I ", 4, 3, 14},
    {"F-", 5, 0, 81},  {"Cl-", 5, 1, 82},  {"Br-", 5, 2, 83},  {"I-", 5, 3, 84},
    {"B ", 6, 0, 26},  {"B-", 6, 1, 27},   {"Al", 6, 2, 44},   {"Al-", 6, 3, 58},
    {"Si", 7, 0, 19},  {"Se", 7, 1, 34},   {"Sn", 7, 2, 32},   {"Te", 7, 3, 55},
    {"Pb", 8, 0, 33},  {"Ge", 8, 1, 31},   {"P5", 8, 2, 47},   {"Du", 8, 3, 60},
};

// The last number is the atomic number, not a type as in the table above: Sn has 50 here and 32
// there. Column 2 stays empty in rows 2 to 5 and row 6 has no buttons, which sets the blocks of
// the periodic table apart.
const MetalTypes metalButton[86] = {
    {"Li", 0, 0, 3},   {"Be", 0, 1, 4},
    {"Na", 1, 0, 11},  {"Mg", 1, 1, 12},
    {"K ", 2, 0, 19},  {"Ca", 2, 1, 20},  {"Sc", 2, 3, 21},  {"Ti", 2, 4, 22},  {"V ", 2, 5, 23},
    {"Cr", 2, 6, 24},  {"Mn", 2, 7, 25},  {"Fe", 2, 8, 26},  {"Co", 2, 9, 27},  {"Ni", 2, 10, 28},
    {"Cu", 2, 11, 29}, {"Zn", 2, 12, 30}, {"Ga", 2, 13, 31}, {"Ge", 2, 14, 32}, {"As", 2, 15, 33},
    {"Rb", 3, 0, 37},  {"Sr", 3, 1, 38},  {"Y ", 3, 3, 39},  {"Zr", 3, 4, 40},  {"Nb", 3, 5, 41},
    {"Mo", 3, 6, 42},  {"Tc", 3, 7, 43},  {"Ru", 3, 8, 44},  {"Rh", 3, 9, 45},  {"Pd", 3, 10, 46},
    {"Ag", 3, 11, 47}, {"Cd", 3, 12, 48}, {"In", 3, 13, 49}, {"Sn", 3, 14, 50}, {"Sb", 3, 15, 51},
    {"Cs", 4, 0, 55},  {"Ba", 4, 1, 56},  {"Lu", 4, 3, 71},  {"Hf", 4, 4, 72},  {"Ta", 4, 5, 73},
    {"W ", 4, 6, 74},  {"Re", 4, 7, 75},  {"Os", 4, 8, 76},  {"Ir", 4, 9, 77},  {"Pt", 4, 10, 78},
    {"Au", 4, 11, 79}, {"Hg", 4, 12, 80}, {"Tl", 4, 13, 81}, {"Pb", 4, 14, 82}, {"Bi", 4, 15, 83},
    {"Fr", 5, 0, 87},  {"Ra", 5, 1, 88},  {"Lr", 5, 3, 103}, {"Rf", 5, 4, 104}, {"Db", 5, 5, 105},
    {"Sg", 5, 6, 106}, {"Bh", 5, 7, 107}, {"Hs", 5, 8, 108}, {"Mt", 5, 9, 109},
    {"La", 7, 0, 57},  {"Ce", 7, 1, 58},  {"Pr", 7, 2, 59},  {"Nd", 7, 3, 60},  {"Pm", 7, 4, 61},
    {"Sm", 7, 5, 62},  {"Eu", 7, 6, 63},  {"Gd", 7, 7, 64},  {"Tb", 7, 8, 65},  {"Dy", 7, 9, 66},
    {"Ho", 7, 10, 67}, {"Er", 7, 11, 68}, {"Tm", 7, 12, 69}, {"Yb", 7, 13, 70},
    {"Ac", 8, 0, 89},  {"Th", 8, 1, 90},  {"Pa", 8, 2, 91},  {"U ", 8, 3, 92},  {"Np", 8, 4, 93},
    {"Pu", 8, 5, 94},  {"Am", 8, 6, 95},  {"Cm", 8, 7, 96},  {"Bk", 8, 8, 97},  {"Cf", 8, 9, 98},
    {"Es", 8, 10, 99}, {"Fm", 8, 11, 100}, {"Md", 8, 12, 101}, {"No", 8, 13, 102},
};

// With the Ignored policy the layout disregards the width the caption asks for, so the minimum
// width is the only lower limit. Three capital Ms in the button's own font leave room for the
// longest captions, such as "Br-". The vertical policy is kept.
void narrow(QPushButton* b)
{
    b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
}

namespace {

// The element table holds atomic numbers 1 to 103.
constexpr int kLastElement = 103;

}  // namespace

dlgAtomTypes::dlgAtomTypes(QWidget* parent, Atom* inAtom) : QWidget(parent), atom(inAtom)
{
    auto* mapper = new QSignalMapper(this);
    auto* grid = new QGridLayout;
    // The bound has to agree with the size of aTypeButton and of the member array atypeButton.
    for (int i = 0; i < 36; ++i) {
        atypeButton[i] = new QPushButton(aTypeButton[i].aName, this);
        narrow(atypeButton[i]);
        // The clicked signal carries no code of its own; map() finds the sending button and emits
        // mapped with the number stored here. The "CA" button, for instance, delivers 40 to
        // setAtomType.
        mapper->setMapping(atypeButton[i], aTypeButton[i].retval);
        connect(atypeButton[i], SIGNAL(clicked()), mapper, SLOT(map()));
        grid->addWidget(atypeButton[i], aTypeButton[i].row, aTypeButton[i].col);
    }
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    setLayout(box);
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setAtomType(int)));
}

void dlgAtomTypes::setAtomType(int t)
{
    // A directly connected receiver finishes before the next line runs, so the mode and type set
    // below stand even if it changes them.
    emit updateToolBar();
    atom->set_clickmode(13);
    atom->set_current_type(t);
}

dlgMetalTypes::dlgMetalTypes(QWidget* parent, Atom* inAtom) : QDialog(parent), atom(inAtom)
{
    auto* mapper = new QSignalMapper(this);
    closeButton = new QPushButton(tr("Close"), this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 86; ++i) {
        mtypeButton[i] = new QPushButton(metalButton[i].metal_name, this);
        // Sixteen columns of full-width buttons would not fit a 1280-pixel screen.
        narrow(mtypeButton[i]);
        // Stores the atomic number, so the "Fe" button delivers 26 to setMetalType.
        mapper->setMapping(mtypeButton[i], metalButton[i].retval);
        connect(mtypeButton[i], SIGNAL(clicked()), mapper, SLOT(map()));
        grid->addWidget(mtypeButton[i], metalButton[i].row, metalButton[i].col);
        // No element-table row stands behind the heaviest buttons.
        if (metalButton[i].retval > kLastElement)
            mtypeButton[i]->setEnabled(false);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(closeButton);
    row->addStretch();
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(row);
    setLayout(box);
    setWindowTitle(QStringLiteral("Metal Types"));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(mapper, SIGNAL(mapped(int)), this, SLOT(setMetalType(int)));
}

void dlgMetalTypes::setMetalType(int z)
{
    // Keeps numbers outside the element table from the lookup, and returns before the signal so
    // that mode and type stay as they were. Lr (103) still passes; Rf (104) to Mt (109) do not.
    if (z < 1 || z > kLastElement)
        return;
    emit updateToolBar();
    atom->set_clickmode(13);
    // The data lookup goes by symbol, so the atomic number is first turned into one.
    const std::string sym = get_element_name(z);
    int atnum = 0, type = 0;
    double weight = 0.0;
    // Only the type is used; atomic number and weight are filled because the call returns them
    // together.
    if (get_element_data(sym, atnum, weight, type))
        atom->set_current_type(type);
}
