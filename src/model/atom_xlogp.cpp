// Atom-additive octanol/water logP: every atom falls into one class by its
// element, hybridisation and neighbours; logP is the sum of the class
// coefficients plus a hydrophobic-carbon term (carbons of only carbon and
// hydrogen neighbours, no nitrogen or oxygen within three bonds and outside
// fused ring systems), two 1,3-halogen terms, an intramolecular
// hydrogen-bond term, an ortho-oxygen-pair term and a term for the ketone
// between two oxygen-bearing carbons. A structure with an atom
// that no class takes has no logP (NaN, xlogp_problem names the atom).

#include "model/atom.h"
#include "model/elements.h"
#include "model/pimarks.h"
#include "model/xlogp.h"
#include "params/atom_k.h"
#include "params/param.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int kClasses = kXlogpClasses;

// Coefficients by class; slots that no rule assigns stay 0. Class 57 is the
// aromatic (pyridine-type) nitrogen, class 81 that nitrogen beside a second
// one; class 60 is the pyrrole-type nitrogen of an azole ring (one with a
// second nitrogen), with a hydrogen or a substituent; class 62 is that
// nitrogen beside a pyridine-type ring nitrogen (pyrazole, indazole,
// benzotriazole, 1,2,4-triazole). Class 33 is the aromatic carbon between
// two pi heteroatoms that carries a substituent, class 82 the one whose
// carbon neighbour is a pi atom as well (it keeps the coefficient that
// class 33 had before the two were told apart). Class 78, the amide
// nitrogen without hydrogen of a hydrazide, is the mean residual of
// antipyrine and aminopyrine. Class 79 is the nitro nitrogen (its oxygens
// take class 45); class 80, the nitrile nitrogen, comes only with its carbon
// (class 77), whose coefficient holds the group's. Class 83 is the N-4 of a
// 4H-1,2,4-triazole, class 84 the OH of a carboxylic acid conjugated with a
// ring or a double bond, class 85 the N-1 of a pyrazolone (the nitrogen
// beside the hydrazide one). The coefficients of classes 13, 28, 39, 47, 51,
// 62, 77, 79, 81, 83, 84 and 85 and the corrections for hydrophobic
// carbons, intramolecular hydrogen bonds, ortho oxygen pairs and ketones
// between two oxygen-bearing carbons are one least-squares fit to the
// molecules of tests/data/analysis/xlogp_set.tsv, every other coefficient
// held (tools/xlogpfit/fit_xlogp.py c28 c39 c47 c51 c62 c79 h hb oo c81
// c83 c84 dk c77 c13 c85). Class 83 and the ketone term each rest on one
// molecule of that set (alprazolam, hydrocortisone), class 85 on two
// (antipyrine, aminopyrine); triazolam, the other corticosteroids and
// propyphenazone in the check sets test them. Class 13, the quaternary
// carbon beside a pi atom, rests on tert-butylbenzene and
// p-tert-butylphenol; the steroids' quaternary ring-fusion carbons take it
// too. Classes 33 and 60 are held at their fit from before the pyrazolone
// N-1 had a class of its own (0.538, -0.343): refitted on the three
// imidazoles left in the set, class 60 would go to -0.08, or to +0.12 with
// class 33 at 0.08, and azathioprine, with two class 60 nitrogens, would
// come out more than two log units high.
const std::array<double, kClasses>& coefficients()
{
    static const std::array<double, kClasses> d = [] {
        std::array<double, kClasses> c{};
        const std::pair<int, double> rows[] = {
            {1, 0.484},   {2, 0.168},   {3, -0.181},  {4, 0.358},   {5, 0.009},
            {6, -0.344},  {7, -0.439},  {8, 0.051},   {9, -0.138},  {10, -0.417},
            {11, -0.454}, {12, -0.378}, {13, -0.471}, {14, -0.598}, {15, -0.396},
            {16, -0.699}, {17, -0.362}, {18, 0.395},  {19, 0.236},  {20, -0.166},
            {21, 1.726},  {22, 0.098},  {23, -0.108}, {24, 1.637},  {25, 1.774},
            {26, 0.281},  {27, 0.142},  {28, 0.040},  {29, 0.302},  {30, -0.064},
            {31, 0.079},  {32, 0.2},    {33, 0.538},  {34, 0.316},  {35, 0.054},
            {36, 0.347},  {37, 0.046},  {38, -0.399}, {39, -0.189}, {40, -0.33},
            {41, 0.397},  {42, 0.068},  {43, 0.327},  {44, -2.057}, {45, 0.218},
            {46, -0.582}, {47, -0.666}, {48, -0.774}, {49, 0.04},   {50, -0.381},
            {51, 0.350},  {52, -0.117}, {53, -2.052}, {54, -1.716}, {55, 0.321},
            {56, -0.921}, {57, -0.493}, {58, 0.119},  {59, 1.192},  {60, -0.343},
            {61, 0.587},  {62, 0.387},  {63, -0.791}, {64, -0.212}, {65, 0.016},
            {66, 0.752},  {67, 1.071},  {68, 0.964},  {69, -1.817}, {70, -1.214},
            {71, -0.778}, {72, 0.493},  {73, 1.01},   {74, 1.187},  {75, 1.489},
            {76, -0.802}, {77, -0.574}, {78, -0.754}, {79, -0.061}, {80, 0.0},
            {81, -0.552}, {82, 0.869},  {83, -1.763}, {84, 0.139},
            {85, -0.646},
        };
        for (const auto& [k, v] : rows)
            c[k] = v;
        return c;
    }();
    return d;
}

