// Nucleotides and strands from internal coordinates.

#include "builder/nucleic.h"

#include "model/atom.h"
#include "geometry/zmatrix.h"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

namespace nucleic {

int letter_code(QChar letter, int dnatype)
{
    const bool dna = dnatype == DNA;
    switch (letter.toUpper().toLatin1()) {
    case 'A': return dna ? dA : A;
    case 'T': return T;
    case 'C': return dna ? dC : C;
    case 'G': return dna ? dG : G;
    case 'U': return U;
    default: return 0;
    }
}

QString complement(const QString& residues)
{
    QString out;
    for (int i = residues.size() - 1; i >= 0; --i) {
        switch (residues[i].toUpper().toLatin1()) {
        case 'A': out += QLatin1Char('T'); break;
        case 'T': out += QLatin1Char('A'); break;
        case 'C': out += QLatin1Char('G'); break;
        case 'G': out += QLatin1Char('C'); break;
        case 'U': out += QLatin1Char('A'); break;
        default: break;
        }
    }
    return out;
}

}  // namespace nucleic

namespace {

using namespace nucleic;

// Rows of a base. References: -1 C1', -2 O4', -3 C2', k >= 0 the base's own
// k-th row. A torsion of CHI is replaced by the residue's glycosidic torsion.
constexpr double CHI = 1000.0;
struct BaseRow {
    int type;
    double len;
    int bondTo;
    double angle;
    int angleTo;
    double torsion;
    int torsionTo;
};

const std::vector<BaseRow> adenine = {
    {8, 1.48, -1, 108.1, -2, -113, -3},  // N9
    {1, 1.37, 0, 126, -1, CHI, -2},      // C4
    {1, 1.37, 1, 106.1, 0, 180, -1},     // C5
    {8, 1.39, 2, 110.1, 1, 0, 0},        // N7
    {1, 1.30, 3, 104.1, 2, 0, 1},        // C8
    {8, 1.35, 1, 126.7, 2, 180, 3},      // N3
    {1, 1.32, 5, 110.1, 1, 0, 2},        // C2
    {8, 1.33, 6, 129.7, 5, 0, 1},        // N1
    {1, 1.35, 7, 118.1, 6, 0, 5},        // C6
    {5, 1.08, 6, 115.1, 7, 180, 8},      // H2
    {8, 1.34, 8, 123.7, 2, 0, 3},        // N6
    {5, 1.00, 10, 120.1, 8, 0, 7},       // H61
    {5, 1.00, 10, 120.1, 8, 180, 7},     // H62
    {5, 1.08, 4, 123.1, 0, 0, -1},       // H8
};

const std::vector<BaseRow> guanine = {
    {8, 1.48, -1, 108.1, -2, -113, -3},  // N9
    {1, 1.38, 0, 125.6, -1, CHI, -2},    // C4
    {1, 1.38, 1, 106.1, 0, 180, -1},     // C5
    {8, 1.39, 2, 110.1, 1, 0, 0},        // N7
    {1, 1.31, 3, 104.1, 2, 0, 1},        // C8
    {8, 1.36, 1, 128.5, 2, 180, 3},      // N3
    {1, 1.33, 5, 110.1, 1, 0, 2},        // C2
    {8, 1.38, 6, 123.7, 5, 0, 1},        // N1
    {1, 1.37, 7, 125.1, 6, 0, 5},        // C6
    {8, 1.34, 6, 120.7, 7, 180, 8},      // N2
    {5, 1.00, 9, 117.1, 6, 180, 7},      // H21
    {5, 1.00, 9, 120.1, 6, 0, 7},        // H22
    {6, 1.23, 8, 128.1, 7, 180, 6},      // O6
    {5, 1.07, 4, 123.1, 0, 0, -1},       // H8
    {5, 1.07, 7, 117.1, 6, 180, 5},      // H1
};

const std::vector<BaseRow> cytosine = {
    {8, 1.48, -1, 108.1, -2, -113, -3},  // N1
    {1, 1.37, 0, 117, -1, CHI, -2},      // C2
    {8, 1.38, 1, 118.1, 0, 180, -1},     // N3
    {1, 1.34, 2, 120.1, 1, 0, 0},        // C4
    {1, 1.43, 3, 121.1, 2, 0, 1},        // C5
    {1, 1.36, 4, 116.7, 3, 0, 2},        // C6
    {6, 1.24, 1, 118.1, 0, 0, -1},       // O2
    {8, 1.32, 3, 118.7, 2, 180, 1},      // N4
    {5, 1.00, 7, 120.1, 3, 0, 2},        // H41
    {5, 1.00, 7, 120.1, 3, 180, 2},      // H42
    {5, 1.08, 4, 121.7, 3, 180, 2},      // H5
    {5, 1.08, 5, 119.1, 4, 180, 3},      // H6
};

const std::vector<BaseRow> thymine = {
    {8, 1.48, -1, 108.1, -2, -113, -3},  // N1
    {1, 1.37, 0, 117, -1, CHI, -2},      // C2
    {8, 1.38, 1, 115.1, 0, 180, -1},     // N3
    {1, 1.38, 2, 126.1, 1, 0, 0},        // C4
    {1, 1.44, 3, 114.1, 2, 0, 1},        // C5
    {1, 1.34, 4, 120.7, 3, 0, 2},        // C6
    {6, 1.22, 1, 122.1, 0, 0, -1},       // O2
    {5, 1.00, 2, 116.7, 1, 180, 0},      // H3
    {6, 1.23, 3, 120.1, 2, 180, -1},     // O4
    {1, 1.50, 4, 117.1, 3, 180, 2},      // C7
    {5, 1.09, 9, 109.7, 4, 0, 3},        // H71
    {5, 1.09, 9, 109.1, 4, 109, 10},     // H72
    {5, 1.09, 9, 109.1, 4, -109, 10},    // H73
    {5, 1.08, 5, 119.1, 4, 180, 3},      // H6
};

const std::vector<BaseRow> uracil = {
    {8, 1.48, -1, 108.1, -2, -113, -3},  // N1
    {1, 1.38, 0, 117, -1, CHI, -2},      // C2
    {8, 1.37, 1, 114.8, 0, 180, -1},     // N3
    {1, 1.38, 2, 127, 1, 0, 0},          // C4
    {1, 1.44, 3, 114.1, 2, 0, 1},        // C5
    {1, 1.34, 4, 119.2, 3, 0, 2},        // C6
    {6, 1.22, 1, 122.1, 0, 0, -1},       // O2
    {6, 1.23, 3, 120.1, 2, 180, 1},      // O4
    {5, 1.00, 2, 116.7, 1, 180, 0},      // H3
    {5, 1.08, 4, 119.1, 3, 180, 2},      // H5
    {5, 1.08, 5, 119.1, 4, 180, 3},      // H6
};

const std::vector<BaseRow>* base_rows(int code)
{
    switch (code) {
    case A:
    case dA: return &adenine;
    case G:
    case dG: return &guanine;
    case C:
    case dC: return &cytosine;
    case T: return &thymine;
    case U: return &uracil;
    default: return nullptr;
    }
}

const char* symbol_of(int type)
{
    switch (type) {
    case 1: return "C";
    case 5: return "H";
    case 6: return "O";
    case 8: return "N";
    case 25: return "P";
    default: return "C";
    }
}

// Rows of a residue besides its base: 21 for DNA, 22 for RNA in a first
// residue, one fewer later.
int backbone_rows(bool deoxy) { return deoxy ? 21 : 22; }

}  // namespace

