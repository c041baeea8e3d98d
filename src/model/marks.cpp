#include "model/marks.h"

#include "model/atom.h"
#include "model/coordbonds.h"

namespace marks {

namespace {
constexpr int kFirstMetalType = 300;
constexpr int kMetalBits = atomflag::METAL | atomflag::METAL_MODES;
}  // namespace

int metal_choice_bits(int choice)
{
    switch (choice) {
    case 1:
        return atomflag::METAL | 16 | 32 | 64;
    case 3:
        return atomflag::METAL | 16 | 32 | 128;
    case 4:
        return atomflag::METAL | 32;
    default:  // saturated 18e and high spin
        return atomflag::METAL | 16;
    }
}

int mark_metal(Atom* atom, const std::vector<int>& picked, int choice, int charge)
{
    int metal = -1;
    for (int a : picked)
        if (a >= 0 && a < atom->get_natom() && atom->get_tkf_type(a) >= kFirstMetalType) {
            metal = a;
            break;
        }
    if (metal < 0)
        return -1;
    atom->clear_flags(metal, kMetalBits);
    atom->set_flags(metal, metal_choice_bits(choice));
    for (int a : picked) {
        if (a < 0 || a >= atom->get_natom() || a == metal || atom->get_type(a) >= kFirstMetalType)
            continue;
        // A pair listed twice would be counted twice by the coordination term.
        if (!atom->cbonds->is_coord_pair(metal, a))
            atom->cbonds->make_new_coord_bond(metal, a);
        atom->make_bond(metal, a, 9);
    }
    if (charge != 0)
        atom->add_user_charge(metal, charge);
    return metal;
}

void reset_metal_data(Atom* atom)
{
    const int n = atom->get_natom();
    std::vector<bool> centre(n, false);
    for (int i = 0; i < n; ++i) {
        if (atom->get_flags(i) & atomflag::METAL)
            centre[i] = true;
        for (int j = 0; j < 15; ++j)
            if (atom->get_iat(i, j) >= 0 && atom->get_bo(i, j) == 9 &&
                atom->get_tkf_type(i) >= kFirstMetalType)
                centre[i] = true;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 15; ++j) {
            const int b = atom->get_iat(i, j);
            if (b >= 0 && atom->get_bo(i, j) == 9)
                atom->delete_bond(i, b);
        }
        if (centre[i])
            atom->clear_flags(i, kMetalBits);
    }
    atom->cbonds->init();
    atom->generate_bonds();
}

}  // namespace marks
