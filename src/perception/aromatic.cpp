// Aromaticity of the five- and six-membered rings of the small-ring lists.
#include "perception/aromatic.h"

#include "model/atom.h"
#include "perception/rings.h"

Aromatic::Aromatic(Atom* myatom, Rings* myring) : atom(myatom), rings(myring) {}

void Aromatic::find_aromaticity()
{
    const int natom = atom->get_natom();
    for (int i = 0; i < natom; ++i)
        atom->clear_flags(i, atomflag::AROMATIC | atomflag::MMFF_AROMATIC);

    const bool was = mmff_;
    int ring[6];
    bool changed = false;
    // Sets `bit` on the atoms of each aromatic ring that carry neither flag.
    auto pass5 = [&](int bit) {
        for (int r = 0; r < rings->get_nring5(); ++r) {
            rings->get_ring5(r, ring);
            if (aromatic_5(ring))
                for (int k = 0; k < 5; ++k)
                    if (!flagged(ring[k])) {
                        atom->set_flags(ring[k], bit);
                        changed = true;
                    }
        }
    };
    auto pass6 = [&](int bit) {
        for (int r = 0; r < rings->get_nring6(); ++r) {
            rings->get_ring6(r, ring);
            if (aromatic_6(ring))
                for (int k = 0; k < 6; ++k)
                    if (!flagged(ring[k])) {
                        atom->set_flags(ring[k], bit);
                        changed = true;
                    }
        }
    };
    // Fused rings: a second pass over the rings of six sees the flags of the
    // first, and the rings of five see those of the rings of six. A ring
    // whose pi electrons come in part from double bonds into rings found
    // aromatic in an earlier pass can need more passes (coronene's outer
    // rings with two double bonds of their own wait for the rings beside
    // the centre): they go on until one sets no flag.
    auto passes = [&](int bit) {
        pass5(bit);
        pass6(bit);
        pass6(bit);
        pass5(bit);
        for (int pass = 0; pass < rings->get_nring6() + rings->get_nring5(); ++pass) {
            changed = false;
            pass6(bit);
            pass5(bit);
            if (!changed)
                break;
        }
    };
    mmff_ = false;
    passes(atomflag::AROMATIC);
    // MMFF94 counts an N-oxide nitrogen drawn N=O as N+-O-: the rings that
    // this makes aromatic get the MMFF94 flag alone.
    bool n_oxide = false;
    for (int i = 0; i < natom && !n_oxide; ++i)
        n_oxide = pentavalent_n_oxide(i);
    if (n_oxide) {
        mmff_ = true;
        passes(atomflag::MMFF_AROMATIC);
    }
    mmff_ = was;
}

bool Aromatic::mmff_aromatic(int ia) const
{
    return (atom->get_flags(ia) & (atomflag::AROMATIC | atomflag::MMFF_AROMATIC)) != 0;
}

bool Aromatic::flagged(int ia) const
{
    return mmff_ ? mmff_aromatic(ia) : (atom->get_flags(ia) & atomflag::AROMATIC) != 0;
}

bool Aromatic::pentavalent_n_oxide(int ia) const
{
    if (atom->get_atomnum(ia) != 7 || atom->count_attachments(ia) != 3)
        return false;
    for (const int s : SlotBits(atom->filled_slots(ia))) {
        const int j = atom->get_iat(ia, s);
        if (atom->get_bo(ia, s) == 2 && atom->get_atomnum(j) == 8 &&
            atom->count_attachments(j) == 1)
            return true;
    }
    return false;
}

int Aromatic::bond_orders(int ia) const
{
    const int bos = atom->count_bond_order(ia);
    return mmff_ && pentavalent_n_oxide(ia) ? bos - 1 : bos;
}

Aromatic::Carbon Aromatic::carbon_kind(int ia, const int* ring, int n, int& ringDoubles) const
{
    ringDoubles = 0;
    if (atom->get_atomnum(ia) != 6)
        return Carbon::None;
    const int att = atom->count_attachments(ia);
    if (att == 4)
        return Carbon::Saturated;
    if (att != 3 || atom->count_bond_order(ia) != 4)
        return Carbon::Other;
    for (int k = 0; k < n; ++k) {
        const int j = ring[k];
        if (j != ia && atom->is_bond(ia, j) && atom->bond_order(ia, j) == 2)
            ++ringDoubles;
    }
    return ringDoubles > 0 ? Carbon::WithRingDouble : Carbon::WithoutRingDouble;
}