void NucBuilder::zatom(int type, double bd, double angle, double dih, int ia, int ib, int ic)
{
    const size_t r = static_cast<size_t>(niatom);
    if (bond.size() <= r) {
        const size_t n = r + 1;
        bond.resize(n);
        ang.resize(n);
        dihedral.resize(n);
        atype.resize(n);
        na.resize(n);
        nb.resize(n);
        nc.resize(n);
        atchar.resize(n);
    }
    atype[r] = type;
    bond[r] = bd;
    ang[r] = angle;
    dihedral[r] = dih;
    na[r] = ia;
    nb[r] = ib;
    nc[r] = ic;
    atchar[r] = symbol_of(type);
    ++niatom;
}

void NucBuilder::add_base(int type, int ia, int ib, int ic, double chi)
{
    const std::vector<BaseRow>* rows = base_rows(type);
    if (!rows)
        return;
    const int first = niatom + 1;  // row number of the base's row 0
    auto ref = [&](int k) {
        if (k == -1)
            return ia;
        if (k == -2)
            return ib;
        if (k == -3)
            return ic;
        return first + k;
    };
    for (const BaseRow& r : *rows)
        zatom(r.type, r.len, r.angle, r.torsion == CHI ? chi : r.torsion, ref(r.bondTo),
              ref(r.angleTo), ref(r.torsionTo));
}