// Whether atom i is the nitrogen of a sulfonamide: bound by single bonds
// only, one of its neighbours a sulfur that carries two oxygens.
bool sulfonamideNitrogen(const Atom& a, int i)
{
    if (a.get_atomnum(i) != 7)
        return false;
    bool sulfonyl = false;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        if (j < 0)
            continue;
        if (a.get_bo(i, s) != 1)
            return false;
        if (a.get_atomnum(j) != 16)
            continue;
        int oxygens = 0;
        for (int t = 0; t < MAXNEIGHBOURS; ++t) {
            const int k = a.get_iat(j, t);
            oxygens += k >= 0 && a.get_atomnum(k) == 8;
        }
        sulfonyl = sulfonyl || oxygens == 2;
    }
    return sulfonyl;
}

// The pi atoms of the classes: those the automatic marking marks under the
// TKF types, so that the figure does not depend on the marks the structure
// happens to carry (the marks themselves without parameters). The lone pair
// of a sulfonamide nitrogen belongs to the sulfonyl group, not to the ring or
// chain beside it: that nitrogen is no pi atom here, whatever its type.
using PiAtoms = std::vector<char>;

PiAtoms pi_atoms(const Atom& a)
{
    PiAtoms pi;
    if (a.param && a.param->atom_k) {
        pi = tkf_conjugated_pi(a);
    } else {
        pi.assign(static_cast<std::size_t>(a.get_natom()), 0);
        for (int i = 0; i < a.get_natom(); ++i)
            pi[i] = (a.get_flags(i) & atomflag::PI) != 0;
    }
    for (int i = 0; i < a.get_natom(); ++i)
        if (sulfonamideNitrogen(a, i))
            pi[i] = 0;
    return pi;
}

bool isPi(const PiAtoms& pi, int i) { return pi[i] != 0; }

// The size bits that the last small-ring search set: exactly the atoms that
// lie in a ring of three to six atoms of that search.
bool inSmallRing(const Atom& a, int i)
{
    return (a.get_flags(i) &
            (atomflag::RING3 | atomflag::RING4 | atomflag::RING5 | atomflag::RING6)) != 0;
}

// The neighbours of one atom over its first `slots` neighbour slots.
struct Neighbours {
    int h = 0;       // hydrogens
    int c = 0;       // carbons
    int heavy = 0;   // atoms heavier than carbon (lone pairs included)
    int hetero = 0;  // N, O, P, S and the halogen types, as the carbon rules count them
    int pi = 0;      // pi atoms of any element
    int piC = 0;     // pi carbons
    int piX = 0;     // pi atoms heavier than carbon
    int o = 0;       // oxygens
    int n = 0;       // nitrogens
    int doubles = 0; // slots bound with order 2
    int unsaturated = 0; // sp2 or sp carbons that are no pi atoms
};

Neighbours neighbours(const Atom& a, const PiAtoms& pi, int i, int slots = MAXNEIGHBOURS)
{
    Neighbours n;
    for (int s = 0; s < slots; ++s) {
        const int j = a.get_iat(i, s);
        if (j < 0)
            continue;
        const int z = a.get_atomnum(j);
        const int t = a.get_tkf_type(j);
        const bool p = isPi(pi, j);
        n.h += z == 1;
        n.c += z == 6;
        n.heavy += z > 6;
        n.hetero += z == 7 || z == 8 || z == 15 || z == 16 || (t >= 11 && t <= 14);
        n.pi += p;
        n.piC += p && z == 6;
        n.piX += p && z > 6;
        n.o += z == 8;
        n.n += z == 7;
        n.doubles += a.get_bo(i, s) == 2;
        n.unsaturated += !p && z == 6 && a.get_hybrid(j) != 1;
    }
    return n;
}

// The neighbour bound with order 2 in the first of the first four slots
// that has one (and whose element passes `accept`), or -1.
template <typename Accept>
int doublePartner(const Atom& a, int i, Accept accept)
{
    for (int s = 0; s < 4; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0 && a.get_bo(i, s) == 2 && accept(a.get_atomnum(j)))
            return j;
    }
    return -1;
}

