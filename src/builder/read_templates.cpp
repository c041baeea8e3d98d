// The template inserters. The records are fixed arrays of text lines (MDL
// records for rings, residues and sugars, native-format blocks for the
// organometallic fragments), seen by this file alone.

#include "builder/read_templates.h"

#include "builder/aa.h"
#include "builder/orgmet.h"
#include "builder/ring_templates.h"
#include "builder/rotors.h"
#include "builder/su.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/contacts.h"
#include "model/coordbonds.h"
#include "params/atom_k.h"
#include "params/param.h"
#include "perception/atomType.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct Record {
    const char* const* lines;
    int count;
};
#define ZIN_RECORD(a) Record{a, static_cast<int>(std::size(a))}

const Record ring_records[] = {
    ZIN_RECORD(C5_dat),       ZIN_RECORD(C6_dat),     ZIN_RECORD(C6b_dat),
    ZIN_RECORD(C7_dat),       ZIN_RECORD(C8_dat),     ZIN_RECORD(C9_dat),
    ZIN_RECORD(C10_dat),      ZIN_RECORD(C11_dat),    ZIN_RECORD(C12_dat),
    ZIN_RECORD(C13_dat),      ZIN_RECORD(C14_dat),    ZIN_RECORD(C16_dat),
    ZIN_RECORD(Ph_dat),       ZIN_RECORD(Naph_dat),   ZIN_RECORD(Anthra_dat),
    ZIN_RECORD(Phen_dat),     ZIN_RECORD(Corr_dat),   ZIN_RECORD(C60_dat),
    ZIN_RECORD(B210_dat),     ZIN_RECORD(B310_dat),   ZIN_RECORD(B220_dat),
    ZIN_RECORD(B221_dat),     ZIN_RECORD(B222_dat),   ZIN_RECORD(B320_dat),
    ZIN_RECORD(B420_dat),     ZIN_RECORD(cDec_dat),   ZIN_RECORD(tDec_dat),
    ZIN_RECORD(Steroid_dat),  ZIN_RECORD(cSteroid_dat), ZIN_RECORD(Indole_dat),
    ZIN_RECORD(Adam_dat),     ZIN_RECORD(Twist_dat),
};

const Record amino_records[] = {
    ZIN_RECORD(Ala_dat),  ZIN_RECORD(Arg_dat),  ZIN_RECORD(Asn_dat),  ZIN_RECORD(Asp_dat),
    ZIN_RECORD(Cysh_dat), ZIN_RECORD(Cys_dat),  ZIN_RECORD(Gln_dat),  ZIN_RECORD(Glu_dat),
    ZIN_RECORD(Gly_dat),  ZIN_RECORD(His_dat),  ZIN_RECORD(Ile_dat),  ZIN_RECORD(Leu_dat),
    ZIN_RECORD(Lys_dat),  ZIN_RECORD(Met_dat),  ZIN_RECORD(Phe_dat),  ZIN_RECORD(Pro_dat),
    ZIN_RECORD(Ser_dat),  ZIN_RECORD(Thr_dat),  ZIN_RECORD(Trp_dat),  ZIN_RECORD(Tyr_dat),
    ZIN_RECORD(Val_dat),  ZIN_RECORD(bAla_dat), ZIN_RECORD(Gaba_dat), ZIN_RECORD(Hpro_dat),
    ZIN_RECORD(Acet_dat), ZIN_RECORD(Form_dat), ZIN_RECORD(Nme_dat),  ZIN_RECORD(Nh2_dat),
};

// Header order: numbers 1-8, then the beta and alpha record of 9-16, then 17-25.
const Record sugar_records[] = {
    ZIN_RECORD(sGly_dat),   ZIN_RECORD(sEry_dat),   ZIN_RECORD(sThr_dat),   ZIN_RECORD(sTar_dat),
    ZIN_RECORD(sAra_dat),   ZIN_RECORD(sLyx_dat),   ZIN_RECORD(sRib_dat),   ZIN_RECORD(sXyl_dat),
    ZIN_RECORD(bdAlo_dat),  ZIN_RECORD(adAlo_dat),  ZIN_RECORD(bdAlt_dat),  ZIN_RECORD(adAlt_dat),
    ZIN_RECORD(bdGlu_dat),  ZIN_RECORD(adGlu_dat),  ZIN_RECORD(bdMan_dat),  ZIN_RECORD(adMan_dat),
    ZIN_RECORD(bdGul_dat),  ZIN_RECORD(adGul_dat),  ZIN_RECORD(bdIdo_dat),  ZIN_RECORD(adIdo_dat),
    ZIN_RECORD(bdGal_dat),  ZIN_RECORD(adGal_dat),  ZIN_RECORD(bdTal_dat),  ZIN_RECORD(adTal_dat),
    ZIN_RECORD(adFru_dat),  ZIN_RECORD(adPsi_dat),  ZIN_RECORD(adSor_dat),  ZIN_RECORD(adTag_dat),
    ZIN_RECORD(adFruF_dat), ZIN_RECORD(adPsiF_dat), ZIN_RECORD(adSorF_dat), ZIN_RECORD(adTagF_dat),
    ZIN_RECORD(bdGlcF_dat),
};

