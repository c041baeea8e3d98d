// Molecules of the store: numbering by connectivity, visibility, weights,
// formulas and groups of identical molecules; the view box.
#include "model/atom.h"

#include "model/elements.h"

#include <algorithm>
#include <map>

void Atom::molecule_reset()
{
    visible.clear();
    name.clear();
    mol_wt.clear();
    mol_formula.clear();
    nmolecule = -1;
}

void Atom::increment_molecule()
{
    visible.push_back(1);
    name.push_back("molecule " + std::to_string(nmolecule + 1));
    ++nmolecule;
}

int Atom::get_molecule_visible(int ia)
{
    if (visible.empty() && ia <= 0) {
        increment_molecule();
        return 1;
    }
    // Atoms made before any molecule was opened carry -1: shown.
    if (ia < 0)
        return 1;
    if (ia >= static_cast<int>(visible.size())) {
        return 1;
    }
    return visible[ia];
}

void Atom::set_molecule_visible(int ia, int mode)
{
    if (ia >= 0 && ia < static_cast<int>(visible.size()))
        visible[ia] = mode != 0 ? 1 : 0;
}

void Atom::delete_molecule(int ia)
{
    const int n = natom;
    for (int i = 0; i < n; ++i)
        if (atomnum[i] != 0 && molecule[i] == ia)
            delete_atom(i);
    reseq();
    generate_bonds();
}

void Atom::find_all_molecules()
{
    molecule_reset();
    for (int i = 0; i < natom; ++i) {
        molecule[i] = -1;
        use[i] = false;
    }
    for (int i = 0; i < natom; ++i) {
        if (molecule[i] != -1 || use[i])
            continue;
        increment_molecule();
        use[i] = true;
        molecule[i] = nmolecule;
        find_molecules(i, nmolecule);
    }
    mol_wt.clear();
    mol_formula.clear();
    for (int k = 0; k <= nmolecule; ++k) {
        mol_formula.push_back(molecule_formula(k));
        mol_wt.push_back(static_cast<int>(molecule_weight(k)));
    }
}

void Atom::find_molecules(int ia, int mark)
{
    // Breadth-first over every occupied slot (coordinate bonds included): the
    // connected piece of ia, the same atoms the repeated sweeps would label.
    std::vector<int> queue;
    queue.push_back(ia);
    for (size_t q = 0; q < queue.size(); ++q) {
        const int a = queue[q];
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = iat[a][j];
            if (n < 0 || molecule[n] == mark)
                continue;
            molecule[n] = mark;
            use[n] = true;
            queue.push_back(n);
        }
    }
}

void Atom::rebuild_molecule_lists()
{
    if (natom <= 1)
        return;
    find_all_molecules();
    name.clear();
    visible.clear();
    for (int i = 0; i <= nmolecule; ++i) {
        visible.push_back(1);
        name.push_back("molecule " + std::to_string(i));
    }
}

void Atom::rebuild_group_lists()
{
    if (nmolecule == 0)
        return;
    mol_group.clear();
    if (mol_wt.size() != mol_formula.size()) {
        return;
    }
    std::vector<bool> grouped(mol_formula.size(), false);
    for (size_t k = 0; k < mol_formula.size(); ++k) {
        if (grouped[k])
            continue;
        molGroup g;
        g.mw = mol_wt[k];
        g.formula = mol_formula[k];
        for (size_t m = k; m < mol_formula.size(); ++m) {
            if (!grouped[m] && mol_wt[m] == g.mw && mol_formula[m] == g.formula) {
                grouped[m] = true;
                g.molList.push_back(static_cast<int>(m));
            }
        }
        mol_group.push_back(std::move(g));
    }
}

double Atom::molecule_weight(int ia) const
{
    double w = 0.0;
    for (int i = 0; i < natom; ++i)
        if (molecule[i] == ia)
            w += atomwt[i];
    return w;
}

std::string Atom::molecule_formula(int ia) const
{
    std::map<std::string, int> counts;  // ordered as byte strings
    for (int i = 0; i < natom; ++i) {
        if (molecule[i] != ia)
            continue;
        const int an = atomnum[i];
        if (an >= 1 && an <= 102)
            ++counts[get_element_name(an)];
    }
    if (counts.empty())
        return std::string();
    auto count = [](int n) { return n == 1 ? std::string() : std::to_string(n); };
    std::string f;
    const auto c = counts.find("C");
    if (c != counts.end()) {
        f += "C" + count(c->second);
        const auto h = counts.find("H");
        if (h != counts.end())
            f += "H" + std::to_string(h->second);
        for (const auto& [sym, n] : counts)
            if (sym != "C" && sym != "H")
                f += sym + count(n);
    } else {
        for (const auto& [sym, n] : counts)
            f += sym + count(n);
    }
    return f;
}

void Atom::initialTransform()
{
    double lo[3] = {10000.0, 10000.0, 10000.0};
    double hi[3] = {-10000.0, -10000.0, -10000.0};
    for (int i = 0; i < natom; ++i) {
        const double v[3] = {x[i], y[i], z[i]};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    const Vec3 c = view_box(lo, hi);
    for (int i = 0; i < natom; ++i) {
        x[i] -= c.x();
        y[i] -= c.y();
        z[i] -= c.z();
    }
    generate_bonds();
}

Atom::Vec3 Atom::view_box(double lo[3], double hi[3])
{
    if (natom == 0 || (hi[0] - lo[0] < 4.0 && hi[1] - lo[1] < 4.0 && hi[2] - lo[2] < 4.0)) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = -2.0;
            hi[k] = 2.0;
        }
    }
    const Vec3 c((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
    center_of_str = c;
    const double range = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) * 1.75;
    xrange = yrange = zrange = range;
    mol_radius = range / 2;
    xmin = ymin = zmin = -range / 2;
    xmax = ymax = zmax = range / 2;
    return c;
}