// The atoms of a ring of `size` atoms (five or six) through atom i whose
// atoms are each a pi atom or a nitrogen, oxygen or sulfur (the ring of an
// aromatic or heteroaromatic system: benzene, pyridine, pyrrole, furan,
// thiophene, imidazole), atom i first; empty when there is none. Found from
// the bonds alone, so that it holds whichever ring search last ran.
std::vector<int> aromaticRing(const Atom& a, const PiAtoms& pi, int i, int size)
{
    auto member = [&](int j) {
        const int z = a.get_atomnum(j);
        return isPi(pi, j) || z == 7 || z == 8 || z == 16;
    };
    if (!member(i))
        return {};
    std::vector<int> path(static_cast<std::size_t>(size), -1);
    path[0] = i;
    const int last = size - 1;
    // Depth-first walk over ring members; the ring closes back onto i after
    // `size` steps.
    auto walk = [&](auto&& self, int depth) -> bool {
        const int at = path[depth];
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(at, s);
            if (j < 0 || a.get_atomnum(j) == 1 || !member(j))
                continue;
            if (j == i && depth == last)
                return true;
            if (depth == last ||
                std::find(path.begin(), path.begin() + depth + 1, j) != path.begin() + depth + 1)
                continue;
            path[depth + 1] = j;
            if (self(self, depth + 1))
                return true;
        }
        return false;
    };
    if (!walk(walk, 0))
        return {};
    return path;
}

bool inAromaticRing(const Atom& a, const PiAtoms& pi, int i)
{
    return !aromaticRing(a, pi, i, 5).empty() || !aromaticRing(a, pi, i, 6).empty();
}

// The neighbours of atom i, lone pairs aside.
int boundNeighbours(const Atom& a, int i)
{
    int bound = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        bound += j >= 0 && a.get_tkf_type(j) != 20;
    }
    return bound;
}

// The kinds of pyrrole-type nitrogen in an azole ring.
enum class AzoleNitrogen { None, Imidazole, Pyrazole, Triazole4, Hydrazine };

// Whether ring atom j is a pyridine-type (two-connected) nitrogen.
bool pyridineTypeNitrogen(const Atom& a, int j)
{
    return a.get_atomnum(j) == 7 && boundNeighbours(a, j) == 2;
}

// Nitrogen i with three neighbours in an aromatic ring of five atoms that
// holds a second nitrogen is the pyrrole-type nitrogen of an azole. It is of
// the pyrazole kind when a ring neighbour is a two-connected (pyridine-type)
// nitrogen, as in pyrazole, indazole, benzotriazole and 1,2,4-triazole: the
// neighbouring lone pair and the N-H (or N-R) shield each other from the
// water, and the ring is less polar than an imidazole. It is the N-4 of a
// 4H-1,2,4-triazole when its two ring neighbours are carbons and the two
// ring atoms across from it a pair of pyridine-type nitrogens (the fused
// triazole of alprazolam and triazolam): both lone pairs of the N=N pair
// point the same way, and the ring carries about twice the dipole of a
// 1H-1,2,4-triazole or an imidazole. A ring neighbour that is a second
// three-connected nitrogen makes it no azole nitrogen but the N-1 of a
// pyrazolone beside the hydrazide nitrogen (antipyrine's N-methyl): that
// ring holds no pyridine-type nitrogen.
AzoleNitrogen azolePyrroleNitrogen(const Atom& a, const PiAtoms& pi, int i)
{
    if (boundNeighbours(a, i) != 3)
        return AzoleNitrogen::None;
    const std::vector<int> ring = aromaticRing(a, pi, i, 5);
    if (ring.empty() ||
        std::none_of(ring.begin() + 1, ring.end(), [&](int j) { return a.get_atomnum(j) == 7; }))
        return AzoleNitrogen::None;
    for (int j : {ring[1], ring.back()})
        if (pyridineTypeNitrogen(a, j))
            return AzoleNitrogen::Pyrazole;
    for (int j : {ring[1], ring.back()})
        if (a.get_atomnum(j) == 7 && boundNeighbours(a, j) == 3)
            return AzoleNitrogen::Hydrazine;
    if (a.get_atomnum(ring[1]) == 6 && a.get_atomnum(ring[4]) == 6 &&
        pyridineTypeNitrogen(a, ring[2]) && pyridineTypeNitrogen(a, ring[3]))
        return AzoleNitrogen::Triazole4;
    return AzoleNitrogen::Imidazole;
}

