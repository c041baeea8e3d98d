// The united atoms of OPLS-UA: for the calculation the hydrogens on carbon
// (folded into their carbons, the CH3, CH2 and CH types of the field) and any
// lone pairs leave the store and the structure is retyped; when the
// calculation ends they come back at their old numbers, each moved with its
// own heavy atom's surroundings, and every index the user holds (restraints,
// fixed atoms, user charges, selections) is right again.

#include "compute/unitedatom.h"

#include "formats/files.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <Eigen/Dense>

#include <fstream>

namespace {

// The atoms that leave the store: lone pairs and plain hydrogens on carbon.
// The field types the hydrogens on oxygen, nitrogen, sulfur and the halogens
// as atoms of their own; any other hydrogen (on phosphorus, silicon, boron,
// a metal) stays too, and the set-up refuses it if it has no type, rather
// than compute a molecule that lacks it.
bool leaves(const Atom::Snapshot& s, int i)
{
    if (s.tkf_type[i] == 20)
        return true;
    if (s.atomnum[i] != 1 || s.tkf_type[i] != 5)
        return false;
    const int nb = s.iat[i][0];
    return nb >= 0 && s.atomnum[nb] == 6;
}

}  // namespace

void Compute::take_out_united_hydrogens()
{
    if (united)
        return;
    auto u = std::make_unique<UnitedAtoms>();
    u->before = atom->take_snapshot();
    const int n = u->before.natom;
    u->to.assign(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
        if (!leaves(u->before, i)) {
            u->to[i] = static_cast<int>(u->kept.size());
            u->kept.push_back(i);
        }
    // A structure with no hydrogen on carbon loses nothing, but is retyped
    // all the same: its united-atom types come from the retyping alone.
    if (static_cast<int>(u->kept.size()) != n) {
        for (int i = 0; i < n; ++i)
            if (u->to[i] < 0)
                atom->delete_atom(i);
        atom->reseq();
        atom->generate_bonds();
    }
    if (atom->get_natom() != static_cast<int>(u->kept.size())) {
        // Cannot happen with the rule above; without a map the hydrogens
        // could not come back, so say so rather than put them wrongly.
        std::ofstream log(log_name(), std::ios::app);
        if (log.is_open())
            log << "United atoms: the hydrogens taken out cannot be put back" << std::endl;
        return;
    }
    if (atom->typer)
        atom->typer->quick_type();
    // The field's hydrogen types are those on oxygen or a halogen (21), on
    // nitrogen (22) and on sulfur (23); the quick typing gives a hydrogen on
    // phosphorus the nitrogen's type and one on any other element the
    // oxygen's. Such a hydrogen is left without a type (unless the user
    // fixed its type): the set-up refuses the structure rather than compute
    // it with another element's hydrogen.
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->get_atomnum(i) != 1 || (atom->get_flags(i) & atomflag::FIXED_TYPE))
            continue;
        const int nb = atom->get_iat(i, 0);
        const int z = nb >= 0 ? atom->get_atomnum(nb) : 0;
        const bool typed = z == 7 || z == 8 || z == 16 || z == 9 || z == 17 || z == 35 || z == 53;
        if (!typed)
            atom->set_oplsua_type(i, 0);
    }
    // Ring lists name atoms by number: find them again in the new numbering.
    if (atom->rings)
        atom->rings->find_small_rings();
    atom->renumber_user_charges(u->to);
    if (fixed) {
        u->user_fixed = fixed;
        u->fixed = std::make_unique<Fixed>(*fixed);
        u->fixed->renumber(u->to);
        fixed = u->fixed.get();
    }
    united = std::move(u);
}

int Compute::united_hydrogens(int i) const
{
    if (!united || i < 0 || i >= static_cast<int>(united->kept.size()))
        return 0;
    const Atom::Snapshot& s = united->before;
    const int was = united->kept[static_cast<std::size_t>(i)];
    int n = 0;
    for (int k = 0; k < MAXNEIGHBOURS; ++k) {
        const int j = s.iat[was][k];
        if (j >= 0 && s.atomnum[j] == 1 && united->to[j] < 0)
            ++n;
    }
    return n;
}

void Compute::put_back_united_hydrogens()
{
    if (!united)
        return;
    const std::unique_ptr<UnitedAtoms> u = std::move(united);
    if (u->user_fixed)
        fixed = u->user_fixed;
    const Atom::Snapshot& s = u->before;
    if (atom->get_natom() != static_cast<int>(u->kept.size()) || !atom->put_snapshot(s, u->kept))
        return;

    using Vec = Eigen::Vector3d;
    auto old_pos = [&s](int i) { return Vec(s.x[i], s.y[i], s.z[i]); };
    auto new_pos = [this](int i) { return Vec(atom->get_x(i), atom->get_y(i), atom->get_z(i)); };
    const int n = s.natom;
    for (int h = 0; h < n; ++h) {
        if (u->to[h] >= 0)
            continue;
        const int p = s.iat[h][0];
        if (p < 0 || u->to[p] < 0)
            continue;  // a hydrogen on nothing stays where it was
        // Its heavy atom, that atom's remaining neighbours and theirs: the
        // surroundings whose motion the hydrogen follows.
        std::vector<int> ref{p};
        for (int round = 0; round < 2 && ref.size() < 4; ++round) {
            const std::vector<int> shell = ref;
            for (int a : shell)
                for (int k = 0; k < MAXNEIGHBOURS && ref.size() < 4; ++k) {
                    const int b = s.iat[a][k];
                    if (b >= 0 && u->to[b] >= 0 && std::find(ref.begin(), ref.end(), b) == ref.end())
                        ref.push_back(b);
                }
        }
        Vec co = Vec::Zero(), cn = Vec::Zero();
        for (int a : ref) {
            co += old_pos(a);
            cn += new_pos(a);
        }
        co /= static_cast<double>(ref.size());
        cn /= static_cast<double>(ref.size());
        Eigen::Matrix3d rot = Eigen::Matrix3d::Identity();
        if (ref.size() >= 2) {
            Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
            for (int a : ref)
                cov += (old_pos(a) - co) * (new_pos(a) - cn).transpose();
            Eigen::JacobiSVD<Eigen::Matrix3d> svd(cov, Eigen::ComputeFullU | Eigen::ComputeFullV);
            Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
            d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0.0 ? -1.0 : 1.0;
            rot = svd.matrixV() * d * svd.matrixU().transpose();
        }
        const Vec q = rot * (old_pos(h) - co) + cn;
        atom->set_x(h, q.x());
        atom->set_y(h, q.y());
        atom->set_z(h, q.z());
    }
    if (atom->rings)
        atom->rings->find_small_rings();
}
