// What the view writes and traces over the molecule: the measurement
// queries with their leader lines, the atom labels, the C-alpha trace and the
// ribbon of a protein.

#include "model/atom.h"
#include "view/ui/glwidget.h"
#include "view/ui/readouts.h"

#include <QFont>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// The text takes the current GL colour, so callers set the colour first. Each call also records
// text, place and colour in drawnTexts; the alpha value is read but not kept.
void GLWidget::draw_text(double x, double y, double z, const QString& text)
{
    GLfloat c[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, c);
    drawnTexts.push_back({text, Eigen::Vector3d(x, y, z), QColor::fromRgbF(c[0], c[1], c[2])});
    renderText(x, y, z, text, QFont());
}

// A query that names an atom no longer in the store is taken out of the list;
// the later queries move up one slot.
void GLWidget::drop_stale_queries()
{
    const int n = atom->get_natom();
    // Only indices at or above the atom count are stale. The -1 of an empty entry passes, so an
    // empty query is not stale.
    auto stale = [&](int q) {
        for (int k = 0; k < 4; ++k)
            if (qatom[q][k] >= n)
                return true;
        return false;
    };
    int q = 0;
    while (q < nquery) {
        if (!stale(q)) {
            ++q;
            continue;
        }
        // The shift runs to the end of the arrays and not just to nquery, so the query still being
        // picked moves down with the placed ones. q stays where it is, because the next query now
        // sits in this slot.
        for (int p = q; p + 1 < kMaxQuery; ++p) {
            std::copy(qatom[p + 1], qatom[p + 1] + 4, qatom[p]);
            qxpos[p] = qxpos[p + 1];
            qypos[p] = qypos[p + 1];
            qzpos[p] = qzpos[p + 1];
        }
        // After the shift the last slot still holds what was copied down from it, so it is
        // emptied.
        const int last = kMaxQuery - 1;
        std::fill(qatom[last], qatom[last] + 4, -1);
        qxpos[last] = qypos[last] = qzpos[last] = 0.0;
        --nquery;
    }
    // The query being picked sits at index nquery, outside the count, and is therefore checked
    // separately. Emptying it goes with setting the hit count back to 0, so the two agree.
    if (nquery < kMaxQuery && stale(nquery)) {
        std::fill(qatom[nquery], qatom[nquery] + 4, -1);
        atom->set_hitcount(0);
    }
}

// Draws the placed queries and then the one being picked, at index nquery. Stale queries go first,
// since the loop looks up atoms by the stored indices.
void GLWidget::draw_query()
{
    drop_stale_queries();
    glShadeModel(GL_FLAT);
    glLineWidth(2.0f);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // When all kMaxQuery slots are placed there is no slot at nquery to read, hence the limit.
    const int last = std::min(nquery, kMaxQuery - 1);
    for (int p = 0; p <= last; ++p) {
        const double qx = qxpos[p], qy = qypos[p], qz = qzpos[p];
        // A position with x and y both within 0.01 of zero stands for a query not yet placed; its
        // atoms are marked instead.
        if (std::fabs(qx) < 0.01 && std::fabs(qy) < 0.01)
            for (int k = 0; k < 4; ++k)
                if (qatom[p][k] >= 0)
                    mark_atom(qatom[p][k]);
        const int n = readouts::query_atom_count(qatom[p]);
        if (!(std::fabs(qx) > 0.01 && std::fabs(qy) > 0.01)) {
            // The query being picked shows its read-out at once, beside the
            // atom clicked last, until a click on free space pins it there.
            if (p == nquery && n > 0 && valid_atom(qatom[p][n - 1])) {
                const int a = qatom[p][n - 1];
                set_color(6);
                draw_text(atom->get_x(a) + 0.3, atom->get_y(a) + 0.3, atom->get_z(a) + 0.3,
                          readouts::query_text(*atom, qatom[p], true));
            }
            continue;
        }
        if (n == 0)
            continue;
        // A query keeps its atoms in click order; its leader lines go to the
        // first and the last of them.
        const int first = qatom[p][0];
        // With a single atom, other is -1, so that its leader line is not asked for twice.
        const int other = n == 1 ? -1 : qatom[p][n - 1];
        if (!valid_atom(first))
            continue;
        glDisable(GL_LIGHTING);
        set_color(6);
        glBegin(GL_LINES);
        for (int a : {first, other}) {
            if (!valid_atom(a))
                continue;
            glVertex3f(float(atom->get_x(a)), float(atom->get_y(a)), float(atom->get_z(a)));
            glVertex3f(float(qx), float(qy), float(qz));
        }
        glEnd();
        // The text is set off away from the first atom: upwards when the query point lies higher,
        // downwards otherwise. The same flag goes to query_text, which varies its spacing with it.
        const bool above = qy > atom->get_y(first);
        const QString text = readouts::query_text(*atom, qatom[p], above);
        if (above)
            draw_text(qx + 0.1, qy + 0.1, qz + 0.1, text);
        else
            draw_text(qx + 0.1, qy - 0.1, qz - 0.1, text);
    }
}