const Record orgmet_records[] = {
    ZIN_RECORD(f1_dat),  ZIN_RECORD(f2_dat),  ZIN_RECORD(f3_dat),  ZIN_RECORD(f4_dat),
    ZIN_RECORD(f5_dat),  ZIN_RECORD(f6_dat),  ZIN_RECORD(f7_dat),  ZIN_RECORD(f8_dat),
    ZIN_RECORD(f9_dat),  ZIN_RECORD(f10_dat), ZIN_RECORD(f11_dat), ZIN_RECORD(f12_dat),
    ZIN_RECORD(f13_dat), ZIN_RECORD(f14_dat), ZIN_RECORD(f15_dat), ZIN_RECORD(f16_dat),
};
#undef ZIN_RECORD

// Flag-word marks of the chain builders.
constexpr int MARK_NT = 0x1000;  // peptide N-terminal hydrogen, sugar O4 hydroxyl hydrogen
constexpr int MARK_CT = 0x2000;  // carboxyl hydroxyl oxygen, anomeric hydroxyl oxygen
constexpr int MARK_CAP = 0x40000;
constexpr int MARK_NA = 0x8000000;
constexpr int MARK_CA = 0x10000000;
constexpr int MARK_CC = 0x20000000;
constexpr int MARK_OC = 0x40000000;

int column_int(const std::string& line, size_t from, size_t width)
{
    if (line.size() <= from)
        return 0;
    return std::atoi(line.substr(from, width).c_str());
}

std::string first_word(const std::string& line, int* number)
{
    std::istringstream in(line);
    std::string w;
    in >> w;
    if (number && !(in >> *number))
        *number = -1;
    return w;
}

// Appends the atoms and bonds of an MDL record to the store, atom k of the
// record becoming store atom base + k - 1; returns the first line after the
// bond block.
// The formal charge the bonds of the new atoms [from, end) imply where the
// table gives none: a nitrogen with four bonds is N+, as a saved file has to
// say.
void charge_by_valence(Atom* atom, int from)
{
    for (int i = from; i < atom->get_natom(); ++i) {
        if (atom->get_atomnum(i) != 7 || atom->get_formal_charge(i) != 0)
            continue;
        int bonds = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (atom->get_iat(i, s) >= 0)
                bonds += atom->get_bo(i, s) == 9 ? 1 : atom->get_bo(i, s);
        if (bonds == 4)
            atom->set_formal_charge(i, 1);
    }
}

// The ligands bound to a metal with plain bonds carry their donor's charge
// (ammine N+, carbonyl O+); the metal they give to carries the opposite, so
// that the fragment is neutral as a saved file says. A charged atom gives to
// its metal neighbour, else to a metal on a neighbour.
void balance_on_metals(Atom* atom, int from)
{
    auto is_metal = [atom](int a) { return atom->get_tkf_type(a) > 299; };
    auto metal_of = [atom, is_metal](int a) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = atom->get_iat(a, s);
            if (n >= 0 && atom->get_bo(a, s) != 9 && is_metal(n))
                return n;
        }
        return -1;
    };
    const int end = atom->get_natom();
    std::vector<int> give(static_cast<size_t>(end), 0);
    for (int i = from; i < end; ++i) {
        const int q = atom->get_formal_charge(i);
        if (q <= 0 || is_metal(i))
            continue;
        int m = metal_of(i);
        for (int s = 0; s < MAXNEIGHBOURS && m < 0; ++s) {
            const int n = atom->get_iat(i, s);
            if (n >= 0 && !is_metal(n))
                m = metal_of(n);
        }
        if (m >= 0)
            give[static_cast<size_t>(m)] -= q;
    }
    for (int i = from; i < end; ++i)
        if (give[static_cast<size_t>(i)] != 0)
            atom->set_formal_charge(i, atom->get_formal_charge(i) + give[static_cast<size_t>(i)]);
}

int append_mdl(Atom* atom, const Record& r, int base)
{
    if (r.count < 4)
        return r.count;
    const std::string counts = r.lines[3];
    const int na = column_int(counts, 0, 3);
    const int nb = column_int(counts, 3, 3);
    int line = 4;
    for (int k = 0; k < na && line < r.count; ++k, ++line) {
        std::istringstream in(r.lines[line]);
        double x = 0, y = 0, z = 0;
        std::string sym;
        in >> x >> y >> z >> sym;
        atom->make_atom(sym, x, y, z);
    }
    for (int k = 0; k < nb && line < r.count; ++k, ++line) {
        const std::string b = r.lines[line];
        atom->make_bond(base + column_int(b, 0, 3) - 1, base + column_int(b, 3, 3) - 1,
                        column_int(b, 6, 3));
    }
    charge_by_valence(atom, base);
    return line;
}