void NucBuilder::set_form(NUCLEO& r, int angle, bool purineSet) const
{
    struct Form {
        double a, b, c, d, e, f, chi, pucker;
    };
    static const Form fa = {-51.8, 174.8, 41.7, 79.1, -148.0, -75.0, -157.2, 3};
    static const Form fb = {-46.1, -146.5, 36.4, 156.5, 154.7, -95.6, -97.8, 2};
    static const Form fzp = {48, 179, -170, 100, -114, -69, 67, 3};
    static const Form fzo = {-137, -139, 55, 138, -94, 80, -159, 1};
    const Form* f = &fb;
    if (angle == ALPHA)
        f = &fa;
    else if (angle == ZED)
        f = purineSet ? &fzp : &fzo;
    r.a1 = f->a;
    r.b1 = f->b;
    r.c1 = f->c;
    r.d1 = f->d;
    r.e1 = f->e;
    r.f1 = f->f;
    r.base = f->chi;
    r.pucker = f->pucker;
}

void NucBuilder::write_residue(int k)
{
    NUCLEO& r = nucleo[static_cast<size_t>(k)];
    int rowP, rowO5, rowC5;
    if (k == 0) {
        zatom(6, 0, 0, 0, 0, 0, 0);  // OP3
        zatom(25, 1.61, 0, 0, 1, 0, 0);
        rowP = niatom;
        zatom(6, 1.61, 104, 0, rowP, 1, 0);
        rowO5 = niatom;
        zatom(1, 1.42, 116, r.a1, rowO5, rowP, 1);
        rowC5 = niatom;
    } else {
        const NUCLEO& p = nucleo[static_cast<size_t>(k - 1)];
        zatom(25, 1.61, 116, p.e1, p.o3i, p.c3i, p.c4i);
        rowP = niatom;
        zatom(6, 1.61, 104, p.f1, rowP, p.o3i, p.c3i);
        rowO5 = niatom;
        zatom(1, 1.42, 116, r.a1, rowO5, rowP, p.o3i);
        rowC5 = niatom;
    }
    r.o5i = rowO5;
    r.c5i = rowC5;
    double tC1, tH1, tC2, tH2, tH22;
    if (r.pucker == 3) {
        tC1 = 145, tH1 = 120, tC2 = r.d1 + 130, tH2 = 120, tH22 = -90;
    } else if (r.pucker == 2) {
        tC1 = 107, tH1 = 115, tC2 = r.d1 + 110, tH2 = 120, tH22 = -90;
    } else {
        tC1 = 140, tH1 = 90, tC2 = r.d1 + 110, tH2 = 93, tH22 = -147;
    }
    zatom(5, 1.09, 109.5, r.b1 + 120, rowC5, rowO5, rowP);  // H5'
    r.h5a = niatom;
    zatom(5, 1.09, 109.5, r.b1 - 120, rowC5, rowO5, rowP);  // H5''
    r.h5b = niatom;
    zatom(1, 1.532, 108, r.b1, rowC5, rowO5, rowP);         // C4'
    r.c4i = niatom;
    zatom(5, 1.09, 109.5, r.c1 + 120, r.c4i, rowC5, rowO5);  // H4'
    r.h4i = niatom;
    zatom(6, 1.46, 108.9, r.c1 - 120, r.c4i, rowC5, rowO5);  // O4'
    r.o4i = niatom;
    zatom(1, 1.42, 109.8, tC1, r.o4i, r.c4i, rowC5);  // C1'
    r.c1i = niatom;
    zatom(5, 1.09, 109.8, tH1, r.c1i, r.o4i, r.c4i);  // H1'
    r.h1i = niatom;
    zatom(1, 1.53, 115.9, r.c1, r.c4i, rowC5, rowO5);  // C3'
    r.c3i = niatom;
    zatom(5, 1.09, 109.5, r.d1 - 120, r.c3i, r.c4i, rowC5);  // H3'
    r.h3i = niatom;
    zatom(1, 1.53, 102.9, tC2, r.c3i, r.c4i, rowC5);        // C2'
    r.c2i = niatom;
    zatom(5, 1.09, 109.5, tH2, r.c2i, r.c3i, r.c4i);  // H2'
    r.h2a = niatom;
    if (deoxy) {
        zatom(5, 1.09, 109.5, tH22, r.c2i, r.c3i, r.c4i);  // H2''
        r.h2b = niatom;
    } else {
        zatom(6, 1.42, 112.5, -153, r.c2i, r.c3i, r.c4i);  // O2'
        const int o2 = niatom;
        r.h2b = o2;
        zatom(5, 0.98, 109.5, 180, o2, r.c2i, r.c3i);  // HO2'
    }
    zatom(6, 1.42, 112.5, r.d1, r.c3i, r.c4i, rowC5);  // O3'
    r.o3i = niatom;
    zatom(6, 1.42, 106.5, r.a1 + 120, rowP, rowO5, rowC5);  // OP1
    zatom(6, 1.62, 106.5, r.a1 - 120, rowP, rowO5, rowC5);  // OP2
    add_base(r.restype, r.c1i, r.o4i, r.c2i, r.base);
}

