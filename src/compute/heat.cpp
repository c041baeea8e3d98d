// Heat of formation of a minimised structure under TKF and MM3: the steric
// energy plus bond-enthalpy increments, structural increments of centres,
// angles, torsions and small rings, the electronic energy of the pi systems
// and the constant PFC, with its report in the log file.

#include "compute/compute.h"
#include "model/atom.h"
#include "model/connected.h"
#include "model/elements.h"
#include "params/ehpara_k.h"
#include "params/param.h"
#include "perception/rings.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/torsions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <limits>
#include <vector>

namespace {

constexpr double kHartree = 627.5094743;
constexpr double kPFC = 2.4;
constexpr int kLonePair = 20;
// Centre code of the structural row charged once per open-chain rotor.
constexpr int kRotorCentre = -1;
// The name of an entry without increments, and the figure of a sum left short.
const char* const kUnavailable = "Parameters Unavailable";

// Four types, three digits each, without separator.
std::string centre_key(const std::array<int, 4>& t)
{
    std::string key;
    char buf[16];
    for (int v : t) {
        std::snprintf(buf, sizeof buf, "%03d", v);
        key += buf;
    }
    return key;
}

int fold_centre(int t)
{
    switch (t) {
    case 22: case 56: return 1;
    case 28: case 50: case 57: return 2;
    case 58: case 67: return 3;
    default: return t;
    }
}

int fold_neighbour(int t)
{
    switch (t) {
    case 22: case 56: return 1;
    case 38: case 50: case 57: return 2;
    case 58: case 67: return 3;
    default: return t;
    }
}

int bond_key(int ta, int tb)
{
    return std::min(ta, tb) * 1000 + std::max(ta, tb);
}

void add_bond(std::vector<Compute::HOF_BOND>& list, int ia, int ib, int key)
{
    for (auto& e : list)
        if (e.type == key) {
            ++e.count;
            return;
        }
    Compute::HOF_BOND e;
    e.ia = ia;
    e.ib = ib;
    e.type = key;
    e.count = 1;
    list.push_back(e);
}

// One occurrence of a centre, angle or torsion: every matching row is
// recorded, but an entry counts the occurrence once even when several rows
// share its centre code and key.
struct Occurrence {
    std::vector<Compute::HOF_CENTER>& list;
    std::vector<std::size_t> touched;
    void record(int centre, const std::string& key, double heat, double strless,
                const std::string& name)
    {
        for (std::size_t k = 0; k < list.size(); ++k)
            if (list[k].center == centre && list[k].type == key) {
                if (std::find(touched.begin(), touched.end(), k) == touched.end()) {
                    ++list[k].count;
                    touched.push_back(k);
                }
                return;
            }
        Compute::HOF_CENTER e;
        e.center = centre;
        e.type = key;
        e.count = 1;
        e.heat = heat;
        e.strless = strless;
        e.name = name;
        list.push_back(e);
        touched.push_back(list.size() - 1);
    }
};

// The low-barrier rotations of a structure: single bonds outside every ring
// between two atoms that each carry another atom besides hydrogens and lone
// pairs, leaving out bonds inside a conjugated system. A methyl or hydroxyl
// group turning about its bond is not counted. A CH2 group in a chain and one
// in a ring have the same bonds, angles and torsions by type; only a chain's
// bonds turn freely, and the enthalpy of that motion is not in the steric
// energy of the lowest conformer.
int open_chain_rotors(const Atom& atom)
{
    const int n = atom.get_natom();
    const auto heavy = [&atom](int i) {
        return atom.get_atomnum(i) > 1 && atom.get_atomnum(i) < NELEMENTS;  // no lone pair
    };
    const auto bonded = [&atom](int i, int s) {
        return atom.get_iat(i, s) >= 0 && atom.get_bo(i, s) != 9;
    };
    const auto heavy_besides = [&](int i, int other) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (bonded(i, s) && atom.get_iat(i, s) != other && heavy(atom.get_iat(i, s)))
                return true;
        return false;
    };
    // Whether j can be reached from i without the bond between them.
    std::vector<char> seen(static_cast<std::size_t>(n));
    const auto in_ring = [&](int i, int j) {
        std::fill(seen.begin(), seen.end(), 0);
        std::vector<int> stack{i};
        seen[i] = 1;
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                if (!bonded(a, s))
                    continue;
                const int b = atom.get_iat(a, s);
                if ((a == i && b == j) || seen[b])
                    continue;
                if (b == j)
                    return true;
                seen[b] = 1;
                stack.push_back(b);
            }
        }
        return false;
    };
    int rotors = 0;
    for (int i = 0; i < n; ++i) {
        if (!heavy(i))
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (!bonded(i, s) || j <= i || !heavy(j) || atom.get_bo(i, s) != 1)
                continue;
            if (heavy_besides(i, j) && heavy_besides(j, i) && !in_ring(i, j))
                ++rotors;
        }
    }
    return rotors;
}