// Scans the lines after the bond block up to "$$$$", calling tag(keyword,
// number) for every line whose first word is followed by a number.
template <class F>
void scan_tags(const Record& r, int line, F&& tag)
{
    for (; line < r.count; ++line) {
        const std::string text = r.lines[line];
        if (text == "$$$$")
            break;
        int n = -1;
        const std::string w = first_word(text, &n);
        if (n >= 0)
            tag(w, n);
    }
}

// The first atom in [from, to) whose flag word carries the mark; -1 for none.
int first_marked(const Atom* atom, int mark, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (atom->get_atomnum(i) != 0 && (atom->get_flags(i) & mark))
            return i;
    return -1;
}

// Turns each hydroxyl hydrogen that a join left closer than kHydroxylClearance
// to another atom (other than its oxygen and that oxygen's carbon) about its
// C-O bond, in 10 degree steps, to the place furthest from every such atom.
void clear_hydroxyls(Atom* atom)
{
    constexpr double kHydroxylClearance = 1.9;
    const int n = atom->get_natom();
    auto nearest = [&](int h, int o, int c) {
        double best = 1e30;
        for (int j = 0; j < n; ++j)
            if (j != h && j != o && j != c && atom->get_atomnum(j) != 0)
                best = std::min(best, atom->distjm(h, j));
        return best;
    };
    for (int h = 0; h < n; ++h) {
        if (atom->get_atomnum(h) != 1)
            continue;
        const int o = atom->get_iat(h, 0);
        if (o < 0 || atom->get_atomnum(o) != 8 || atom->count_attachments(o) != 2)
            continue;
        int c = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = atom->get_iat(o, s);
            if (m >= 0 && m != h)
                c = m;
        }
        if (c < 0 || nearest(h, o, c) >= kHydroxylClearance)
            continue;
        int ref = -1;
        for (int s = 0; s < MAXNEIGHBOURS && ref < 0; ++s) {
            const int m = atom->get_iat(c, s);
            if (m >= 0 && m != o)
                ref = m;
        }
        if (ref < 0)
            continue;
        double bestAngle = atom->dihdrl(h, o, c, ref), bestGap = nearest(h, o, c);
        for (int k = 0; k < 36; ++k) {
            const double t = -180.0 + 10.0 * k;
            atom->rotb(h, o, c, ref, t);
            const double gap = nearest(h, o, c);
            if (gap > bestGap + 1e-9) {
                bestGap = gap;
                bestAngle = t;
            }
        }
        atom->rotb(h, o, c, ref, bestAngle);
    }
}

// Side chains of a peptide. Each residue's chi1 (N-CA-CB-G) goes to the
// first of the staggered places -60, 180 and 60 degrees where its side chain
// keeps clear of the rest of its molecule: heavy atoms at least 2.5 A apart,
// a hydrogen and an oxygen 2.0 A (unless hydrogen-bonded), for pairs three or
// more bonds apart, and its hydrogens off the van der Waals walls of other
// atoms. Where no place of chi1 does, chi2 (CA-CB-G-D) is tried at 180, 60,
// -60, 90 and -90 with each, then chi1 in 15 degree steps; where nothing is
// clear, the least crowded place is kept (crowded by the bounds first, by the
// walls second). A proline's ring has no place to go: it is only checked.
struct SideChain {
    int n = -1, ca = -1, cb = -1, g = -1, d = -1;
    bool ring = false;  // closed onto the backbone nitrogen
    std::vector<int> side;                  // CB and every atom beyond it
    std::vector<std::vector<int>> nearby;   // for each side atom: atoms within two bonds
};

std::vector<int> bonded(const Atom* atom, int i)
{
    std::vector<int> v;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = atom->get_iat(i, s);
        if (j >= 0 && atom->get_atomnum(j) != 0 && atom->get_bo(i, s) != 9)
            v.push_back(j);
    }
    return v;
}

// The side chain on alpha carbon ca; false for glycine and for a side chain
// without a heavy atom beyond CB (alanine).
bool side_chain_of(const Atom* atom, int ca, SideChain* sc)
{
    sc->ca = ca;
    for (int j : bonded(atom, ca)) {
        if (atom->get_flags(j) & MARK_NA)
            sc->n = j;
        else if (atom->get_atomnum(j) == 6 && !(atom->get_flags(j) & MARK_CC))
            sc->cb = j;
    }
    if (sc->n < 0 || sc->cb < 0)
        return false;
    auto heavy_beyond = [atom](int centre, int from, bool hydrogen) {
        int h = -1;
        for (int j : bonded(atom, centre)) {
            if (j == from)
                continue;
            if (atom->get_atomnum(j) != 1)
                return j;
            if (hydrogen && h < 0)
                h = j;
        }
        return h;
    };
    sc->g = heavy_beyond(sc->cb, ca, false);
    if (sc->g < 0)
        return false;
    sc->d = heavy_beyond(sc->g, sc->cb, true);
    std::vector<char> seen(static_cast<size_t>(atom->get_natom()), 0);
    seen[static_cast<size_t>(ca)] = 1;
    seen[static_cast<size_t>(sc->cb)] = 1;
    sc->side = {sc->cb};
    for (size_t k = 0; k < sc->side.size(); ++k)
        for (int j : bonded(atom, sc->side[k])) {
            if (j == sc->n) {
                sc->ring = true;
                continue;
            }
            if (!seen[static_cast<size_t>(j)]) {
                seen[static_cast<size_t>(j)] = 1;
                sc->side.push_back(j);
            }
        }
    for (int i : sc->side) {
        std::vector<int> near{i};
        for (int j : bonded(atom, i)) {
            near.push_back(j);
            for (int k : bonded(atom, j))
                near.push_back(k);
        }
        sc->nearby.push_back(std::move(near));
    }
    return true;
}