int carbonClass(const Atom& a, const PiAtoms& pi, int i)
{
    const Neighbours n = neighbours(a, pi, i);
    const int nh = n.h, nc = n.c, nx = n.hetero;
    // An sp3 carbon with hydrogens counts as next to a pi system when a
    // neighbour is a pi atom or any sp2 or sp carbon (a carbonyl or nitrile
    // carbon as much as an aromatic one), marked or not: such a neighbour
    // lowers its figure. The quaternary carbon's pi class is the higher one,
    // which a lone carbonyl beside it (a ring ketone's alpha carbon at a ring
    // fusion) does not earn: it counts pi atoms alone.
    const int npi = n.pi + n.unsaturated;
    const int npiQuaternary = n.pi;
    switch (a.get_hybrid(i)) {
    case 1:
        if (nh == 3 && nc == 1 && npi == 0) return 1;
        if (nh == 3 && nc == 1 && npi > 0) return 2;
        if (nh == 3 && nx == 1) return 3;
        if (nh == 2 && nc == 2 && npi == 0) return 4;
        if (nh == 2 && nc == 2 && npi > 0) return 5;
        if (nh == 2 && nc == 1 && nx == 1) return 6;
        if (nh == 2 && nx == 2) return 7;
        if (nh == 1 && nc == 3 && npi == 0) return 8;
        if (nh == 1 && nc == 3 && npi > 0) return 9;
        if (nh == 1 && nc == 2 && nx == 1) return 10;
        if (nh == 1 && ((nc == 1 && nx == 2) || nx == 3)) return 11;
        if (nh == 0 && nc == 4 && npiQuaternary == 0) return 12;
        if (nh == 0 && nc == 4 && npiQuaternary > 0) return 13;
        if (nh == 0 && nc == 3 && nx == 1) return 14;
        if (nh == 0 && nc == 2 && nx == 2) return 15;
        if (nh == 0 && nc == 1 && nx == 3) return 16;
        if (nh == 0 && nc == 0 && nx == 4) return 17;
        return -1;
    case 2: {
        const int partner = doublePartner(a, i, [](int) { return true; });
        if (partner < 0)
            return -1;
        if (nh == 2 && nc == 1)
            return 18;
        const int pz = a.get_atomnum(partner);
        // The aromatic carbons. A carbonyl or thiocarbonyl carbon stays a
        // carbonyl carbon, and a conjugated chain or a ring that is not
        // aromatic keeps the classes of the double bond, whatever the pi
        // marks.
        if (isPi(pi, i) && pz != 8 && pz != 16 && inAromaticRing(a, pi, i)) {
            const Neighbours r = neighbours(a, pi, i, 3);
            const int h = r.h, c = r.c, x = r.heavy, pic = r.piC, pix = r.piX;
            const int p = pic + pix;
            if (h == 1 && c == 2) return 26;
            if (h == 1 && c == 1 && x == 1) return 27;
            if (h == 1 && x == 2) return 28;
            if (c == 3 && p == 2) return 29;
            // A ring carbon carrying a heteroatom that is no pi atom: a
            // halogen, a sulfonyl sulfur, a sulfonamide nitrogen.
            if (c == 2 && x == 1 && pix == 0) return 30;
            if (c == 2 && x == 1 && pix == 1) return 31;
            if (c == 1 && x == 2 && pix == 1 && pic == 1) return 32;
            // Between two pi heteroatoms: class 33 with a carbon substituent
            // (the C-2 of a 2-methylimidazole, the C-3 of a
            // 3-methyl-1,2,4-triazole), class 82 when that carbon is a pi
            // atom too (the C-4 of a xanthine or a purine at the ring fusion,
            // a ring carbon that carries a nitro group or an aryl sulfide).
            if (c == 1 && x == 2 && pix == 2) return pic == 1 ? 82 : 33;
            if (p == 3) return 34;
            // A ring carbon of three heteroatom neighbours, not all of them
            // pi atoms: the C-2 of a pyrimidine, a benzimidazole or a
            // thiadiazole that carries a sulfonamide nitrogen, a sulfinyl or
            // a sulfonyl group. It takes the class of the ring carbon beside
            // a ring heteroatom that carries a heteroatom outside the pi
            // system (a 2-chloropyridine's C-2).
            if (h == 0 && c == 0 && x == 3) return 32;
            return -1;
        }
        if (pz == 6) {
            if (nh == 1 && nc == 2) return 19;
            if (nh == 1 && nx == 1) return 20;
            if (nh == 0 && nc == 3) return 22;
            if (nh == 0 && nx >= 1) return 23;
        } else {
            if (nh == 1) return 21;
            if (nc >= 1) return 24;
            if (nx == 3) return 25;
        }
        return -1;
    }
    case 3:
        for (int s = 0; s < 4; ++s) {
            const int j = a.get_iat(i, s);
            if (j >= 0 && a.get_bo(i, s) == 3 && a.get_atomnum(j) == 7)
                return 77;
        }
        if (nh == 1) return 35;
        // The alkyne or allene carbon without hydrogen: its triple- or
        // double-bond partner and a substituent (the internal carbon of a
        // 17-ethynyl steroid, of 2-butyne).
        if (nc >= 1) return 36;
        return -1;
    default:
        return -1;
    }
}

// Whether carbon c has, among its first four filled slots, an oxygen bound
// with order 2.
bool isCarbonyl(const Atom& a, int c)
{
    int filled = 0;
    for (int s = 0; s < MAXNEIGHBOURS && filled < 4; ++s) {
        const int n = a.get_iat(c, s);
        if (n < 0)
            continue;
        ++filled;
        if (a.get_atomnum(n) == 8 && a.get_bo(c, s) == 2)
            return true;
    }
    return false;
}

// Whether oxygen i (an O-H on carbon) is the OH of a carboxylic acid whose
// carbonyl carbon is bound to an sp2 carbon that is no carbonyl carbon: an
// aromatic ring atom or a C=C (benzoic and cinnamic acids). The carboxyl
// conjugated with the ring or the double bond is less polar than that of an
// aliphatic acid, whose OH keeps class 39 with the phenols.
bool conjugatedAcidHydroxyl(const Atom& a, int i)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int c = a.get_iat(i, s);
        if (c < 0 || a.get_atomnum(c) != 6 || !isCarbonyl(a, c))
            continue;
        for (int t = 0; t < MAXNEIGHBOURS; ++t) {
            const int j = a.get_iat(c, t);
            if (j >= 0 && a.get_atomnum(j) == 6 && a.get_hybrid(j) == 2 && !isCarbonyl(a, j))
                return true;
        }
    }
    return false;
}

