// Adding and removing hydrogens and TKF lone pairs.

#include "perception/addHydrogen.h"

#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/keys.h"
#include "perception/atomType.h"
#include "params/field.h"
#include "params/param.h"

#include <iostream>

namespace {

constexpr int TKF_HYDROGEN = 5;
constexpr int TKF_LONE_PAIR = 20;

// Single-precision sum of two single-precision radii.
double bond_length(float a, float b)
{
    return static_cast<double>(a + b);
}

// MM2's lone pairs stand 0.6 Angstrom from their atom.
constexpr double LONE_PAIR_LENGTH = 0.6;

// A new lone pair goes at the natural length of its bond row, so that it
// starts without strain; MM2's length when the row is not at hand.
double lone_pair_length(const Atom& a, int host_type)
{
    const Bond_k* bk = a.param ? a.param->bond_k : nullptr;
    if (!bk)
        return LONE_PAIR_LENGTH;
    const std::string key = host_type <= TKF_LONE_PAIR ? make_key(host_type, TKF_LONE_PAIR)
                                                       : make_key(TKF_LONE_PAIR, host_type);
    for (int j = 0; j < bk->get_nbnd(); ++j)
        if (bk->get_kb(j) == key && bk->get_t(j) > 0.0)
            return bk->get_t(j);
    return LONE_PAIR_LENGTH;
}

}  // namespace

void AddHydrogen::nhadd()
{
    Atom& a = *atom;
    const Atom_k* ak = (a.param && a.param->atom_k) ? a.param->atom_k : nullptr;
    const float rh = static_cast<float>(get_element_radius(1));

    const int n = a.get_natom();
    for (int i = 0; i < n; ++i) {
        a.clear_flags(i, atomflag::FIXED_TYPE);
        const int t = a.get_tkf_type(i);
        if (t <= 0 || t >= 300 || !ak)
            continue;
        const int ligands = ak->get_def_tkf_ligands(t);
        if (ligands < 0)
            continue;  // a type the TKF table does not know gets nothing
        const bool by_order = t == 17 || t == 18 || t == 41 || t == 46 || t == 49 || t == 50
                           || t == 51;
        const int nh = ligands - (by_order ? a.count_bond_order(i) : a.count_attachments(i));
        const int val = ak->get_def_tkf_valency(t);
        const double len =
            bond_length(static_cast<float>(get_element_radius(a.get_atomnum(i))), rh);
        for (int h = 0; h < nh; ++h) {
            const Vec3 p = get_bond(i, val, len);
            if ((p - a.get_coord(i)).norm() < 1e-9) {
                std::cout << "no room for another hydrogen on atom " << i << std::endl;
                break;
            }
            const int before = a.get_natom();
            if (a.make_atom("H", p.x(), p.y(), p.z()) == before)
                break;
            const int ih = before;
            a.set_atomtype(ih, 5, 5, 5, 29, 21);
            a.make_bond(i, ih, 1);
            a.set_molecule(ih, a.get_molecule(i));
        }
    }

    if (!ffield || ffield->get_type() != 1)
        return;

    const int n2 = a.get_natom();
    for (int i = 0; i < n2; ++i) {
        const int t = a.get_tkf_type(i);
        const int b = a.count_bond_order(i);
        int nlp = 0;
        switch (a.get_atomnum(i)) {
        case 6:
            nlp = t == 48 ? 4 - b : 0;
            break;
        case 7:
            nlp = t == 9 ? 0 : 4 - b;
            break;
        case 8:
            nlp = (t == 66 && b == 1) ? 2 : 4 - b;
            break;
        case 16:
            nlp = 4 - b + (t == 17 ? 1 : 0);
            break;
        case 15:
            nlp = 4 - b;
            break;
        default:
            break;
        }
        if (nlp <= 0)
            continue;
        const int val = ak ? ak->get_def_tkf_valency(t) : 4;
        const double dist = lone_pair_length(a, t);
        for (int l = 0; l < nlp; ++l) {
            const Vec3 p = get_bond(i, val, dist);
            if ((p - a.get_coord(i)).norm() < 1e-9) {
                std::cout << "no room for another lone pair on atom " << i << std::endl;
                break;
            }
            const int ilp = a.get_natom();
            a.make_typed_atom(TKF_LONE_PAIR, 1, p.x(), p.y(), p.z(), "LP");
            a.set_atomtype(ilp, TKF_LONE_PAIR, 0, 0, 0, 0);
            a.make_bond(i, ilp, 1);
            a.set_molecule(ilp, a.get_molecule(i));
        }
    }
}

void AddHydrogen::hdelete(int mode)
{
    Atom& a = *atom;
    const int n = a.get_natom();
    for (int i = 0; i < n; ++i) {
        const int t = a.get_tkf_type(i);
        if (mode == 1) {
            if (t == TKF_LONE_PAIR)
                a.delete_atom(i);
            continue;
        }
        const bool plain_h = a.get_atomnum(i) == 1 && t == TKF_HYDROGEN;
        if (!plain_h && t != TKF_LONE_PAIR)
            continue;
        const int nb = a.get_iat(i, 0);
        if (nb >= 0 && a.get_tkf_type(nb) > 300)
            continue;
        a.delete_atom(i);
    }
    a.reseq();
    a.generate_bonds();
}

void Atom::hadd()
{
    if (ffield && ffield->get_type() == 8)
        return;
    if (typer)
        typer->quick_type();
    if (addH)
        addH->nhadd();
    if (typer)
        typer->type();
}