// True for a hydrogen bond from hydrogen h to oxygen o: h sits on a
// nitrogen or an oxygen that stands 2.7 A or more from o.
bool hydrogen_bond(const Atom* atom, int h, int o)
{
    const std::vector<int> donor = bonded(atom, h);
    if (donor.size() != 1 || (atom->get_atomnum(donor[0]) != 7 && atom->get_atomnum(donor[0]) != 8))
        return false;
    return atom->distjm(donor[0], o) >= 2.7;
}

// How far the side chain falls short of the clearances, summed over its
// crowded pairs: `hard` the bounds above (hydrogen bonds are no clashes),
// `soft` hydrogens closer than MMFF94's van der Waals walls (1.8 A to another
// hydrogen, 2.3 A to C, N or S). Both 0 when the side chain is clear.
struct Shortfall {
    double hard = 0.0, soft = 0.0;
    bool operator<(const Shortfall& o) const
    {
        return hard != o.hard ? hard < o.hard : soft < o.soft;
    }
    bool clear() const { return hard == 0.0 && soft == 0.0; }
};

Shortfall side_chain_shortfall(const Atom* atom, const SideChain& sc, int mol)
{
    constexpr double kHeavy = 2.5, kHydrogenOxygen = 2.0;
    constexpr double kHydrogens = 1.8, kHydrogenHeavy = 2.3;
    Shortfall sum;
    const int n = atom->get_natom();
    for (size_t k = 0; k < sc.side.size(); ++k) {
        const int i = sc.side[k];
        const int ei = atom->get_atomnum(i);
        const Atom::Vec3 pi = atom->get_coord(i);
        for (int j = 0; j < n; ++j) {
            const int ej = atom->get_atomnum(j);
            if (ej == 0 || atom->get_molecule(j) != mol)
                continue;
            const double r2 = (atom->get_coord(j) - pi).squaredNorm();
            if (r2 >= kHeavy * kHeavy)
                continue;
            const bool heavy = ei > 1 && ej > 1;
            const bool ho = (ei == 1 && ej == 8) || (ei == 8 && ej == 1);
            const double limit = heavy ? kHeavy
                                 : ho  ? kHydrogenOxygen
                                 : (ei == 1 && ej == 1) ? kHydrogens
                                                        : kHydrogenHeavy;
            const double r = std::sqrt(r2);
            if (r >= limit)
                continue;
            const std::vector<int>& near = sc.nearby[k];
            if (std::find(near.begin(), near.end(), j) != near.end())
                continue;
            if (heavy)
                sum.hard += limit - r;
            else if (!ho)
                sum.soft += limit - r;
            else if (!(ei == 1 ? hydrogen_bond(atom, i, j) : hydrogen_bond(atom, j, i)))
                sum.hard += limit - r;
        }
    }
    return sum;
}