void NucBuilder::write_three_prime_hydrogen()
{
    const NUCLEO& r = nucleo.back();
    zatom(5, 0.97, 109.5, 180.0, r.o3i, r.c3i, r.c4i);  // HO3'
}

void NucBuilder::tidy_sugar_rows(const std::vector<double>& xt, const std::vector<double>& yt,
                                 const std::vector<double>& zt)
{
    using V = Eigen::Vector3d;
    auto at = [&](int row) {
        const size_t i = static_cast<size_t>(row - 1);
        return V(xt[i], yt[i], zt[i]);
    };
    auto unit_to = [&](int from, int to) { return (at(to) - at(from)).normalized(); };
    // Rewrites row `row` (bonded to its na row at its own length) to point
    // along d from its centre.
    auto put = [&](int row, const V& d) {
        const size_t i = static_cast<size_t>(row - 1);
        const V c = at(na[i]);
        const V p = c + bond[i] * d;
        const V b = at(nb[i]), e = at(nc[i]);
        ang[i] = std::acos(std::clamp(d.dot((b - c).normalized()), -1.0, 1.0)) * 180.0 / M_PI;
        // The sign convention of the conversion: that of the store's dihedral.
        const V r1 = p - c, r3 = b - c, r4 = e - c;
        const V pp = r1.cross(r3), qq = r4.cross(r3);
        const double k = std::clamp(pp.normalized().dot(qq.normalized()), -1.0, 1.0);
        const double t = std::acos(k) * 180.0 / M_PI;
        dihedral[i] = r1.dot(qq) < 0.0 ? -t : t;
    };
    // A methine hydrogen opposite its centre's three other bonds.
    auto methine = [&](int row, int centre, int a, int b, int c) {
        const V d = -(unit_to(centre, a) + unit_to(centre, b) + unit_to(centre, c));
        if (d.norm() > 1e-6)
            put(row, d.normalized());
    };
    // The two substituents of a centre with two other bonds, tetrahedral
    // about their bisector; each row takes the place nearer its own.
    auto methylene = [&](int rowA, int rowB, int centre, int a, int b) {
        const V ua = unit_to(centre, a), ub = unit_to(centre, b);
        const V bis = (ua + ub).normalized(), n = ua.cross(ub).normalized();
        const double half = 0.5 * 109.47 * M_PI / 180.0;
        const V d1 = -std::cos(half) * bis + std::sin(half) * n;
        const V d2 = -std::cos(half) * bis - std::sin(half) * n;
        const V now = unit_to(centre, rowA);
        const bool first = now.dot(d1) >= now.dot(d2);
        put(rowA, first ? d1 : d2);
        put(rowB, first ? d2 : d1);
    };
    for (const NUCLEO& r : nucleo) {
        if (r.h1i == 0)
            continue;
        // The base's first row (N9 or N1) follows the residue's last backbone
        // row; it is the only neighbour of C1' besides O4', C2' and H1'.
        int glyco = 0;
        for (int row = r.h1i + 1; row <= niatom; ++row)
            if (na[static_cast<size_t>(row - 1)] == r.c1i && atype[static_cast<size_t>(row - 1)] == 8) {
                glyco = row;
                break;
            }
        methylene(r.h5a, r.h5b, r.c5i, r.o5i, r.c4i);
        methine(r.h4i, r.c4i, r.c5i, r.o4i, r.c3i);
        methine(r.h3i, r.c3i, r.c4i, r.c2i, r.o3i);
        methylene(r.h2a, r.h2b, r.c2i, r.c1i, r.c3i);
        if (glyco > 0)
            methine(r.h1i, r.c1i, r.o4i, r.c2i, glyco);
    }
}

void NucBuilder::convert_and_append()
{
    std::vector<double> xt, yt, zt;
    z2xyz_2(niatom, bond, ang, dihedral, na, nb, nc, xt, yt, zt);
    tidy_sugar_rows(xt, yt, zt);
    z2xyz_2(niatom, bond, ang, dihedral, na, nb, nc, xt, yt, zt);
    for (int i = 0; i < niatom; ++i)
        atom->make_atom(atchar[static_cast<size_t>(i)], xt[static_cast<size_t>(i)],
                        yt[static_cast<size_t>(i)], zt[static_cast<size_t>(i)]);
    perceive_new_atoms();
}

