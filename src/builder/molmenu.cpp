// The Molecule menu's edits.

#include "builder/molmenu.h"

#include "model/atom.h"
#include "model/prompt.h"

namespace molmenu {

namespace {

// Runs edits on the molecules of an Atom store and shows an information box for most refusals. The
// store holds the shared state: picked atoms, molecule numbers, formulas, weights and groups.
// Joining reads the first two picks and uses the heavy-neighbour count to accept end atoms.
// Grouping writes the groups that ngroup and deletion_rows read later. The flag and row order from
// deletion_rows must go to delete_row before the lists change, because a row is just a position in
// them.
int heavy_neighbours(const Atom& atom, int ia)
{
    int n = 0;
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int k = atom.get_iat(ia, j);
        // The test for an empty slot comes first, so a negative k is not used as an atom index.
        if (k >= 0 && atom.get_atomnum(k) != 1 && atom.get_bo(ia, j) != 9)
            ++n;
    }
    return n;
}

void info(const char* title, const QString& text)
{
    prompt::information(QString::fromLatin1(title), text);
}

}  // namespace

bool select_molecule(Atom& atom)
{
    if (atom.get_nselatom() == 0) {
        info("Molecule Select", QStringLiteral("No atoms selected!"));
        return false;
    }
    // Each pass overwrites the last: picks in molecules 0, 2 and 1 leave molecule 1 selected.
    for (int k = 0; k < atom.get_nselatom(); ++k)
        atom.set_selected_molecule(atom.get_molecule(atom.get_selatom(k)));
    return true;
}

void clear_selected_molecule(Atom& atom) { atom.set_selected_molecule(-1); }

bool connect_molecules(Atom& atom)
{
    const char* title = "Molecule Connect";
    // A value of 0 is treated as a single molecule, as in group_molecules.
    if (atom.get_nmolecule() <= 0) {
        info(title, QStringLiteral("Requires two molecules to connect. There are not enough "
                                   "molecules to proceed!"));
        return false;
    }
    if (atom.get_nselatom() < 2) {
        info(title, QStringLiteral("You must select one atom in each structure to connect!"));
        return false;
    }
    const int ia1 = atom.get_selatom(0);
    const int ia2 = atom.get_selatom(1);
    // The indices are checked before they are used to look up molecule numbers; a stale pick is
    // refused without a box.
    if (ia1 < 0 || ia1 >= atom.get_natom() || ia2 < 0 || ia2 >= atom.get_natom())
        return false;
    const int imain = atom.get_molecule(ia1);
    const int isub = atom.get_molecule(ia2);
    if (imain == isub) {
        info(title, QStringLiteral("Atoms selected have the same molecule number!"));
        return false;
    }
    // The picked atom leaves with its hydrogens and its first neighbour takes
    // the new bond: an atom inside a chain would tear its molecule apart, and
    // an atom without neighbours has nothing to join.
    for (int ia : {ia1, ia2}) {
        if (atom.get_iat(ia, 0) < 0) {
            info(title, QStringLiteral("Atom %1 has no neighbour to join to the other molecule: "
                                       "pick an end atom of each molecule.")
                            .arg(ia + 1));
            return false;
        }
        // Hydrogens don't count, so a carbon of ethane passes with one heavy neighbour, while the
        // middle carbon of propane has two and is refused.
        if (heavy_neighbours(atom, ia) >= 2) {
            info(title, QStringLiteral("Atom %1 is bonded to two or more heavy atoms: deleting it "
                                       "would break its molecule apart. Pick an end atom of each "
                                       "molecule.")
                            .arg(ia + 1));
            return false;
        }
    }
    atom.molecule_connect(ia1, ia2, imain, isub, -1, 0);
    // The picked atoms leave with the join, so the old picks would no longer name them.
    atom.clear_selatom();
    return true;
}

void find_all_molecules(Atom& atom)
{
    atom.molecule_reset();
    atom.find_all_molecules();
}

bool group_molecules(Atom& atom)
{
    // The search runs first so that the count tested next reflects the current bonds.
    atom.find_all_molecules();
    if (atom.get_nmolecule() <= 0) {
        info("Reduce Molecule",
             QStringLiteral("Only one molecule is detected. Use Find All Molecules is you think "
                            "there is more than one molecule on the screen!"));
        return false;
    }
    // Without this, a second run would add its groups to those of the first.
    atom.clear_mol_group();
    const int nmol = atom.get_nmol_formula();
    std::vector<bool> used(static_cast<size_t>(nmol), false);
    for (int i = 0; i < nmol; ++i) {
        if (used[static_cast<size_t>(i)])
            continue;
        Atom::molGroup g;
        g.mw = atom.get_mol_wt(i);
        g.formula = atom.get_mol_formula(i);
        // Starting at i makes the molecule match itself and lead its group. Weights 18, 78, 18
        // with matching formulas give the groups {0, 2} and {1}.
        for (int j = i; j < nmol; ++j)
            if (!used[static_cast<size_t>(j)] && atom.get_mol_wt(j) == g.mw &&
                atom.get_mol_formula(j) == g.formula) {
                used[static_cast<size_t>(j)] = true;
                g.molList.push_back(j);
            }
        atom.add_mol_group(g);
    }
    return true;
}

// Three groups give 2, while one group gives 0, just as no grouping does.
int ngroup(const Atom& atom) { return atom.get_nmol_group() > 1 ? atom.get_nmol_group() - 1 : 0; }

}  // namespace molmenu

namespace molmenu {

QStringList deletion_rows(const Atom& atom, bool* groups)
{
    QStringList rows;
    // When the molecules are all alike this is false, so they are listed singly and one copy can
    // be deleted.
    const bool byGroup = ngroup(atom) != 0;
    if (groups)
        *groups = byGroup;
    if (byGroup) {
        for (int g = 0; g < atom.get_nmol_group(); ++g) {
            const Atom::molGroup grp = atom.get_mol_group(g);
            rows << QString::fromStdString(grp.formula) + QStringLiteral(" MW: ") +
                        QString::number(grp.mw) + QStringLiteral(" Copies: ") +
                        QString::number(grp.molList.size());
        }
    } else {
        for (int m = 0; m < atom.get_nmol_formula(); ++m)
            rows << QString::fromStdString(atom.get_mol_formula(m));
    }
    return rows;
}

bool delete_row(Atom& atom, bool groups, int row)
{
    if (row < 0)
        return false;
    if (groups) {
        if (row >= atom.get_nmol_group())
            return false;
        const Atom::molGroup grp = atom.get_mol_group(row);
        for (int m : grp.molList)
            atom.delete_molecule(m);
        // The rebuild waits until the loop ends, because molList holds numbers from the lists as
        // they stood at grouping.
        atom.rebuild_molecule_lists();
        atom.rebuild_group_lists();
    } else {
        if (row > atom.get_nmolecule())
            return false;
        atom.delete_molecule(row);
        atom.rebuild_molecule_lists();
    }
    return true;
}

}  // namespace molmenu