// Places the side chains of molecule mol; the residues (counted from 1 along
// the alpha carbons in store order) that no place keeps within the bounds.
// A side chain placed and clear stays where it is.
std::vector<int> place_side_chains(Atom* atom, int mol)
{
    std::vector<int> crowded;
    const double chi1s[] = {-60.0, 180.0, 60.0};
    const double chi2s[] = {180.0, 60.0, -60.0, 90.0, -90.0};
    auto on_step = [](double t) {
        return std::fabs(std::remainder(t, 15.0)) < 0.5;
    };
    int residue = 0;
    for (int ca = 0; ca < atom->get_natom(); ++ca) {
        if (atom->get_atomnum(ca) == 0 || !(atom->get_flags(ca) & MARK_CA) ||
            atom->get_molecule(ca) != mol)
            continue;
        ++residue;
        SideChain sc;
        if (!side_chain_of(atom, ca, &sc))
            continue;
        const Shortfall now = side_chain_shortfall(atom, sc, mol);
        if (sc.ring) {
            if (now.hard > 0.0)
                crowded.push_back(residue);
            continue;
        }
        const double chi1 = atom->dihdrl(sc.n, ca, sc.cb, sc.g);
        if (on_step(chi1) && now.clear())
            continue;
        const double chi2 = sc.d >= 0 ? atom->dihdrl(ca, sc.cb, sc.g, sc.d) : 0.0;
        Shortfall best;
        best.hard = 1e30;
        double best1 = chi1s[0], best2 = chi2;
        auto tryPlace = [&](double t1, double t2) {
            atom->rotb(sc.n, ca, sc.cb, sc.g, t1);
            if (sc.d >= 0)
                atom->rotb(ca, sc.cb, sc.g, sc.d, t2);
            const Shortfall f = side_chain_shortfall(atom, sc, mol);
            if (f < best) {
                best = f;
                best1 = t1;
                best2 = t2;
            }
            return f.clear();
        };
        bool clear = false;
        for (double t1 : chi1s)
            if ((clear = tryPlace(t1, chi2)))
                break;
        for (size_t k = 0; !clear && sc.d >= 0 && k < std::size(chi1s); ++k)
            for (double t2 : chi2s)
                if ((clear = tryPlace(chi1s[k], t2)))
                    break;
        // Failing the staggered places, chi1 in 15 degree steps.
        const double keep2 = best2;
        for (int k = 0; !clear && k < 24; ++k)
            clear = tryPlace(-180.0 + 15.0 * k, keep2);
        if (!clear) {
            atom->rotb(sc.n, ca, sc.cb, sc.g, best1);
            if (sc.d >= 0)
                atom->rotb(ca, sc.cb, sc.g, sc.d, best2);
            if (best.hard > 0.0)
                crowded.push_back(residue);
        }
    }
    return crowded;
}

// The methyls, hydroxyls and amines of molecule mol turned clear, but for
// those holding a joining mark (the next join's leaving atoms).
void turn_free_groups(Atom* atom, int mol)
{
    turn_terminal_groups(
        *atom, [atom, mol](int i) { return atom->get_molecule(i) == mol; },
        [atom](int c) {
            constexpr int kJoinMarks = MARK_CT;
            if (atom->get_flags(c) & kJoinMarks)
                return true;
            for (int b : bonded(atom, c))
                if (atom->get_flags(b) & kJoinMarks)
                    return true;
            return false;
        });
}

// The close contacts among the atoms of molecule mol.
std::vector<contacts::Contact> chain_contacts(const Atom* atom, int mol)
{
    std::vector<contacts::Contact> all = contacts::find(*atom, 0, atom->get_natom());
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const contacts::Contact& c) {
                                 return atom->get_molecule(c.i) != mol ||
                                        atom->get_molecule(c.j) != mol;
                             }),
              all.end());
    return all;
}

// The parts of the store's molecules between their amide bonds (C-N with the
// carbon on a doubly bonded oxygen): residues and caps. Each atom's part
// number.
std::vector<int> amide_parts(const Atom* atom)
{
    const int n = atom->get_natom();
    auto carbonyl = [atom](int c) {
        if (atom->get_atomnum(c) != 6)
            return false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int m = atom->get_iat(c, s);
            if (m >= 0 && atom->get_atomnum(m) == 8 && atom->get_bo(c, s) == 2)
                return true;
        }
        return false;
    };
    auto amide = [&](int a, int b) {
        return (atom->get_atomnum(a) == 7 && carbonyl(b)) ||
               (atom->get_atomnum(b) == 7 && carbonyl(a));
    };
    std::vector<int> part(static_cast<size_t>(n), -1);
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (part[static_cast<size_t>(i)] >= 0)
            continue;
        std::vector<int> todo{i};
        part[static_cast<size_t>(i)] = next;
        while (!todo.empty()) {
            const int a = todo.back();
            todo.pop_back();
            for (int b : bonded(atom, a))
                if (part[static_cast<size_t>(b)] < 0 && !amide(a, b)) {
                    part[static_cast<size_t>(b)] = next;
                    todo.push_back(b);
                }
        }
        ++next;
    }
    return part;
}

// The residues of molecule mol: its alpha carbons.
int count_residues(const Atom* atom, int mol)
{
    int n = 0;
    for (int i = 0; i < atom->get_natom(); ++i)
        n += atom->get_atomnum(i) != 0 && (atom->get_flags(i) & MARK_CA) &&
             atom->get_molecule(i) == mol;
    return n;
}

// The units of a sugar chain, molecule mol: its carbons on two oxygens
// (each unit's anomeric carbon).
int count_anomeric_carbons(const Atom* atom, int mol)
{
    int n = 0;
    for (int i = 0; i < atom->get_natom(); ++i) {
        if (atom->get_atomnum(i) != 6 || atom->get_molecule(i) != mol)
            continue;
        int oxygens = 0;
        for (int b : bonded(atom, i))
            oxygens += atom->get_atomnum(b) == 8;
        n += oxygens == 2;
    }
    return n;
}