// Whether the automatic marking ("Mark All") would mark an atom that carries
// no pi mark: a conjugated system left out of the pi calculation, whose
// bonds would take the increments of isolated double bonds. The marks are
// put back as they were.
bool unmarked_conjugation(Atom& atom)
{
    const int n = atom.get_natom();
    std::vector<int> flags(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        flags[i] = atom.get_flags(i);
    bool unmarked = false;
    if (atom.bbchk(false))
        for (int i = 0; i < n; ++i)
            if ((atom.get_flags(i) & atomflag::PI) && !(flags[i] & atomflag::PI))
                unmarked = true;
    for (int i = 0; i < n; ++i) {
        if (flags[i] & atomflag::PI)
            atom.set_flags(i, atomflag::PI);
        else
            atom.clear_flags(i, atomflag::PI);
    }
    return unmarked;
}

// Where the increments were fitted (data/params/README.md): alkanes,
// alkenes, alcohols, ethers and carbonyl compounds, benzene rings with
// alkyl groups, fused six-membered aromatic rings, five-membered rings
// fused to one of them (indene, indane) and open conjugated chains. A
// molecule of another class takes rows that were never fitted to it; the
// reason, or empty when the molecule lies within the fit.
std::string outside_fit(Atom& atom)
{
    const int n = atom.get_natom();
    const auto pi = [&atom](int i) { return (atom.get_flags(i) & atomflag::PI) != 0; };
    const auto neighbours = [&atom](int i) {
        std::vector<int> nb;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom.get_iat(i, s) >= 0 && atom.get_bo(i, s) != 9)
                nb.push_back(atom.get_iat(i, s));
        return nb;
    };
    const auto number = [](int i) { return std::to_string(i + 1); };
    const auto carbon = [&atom](int i) { return atom.get_atomnum(i) == 6; };

    // The unsaturated atoms (pi atoms and three-attached carbons), each with
    // the number of the double bond or conjugated system it belongs to: the
    // unsaturated atoms bonded to one another form one system.
    const auto unsaturated = [&](int k) {
        return pi(k) || (carbon(k) && atom.count_attachments(k) == 3);
    };
    std::vector<int> system(static_cast<std::size_t>(n), -1);
    int systems = 0;
    for (int i = 0; i < n; ++i) {
        if (system[i] >= 0 || !unsaturated(i))
            continue;
        std::vector<int> stack{i};
        system[i] = systems;
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            for (int b : neighbours(a))
                if (system[b] < 0 && unsaturated(b)) {
                    system[b] = systems;
                    stack.push_back(b);
                }
        }
        ++systems;
    }
    for (int i = 0; i < n; ++i) {
        if (!carbon(i) || pi(i))
            continue;
        const std::vector<int> nb = neighbours(i);
        if (nb.size() != 4)
            continue;
        // A carbon bonded to hydrogens alone (methane): the C-H increment
        // suits the larger molecules the fit has and overshoots it by 4.
        if (std::all_of(nb.begin(), nb.end(), [&atom](int k) { return atom.get_atomnum(k) == 1; }))
            return "a carbon bonded to hydrogens alone (atom " + number(i) + ")";
        // An acetal carbon (trioxane): the fit has C-O bonds of ethers and
        // alcohols, one oxygen to a carbon.
        int oxygens = 0;
        std::vector<int> beside;
        for (int k : nb) {
            oxygens += atom.get_atomnum(k) == 8 ? 1 : 0;
            if (system[k] >= 0 && std::find(beside.begin(), beside.end(), system[k]) == beside.end())
                beside.push_back(system[k]);
        }
        if (oxygens >= 2)
            return "a carbon bonded to two oxygens (atom " + number(i) + ")";
        // A saturated carbon between two double bonds or conjugated systems
        // (1,4-pentadiene, diphenylmethane): the fit has allylic and benzylic
        // carbons next to one system only.
        if (beside.size() >= 2)
            return "a saturated carbon between two separate double bonds or conjugated systems "
                   "(atom " +
                   number(i) + ")";
    }
    const auto carbonyl = [&](int i) {
        if (!carbon(i))
            return false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom.get_iat(i, s) >= 0 && atom.get_bo(i, s) == 2 &&
                atom.get_atomnum(atom.get_iat(i, s)) == 8)
                return true;
        return false;
    };
    const auto heavy = [&atom](int k) {
        return atom.get_atomnum(k) > 1 && atom.get_atomnum(k) < NELEMENTS;  // no lone pair
    };
    // Two carbonyl groups (1,4-cyclohexanedione: TKF and MM3 five kcal/mol
    // apart): the fit's aldehydes and ketones have one.
    int carbonyls = 0;
    for (int i = 0; i < n; ++i)
        if (carbonyl(i) && ++carbonyls == 2)
            return "two carbonyl groups (atom " + number(i) + ")";
    for (int i = 0; i < n; ++i) {
        if (atom.get_atomnum(i) != 8)
            continue;
        const std::vector<int> nb = neighbours(i);
        // A hydroxyl group with another oxygen up to four bonds away, which
        // it can hydrogen-bond to (hydroxyacetone: TKF and MM3 twelve
        // kcal/mol apart, 1,2-diols): the fit's alcohols have one oxygen.
        const bool hydroxyl = std::any_of(nb.begin(), nb.end(),
                                          [&atom](int k) { return atom.get_atomnum(k) == 1; });
        if (hydroxyl) {
            std::vector<int> depth(static_cast<std::size_t>(n), -1);
            std::vector<int> front{i};
            depth[i] = 0;
            for (std::size_t k = 0; k < front.size(); ++k) {
                const int a = front[k];
                if (a != i && atom.get_atomnum(a) == 8)
                    return "a hydroxyl group within four bonds of another oxygen (atom " +
                           number(i) + ")";
                if (depth[a] == 4)
                    continue;
                for (int b : neighbours(a))
                    if (depth[b] < 0 && heavy(b)) {
                        depth[b] = depth[a] + 1;
                        front.push_back(b);
                    }
            }
        }
        // An oxygen on a saturated carbon next to a carbon-carbon double
        // bond or a conjugated system (allyl alcohol came out 3.8 kcal/mol
        // low under MM3): the fit has no allylic or benzylic oxygen.
        for (int c : nb) {
            if (!carbon(c) || unsaturated(c))
                continue;
            for (int d : neighbours(c))
                if (carbon(d) && unsaturated(d) && !carbonyl(d))
                    return "an oxygen on a carbon next to a double bond (atom " + number(i) + ")";
        }
    }
    if (!atom.rings)
        return {};
    Rings& rings = *atom.rings;
    // An atom shared by two rings of three or four atoms (spiropentane): the
    // fit has single cyclopropane and cyclobutane rings.
    for (int i = 0; i < n; ++i)
        if (rings.get_num_ring_size(i, 3) + rings.get_num_ring_size(i, 4) >= 2)
            return "an atom shared by two small rings (atom " + number(i) + ")";
    // A ring of three or four atoms with a substituent (cyclopropanol,
    // cyclobutanol): the fit has the bare rings (cyclopropane, cyclobutane,
    // oxirane, oxetane), and a bond out of the ring takes the row of a
    // strained ring bond.
    for (int i = 0; i < n; ++i) {
        if (rings.get_num_ring_size(i, 3) + rings.get_num_ring_size(i, 4) == 0)
            continue;
        for (int j : neighbours(i))
            if (heavy(j) &&
                rings.get_num_ring_size2(i, j, 3) + rings.get_num_ring_size2(i, j, 4) == 0)
                return "a substituent on a ring of three or four atoms (atom " + number(i) + ")";
    }

    rings.find_large_rings();
    // Rings of seven atoms or more: conjugated ones are not flat
    // (cycloheptatriene, cyclooctatetraene), and the fit's carbonyl rings
    // have five and six atoms (cycloheptanone came out 4 kcal/mol high).
    for (int r = 0; r < rings.get_nrings(); ++r) {
        const int size = rings.get_ring_size(r);
        if (size < 7)
            continue;
        for (int k = 0; k < size; ++k) {
            const int a = rings.get_ring_atoms(r, k);
            if (pi(a))
                return "a conjugated ring of " + std::to_string(size) + " atoms (atom " +
                       number(a) + ")";
            if (carbonyl(a))
                return "a carbonyl group in a ring of " + std::to_string(size) + " atoms (atom " +
                       number(a) + ")";
        }
    }
    bool any = false;
    for (int i = 0; i < n && !any; ++i)
        any = pi(i);
    if (!any)
        return {};
    // Open conjugated chains: the pi atoms outside rings, joined by their
    // bonds. The fit has dienes with an alkyl group at one end at most
    // (1,3-pentadiene); hexatriene came out 3.6 kcal/mol low under TKF and
    // (E,E)-2,4-hexadiene 3.0.
    std::vector<char> done(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (done[i] || !pi(i) || rings.isRing(i))
            continue;
        std::vector<int> chain{i};
        done[i] = 1;
        for (std::size_t k = 0; k < chain.size(); ++k)
            for (int b : neighbours(chain[k]))
                if (!done[b] && pi(b) && !rings.isRing(b)) {
                    done[b] = 1;
                    chain.push_back(b);
                }
        if (chain.size() >= 6)
            return "a conjugated chain of " + std::to_string(chain.size()) + " atoms (atom " +
                   number(i) + ")";
        int alkylEnds = 0;
        for (int a : chain) {
            int piNeighbours = 0;
            bool alkyl = false;
            for (int b : neighbours(a)) {
                piNeighbours += pi(b) ? 1 : 0;
                alkyl = alkyl || (carbon(b) && !pi(b));
            }
            alkylEnds += piNeighbours == 1 && alkyl ? 1 : 0;
        }
        if (alkylEnds >= 2)
            return "alkyl groups at both ends of a conjugated chain (atom " + number(i) + ")";
    }
    for (int i = 0; i < n; ++i) {
        if (!pi(i))
            continue;
        for (int j : neighbours(i)) {
            // A bond between two conjugated rings (biphenyl: the rings turn
            // about it).
            if (j > i && pi(j) && rings.isRing(i) && rings.isRing(j) && !rings.is_ring52(i, j) &&
                !rings.is_ring62(i, j))
                return "a bond between two conjugated rings (atoms " + number(i) + " and " +
                       number(j) + ")";
            // A quaternary carbon on a conjugated system (tert-butylbenzene).
            if (!pi(j) && atom.get_atomnum(j) == 6) {
                const std::vector<int> nj = neighbours(j);
                int carbons = 0;
                for (int k : nj)
                    carbons += atom.get_atomnum(k) == 6 ? 1 : 0;
                if (nj.size() == 4 && carbons == 4)
                    return "a quaternary carbon on a conjugated system (atom " + number(j) + ")";
            }
        }
    }
    // A five-membered ring fused to two conjugated rings (fluorene,
    // acenaphthene).
    for (int r = 0; r < rings.get_nring5(); ++r) {
        int ring[5];
        rings.get_ring5(r, ring);
        int fused = 0;
        for (int k = 0; k < 5; ++k) {
            const int a = ring[k], b = ring[(k + 1) % 5];
            if (pi(a) && pi(b) && rings.is_ring62(a, b))
                ++fused;
        }
        if (fused >= 2)
            return "a five-membered ring fused to two conjugated rings (atom " + number(ring[0]) +
                   ")";
    }
    return {};
}

}  // namespace