// An empty text returns before the attributes are pushed, which keeps push and pop paired. The
// push confines the lighting and colour changes to this label.
void GLWidget::label_atom(int ia, int kind)
{
    if (!valid_atom(ia))
        return;
    const QString text = readouts::label_text(*atom, ia, kind);
    if (text.isEmpty())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    set_highlight_color();
    // The offset halves from 0.1 to 0.05 at 100 atoms. Style 1, the symbol, is written at the
    // atom's own position without an offset.
    const double d = atom->get_natom() <= 99 ? 0.1 : 0.05;
    if (kind == 1)
        draw_text(atom->get_x(ia), atom->get_y(ia), atom->get_z(ia), text);
    else
        draw_text(atom->get_x(ia) + d, atom->get_y(ia) + d, atom->get_z(ia) + d, text);
    glPopAttrib();
}

// labelSelect decides which atoms get a label, labelStyle what it says. Cases 2, 3 and 4 share
// selItem, so its numbers are read as types, atomic numbers or indices depending on the mode; an
// unlisted mode labels nothing.
void GLWidget::label_atoms()
{
    const int n = atom->get_natom();
    auto has = [](const auto& list, const auto& v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    for (int i = 0; i < n; ++i) {
        bool on = false;
        switch (labelSelect) {
        case 0: on = true; break;
        case 1: on = has(selString, atom->get_atom_symbol(i)); break;
        case 2: on = has(selItem, atom->get_type(i)); break;
        case 3: on = has(selItem, atom->get_atomnum(i)); break;
        case 4: on = has(selItem, i); break;
        // Counted from 0: atoms 0, 10, 20 are chosen, which label style 3 writes as 1, 11, 21.
        case 5: on = i % 10 == 0; break;
        case 6: on = i % 100 == 0; break;
        default: break;
        }
        if (on)
            label_atom(i, labelStyle);
    }
}

void GLWidget::drawBbone()
{
    if (atom->get_nresidue() == 0)
        return;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    for (int k = 0; k < atom->get_nchain(); ++k) {
        // Chain 0 gets colour 4, chain 7 gets 11, and later chains share 11.
        set_color(std::min(4 + k, 11));
        // Each step joins residues i and i + 1, so the last pair is end - 2 and end - 1: with
        // start 0 and end 10 it is 8 and 9.
        for (int i = atom->get_chain_start(k); i <= atom->get_chain_end(k) - 2; ++i) {
            const int a = atom->get_calpha(i), b = atom->get_calpha(i + 1);
            // A residue without a valid C-alpha leaves a gap in the trace; its neighbours are not
            // joined across it.
            if (!valid_atom(a) || !valid_atom(b))
                continue;
            const Eigen::Vector3d ca = atom->get_coord(a), cb = atom->get_coord(b);
            const Eigen::Vector3d m = (ca + cb) / 2;
            cylinder(ca.x(), ca.y(), ca.z(), m.x(), m.y(), m.z(), 0.08, 15, 1);
            cylinder(m.x(), m.y(), m.z(), cb.x(), cb.y(), cb.z(), 0.08, 15, 1);
        }
    }
}

void GLWidget::drawRibbonMesh()
{
    glLineWidth(2.0f);
    glShadeModel(GL_FLAT);
    // One strand as a colour, a point count and three pointers to Atom getters, so that a single
    // loop can draw all four strands.
    struct Strand {
        int colour;
        int size;
        double (Atom::*x)(int) const;
        double (Atom::*y)(int) const;
        double (Atom::*z)(int) const;
    };
    const Strand strands[] = {
        {5, atom->get_strand1_size(), &Atom::get_strand1_x, &Atom::get_strand1_y, &Atom::get_strand1_z},
        {4, atom->get_strand2_size(), &Atom::get_strand2_x, &Atom::get_strand2_y, &Atom::get_strand2_z},
        {6, atom->get_strand3_size(), &Atom::get_strand3_x, &Atom::get_strand3_y, &Atom::get_strand3_z},
        {3, atom->get_strand4_size(), &Atom::get_strand4_x, &Atom::get_strand4_y, &Atom::get_strand4_z},
    };
    for (const Strand& s : strands) {
        set_color(s.colour);
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < s.size; ++i)
            glVertex3f(float((atom->*s.x)(i)), float((atom->*s.y)(i)), float((atom->*s.z)(i)));
        glEnd();
    }
}