// The residue (counted from 1 along the alpha carbons of molecule mol in
// store order) of the alpha carbon fewest bonds from atom i; 0 for none
// within six bonds.
int residue_of(const Atom* atom, int i, int mol)
{
    std::vector<int> depth(static_cast<size_t>(atom->get_natom()), -1);
    std::vector<int> todo{i};
    depth[static_cast<size_t>(i)] = 0;
    int ca = -1;
    for (size_t k = 0; k < todo.size() && ca < 0; ++k) {
        const int a = todo[k];
        if (atom->get_flags(a) & MARK_CA) {
            ca = a;
            break;
        }
        if (depth[static_cast<size_t>(a)] >= 6)
            continue;
        for (int b : bonded(atom, a))
            if (depth[static_cast<size_t>(b)] < 0) {
                depth[static_cast<size_t>(b)] = depth[static_cast<size_t>(a)] + 1;
                todo.push_back(b);
            }
    }
    if (ca < 0)
        return 0;
    int r = 0;
    for (int j = 0; j <= ca; ++j)
        r += atom->get_atomnum(j) != 0 && (atom->get_flags(j) & MARK_CA) &&
             atom->get_molecule(j) == mol;
    return r;
}

void finish(Atom* atom)
{
    atom->generate_bonds();
    atom->initialTransform();
}

void type_store(Atom* atom)
{
    if (atom->typer)
        atom->typer->type();
}

}  // namespace

void read_ring_data(int ibutton, Atom* atom)
{
    if (!atom || ibutton < 1 || ibutton > static_cast<int>(std::size(ring_records)))
        return;
    const Record& r = ring_records[ibutton - 1];
    const int base = atom->get_natom();
    atom->increment_molecule();
    append_mdl(atom, r, base);
    type_store(atom);
    if (base > 0)
        atom->substr_scale();
    finish(atom);
}

std::vector<int> read_amino_data(int ibutton, Atom* atom, int iconnect, int iturn,
                                 QString* refusal)
{
    std::vector<int> crowded;
    if (refusal)
        refusal->clear();
    if (!atom || ibutton < 1 || ibutton > static_cast<int>(std::size(amino_records)))
        return crowded;
    const Atom::Saved before = atom->save_store();
    const Record& r = amino_records[ibutton - 1];
    const int proline = (ibutton == 16 || ibutton == 24) ? 1 : 0;
    const int cap = ibutton >= 27 ? 2 : (ibutton >= 25 ? 1 : 0);
    const int base = atom->get_natom();
    atom->increment_molecule();
    const int after = append_mdl(atom, r, base);
    scan_tags(r, after, [&](const std::string& w, int n) {
        const int ia = base + n;
        if (ia >= atom->get_natom())
            return;
        int mark = 0;
        if (w == "NT")
            mark = MARK_NT;
        else if (w == "CT")
            mark = MARK_CT;
        else if (w == "NA")
            mark = MARK_NA;
        else if (w == "CA")
            mark = MARK_CA;
        else if (w == "CC")
            mark = MARK_CC;
        else if (w == "OC")
            mark = MARK_OC;
        else if (w == "FG")
            mark = MARK_CAP;
        if (mark)
            atom->set_flags(ia, mark);
    });
    type_store(atom);
    const int top = atom->get_natom();
    int joined = -1;
    // A template's own hydroxyl and amine hydrogens may point at its other
    // atoms: they are turned clear as it comes in.
    if (base < top)
        turn_free_groups(atom, atom->get_molecule(base));
    if (base > 0 && iconnect == 0)
        atom->substr_scale();

    // The new side of a join is searched among the atoms just made, the chain
    // end among the older ones, so that a residue never joins itself and an
    // older free residue or cap is never taken in place of the new one.
    if (cap == 0 && iconnect == 1) {
        const int iNT = first_marked(atom, MARK_NT, base, top);
        const int iCT = first_marked(atom, MARK_CT, 0, base);
        if (iNT >= 0 && iCT >= 0) {
            const int mol = atom->get_molecule(iNT);
            atom->molecule_connect(iNT, iCT, mol, atom->get_molecule(iCT), iturn, proline);
            crowded = place_side_chains(atom, mol);
            clear_hydroxyls(atom);
            joined = mol;
        } else if (base > 0) {
            atom->substr_scale();
        }
    } else if (cap != 0) {
        const int end = first_marked(atom, cap == 1 ? MARK_NT : MARK_CT, 0, base);
        const int iCP = first_marked(atom, MARK_CAP, base, top);
        if (end >= 0 && iCP >= 0) {
            const int mol = atom->get_molecule(end);
            atom->molecule_connect(end, iCP, mol, atom->get_molecule(iCP), iturn, 0);
            crowded = place_side_chains(atom, mol);
            clear_hydroxyls(atom);
            joined = mol;
        } else if (base > 0 && iconnect == 1) {
            atom->substr_scale();
        }
    }
    if (joined >= 0) {
        turn_free_groups(atom, joined);
        // A chain that would hold atoms of two residues too close is not
        // made: the store is put back as it was before the insertion.
        // Pairs within one residue (or cap) come with its template and its
        // side-chain place; the join answers for those between the unit it
        // brought and the rest of the chain.
        std::vector<contacts::Contact> close = chain_contacts(atom, joined);
        const std::vector<int> part = amide_parts(atom);
        // The part that came in: the new residue (the chain's last alpha
        // carbon in store order) or a cap (a part without an alpha carbon).
        std::vector<char> hasCA(part.size() + 1, 0);
        int lastCA = -1;
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) != 0 && (atom->get_flags(i) & MARK_CA) &&
                atom->get_molecule(i) == joined) {
                hasCA[static_cast<size_t>(part[static_cast<size_t>(i)])] = 1;
                lastCA = i;
            }
        auto isNew = [&](int i) {
            const int p = part[static_cast<size_t>(i)];
            return cap != 0 ? !hasCA[static_cast<size_t>(p)]
                            : lastCA >= 0 && p == part[static_cast<size_t>(lastCA)];
        };
        close.erase(std::remove_if(close.begin(), close.end(),
                                   [&](const contacts::Contact& c) {
                                       return part[static_cast<size_t>(c.i)] ==
                                                  part[static_cast<size_t>(c.j)] ||
                                              !(isNew(c.i) || isNew(c.j));
                                   }),
                    close.end());
        if (!close.empty()) {
            const QString why =
                QStringLiteral("%1 was not joined in this backbone conformation: %2.")
                    .arg(cap != 0 ? QStringLiteral("The cap")
                                  : QStringLiteral("Residue %1").arg(count_residues(atom, joined)))
                    .arg(contacts::describe(*atom, close, [atom, joined](int i) {
                        const int r = residue_of(atom, i, joined);
                        return r > 0 ? QStringLiteral("residue %1").arg(r) : QString();
                    }));
            atom->restore_store(before);
            finish(atom);
            if (refusal)
                *refusal = why;
            return {};
        }
    }
    finish(atom);
    return crowded;
}