bool Compute::hof_available() const { return std::isfinite(heat_of_formation); }

void Compute::eheat() { heat_of_formation_for(1); }

void Compute::eheatMM3() { heat_of_formation_for(3); }

void Compute::heat_of_formation_for(int field)
{
    const bool tkf = field == 1;
    const Eheat_k& ek = *params->eheat_k;
    bool complete = !unmarked_conjugation(*atom);

    // Bond kinds.
    blist.clear();
    dlist.clear();
    const int nbnd = bonds ? bonds->get_nbnd() : 0;
    for (int i = 0; i < nbnd; ++i) {
        const PAIR b = bonds->get_i12(i);
        const int ta = atom->get_type(b.ia);
        const int tb = atom->get_type(b.ib);
        const int key = bond_key(ta, tb);
        if ((atom->get_flags(b.ia) & 1) && (atom->get_flags(b.ib) & 1))
            add_bond(dlist, b.ia, b.ib, key);
        else if (!tkf || (ta != kLonePair && tb != kLonePair))
            add_bond(blist, b.ia, b.ib, key);
    }
    for (auto& e : blist) {
        bool found = false;
        for (int r = 0; r < ek.get_eheat_neheat() && !found; ++r)
            if (ek.get_eheat_nn(r) == e.type) {
                e.heat = ek.get_eheat_ee(r);
                e.strless = ek.get_eheat_estr(r);
                e.name = ek.get_eheat_name(r);
                found = true;
            }
        if (!found) {
            e.heat = e.strless = 0.0;
            e.name = kUnavailable;
            complete = false;
        }
    }
    for (auto& e : dlist) {
        bool found = false;
        for (int r = 0; r < ek.get_eheat_npiheat() && !found; ++r)
            if (ek.get_eheat_nnpi(r) == e.type) {
                e.heat = ek.get_eheat_eepi(r);
                e.strless = ek.get_eheat_estrpi(r);
                e.name = ek.get_eheat_namepi(r);
                found = true;
            }
        if (!found) {
            e.heat = e.strless = 0.0;
            e.name = kUnavailable;
            complete = false;
        }
    }

    // Structural increments.
    strlist.clear();
    pilist.clear();
    auto match_evhf = [&](Occurrence& occ, int centre, const std::string& key) {
        for (int r = 0; r < ek.get_eheat_nevhf(); ++r)
            if (ek.get_eheat_center(r) == centre && ek.get_eheat_kheat(r) == key)
                occ.record(centre, key, ek.get_eheat_ss(r), ek.get_eheat_ssles(r),
                           ek.get_eheat_mm(r));
    };
    auto match_evpi = [&](Occurrence& occ, int centre, const std::string& key) {
        for (int r = 0; r < ek.get_eheat_nevhfpi(); ++r)
            if (ek.get_eheat_centerpi(r) == centre && ek.get_eheat_khpi(r) == key)
                occ.record(centre, key, ek.get_eheat_sspi(r), ek.get_eheat_sslespi(r),
                           ek.get_eheat_mmpi(r));
    };
    for (int i = 0; i < atom->get_natom(); ++i) {
        const int n = atom->count_attachments(i);
        if (n != 3 && n != 4)
            continue;
        std::vector<int> nb;
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            if (atom->get_iat(i, j) != -1 && atom->get_bo(i, j) != 9)
                nb.push_back(atom->get_type(atom->get_iat(i, j)));
        Occurrence occ{strlist, {}};
        if (n == 4) {
            std::array<int, 4> t{};
            for (int k = 0; k < 4; ++k)
                t[k] = fold_neighbour(nb[k]);
            std::sort(t.begin(), t.end());
            match_evhf(occ, fold_centre(atom->get_type(i)), centre_key(t));
        } else {
            std::array<int, 4> t{0, nb[0], nb[1], nb[2]};
            std::sort(t.begin(), t.end());
            if (atom->get_flags(i) & 1) {
                // Every centre of a pi system takes an increment: one
                // without a row leaves the sum short.
                match_evpi(occ, atom->get_type(i), centre_key(t));
                if (occ.touched.empty()) {
                    occ.record(atom->get_type(i), centre_key(t), 0.0, 0.0, kUnavailable);
                    HOF_CENTER& e = strlist[occ.touched.back()];
                    if (e.atom < 0)
                        e.atom = i;
                    complete = false;
                }
            } else
                match_evhf(occ, atom->get_type(i), centre_key(t));
        }
    }
    const int nang = angles ? angles->get_nang() : 0;
    for (int i = 0; i < nang; ++i) {
        const QUAD a = angles->get_i13(i);
        std::array<int, 4> t{0, atom->get_type(a.ia), atom->get_type(a.ib),
                             atom->get_type(a.ic)};
        std::sort(t.begin(), t.end());
        Occurrence occ{strlist, {}};
        match_evhf(occ, 0, centre_key(t));
    }
    const int ntor = torsions ? torsions->get_ntor() : 0;
    for (int i = 0; i < ntor; ++i) {
        const QUAD q = torsions->get_i14(i);
        const int ta = atom->get_type(q.ia), tb = atom->get_type(q.ib);
        const int tc = atom->get_type(q.ic), td = atom->get_type(q.id);
        const bool forward = tb < tc || (tb == tc && ta <= td);
        const std::array<int, 4> t =
            forward ? std::array<int, 4>{ta, tb, tc, td} : std::array<int, 4>{td, tc, tb, ta};
        Occurrence occ{strlist, {}};
        match_evhf(occ, 0, centre_key(t));
    }
    // Rows charged per ring or per rotor of the whole structure: each row of
    // the code appends its own entry.
    const auto per_structure = [&](int centre, int count) {
        if (count <= 0)
            return;
        for (int r = 0; r < ek.get_eheat_nevhf(); ++r)
            if (ek.get_eheat_center(r) == centre) {
                HOF_CENTER e;
                e.center = centre;
                e.count = count;
                e.heat = ek.get_eheat_ss(r);
                e.strless = ek.get_eheat_ssles(r);
                e.name = ek.get_eheat_mm(r);
                strlist.push_back(e);
            }
    };
    if (atom->rings) {
        per_structure(-3, atom->rings->get_nring3());
        per_structure(-4, atom->rings->get_nring4());
        per_structure(-5, atom->rings->get_nring5());
    }
    per_structure(kRotorCentre, open_chain_rotors(*atom));

    // Energies.
    const double se = energy();
    double be = 0.0;
    for (const auto& e : blist)
        be += e.count * e.heat;
    for (const auto& e : dlist)
        be += e.count * e.heat;
    for (const auto& e : strlist)
        be += e.count * e.heat;
    double esig = 0.0, epi = 0.0;
    bool pi = false;
    if (tkf && picalc) {
        pi = true;
        for (int j = 0; j < picalc->get_nfrag(); ++j) {
            esig += picalc->get_totsb(j);
            epi += picalc->get_tepi(j);
        }
    } else if (!tkf && picalcMM3) {
        pi = true;
        for (int j = 0; j < picalcMM3->get_nfrag(); ++j) {
            esig += picalcMM3->get_totsb(j);
            epi += picalcMM3->get_tepi(j);
        }
    }
    const double ee = pi ? -kHartree * esig + epi : 0.0;
    // The translation and rotation of each molecule of the structure (the
    // ions of a salt each move on their own) add the constant once.
    const double pfc = kPFC * std::max(1, connected::molecules(*atom).count);
    const double hof = se + be + ee + pfc;
    // A class outside the fit is named where every bond has its increment
    // (otherwise the missing rows are the reason).
    const std::string outside = complete ? outside_fit(*atom) : std::string();
    if (!outside.empty())
        complete = false;
    // A kind of bond without increments leaves the sum short, and an
    // unmarked conjugated system takes the wrong ones: the report shows it,
    // but no one is handed the figure as a heat of formation.
    heat_of_formation = complete ? hof : std::numeric_limits<double>::quiet_NaN();

    // Report.
    std::ofstream out(log_name(), std::ios::app);
    if (!out.is_open())
        return;
    out << std::endl << "Heat of Formation Calculations " << std::endl;
    if (!blist.empty())
        out << "      Bond Type                Count  Enthalpy   Sum        Strainless"
            << std::endl;
    auto line = [&out](const std::string& name, int count, double heat, double strless) {
        out << std::left << std::setw(30) << name << std::right << std::setw(5) << count
            << std::fixed << std::setprecision(3) << std::setw(8) << heat << std::setw(12)
            << count * heat << std::setw(12) << strless << std::endl;
    };
    // Under a row without increments, what it stands for.
    const auto label = [this](int i) {
        return get_element_name(atom->get_atomnum(i)) + std::to_string(i + 1);
    };
    const auto bond_rows = [&](const std::vector<HOF_BOND>& list, const char* kind) {
        for (const auto& e : list) {
            line(e.name, e.count, e.heat, e.strless);
            if (e.name == kUnavailable)
                out << "    no increment for the " << kind << " " << label(e.ia) << "-"
                    << label(e.ib) << " (types " << e.type / 1000 << " and " << e.type % 1000
                    << ")" << std::endl;
        }
    };
    bond_rows(blist, "bond");
    bond_rows(dlist, "pi bond");
    for (const auto& e : strlist) {
        line(e.name, e.count, e.heat, e.strless);
        if (e.name == kUnavailable && e.atom >= 0) {
            out << "    no increment for the pi centre " << label(e.atom) << " (type " << e.center
                << ", neighbour types";
            for (std::size_t k = 3; k + 3 <= e.type.size(); k += 3)
                out << " " << std::stoi(e.type.substr(k, 3));
            out << ")" << std::endl;
        }
    }
    if (pi && std::fabs(ee) > 0.1) {
        out << std::endl << "Electronic Energy Contributions " << std::endl;
        out << "Sigma Bond Energy :" << std::fixed << std::setprecision(3) << std::setw(10)
            << -kHartree * esig << std::endl;
        out << "Pi Bond Energy    :" << std::setw(10) << epi << std::endl;
        out << std::endl;
    }
    out << std::endl;
    out << "Steric Energy " << se << std::endl;
    out << "Bond Enthalphy Sum = " << be << std::endl;
    out << "Electronic Energy = " << ee << std::endl;
    out << "PFC               = " << pfc << std::endl;
    if (!outside.empty())
        out << "The increments were not fitted to molecules with " << outside
            << "; no heat of formation is given." << std::endl;
    out << (tkf ? "Heat of Formation (SE + BE + EE + PFC) = "
                : "Heat of Formation (SE + BE + EE + PFC) =  ");
    if (complete)
        out << hof << std::endl;
    else
        out << kUnavailable << std::endl;
}
