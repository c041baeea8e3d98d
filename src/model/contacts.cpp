// Close contacts of a built structure.

#include "model/contacts.h"

#include "model/atom.h"
#include "model/cellgrid.h"

#include <algorithm>
#include <cmath>

namespace contacts {

namespace {

bool is_atom(const Atom& atom, int i)
{
    const int z = atom.get_atomnum(i);
    return z >= 1 && z <= 103;
}

// True for a hydrogen bond from hydrogen h to acceptor x (N or O): h sits
// on a nitrogen or an oxygen that stands kDonorAcceptor or more from x.
bool hydrogen_bond(const Atom& atom, int h, int x)
{
    constexpr double kDonorAcceptor = 2.5;
    const int zx = atom.get_atomnum(x);
    if (atom.get_atomnum(h) != 1 || (zx != 7 && zx != 8))
        return false;
    const int d = atom.get_iat(h, 0);
    if (d < 0 || (atom.get_atomnum(d) != 7 && atom.get_atomnum(d) != 8))
        return false;
    return (atom.get_coord(d) - atom.get_coord(x)).norm() >= kDonorAcceptor;
}

QString label(const Atom& atom, int i)
{
    return QString::fromStdString(atom.get_atom_symbol(i)) + QString::number(i + 1);
}

}  // namespace

bool within_two_bonds(const Atom& atom, int i, int j)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int k = atom.get_iat(i, s);
        if (k < 0)
            continue;
        if (k == j)
            return true;
        for (int t = 0; t < MAXNEIGHBOURS; ++t)
            if (atom.get_iat(k, t) == j)
                return true;
    }
    return false;
}

std::vector<Contact> find(const Atom& atom, int first, int last, double margin)
{
    first = std::max(first, 0);
    last = std::min(last, atom.get_natom());
    std::vector<int> members;
    std::vector<CellGrid::Point> points;
    for (int i = first; i < last; ++i)
        if (is_atom(atom, i)) {
            members.push_back(i);
            points.push_back({atom.get_x(i), atom.get_y(i), atom.get_z(i)});
        }
    std::vector<Contact> found;
    if (members.empty())
        return found;
    const CellGrid grid(points, kHeavyContact + std::max(margin, 0.0));
    for (size_t k = 0; k < points.size(); ++k) {
        const int i = members[k];
        grid.ahead(points[k], [&](int m, bool sameCell) {
            if (sameCell && m <= static_cast<int>(k))
                return;
            const int j = members[static_cast<size_t>(m)];
            const double r = (atom.get_coord(i) - atom.get_coord(j)).norm();
            const bool hydrogen = atom.get_atomnum(i) == 1 || atom.get_atomnum(j) == 1;
            if (!(r < (hydrogen ? kHydrogenContact : kHeavyContact) + margin))
                return;
            if (within_two_bonds(atom, i, j) || hydrogen_bond(atom, i, j) ||
                hydrogen_bond(atom, j, i))
                return;
            found.push_back({std::min(i, j), std::max(i, j), r});
        });
    }
    std::sort(found.begin(), found.end(), [](const Contact& a, const Contact& b) {
        return a.r != b.r ? a.r < b.r : (a.i != b.i ? a.i < b.i : a.j < b.j);
    });
    return found;
}

QString describe(const Atom& atom, const std::vector<Contact>& found,
                 const std::function<QString(int)>& residue)
{
    if (found.empty())
        return QString();
    const Contact& c = found.front();
    auto name = [&](int i) {
        QString s = label(atom, i);
        const QString r = residue ? residue(i) : QString();
        if (!r.isEmpty())
            s += QStringLiteral(" of ") + r;
        return s;
    };
    return QStringLiteral("%1 and %2 stand %3 Å apart").arg(name(c.i), name(c.j))
        .arg(c.r, 0, 'f', 2);
}

}  // namespace contacts