void read_sugar_data(int ibutton, Atom* atom, int iconnect, int iturn, int iconn,
                     QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (!atom || ibutton < 1 || ibutton > 25)
        return;
    const Atom::Saved before = atom->save_store();
    int index;
    if (ibutton <= 8)
        index = ibutton - 1;
    else if (ibutton <= 16)
        index = 8 + 2 * (ibutton - 9) + (iturn == 11 ? 1 : 0);
    else
        index = 24 + (ibutton - 17);
    const Record& r = sugar_records[index];
    const int base = atom->get_natom();
    atom->increment_molecule();
    const int after = append_mdl(atom, r, base);
    int oh2 = -1, oh3 = -1, oh6 = -1;
    scan_tags(r, after, [&](const std::string& w, int n) {
        const int ia = base + n;
        if (ia >= atom->get_natom())
            return;
        if (w == "OT")
            atom->set_flags(ia, MARK_NT);
        else if (w == "CT")
            atom->set_flags(ia, MARK_CT);
        else if (w == "OTWO")
            oh2 = ia;
        else if (w == "OTHR")
            oh3 = ia;
        else if (w == "OSIX")
            oh6 = ia;
    });
    type_store(atom);
    const int top = atom->get_natom();
    if (base < top)
        turn_free_groups(atom, atom->get_molecule(base));
    if (iconnect == 0) {
        if (base > 0)
            atom->substr_scale();
    } else {
        const int iCT = first_marked(atom, MARK_CT, 0, base);
        int iNT = first_marked(atom, MARK_NT, base, top);
        if (iNT >= 0) {
            if (iconn == 2)
                iNT = oh2;
            else if (iconn == 3)
                iNT = oh3;
            else if (iconn == 6)
                iNT = oh6;
        }
        if (iCT >= 0 && iNT >= 0) {
            const int mol = atom->get_molecule(iNT);
            atom->molecule_connect(iNT, iCT, mol, atom->get_molecule(iCT), iturn, 0);
            clear_hydroxyls(atom);
            turn_free_groups(atom, mol);
            // A chain whose atoms would stand too close is not made.
            const std::vector<contacts::Contact> close = chain_contacts(atom, mol);
            if (!close.empty()) {
                const QString why =
                    QStringLiteral("The sugar was not joined by this linkage as residue %1 "
                                   "of the chain: in every place of the link %2.")
                        .arg(count_anomeric_carbons(atom, mol))
                        .arg(contacts::describe(*atom, close));
                atom->restore_store(before);
                finish(atom);
                if (refusal)
                    *refusal = why;
                return;
            }
        } else if (base > 0)
            atom->substr_scale();
    }
    finish(atom);
}