void NucBuilder::perceive_new_atoms()
{
    const int natom = atom->get_natom();
    // Bonds are perceived with the new atoms set clear of the store's other
    // atoms (a strand built where another lies would fail the perception's
    // overlap check and keep single bonds), then put back in the builder's
    // frame.
    double shift = 0.0;
    if (ibotptr > 0) {
        double oldMax = -1e30, newMin = 1e30;
        for (int i = 0; i < ibotptr; ++i)
            oldMax = std::max(oldMax, atom->get_x(i));
        for (int i = ibotptr; i < natom; ++i)
            newMin = std::min(newMin, atom->get_x(i));
        shift = oldMax - newMin + 10.0;
    }
    for (int i = ibotptr; i < natom; ++i)
        atom->set_x(i, atom->get_x(i) + shift);
    atom->mopaco(ibotptr, natom);
    for (int i = ibotptr; i < natom; ++i)
        atom->set_x(i, atom->get_x(i) - shift);
    // The phosphate groups of this build: one P=O per phosphorus (the
    // shortest bond to an oxygen on the phosphorus alone), its other singly
    // attached oxygens anionic with a formal charge of -1. Phosphates of
    // other molecules are left as they are.
    for (int ip = ibotptr; ip < natom; ++ip) {
        if (atom->get_atomnum(ip) != 15)
            continue;
        std::vector<int> terminal;
        bool hasDouble = false;
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int nbr = atom->get_iat(ip, j);
            if (nbr < 0 || atom->get_atomnum(nbr) != 8)
                continue;
            if (atom->get_bo(ip, j) == 2)
                hasDouble = true;
            else if (atom->count_attachments(nbr) == 1)
                terminal.push_back(nbr);
        }
        if (!hasDouble && !terminal.empty()) {
            const auto shortest = std::min_element(
                terminal.begin(), terminal.end(),
                [&](int a, int b) { return atom->distjm(ip, a) < atom->distjm(ip, b); });
            atom->make_bond(ip, *shortest, 1);
            terminal.erase(shortest);
        }
        for (int o : terminal) {
            atom->set_tkf_type(o, 42);
            atom->set_formal_charge(o, Atom::tkf_type_charge(42));
        }
    }
}

void NucBuilder::build_one_residue(int restype, int dnatype, int angle)
{
    ibotptr = atom->get_natom();
    deoxy = dnatype == DNA;
    nucleo.assign(1, NUCLEO{});
    nucleo[0].restype = restype;
    set_form(nucleo[0], angle, restype == dA || restype == dG);
    const std::vector<BaseRow>* rows = base_rows(restype);
    niatom = 0;
    const size_t n = static_cast<size_t>(backbone_rows(deoxy)) + (rows ? rows->size() : 0) + 1;
    for (auto* v : {&bond, &ang, &dihedral})
        v->assign(n, 0.0);
    for (auto* v : {&atype, &na, &nb, &nc})
        v->assign(n, 0);
    atchar.assign(n, std::string());
    write_residue(0);
    write_three_prime_hydrogen();
    convert_and_append();
}

void NucBuilder::build_one_strand(const QString& residues, int dnatype, int angle)
{
    ibotptr = atom->get_natom();
    deoxy = dnatype == DNA;
    nucleo.clear();
    size_t n = 0;
    for (QChar ch : residues) {
        const int code = letter_code(ch, dnatype);
        if (code == 0)
            continue;
        NUCLEO r;
        r.restype = code;
        const char l = ch.toUpper().toLatin1();
        set_form(r, angle, l == 'A' || l == 'G');
        nucleo.push_back(r);
        n += static_cast<size_t>(backbone_rows(deoxy)) + base_rows(code)->size();
    }
    if (nucleo.empty())
        return;
    ++n;  // the 3'-terminal hydroxyl hydrogen
    niatom = 0;
    for (auto* v : {&bond, &ang, &dihedral})
        v->assign(n, 0.0);
    for (auto* v : {&atype, &na, &nb, &nc})
        v->assign(n, 0);
    atchar.assign(n, std::string());
    for (size_t k = 0; k < nucleo.size(); ++k)
        write_residue(static_cast<int>(k));
    write_three_prime_hydrogen();
    convert_and_append();
}