bool Aromatic::exocyclic_electrons(int ia, int& count) const
{
    const int att = atom->count_attachments(ia);
    for (int s = 0; s < att; ++s) {
        if (atom->get_bo(ia, s) != 2)
            continue;
        const int j = atom->get_iat(ia, s);
        if (j < 0)
            continue;
        const int z = atom->get_atomnum(j);
        const bool arom = flagged(j);
        if (z == 8 || z == 16)
            return false;
        if (z == 7) {
            if (!arom)
                return false;
            ++count;
        } else if (z == 6 && arom) {
            ++count;
        }
    }
    return true;
}

bool Aromatic::carbon_electrons(int ia, const int* ring, int n, int& count) const
{
    int doubles = 0;
    switch (carbon_kind(ia, ring, n, doubles)) {
    case Carbon::WithRingDouble:
        count += doubles;
        return true;
    case Carbon::WithoutRingDouble:
        return exocyclic_electrons(ia, count);
    default:
        return false;
    }
}

bool Aromatic::aromatic_5(const int* array) const
{
    bool allFlagged = true;
    for (int k = 0; k < 5; ++k)
        if (!flagged(array[k]))
            allFlagged = false;
    if (allFlagged)
        return true;

    int electrons = 0;
    int pyrrole = 0;
    for (int k = 0; k < 5; ++k) {
        const int ia = array[k];
        const int z = atom->get_atomnum(ia);
        const int att = atom->count_attachments(ia);
        const int bos = bond_orders(ia);
        if (z == 6) {
            if (!carbon_electrons(ia, array, 5, electrons))
                return false;
        } else if (z == 7) {
            if (att == 3 && bos == 3) {
                electrons += 2;
                ++pyrrole;
            } else if (att == 3 && bos == 4) {
                electrons += 1;
            } else if (att == 2 && bos == 3) {
                electrons += 1;
            } else if (att == 2 && bos == 2) {
                electrons += 2;
            } else {
                return false;
            }
        } else if (z == 8) {
            electrons += 2;
        } else if (z == 16) {
            if (att >= 3)
                return false;
            electrons += 2;
        } else {
            return false;
        }
    }
    return electrons == 6 && pyrrole <= 1;
}

bool Aromatic::aromatic_6(const int* array) const
{
    int nN = 0, nO = 0, nS = 0;
    for (int k = 0; k < 6; ++k) {
        const int z = atom->get_atomnum(array[k]);
        if (z == 7)
            ++nN;
        else if (z == 8)
            ++nO;
        else if (z == 16)
            ++nS;
        else if (z != 6)
            return false;
    }
    int doubles = 0;
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            if (atom->bond_order(array[a], array[b]) == 2)
                ++doubles;
    if (doubles == 3)
        return true;
    if (doubles < 3 && (nO > 0 || nS > 0))
        return false;

    int electrons = 0;
    if (nN == 0) {
        if (doubles == 0)
            return false;
        for (int k = 0; k < 6; ++k) {
            const int ia = array[k];
            const int z = atom->get_atomnum(ia);
            if (z == 6) {
                if (!carbon_electrons(ia, array, 6, electrons))
                    return false;
            } else if (z == 8) {
                electrons += 2;
            } else if (z == 16) {
                if (atom->count_attachments(ia) >= 3)
                    return false;
                electrons += 2;
            } else {
                return false;
            }
        }
        return electrons == 6;
    }

    for (int k = 0; k < 6; ++k) {
        const int ia = array[k];
        const int z = atom->get_atomnum(ia);
        const int att = atom->count_attachments(ia);
        const int bos = bond_orders(ia);
        if (z == 6) {
            int d = 0;
            switch (carbon_kind(ia, array, 6, d)) {
            case Carbon::WithRingDouble:
                electrons += 1;
                break;
            case Carbon::WithoutRingDouble:
                for (int s = 0; s < 3; ++s) {
                    const int j = atom->get_iat(ia, s);
                    if (j < 0 || atom->get_bo(ia, s) != 2)
                        continue;
                    const int zj = atom->get_atomnum(j);
                    if (zj == 6 || zj == 7) {
                        electrons += 1;
                        break;
                    }
                    if (zj == 8 || zj == 16)
                        return false;
                }
                break;
            case Carbon::Saturated:
                return false;
            default:
                break;  // any other carbon gives nothing
            }
        } else if (z == 7) {
            if (att == 3 && bos == 3)
                electrons += 2;
            else if (att == 3 && bos == 4)
                electrons += 1;
            else if (att == 4)
                return false;
            else if (att == 2 && bos == 3)
                electrons += 1;
        }
    }
    return electrons == 6;
}
