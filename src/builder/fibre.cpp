// The double helix from fibre-model coordinates: each nucleotide stands in
// the helix frame (axis along z, dyad along x) at the cylindrical positions
// of the fibre models, and the helical screw places the residues.
//
// B form: Arnott & Hukins, Biochem. Biophys. Res. Commun. 47 (1972) 1504,
// ten residues a turn, 3.38 A rise. A form: the A-RNA fibre model of Arnott,
// Hukins, Dover, Fuller & Hodgson, J. Mol. Biol. 81 (1973) 107, eleven
// residues a turn, 2.81 A rise; A-form DNA drops its O2'. RNA takes the A
// form only.

#include "builder/nucleic.h"

#include "model/atom.h"
#include "model/contacts.h"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace nucleic;
using Vec3 = Eigen::Vector3d;

namespace {

// One atom of a fibre model: radius (A), azimuth (degrees), height (A).
struct Cyl {
    const char* name;
    double r, phi, z;
};

struct Form {
    double rise, twist;
    // P, OP1, OP2, O5' and the O3' of the residue 3' of this one (which the
    // 5'-terminal residue keeps as OP3).
    std::vector<Cyl> phosphate, sugar, adenine, guanine, cytosine, thymine, uracil;
};

const Form& form_b()
{
    static const Form f{
        3.38,
        36.0,
        {{"P", 8.91, 95.2, 2.08},
         {"OP1", 10.20, 91.1, 1.86},
         {"OP2", 8.82, 103.3, 1.29},
         {"O5'", 7.73, 88.0, 1.83},
         {"O3n", 8.75, 97.4, 3.63}},
        {{"C5'", 7.70, 79.8, 2.77},
         {"C4'", 7.59, 69.9, 2.04},
         {"O4'", 6.22, 66.0, 1.83},
         {"C3'", 8.20, 69.9, 0.64},
         {"C2'", 7.04, 73.2, -0.24},
         {"C1'", 5.86, 67.4, 0.47}},
        {{"N9", 4.63, 76.6, 0.42},
         {"C8", 4.84, 93.0, 0.50},
         {"N7", 3.95, 105.4, 0.43},
         {"C5", 2.74, 94.0, 0.28},
         {"C6", 1.41, 107.2, 0.15},
         {"N6", 1.83, 154.0, 0.14},
         {"N1", 0.86, 40.1, 0.03},
         {"C2", 2.17, 30.6, 0.04},
         {"N3", 3.24, 47.0, 0.16},
         {"C4", 3.33, 70.5, 0.28}},
        {{"N9", 4.63, 76.6, 0.42},
         {"C8", 4.82, 93.2, 0.50},
         {"N7", 3.92, 105.7, 0.42},
         {"C5", 2.70, 94.0, 0.28},
         {"C6", 1.39, 109.3, 0.15},
         {"O6", 1.71, 154.6, 0.13},
         {"N1", 0.92, 37.9, 0.03},
         {"C2", 2.28, 28.7, 0.03},
         {"N2", 3.01, 4.2, -0.10},
         {"N3", 3.29, 46.7, 0.16},
         {"C4", 3.33, 70.3, 0.28}},
        {{"N1", 4.63, 76.6, 0.42},
         {"C2", 3.40, 67.4, 0.27},
         {"O2", 3.69, 47.9, 0.18},
         {"N3", 2.31, 83.9, 0.22},
         {"C4", 2.94, 110.0, 0.32},
         {"N4", 2.76, 136.6, 0.27},
         {"C5", 4.35, 107.0, 0.47},
         {"C6", 4.99, 92.2, 0.52}},
        {{"N1", 4.63, 76.6, 0.42},
         {"C2", 3.42, 67.3, 0.27},
         {"O2", 3.64, 47.8, 0.18},
         {"N3", 2.36, 85.2, 0.23},
         {"C4", 2.98, 111.9, 0.32},
         {"O4", 2.82, 136.3, 0.27},
         {"C5", 4.38, 106.9, 0.47},
         {"C7", 5.40, 119.8, 0.58},
         {"C6", 5.01, 92.3, 0.52}},
        {}};
    return f;
}

const Form& form_a()
{
    static const Form f{
        2.81,
        32.7,
        {{"P", 8.71, 70.5, -3.75},
         {"OP1", 9.59, 71.2, -4.94},
         {"OP2", 7.50, 76.6, -3.80},
         {"O5'", 8.49, 60.1, -3.48},
         {"O3n", 9.54, 72.8, -2.44}},
        {{"C5'", 9.75, 55.8, -3.35},
         {"C4'", 9.68, 46.9, -3.10},
         {"O4'", 9.15, 45.3, -1.77},
         {"C3'", 8.86, 41.4, -4.02},
         {"O2'", 10.15, 30.2, -3.14},
         {"C2'", 8.82, 33.2, -3.17},
         {"C1'", 8.55, 36.9, -1.77}},
        {{"N9", 7.12, 37.2, -1.39},
         {"C8", 6.39, 47.0, -1.33},
         {"N7", 5.15, 46.2, -0.95},
         {"C5", 5.14, 30.9, -0.75},
         {"C6", 4.39, 17.4, -0.34},
         {"N6", 3.08, 15.6, -0.05},
         {"N1", 5.28, 5.5, -0.24},
         {"C2", 6.54, 8.7, -0.54},
         {"N3", 7.15, 18.0, -0.93},
         {"C4", 6.44, 27.6, -1.01}},
        {{"N9", 7.12, 37.2, -1.39},
         {"C8", 6.36, 47.0, -1.32},
         {"N7", 5.11, 46.0, -0.94},
         {"C5", 5.13, 30.5, -0.74},
         {"C6", 4.34, 17.1, -0.33},
         {"O6", 3.16, 13.9, -0.04},
         {"N1", 5.35, 5.5, -0.26},
         {"C2", 6.67, 8.5, -0.55},
         {"N2", 7.58, 0.7, -0.42},
         {"N3", 7.20, 18.0, -0.94},
         {"C4", 6.44, 27.5, -1.01}},
        {{"N1", 7.12, 37.2, -1.39},
         {"C2", 6.61, 26.8, -1.04},
         {"O2", 7.51, 19.9, -1.06},
         {"N3", 5.32, 24.4, -0.68},
         {"C4", 4.50, 36.8, -0.67},
         {"N4", 3.23, 36.1, -0.31},
         {"C5", 5.26, 50.6, -1.03},
         {"C6", 6.53, 47.6, -1.38}},
        {},
        {{"N1", 7.12, 37.2, -1.39},
         {"C2", 6.63, 26.9, -1.04},
         {"O2", 7.46, 19.6, -1.04},
         {"N3", 5.31, 25.2, -0.69},
         {"C4", 4.42, 37.8, -0.66},
         {"O4", 3.24, 37.1, -0.32},
         {"C5", 5.28, 50.8, -1.04},
         {"C6", 6.54, 47.7, -1.38}}};
    return f;
}

Vec3 cartesian(const Cyl& c)
{
    const double t = c.phi * M_PI / 180.0;
    return {c.r * std::cos(t), c.r * std::sin(t), c.z};
}

// The screw of k residues about z.
Vec3 screw(const Vec3& p, double k, const Form& f)
{
    const double t = k * f.twist * M_PI / 180.0;
    return {std::cos(t) * p.x() - std::sin(t) * p.y(), std::sin(t) * p.x() + std::cos(t) * p.y(),
            p.z() + k * f.rise};
}

struct Placed {
    std::string element;
    Vec3 p;
};

// One nucleotide in the helix frame with its hydrogens.
class Nucleotide {
public:
    std::vector<Placed> atoms;