int oxygenClass(const Atom& a, const PiAtoms& pi, int i)
{
    const Neighbours n = neighbours(a, pi, i, 4);
    // An sp2 or sp carbon neighbour counts as a pi neighbour, marked or not,
    // as in the carbon rules: the OH of a carboxylic acid is class 39 when
    // its carbonyl is not conjugated (acetic acid), as a phenol's, and
    // class 84 when it is (benzoic acid).
    const int nh = n.h, nc = n.c, nx = n.heavy, npi = n.piC + n.piX + n.unsaturated;
    const int t = a.get_tkf_type(i);
    if (t == 6) {
        if (nh == 1 && nc == 1 && npi == 0) return 38;
        if (nh == 1 && nc == 1 && conjugatedAcidHydroxyl(a, i)) return 84;
        if (nh == 1 && nc == 1 && npi == 1) return 39;
        if (nh == 1 && nx == 1) return 40;
        if (nc == 2 && npi <= 1) return 41;
        if ((nc == 1 && nx == 1) || nx == 2) return 42;
        if (nc == 2 && npi == 2) return 43;
    } else if (t == 7) {
        if (nc == 1) return 44;
        if (nx == 1) return 45;
    } else if (t == 43 && nx == 1) {
        // An oxygen of a nitro group, single- or double-bonded to its
        // nitrogen as the structure happens to be written: an oxygen on a
        // heteroatom, as that of a sulfonyl group.
        return 45;
    }
    return -1;
}

// Whether pyridine-type nitrogen i has a second one as a neighbour in its
// aromatic ring.
bool pyridineNitrogenPair(const Atom& a, const PiAtoms& pi, int i)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0 && a.get_atomnum(j) == 7 && a.get_tkf_type(j) == 37 &&
            boundNeighbours(a, j) == 2 && inAromaticRing(a, pi, j))
            return true;
    }
    return false;
}

int nitrogenClass(const Atom& a, const PiAtoms& pi, int i)
{
    const Neighbours n = neighbours(a, pi, i);
    const int nh = n.h, nc = n.c, nx = n.heavy, npi = n.pi;
    const int t = a.get_tkf_type(i);
    // A sulfonamide nitrogen, planar or not and acylated or not, takes the
    // amine classes by its hydrogens: NH2 48, NH 50, N 52.
    if ((t == 8 || t == 9) && sulfonamideNitrogen(a, i))
        return nh == 2 ? 48 : nh == 1 ? 50 : 52;
    if (t == 8) {
        if (nh == 2 && nc == 1 && npi == 0) return 46;
        if (nh == 2 && nc == 1 && npi >= 1) return 47;
        if (nh == 2 && nx == 1) return 48;
        if (nh == 1 && nc == 2) return 49;
        if (nh == 1 && ((nc == 1 && nx == 1) || nx == 2)) return 50;
        if (nh == 0 && nc == 3) return 51;
        if (nh == 0 && nx >= 1) return 52;
        return -1;
    }
    // The nitrogen of a nitro group (79) and that of a nitrile (80).
    if (t == 45) return 79;
    if (t == 10 && nc == 1) return 80;
    // The pyridine-type nitrogen: two-connected in an aromatic ring; class 81
    // when a ring neighbour is a second one (pyridazine, the N=N of a
    // benzotriazole or a 4-substituted 1,2,4-triazole): the two lone pairs
    // side by side make the pair more polar than two apart.
    if (t == 37 && inAromaticRing(a, pi, i))
        return pyridineNitrogenPair(a, pi, i) ? 81 : 57;
    if (t != 9 && t != 37)
        return -1;
    const int partner = doublePartner(a, i, [](int z) { return z >= 6; });
    if (partner >= 0) {
        if (a.get_atomnum(partner) == 6)
            return nx == 0 ? 53 : 54;
        return nc == 1 ? 55 : 56;
    }
    if (t != 9)
        return -1;
    for (int s = 0; s < 4; ++s) {
        const int j = a.get_iat(i, s);
        if (j < 0 || a.get_atomnum(j) != 6 || !isCarbonyl(a, j))
            continue;
        if (nh == 2 && nc == 1) return 63;
        if (nh == 1) return 64;
        // The amide nitrogen of a hydrazide, bound to a second nitrogen (the
        // N-aryl nitrogen of antipyrine and the pyrazolidinediones).
        if (n.n >= 1) return 78;
        return 65;
    }
    // The pyrrole-type nitrogen of an azole ring, with a hydrogen or a
    // substituent: class 60 in an imidazole, 62 beside a pyridine-type
    // nitrogen, 83 across from a pair of them (a 4H-1,2,4-triazole), 85
    // beside a second three-connected nitrogen (a pyrazolone); the nitrogen
    // of pyrrole and indole keeps the classes below.
    switch (azolePyrroleNitrogen(a, pi, i)) {
    case AzoleNitrogen::Imidazole: return 60;
    case AzoleNitrogen::Pyrazole: return 62;
    case AzoleNitrogen::Triazole4: return 83;
    case AzoleNitrogen::Hydrazine: return 85;
    case AzoleNitrogen::None: break;
    }
    // The amino group of an aniline, an amidine or a guanidine (NH2 on a pi
    // system or on an sp2 carbon).
    if (nh == 2 && nc == 1 && (npi >= 1 || n.unsaturated >= 1)) return 47;
    if (nh == 1 && nc == 2) return 58;
    if (nh == 1 && nx >= 1) return 59;
    if (nc == 3) return 61;
    return -1;
}