void read_orgmet_data(int ibutton, Atom* atom, Parameters* params)
{
    if (!atom || ibutton < 1 || ibutton > static_cast<int>(std::size(orgmet_records)))
        return;
    const Record& r = orgmet_records[ibutton - 1];
    const int ibotptr = atom->get_natom();
    atom->increment_molecule();
    if (r.count > 0) {
        const std::string title = r.lines[0];
        if (title.size() > 4 && ibotptr == 0)
            atom->set_struct_title(title.substr(4));
    }
    int niatom = 0;
    if (r.count > 1) {
        std::istringstream in(r.lines[1]);
        std::string word;
        in >> word >> niatom;
    }
    auto as_int = [](const std::string& w, int& v) {
        if (w.empty())
            return false;
        char* end = nullptr;
        const long x = std::strtol(w.c_str(), &end, 10);
        if (*end != '\0')
            return false;
        v = static_cast<int>(x);
        return true;
    };
    for (int k = 0; k < niatom && 4 + k < r.count; ++k) {
        Tokenizer tok;
        tok.set(r.lines[4 + k]);
        if (tok.next() != "AT")
            continue;
        tok.next();  // serial number: atoms count by line position
        const std::string what = tok.next();
        int newtype = 0;
        if (!as_int(what, newtype))
            newtype = 0;
        const double x = std::atof(tok.next().c_str());
        const double y = std::atof(tok.next().c_str());
        const double z = std::atof(tok.next().c_str());
        const int before = atom->get_natom();
        int newatom;
        if (newtype != 0) {
            const std::string sym =
                newtype == 20 ? std::string("LP")
                              : (params && params->atom_k ? params->atom_k->get_typename(newtype, 1)
                                                          : std::string());
            newatom = atom->make_typed_atom(newtype, 1, x, y, z, sym);
        } else {
            newatom = atom->make_atom(what, x, y, z);
        }
        // A symbol the element table does not know adds no atom: its bond list
        // is not read, so that no bond lands on another atom.
        const bool made = newatom > before;
        std::string w = tok.next();
        while (made && !w.empty()) {
            if (w == "B") {
                int ib1 = 0, ib2 = 0;
                if (!as_int(tok.next(), ib1))
                    break;
                bool more = true;
                while (more) {
                    if (!as_int(tok.next(), ib2))
                        break;
                    const int q = ibotptr + ib1;
                    if (newatom < q) {
                        if (ib2 == 9 && atom->cbonds)
                            atom->cbonds->make_new_coord_bond(newatom - 1, q - 1);
                        atom->make_bond(newatom - 1, q - 1, ib2);
                    }
                    const std::string nx = tok.next();
                    if (!as_int(nx, ib1)) {
                        w = nx;
                        more = false;
                    }
                }
                if (more)
                    break;
                continue;
            }
            if (w == "S" || w == "C" || w == "R") {
                tok.next();
                w = tok.next();
                continue;
            }
            if (w == "M") {
                int icoord = -1, ispin = -1;
                as_int(tok.next(), icoord);
                if (icoord == 0 || icoord == 2)
                    atom->set_flags(newatom - 1, 16);
                else if (icoord == 1)
                    atom->set_flags(newatom - 1, 32);
                const std::string nx = tok.next();
                if (as_int(nx, ispin)) {
                    if (ispin == 0)
                        atom->set_flags(newatom - 1, 64);
                    else if (ispin == 1)
                        atom->set_flags(newatom - 1, 128);
                    else if (ispin == 2)
                        atom->set_flags(newatom - 1, 64 | 128);
                    w = tok.next();
                } else {
                    w = nx;
                }
                continue;
            }
            break;  // "P", "H" or anything else ends the line
        }
    }
    // An ammine on the metal is N+; the oxonium oxygens have their charge
    // from their type; the metals take the opposite.
    charge_by_valence(atom, ibotptr);
    type_store(atom);
    balance_on_metals(atom, ibotptr);
    if (ibotptr > 0)
        atom->substr_scale();
    finish(atom);
}

void set_current_field_types(Atom* atom, int field)
{
    for (int i = 0; i < atom->get_natom(); ++i) {
        int t;
        switch (field) {
        case 1: t = atom->get_tkf_type(i); break;
        case 3: t = atom->get_mm3_type(i); break;
        case 7: t = atom->get_mmff_type(i); break;
        case 8: t = atom->get_oplsua_type(i); break;
        case 9: t = atom->get_opls_type(i); break;
        default: continue;
        }
        atom->set_type(i, t);
    }
}

const char* const* template_record(int family, int index, int* count)
{
    const Record* table = nullptr;
    int n = template_record_count(family);
    switch (family) {
    case 0: table = ring_records; break;
    case 1: table = amino_records; break;
    case 2: table = sugar_records; break;
    case 3: table = orgmet_records; break;
    default: break;
    }
    if (!table || index < 0 || index >= n) {
        if (count)
            *count = 0;
        return nullptr;
    }
    if (count)
        *count = table[index].count;
    return table[index].lines;
}

int template_record_count(int family)
{
    switch (family) {
    case 0: return static_cast<int>(std::size(ring_records));
    case 1: return static_cast<int>(std::size(amino_records));
    case 2: return static_cast<int>(std::size(sugar_records));
    case 3: return static_cast<int>(std::size(orgmet_records));
    default: return 0;
    }
}
