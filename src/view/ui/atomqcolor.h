#pragma once
// The store's element colours as QColor, for the settings: the engine keeps
// them as plain values (it does not link QtGui).

#include <QColor>

#include "model/atom.h"

// The colour last given for entry `index`, as QColor::fromRgbF makes it.
inline QColor atom_qcolor(const Atom& atom, int index)
{
    const std::array<double, 4>& c = atom.get_atom_rgba(index);
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

// Entry `index` from a colour the settings kept, drawn with its 8-bit
// components.
inline void restore_atom_qcolor(Atom& atom, int index, const QColor& c)
{
    atom.restore_atom_color(index, {c.redF(), c.greenF(), c.blueF(), c.alphaF()},
                            {c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f});
}