int sulfurClass(const Atom& a, const PiAtoms& pi, int i)
{
    const Neighbours n = neighbours(a, pi, i);
    if (n.o == 2) return 71;
    if (n.o == 1) return 70;
    if (n.doubles == 1) return 69;
    if (n.h == 1) return 66;
    // The sulfur of an aromatic ring (thiophene, thiazole, phenothiazine's
    // ring between two benzene rings) is class 68; any other sulfide, in a
    // chain or in a saturated ring (a penam, thiolane), is class 67.
    if (inSmallRing(a, i)) {
        const int n0 = a.get_iat(i, 0), n1 = a.get_iat(i, 1);
        if (n0 >= 0 && n1 >= 0 && isPi(pi, n0) && isPi(pi, n1))
            return 68;
    }
    return 67;
}

// The carbons of only carbon and hydrogen neighbours.
bool hydrophobicClass(int k)
{
    switch (k) {
    case 1: case 2: case 4: case 5: case 8: case 9: case 12: case 13: case 18: case 19: case 22:
        return true;
    default:
        return false;
    }
}

// Whether a nitrogen or oxygen lies within three bonds of atom i: such a
// carbon is no hydrophobic carbon (the methyls of ethanol, acetone and
// triethylamine).
bool nearNitrogenOrOxygen(const Atom& a, int i)
{
    std::vector<int> shell{i}, seen{i};
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<int> next;
        for (int at : shell)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = a.get_iat(at, s);
                if (j < 0 || std::find(seen.begin(), seen.end(), j) != seen.end())
                    continue;
                const int z = a.get_atomnum(j);
                if (z == 7 || z == 8)
                    return true;
                seen.push_back(j);
                next.push_back(j);
            }
        shell.swap(next);
    }
    return false;
}

// The atoms of the fused ring systems: ring systems (atoms joined by ring
// bonds, those that are no bridge of the bond graph) of two rings or more, as
// in a steroid, a decalin, a tetralin or a bridged bicycle. Their carbons sit
// in a compact frame with less hydrophobic surface to each than a chain or a
// single ring gives, and are no hydrophobic carbons.
struct RingAtoms {
    std::vector<char> inRing;  // atoms of a ring of any size
    std::vector<char> fused;   // atoms of a ring system of two rings or more
};

RingAtoms ringAtoms(const Atom& a)
{
    const int n = a.get_natom();
    std::vector<int> disc(n, -1), low(n, 0), parent(n, -1);
    // Bridges by an iterative depth-first search (disc: visiting order, low:
    // the earliest atom reached through the subtree and one back bond).
    struct Frame {
        int atom, slot;
    };
    std::vector<Frame> stack;
    int timer = 0;
    for (int root = 0; root < n; ++root) {
        if (disc[root] >= 0)
            continue;
        disc[root] = low[root] = timer++;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const int v = f.atom;
            if (f.slot < MAXNEIGHBOURS) {
                const int j = a.get_iat(v, f.slot++);
                if (j < 0 || j == parent[v])
                    continue;
                if (disc[j] < 0) {
                    parent[j] = v;
                    disc[j] = low[j] = timer++;
                    stack.push_back({j, 0});
                } else {
                    low[v] = std::min(low[v], disc[j]);
                }
                continue;
            }
            stack.pop_back();
            if (parent[v] >= 0)
                low[parent[v]] = std::min(low[parent[v]], low[v]);
        }
    }
    auto ringBond = [&](int v, int j) {
        if (parent[j] == v)
            return low[j] <= disc[v];
        if (parent[v] == j)
            return low[v] <= disc[j];
        return true;  // a back bond closes a ring
    };
    // Ring systems by union-find over the ring bonds; a system of V atoms and
    // E ring bonds holds E - V + 1 rings.
    std::vector<int> root(n);
    for (int i = 0; i < n; ++i)
        root[i] = i;
    auto find = [&](int i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    std::vector<char> inRing(n, 0);
    std::vector<int> bonds(n, 0), atoms(n, 0);
    for (int v = 0; v < n; ++v)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(v, s);
            if (j <= v || !ringBond(v, j))
                continue;
            inRing[v] = inRing[j] = 1;
            root[find(v)] = find(j);
        }
    for (int v = 0; v < n; ++v)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(v, s);
            if (j > v && ringBond(v, j))
                ++bonds[find(v)];
        }
    for (int v = 0; v < n; ++v)
        if (inRing[v])
            ++atoms[find(v)];
    std::vector<char> fused(n, 0);
    for (int v = 0; v < n; ++v)
        if (inRing[v]) {
            const int r = find(v);
            fused[v] = bonds[r] - atoms[r] + 1 >= 2;
        }
    return {inRing, fused};
}

