// The view's fixed palette, the default element colours and the background.

#include "model/atom.h"
#include "view/ui/atomColorDlg.h"
#include "view/ui/glwidget.h"

#include <QColorDialog>

#include <GL/gl.h>

#include <array>

namespace {

// Components run from 0 to 1, the scale that the GL and QColor calls below take.
struct RGB {
    double r, g, b;
};

// The position is the colour index passed to get_icolor, so reordering entries recolours whatever
// is drawn by index.
constexpr std::array<RGB, 12> kPalette = {{{0, 0, 0},
                                            {0, 0, 1},
                                            {0, 1, 0},
                                            {0, 1, 1},
                                            {1, 0, 0},
                                            {1, 1, 0},
                                            {1, 0, 1},
                                            {0.5, 0.5, 0.5},
                                            {0.65, 0.16, 0.16},
                                            {0.63, 0.13, 0.94},
                                            {1, 0.63, 0.65},
                                            {1, 1, 1}}};

// Default colour of element index e (atomic number - 1), 0 to 103.
RGB defaultColour(int e)
{
    // Index 5 becomes atomic number 6, carbon. The ranges are tested first, so the switch settles
    // only what they leave out, such as 34 and 35 between two ranges; anything else ends as mid
    // grey.
    const int z = e + 1;
    if (z >= 21 && z <= 30)
        return {0.5, 0.2, 0.5};
    if ((z >= 31 && z <= 33) || (z >= 36 && z <= 39))
        return {0.5, 0.8, 0.5};
    if (z >= 41 && z <= 47)
        return {0.8, 0.5, 0.5};
    switch (z) {
    case 1: return {0.9, 0.9, 0.9};
    case 3: return {0.8, 0.8, 0.9};
    case 5: return {0, 1, 0};
    case 6: return {0.4, 0.4, 0.4};
    case 7: return {0, 0, 1};
    case 8: return {1, 0, 0};
    case 9: return {1, 0, 1};
    case 11: return {0.8, 0.7, 0.7};
    case 13: return {0, 0.5, 0};
    case 14: return {0.8, 0.8, 0};
    case 15: return {1, 0.63, 0.65};
    case 16: return {1, 1, 0};
    case 17: return {0, 1, 0};
    case 19: return {0.9, 0.9, 0};
    case 34: return {1, 0.8, 0};
    case 35: return {0.65, 0.16, 0.16};
    case 40: return {0.9, 0.5, 0.5};
    case 48: return {0.9, 0.6, 0.6};
    case 49: return {0, 0.9, 0.9};
    case 53: return {0.63, 0.13, 0.94};
    default: return {0.5, 0.5, 0.5};
    }
}

}  // namespace

// Sets the current GL colour, so a GL context must be current.
void GLWidget::set_color(int index)
{
    double r, g, b;
    get_icolor(index, &r, &g, &b);
    glColor3f(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

void GLWidget::get_icolor(int index, double* r, double* g, double* b) const
{
    // An index outside 0 to 11 gives white, the same as entry 11, instead of reading past the
    // table.
    const RGB c = (index >= 0 && index < 12) ? kPalette[index] : RGB{1, 1, 1};
    *r = c.r;
    *g = c.g;
    *b = c.b;
}

void GLWidget::set_colorF(double r, double g, double b) { glColor3d(r, g, b); }

void GLWidget::set_default_atom_colors()
{
    // Overwrites the colours held in the store, entry by entry, under the same index that
    // defaultColour takes.
    for (int e = 0; e < NCOLOR_ENTRIES; ++e) {
        const RGB c = defaultColour(e);
        atom->set_atom_color(e, c.r, c.g, c.b);
    }
}

QColor GLWidget::get_default_atom_color(int index) const
{
    if (index < 0 || index >= NCOLOR_ENTRIES)
        return QColor::fromRgbF(1.0, 1.0, 1.0, 1.0);
    const RGB c = defaultColour(index);
    return QColor::fromRgbF(c.r, c.g, c.b, 1.0);
}

void GLWidget::restore_background(const QColor& c)
{
    // Scales the 0 to 255 channels to 0 to 1, so 51 becomes 0.2.
    back_red = c.red() / 255.0;
    back_green = c.green() / 255.0;
    back_blue = c.blue() / 255.0;
    // The clear colour belongs to the GL context, which must be current before it is set. Without
    // a ready GL only the stored values change.
    if (glReady()) {
        makeCurrent();
        glClearColor(back_red, back_green, back_blue, 1.0);
    }
    background = c;
}

void GLWidget::chooseBackgroundColor()
{
    const QColor initial = QColor::fromRgbF(back_red, back_green, back_blue, 1.0);
    const QColor c = QColorDialog::getColor(initial, this, QString());
    // A cancelled dialog returns an invalid colour, and the background stays as it was.
    if (!c.isValid())
        return;
    restore_background(c);
}

void GLWidget::choose_atom_colors()
{
    AtomColorDlg dlg(this, atom);
    dlg.exec();
}

void GLWidget::set_highlight_color()
{
    // The complement of the background: white marks on black, and 0.2 in a channel turns into 0.8.
    glColor3d(1.0 - back_red, 1.0 - back_green, 1.0 - back_blue);
}

void GLWidget::set_element_color(int ia)
{
    double r = 0.5, g = 0.5, b = 0.5;
    // Colour entries start at zero, hence the atomic number less one.
    atom->get_atom_colorF(atom->get_atomnum(ia) - 1, r, g, b);
    glColor3d(r, g, b);
}

// Molecule 12 gets index 3, cyan. Non-negative molecule numbers reach only entries 1 to 10,
// leaving out the black and white at the ends of the palette.
void GLWidget::set_molecule_color(int ia) { set_color(atom->get_molecule(ia) % 10 + 1); }