    int add(const std::string& name, const Vec3& p)
    {
        names.push_back(name);
        atoms.push_back({element_of(name), p});
        return static_cast<int>(atoms.size()) - 1;
    }
    int find(const std::string& name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    Vec3 at(const std::string& name) const { return atoms[static_cast<size_t>(find(name))].p; }
    Vec3 unit(const std::string& from, const std::string& to) const
    {
        return (at(to) - at(from)).normalized();
    }

    // A hydrogen opposite the centre's three other bonds.
    void methine(const std::string& c, const std::string& a, const std::string& b,
                 const std::string& d)
    {
        const Vec3 v = -(unit(c, a) + unit(c, b) + unit(c, d));
        add("H", at(c) + 1.09 * v.normalized());
    }
    // The two tetrahedral places of a centre with two other bonds.
    std::array<Vec3, 2> tetrahedral_pair(const std::string& c, const std::string& a,
                                         const std::string& b) const
    {
        const Vec3 ua = unit(c, a), ub = unit(c, b);
        const Vec3 bis = (ua + ub).normalized(), n = ua.cross(ub).normalized();
        const double half = 0.5 * 109.47 * M_PI / 180.0;
        return {{-std::cos(half) * bis + std::sin(half) * n,
                 -std::cos(half) * bis - std::sin(half) * n}};
    }
    void methylene(const std::string& c, const std::string& a, const std::string& b)
    {
        for (const Vec3& d : tetrahedral_pair(c, a, b))
            add("H", at(c) + 1.09 * d);
    }
    // A hydrogen on the outer bisector of a ring atom (length len).
    void ring_h(const std::string& c, const std::string& a, const std::string& b, double len)
    {
        add("H", at(c) - len * (unit(c, a) + unit(c, b)).normalized());
    }
    // The two hydrogens of a flat amino group on n, bonded to c, in the
    // plane of c and its neighbour x.
    void amino(const std::string& n, const std::string& c, const std::string& x)
    {
        const Vec3 u = unit(n, c);
        Vec3 w = at(x) - at(c);
        w = (w - w.dot(u) * u).normalized();
        for (double s : {1.0, -1.0})
            add("H", at(n) + 1.01 * (-0.5 * u + s * 0.8660254 * w));
    }
    // A hydroxyl hydrogen on o (bonded to c), anti to c's neighbour x.
    void hydroxyl(const std::string& o, const std::string& c, const std::string& x)
    {
        const Vec3 u = unit(o, c);
        Vec3 w = at(x) - at(c);
        w = (w - w.dot(u) * u).normalized();
        const double a = 109.5 * M_PI / 180.0;
        add("H", at(o) + 0.96 * (std::cos(a) * u - std::sin(a) * w));
    }
    // The three hydrogens of a methyl carbon m on c, staggered about the
    // ring neighbour x.
    void methyl(const std::string& m, const std::string& c, const std::string& x)
    {
        const Vec3 u = unit(m, c);
        Vec3 w = at(x) - at(c);
        w = (w - w.dot(u) * u).normalized();
        const Vec3 v = u.cross(w);
        const double a = 109.47 * M_PI / 180.0;
        for (int k = 0; k < 3; ++k) {
            const double t = (60.0 + 120.0 * k) * M_PI / 180.0;
            const Vec3 d = std::cos(a) * u + std::sin(a) * (std::cos(t) * w + std::sin(t) * v);
            add("H", at(m) + 1.09 * d);
        }
    }

private:
    std::vector<std::string> names;
    static std::string element_of(const std::string& name)
    {
        return name == "H" ? "H" : std::string(1, name[0]);
    }
};

// The base atoms of a letter in form f (uracil from thymine and thymine
// from uracil where the form lacks one).
void add_base(Nucleotide& n, char letter, const Form& f)
{
    const std::vector<Cyl>* rows = nullptr;
    switch (letter) {
    case 'A': rows = &f.adenine; break;
    case 'G': rows = &f.guanine; break;
    case 'C': rows = &f.cytosine; break;
    default: rows = f.thymine.empty() ? &f.uracil : &f.thymine; break;
    }
    for (const Cyl& c : *rows)
        if (!(letter == 'U' && std::string(c.name) == "C7"))
            n.add(c.name, cartesian(c));
    if (letter == 'T' && n.find("C7") < 0) {
        const Vec3 d = -(n.unit("C5", "C4") + n.unit("C5", "C6")).normalized();
        n.add("C7", n.at("C5") + 1.50 * d);
    }
}

void add_base_hydrogens(Nucleotide& n, char letter)
{
    switch (letter) {
    case 'A':
        n.ring_h("C8", "N7", "N9", 1.08);
        n.ring_h("C2", "N1", "N3", 1.08);
        n.amino("N6", "C6", "N1");
        break;
    case 'G':
        n.ring_h("C8", "N7", "N9", 1.08);
        n.ring_h("N1", "C2", "C6", 1.01);
        n.amino("N2", "C2", "N1");
        break;
    case 'C':
        n.ring_h("C5", "C4", "C6", 1.08);
        n.ring_h("C6", "C5", "N1", 1.08);
        n.amino("N4", "C4", "N3");
        break;
    default:
        n.ring_h("N3", "C2", "C4", 1.01);
        n.ring_h("C6", "C5", "N1", 1.08);
        if (letter == 'T')
            n.methyl("C7", "C5", "C4");
        else
            n.ring_h("C5", "C4", "C6", 1.08);
        break;
    }
}

// Nucleotide `letter` in the frame of form f: phosphate (with OP3 when
// first), sugar, O3' (the screw of the next-residue O3' one step back),
// base and hydrogens (HO3' when last).
Nucleotide nucleotide(char letter, bool ribose, const Form& f, bool first, bool last)
{
    Nucleotide n;
    for (const Cyl& c : f.phosphate)
        if (std::string(c.name) != "O3n")
            n.add(c.name, cartesian(c));
    const Cyl& o3n = f.phosphate.back();
    if (first)
        n.add("OP3", cartesian(o3n));
    for (const Cyl& c : f.sugar)
        if (ribose || std::string(c.name) != "O2'")
            n.add(c.name, cartesian(c));
    n.add("O3'", screw(cartesian(o3n), -1.0, f));
    add_base(n, letter, f);
    const std::string glyco = n.find("N9") >= 0 ? "N9" : "N1";
    n.methylene("C5'", "O5'", "C4'");
    n.methine("C4'", "C5'", "O4'", "C3'");
    n.methine("C3'", "C4'", "C2'", "O3'");
    n.methine("C1'", "O4'", "C2'", glyco);
    if (ribose) {
        n.methine("C2'", "C1'", "C3'", "O2'");
        n.hydroxyl("O2'", "C2'", "C3'");
    } else {
        n.methylene("C2'", "C1'", "C3'");
    }
    add_base_hydrogens(n, letter);
    if (last)
        n.hydroxyl("O3'", "C3'", "C4'");
    return n;
}

}  // namespace

bool NucBuilder::build_fibre_duplex(const QString& residues, int dnatype, int form, QString* why)
{
    QString seq;
    for (QChar ch : residues) {
        const char l = ch.toUpper().toLatin1();
        const bool ok = l == 'A' || l == 'G' || l == 'C' || (dnatype == DNA ? l == 'T' : l == 'U');
        if (!ok) {
            if (why)
                *why = QStringLiteral("The letter %1 has no Watson-Crick partner in %2: "
                                      "no double strand was built.")
                           .arg(ch)
                           .arg(dnatype == DNA ? QStringLiteral("DNA") : QStringLiteral("RNA"));
            return false;
        }
        seq += QChar(l);
    }
    if (seq.size() < 2) {
        if (why)
            *why = QStringLiteral("A double strand needs at least two residues.");
        return false;
    }
    const bool ribose = dnatype == RNA;
    // RNA is always built in the A form: on the B backbone (C2'-endo) its
    // O2' would stand 1.7 A from the next residue's phosphate oxygen.
    const Form& f = form == ALPHA || ribose ? form_a() : form_b();
    auto partner = [&](char l) {
        switch (l) {
        case 'A': return ribose ? 'U' : 'T';
        case 'G': return 'C';
        case 'C': return 'G';
        default: return 'A';
        }
    };
    const int nres = static_cast<int>(seq.size());
    // Strand 1 runs 5'->3' down the screw (residue k at -k steps); strand 2,
    // its dyad image, pairs residue by residue and runs the other way.
    for (int strand = 0; strand < 2; ++strand) {
        atom->increment_molecule();
        if (strand == 0)
            mol0 = atom->get_nmolecule();
        else
            mol1 = atom->get_nmolecule();
        ibotptr = atom->get_natom();
        for (int k = 0; k < nres; ++k) {
            const int pairIndex = strand == 0 ? k : nres - 1 - k;
            const char own = strand == 0 ? seq[pairIndex].toLatin1()
                                         : partner(seq[pairIndex].toLatin1());
            const Nucleotide n = nucleotide(own, ribose, f, k == 0, k == nres - 1);
            for (const Placed& a : n.atoms) {
                Vec3 p = a.p;
                if (strand == 1)
                    p = Vec3(p.x(), -p.y(), -p.z());
                p = screw(p, -pairIndex, f);
                atom->make_atom(a.element, p.x(), p.y(), p.z());
            }
        }
        perceive_new_atoms();
    }
    deoxy = !ribose;
    return true;
}

void NucBuilder::spread_hydrogen_pairs(int first)
{
    // Each hydrogen of a close hydrogen pair turns about its own atom, in the
    // plane of its bond and the other hydrogen, away from the other by up to
    // kMaxBend, in steps, until the two stand kClear apart.
    constexpr double kMaxBend = 12.0, kStep = 1.0, kClear = contacts::kHydrogenContact + 0.05;
    for (const contacts::Contact& c : contacts::find(*atom, first, atom->get_natom())) {
        if (atom->get_atomnum(c.i) != 1 || atom->get_atomnum(c.j) != 1)
            continue;
        const int ci = atom->get_iat(c.i, 0), cj = atom->get_iat(c.j, 0);
        if (ci < 0 || cj < 0)
            continue;
        const Vec3 hi0 = atom->get_coord(c.i), hj0 = atom->get_coord(c.j);
        auto bent = [&](int centre, const Vec3& from, const Vec3& other, double deg) {
            const Vec3 pc = atom->get_coord(centre);
            const Vec3 d = (from - pc).normalized();
            Vec3 u = from - other;
            u -= u.dot(d) * d;
            if (u.norm() < 1e-9)
                return from;
            u.normalize();
            const double t = deg * M_PI / 180.0;
            return Vec3(pc + (from - pc).norm() * (std::cos(t) * d + std::sin(t) * u));
        };
        for (double deg = kStep; deg <= kMaxBend + 1e-9; deg += kStep) {
            const Vec3 hi = bent(ci, hi0, hj0, deg), hj = bent(cj, hj0, hi0, deg);
            if ((hi - hj).norm() >= kClear || deg + kStep > kMaxBend + 1e-9) {
                atom->set_x(c.i, hi.x());
                atom->set_y(c.i, hi.y());
                atom->set_z(c.i, hi.z());
                atom->set_x(c.j, hj.x());
                atom->set_y(c.j, hj.y());
                atom->set_z(c.j, hj.z());
                break;
            }
        }
    }
}

QString NucBuilder::residue_name(int ia) const
{
    // A residue's atoms follow its phosphorus (the first residue's
    // 5'-terminal oxygen may come just before it).
    int residue = 0;
    for (int i = 0; i <= ia; ++i)
        residue += atom->get_molecule(i) == atom->get_molecule(ia) && atom->get_atomnum(i) == 15;
    const int s = strand_of(ia);
    return QStringLiteral("residue %1%2")
        .arg(std::max(residue, 1))
        .arg(s < 0 ? QString() : QStringLiteral(" of strand %1").arg(s + 1));
}

bool NucBuilder::build_duplex(const QString& residues, int dnatype, int form, QString* why,
                              QString* note)
{
    if (note)
        note->clear();
    // A duplex that is not paired, or whose atoms stand too close, is taken
    // away whole: the store is as it was before the build.
    const Atom::Saved before = atom->save_store();
    const int first = atom->get_natom();
    auto refuse = [&]() {
        atom->restore_store(before);
        return false;
    };
    const bool zed = dnatype != RNA && form == ZED;
    QString fitWhy;
    const bool built = zed ? build_double(residues, form, &fitWhy)
                           : build_fibre_duplex(residues, dnatype, form, &fitWhy);
    if (!built && !(zed && atom->get_natom() > first)) {
        if (why)
            *why = fitWhy;
        return refuse();
    }
    if (zed) {
        // Paired means every base-pair hydrogen bond shorter than
        // kZPairedHBond.
        int worstAt = -1;
        double worst = 0.0;
        for (int i = 0; i < nfixdis; ++i) {
            if (fixdis[static_cast<size_t>(i)] > 2.0)
                continue;  // phosphorus-phosphorus
            const int a = ifxstr[static_cast<size_t>(i)].first;
            const double r = atom->distjm(a, ifxstr[static_cast<size_t>(i)].second);
            if (r > worst) {
                worst = r;
                worstAt = a;
            }
        }
        if (!built || worst >= kZPairedHBond) {
            if (why)
                *why = QStringLiteral("The Z-form strands could not be paired: the base-pair "
                                      "hydrogen bond of %1 ends %2 Å long. Nothing was built.")
                           .arg(worstAt >= 0 ? residue_name(worstAt) : QStringLiteral("a residue"))
                           .arg(worst, 0, 'f', 2);
            return refuse();
        }
    }
    // The A-form fibre model keeps H2' of each residue 1.6 A from H8 or H6 of
    // the next: hydrogens that meet so are bent apart about their atoms.
    spread_hydrogen_pairs(first);
    const std::vector<contacts::Contact> close = contacts::find(*atom, first, atom->get_natom());
    if (!close.empty()) {
        if (why)
            *why = QStringLiteral("The %1 duplex was not built: %2.")
                       .arg(zed ? QStringLiteral("Z-form") : QStringLiteral("double-strand"))
                       .arg(contacts::describe(*atom, close, [this](int i) { return residue_name(i); }));
        return refuse();
    }
    if (dnatype == RNA && form != ALPHA && note)
        *note = QStringLiteral("Double-stranded RNA is built in the A form: on a %1 backbone "
                               "the 2'-oxygen meets the next residue's phosphate.")
                    .arg(form == ZED ? QStringLiteral("Z") : QStringLiteral("B"));
    return true;
}