// Whether atom i carries a hydrogen.
bool hasHydrogen(const Atom& a, int i)
{
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0 && a.get_atomnum(j) == 1)
            return true;
    }
    return false;
}

// The acceptors of an intramolecular hydrogen bond: an oxygen bound with
// order 2 (a carbonyl oxygen), an oxygen of a nitro group, a pyridine-type
// ring nitrogen.
bool hydrogenBondAcceptor(const Atom& a, int i)
{
    const int z = a.get_atomnum(i), t = a.get_tkf_type(i);
    return (z == 8 && (t == 7 || t == 43)) || (z == 7 && t == 37);
}

// The intramolecular hydrogen bonds that close a planar ring of six atoms:
// a donor D (an N-H or O-H outside any ring) on ring atom X, an sp2 atom Z
// (or a nitro nitrogen) outside the rings on the neighbouring ring atom Y,
// and an acceptor A on Z: D-X=Y-Z=A with H-D...A (salicylic acid and its
// esters and amide, 2-nitrophenol, the fenamates, the enol of piroxicam).
// Each donor counts once.
int intramolecularHydrogenBonds(const Atom& a, const std::vector<char>& inRing)
{
    int count = 0;
    for (int d = 0; d < a.get_natom(); ++d) {
        const int zd = a.get_atomnum(d);
        if ((zd != 7 && zd != 8) || inRing[d] || !hasHydrogen(a, d))
            continue;
        bool found = false;
        for (int s = 0; s < MAXNEIGHBOURS && !found; ++s) {
            const int x = a.get_iat(d, s);
            if (x < 0 || !inRing[x] || a.get_hybrid(x) != 2)
                continue;
            for (int t = 0; t < MAXNEIGHBOURS && !found; ++t) {
                const int y = a.get_iat(x, t);
                if (y < 0 || y == d || !inRing[y] || a.get_hybrid(y) != 2)
                    continue;
                for (int u = 0; u < MAXNEIGHBOURS && !found; ++u) {
                    const int z = a.get_iat(y, u);
                    if (z < 0 || z == x || inRing[z] || a.get_atomnum(z) == 1 ||
                        (a.get_hybrid(z) != 2 && a.get_tkf_type(z) != 45))
                        continue;
                    for (int v = 0; v < MAXNEIGHBOURS && !found; ++v) {
                        const int acc = a.get_iat(z, v);
                        found = acc >= 0 && acc != y && hydrogenBondAcceptor(a, acc);
                    }
                }
            }
        }
        count += found;
    }
    return count;
}

// Whether carbon c is an sp3 carbon that carries an sp3 oxygen (a hydroxyl,
// an ether or ester oxygen).
bool oxygenatedSp3Carbon(const Atom& a, int c)
{
    if (a.get_atomnum(c) != 6 || a.get_hybrid(c) != 1)
        return false;
    for (int s = 0; s < MAXNEIGHBOURS; ++s) {
        const int o = a.get_iat(c, s);
        if (o >= 0 && a.get_atomnum(o) == 8 && a.get_tkf_type(o) == 6)
            return true;
    }
    return false;
}

// The ketones whose carbonyl carbon lies between two sp3 carbons that each
// carry an oxygen (O-C-C(=O)-C-O: the 17-hydroxy or 17-alkoxy,
// 21-hydroxy or 21-acyloxy 20-ketone of the corticosteroids, a
// 1,3-dihydroxyacetone). The three polar groups so close together are less
// polar than their classes add up to; a single alpha-oxygen (an
// alpha-hydroxy ketone or acid) is already in the classes.
int dioxyKetones(const Atom& a)
{
    int count = 0;
    for (int c = 0; c < a.get_natom(); ++c) {
        if (a.get_atomnum(c) != 6 || a.get_hybrid(c) != 2 || !isCarbonyl(a, c))
            continue;
        int carbons = 0, oxygenated = 0, others = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(c, s);
            if (j < 0 || a.get_tkf_type(j) == 20)
                continue;
            const int z = a.get_atomnum(j);
            if (z == 6) {
                ++carbons;
                oxygenated += oxygenatedSp3Carbon(a, j);
            } else if (z != 8) {
                ++others;
            }
        }
        count += carbons == 2 && oxygenated == 2 && others == 0;
    }
    return count;
}

// The pairs of sp3 oxygens (hydroxyl, ether) outside the rings on
// neighbouring carbons of an aromatic ring (catechol, guaiacol, veratrole,
// the trimethoxybenzenes). Side by side, the two cannot both lie in the
// ring's plane and conjugate with it: the pair is more polar than two lone
// substituents (veratrole 1.60 against anisole 2.11).
int orthoOxygenPairs(const Atom& a, const PiAtoms& pi, const std::vector<char>& inRing)
{
    auto oxygenOn = [&](int c) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int o = a.get_iat(c, s);
            if (o >= 0 && a.get_atomnum(o) == 8 && a.get_tkf_type(o) == 6 && !inRing[o])
                return true;
        }
        return false;
    };
    int pairs = 0;
    for (int c = 0; c < a.get_natom(); ++c) {
        if (a.get_atomnum(c) != 6 || !inRing[c] || !oxygenOn(c) || !inAromaticRing(a, pi, c))
            continue;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int c2 = a.get_iat(c, s);
            pairs += c2 > c && a.get_atomnum(c2) == 6 && inRing[c2] && oxygenOn(c2) &&
                     inAromaticRing(a, pi, c2);
        }
    }
    return pairs;
}

int atomClass(const Atom& a, const PiAtoms& pi, int i)
{
    switch (a.get_atomnum(i)) {
    case 6: return carbonClass(a, pi, i);
    case 1: return 37;
    case 8: return oxygenClass(a, pi, i);
    case 7: return nitrogenClass(a, pi, i);
    case 16: return sulfurClass(a, pi, i);
    case 15: return 76;
    case 9: return 72;
    case 17: return 73;
    case 35: return 74;
    case 53: return 75;
    default: return a.get_tkf_type(i) == 20 ? 0 : -1;
    }
}

}  // namespace

int Atom::get_hybrid(int ia) const
{
    switch (tkf_type[ia]) {
    case 2: case 3: case 7: case 9: case 25: case 26: case 29: case 30:
    case 37: case 38: case 40: case 57:
        return 2;
    case 4: case 10:
        return 3;
    default:
        return 1;
    }
}

XlogpCounts xlogp_counts(const Atom& a)
{
    XlogpCounts c;
    const PiAtoms pi = pi_atoms(a);
    const RingAtoms rings = ringAtoms(a);
    const std::vector<char>& fused = rings.fused;
    for (int i = 0; i < a.get_natom(); ++i) {
        const int k = atomClass(a, pi, i);
        if (k < 0) {
            if (c.unclassified < 0)
                c.unclassified = i;
            continue;
        }
        ++c.classes[k];
        c.hydrophobic += hydrophobicClass(k) && !fused[i] && !nearNitrogenOrOxygen(a, i);
    }
    c.hydrogenBonds = intramolecularHydrogenBonds(a, rings.inRing);
    c.orthoOxygens = orthoOxygenPairs(a, pi, rings.inRing);
    c.dioxyKetones = dioxyKetones(a);
    for (int i = 0; i < a.get_natom(); ++i) {
        if (a.get_atomnum(i) != 6)
            continue;
        int nF = 0, nX = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = a.get_iat(i, s);
            if (n < 0)
                continue;
            const int z = a.get_atomnum(n);
            nF += z == 9;
            nX += z == 17 || z == 35 || z == 53;
        }
        c.halogen13FX += (nF > 0 && nX > 0) || nF > 1;
        c.halogen13XX += nX > 1 && nF == 0;
    }
    return c;
}

// The corrections: per hydrophobic carbon, per carbon with a fluorine and a
// second halogen, per carbon with two heavier halogens, per intramolecular
// hydrogen bond, per pair of sp3 oxygens on neighbouring aromatic carbons,
// per ketone between two oxygen-bearing carbons.
constexpr float kHydrophobicCarbon = 0.143f;
constexpr double kHalogenPairFX = 0.08;
constexpr float kHalogenPairXX = -0.26f;
constexpr double kHydrogenBond = 0.526;
constexpr double kOrthoOxygens = -0.411;
constexpr double kDioxyKetone = 1.069;

std::vector<int> xlogp_atom_classes(const Atom& a)
{
    const PiAtoms pi = pi_atoms(a);
    std::vector<int> k(static_cast<std::size_t>(a.get_natom()));
    for (int i = 0; i < a.get_natom(); ++i)
        k[i] = atomClass(a, pi, i);
    return k;
}

double xlogp_value(const XlogpCounts& c)
{
    if (c.unclassified >= 0)
        return std::numeric_limits<double>::quiet_NaN();
    const auto& datype = coefficients();
    double total = 0.0;
    for (int k = 0; k < kClasses; ++k)
        total += datype[k] * c.classes[k];
    const double hydrophobic =
        static_cast<double>(kHydrophobicCarbon * static_cast<float>(c.hydrophobic));
    const double halogen13 =
        static_cast<double>(kHalogenPairXX * static_cast<float>(c.halogen13XX));
    return ((hydrophobic + total) + kHalogenPairFX * c.halogen13FX) + halogen13 +
           kHydrogenBond * c.hydrogenBonds + kOrthoOxygens * c.orthoOxygens +
           kDioxyKetone * c.dioxyKetones;
}

std::string xlogp_problem(const Atom& a)
{
    const int i = xlogp_counts(a).unclassified;
    if (i < 0)
        return {};
    return "no logP: atom " + std::to_string(i + 1) + " (" +
           get_element_name(a.get_atomnum(i)) + ", type " + std::to_string(a.get_tkf_type(i)) +
           ") belongs to no atom class";
}

double Atom::xlogp() const { return xlogp_value(xlogp_counts(*this)); }
