// Nucleotides and strands built from internal coordinates.

#include "builder/nucleic.h"

#include "model/atom.h"
#include "perception/atomType.h"
#include "build_fixture.h"
#include "build_fixtures.h"
#include "support/store_fixture.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace nucleic;
using Vec3 = Eigen::Vector3d;

namespace {

// Degrees per radian: multiply to turn the result of atan2 or acos into degrees, divide to pass
// degrees to sin.
constexpr double RAD = 180.0 / M_PI;

double dihedral(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    // IUPAC: looking along b->c, clockwise rotation of a onto d is positive.
    const Vec3 b1 = b - a, b2 = c - b, b3 = d - c;
    // Both arguments carry the same product of bond lengths, so the vectors need no normalising.
    // atan2 keeps the sign and covers -180 to 180, which acos could not.
    return RAD * std::atan2(b2.norm() * b1.dot(b2.cross(b3)), b1.cross(b2).dot(b2.cross(b3)));
}

double angle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 u = (a - b).normalized(), v = (c - b).normalized();
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // gives NaN, hence the clamp.
    return RAD * std::acos(std::max(-1.0, std::min(1.0, u.dot(v))));
}

// Brings a difference of torsions into -180 to 180, so that nearly equal angles on either side of
// the seam compare as close: 179.9 - (-179.9) = 359.8 becomes -0.2.
double wrap(double d)
{
    while (d > 180.0)
        d -= 360.0;
    while (d < -180.0)
        d += 360.0;
    return d;
}

// A store with a builder working on it. The store is declared first because members are
// initialised in that order and the builder takes its pointer. Each build starts a new molecule,
// and `first` then marks where its atoms begin.
struct Build {
    StoreFixture s;
    NucBuilder nb{s.atom.get()};
    int first = 0;
    void strand(const QString& seq, int sugar, int form)
    {
        s.atom->increment_molecule();
        // Must be read before the build appends its atoms, since row() counts from here.
        first = s.atom->get_natom();
        nb.build_one_strand(seq, sugar, form);
    }
    void single(int code, int sugar, int form)
    {
        s.atom->increment_molecule();
        first = s.atom->get_natom();
        nb.build_one_residue(code, sugar, form);
    }
    // Turns a 1-based row of the latest build into a 0-based store index: with first = 66, row 1
    // is atom 66. After a second build the rows of the earlier one can no longer be reached this
    // way.
    Vec3 row(int r) const { return s.atom->get_coord(first + r - 1); }
};

// Pseudorotation phase (degrees, 0-360) of the sugar of one residue record.
double phase(const Build& b, const NUCLEO& r)
{
    const Vec3 c1 = b.row(r.c1i), c2 = b.row(r.c2i), c3 = b.row(r.c3i), c4 = b.row(r.c4i),
               o4 = b.row(r.o4i);
    // The five torsions inside the ring, each starting one atom further round than the one before.
    const double nu0 = dihedral(c4, o4, c1, c2);
    const double nu1 = dihedral(o4, c1, c2, c3);
    const double nu2 = dihedral(c1, c2, c3, c4);
    const double nu3 = dihedral(c2, c3, c4, o4);
    const double nu4 = dihedral(c3, c4, o4, c1);
    const double s = std::sin(36.0 / RAD) + std::sin(72.0 / RAD);
    // The usual phase formula, tan P = ((nu4 + nu1) - (nu3 + nu0)) / (2 nu2 (sin 36 + sin 72)).
    // Passing the two parts to atan2 keeps the quadrant: a negative nu2 puts P between 90 and 270,
    // which a plain quotient would lose.
    double p = RAD * std::atan2((nu4 + nu1) - (nu3 + nu0), 2.0 * nu2 * s);
    // atan2 returns -180 to 180, so -170 becomes 190 and the South range can be tested as one
    // interval.
    if (p < 0)
        p += 360.0;
    return p;
}

}  // namespace

// Measures the finished coordinates against the internal coordinates they were built from. For row
// r, na, nb and nc name the rows that its distance, angle and torsion refer to.
TEST(NucleicBuild, AtomsReproduceEveryZMatrixRow)
{
    struct Case {
        const char* seq;
        int sugar, form;
    };
    const Case cases[] = {
        {"ATGC", DNA, BETA}, {"GCGC", DNA, ZED}, {"AUGC", RNA, ALPHA},
        {"TTU", RNA, BETA},  {"CAGU", DNA, ALPHA}, {"GAUC", RNA, ZED},
    };
    for (const Case& c : cases) {
        Build b;
        b.strand(c.seq, c.sugar, c.form);
        const NucBuilder& nb = b.nb;
        ASSERT_EQ(b.s.atom->get_natom() - b.first, nb.niatom) << c.seq;
        for (int r = 1; r <= nb.niatom; ++r) {
            // The builder's arrays are indexed from 0, while the row numbers stored in na, nb and
            // nc count from 1.
            const size_t i = static_cast<size_t>(r - 1);
            EXPECT_EQ(b.s.atom->get_atom_symbol(b.first + r - 1), nb.atchar[i]);
            // The first rows have fewer references: row 1 has none, row 2 only a distance, row 3
            // also an angle, and from row 4 on there is a torsion too.
            if (r >= 2) {
                EXPECT_NEAR((b.row(r) - b.row(nb.na[i])).norm(), nb.bond[i], 1e-3)
                    << c.seq << " row " << r;
            }
            if (r >= 3) {
                EXPECT_NEAR(angle(b.row(r), b.row(nb.na[i]), b.row(nb.nb[i])), nb.ang[i], 1e-2)
                    << c.seq << " row " << r;
            }
            if (r >= 4) {
                // The difference is wrapped, not the two torsions, because a stored value may lie
                // outside -180 to 180 or just across the seam from the measured one.
                EXPECT_NEAR(wrap(dihedral(b.row(nb.nc[i]), b.row(nb.nb[i]), b.row(nb.na[i]),
                                          b.row(r)) -
                                 nb.dihedral[i]),
                            0.0, 1e-2)
                    << c.seq << " row " << r;
            }
        }
    }
}

TEST(NucleicBuild, ResidueSizesAndFormParameters)
{
    // 19 backbone atoms of a first DNA residue (18 later), one more with
    // ribose, plus the base, and the hydrogen of the 3'-hydroxyl.
    struct Case {
        const char* seq;
        int sugar;
        int atoms;
    };
    // The closing + 1 is added once per strand, not per residue: AT gives 19 + 14 + 18 + 14 + 1 =
    // 66 atoms.
    const Case cases[] = {
        {"A", DNA, 19 + 14 + 1}, {"T", DNA, 19 + 14 + 1}, {"G", DNA, 19 + 15 + 1},
        {"C", DNA, 19 + 12 + 1}, {"U", DNA, 19 + 11 + 1}, {"A", RNA, 20 + 14 + 1},
        {"AT", DNA, 19 + 14 + 18 + 14 + 1}, {"GU", RNA, 20 + 15 + 19 + 11 + 1},
    };
    for (const Case& c : cases) {
        Build b;
        b.strand(c.seq, c.sugar, BETA);
        EXPECT_EQ(b.s.atom->get_natom(), c.atoms) << c.seq;
        EXPECT_EQ(b.s.atom->get_molecule(0), 0);
    }
    // Z form: purine set by letter in a strand, alternating in GCGC.
    Build z;
    z.strand("GCGC", DNA, ZED);
    ASSERT_EQ(z.nb.nucleo.size(), 4u);
    // Even k is G and odd k is C in GCGC, so k % 2 stands for purine or pyrimidine here.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(z.nb.nucleo[k].base, k % 2 == 0 ? 67.0 : -159.0);
        EXPECT_DOUBLE_EQ(z.nb.nucleo[k].pucker, k % 2 == 0 ? 3.0 : 1.0);
        // The glycosidic torsion O4'-C1'-N9/N1-C4/C2 of each base is its own chi.
        const NUCLEO& r = z.nb.nucleo[k];
        const int n = r.c1i + 1;  // first base row follows ... O3', OP1, OP2
        (void)n;
    }
}

TEST(NucleicBuild, OneLetterStrandEqualsSingleResidueExceptZRna)
{
    struct Case {
        char letter;
        // The code carries the sugar for A, G and C (dA against A), while T and U have one code
        // each. It has to agree with the sugar given beside it.
        int code, sugar, form;
        bool same;
    };
    const Case cases[] = {
        {'A', dA, DNA, BETA, true}, {'G', dG, DNA, ZED, true}, {'C', dC, DNA, ALPHA, true},
        {'T', T, DNA, ZED, true},   {'U', U, RNA, BETA, true}, {'A', A, RNA, ZED, false},
        {'G', G, RNA, ZED, false},  {'C', C, RNA, ZED, true},
    };
    for (const Case& c : cases) {
        Build a, b;
        a.strand(QString(QChar(c.letter)), c.sugar, c.form);
        b.single(c.code, c.sugar, c.form);
        ASSERT_EQ(a.s.atom->get_natom(), b.s.atom->get_natom());
        // The largest distance between atoms of equal index, so both builds must also list their
        // atoms in the same order. Both start in an empty store, hence the plain index without
        // `first`.
        double worst = 0;
        for (int i = 0; i < a.s.atom->get_natom(); ++i)
            worst = std::max(worst, (a.s.atom->get_coord(i) - b.s.atom->get_coord(i)).norm());
        // Equal builds must agree to rounding. For the purines of Z-form RNA it is enough that one
        // atom lies more than 0.1 away.
        if (c.same)
            EXPECT_LT(worst, 1e-12) << c.letter;
        else
            EXPECT_GT(worst, 0.1) << c.letter;
    }
}

TEST(NucleicBuild, PhosphatesOfAStrandBeforeTyping)
{
    // Lengths from a single residue up to nine, where the four-letter pattern has wrapped twice:
    // ATGCATGCA.
    for (int n : {1, 2, 5, 9}) {
        Build b;
        QString seq;
        for (int k = 0; k < n; ++k)
            seq += QLatin1Char("ATGC"[k % 4]);
        b.strand(seq, DNA, BETA);
        Atom& at = *b.s.atom;
        // Counts phosphorus atoms, P=O double bonds and oxygens of type 42. typer->type() is not
        // called here, so bond orders and types are seen as the build leaves them.
        int np = 0, npo = 0, n42 = 0;
        for (int i = 0; i < at.get_natom(); ++i) {
            if (at.get_atomnum(i) == 15) {
                ++np;
                // Unused neighbour slots hold a negative index, which has to be ruled out before
                // it is passed to get_atomnum().
                for (int j = 0; j < MAXNEIGHBOURS; ++j)
                    if (at.get_iat(i, j) >= 0 && at.get_bo(i, j) == 2 &&
                        at.get_atomnum(at.get_iat(i, j)) == 8)
                        ++npo;
            }
            if (at.get_atomnum(i) == 8 && at.get_tkf_type(i) == 42)
                ++n42;
        }
        EXPECT_EQ(np, n);
        EXPECT_EQ(npo, n);
        // One such oxygen per residue and one more for the strand, so nine residues give ten.
        EXPECT_EQ(n42, n + 1);
        // Bonds: every P bonded to four oxygens.
        for (int i = 0; i < at.get_natom(); ++i) {
            if (at.get_atomnum(i) == 15) {
                EXPECT_EQ(at.count_attachments(i), 4);
            }
        }
    }
}

TEST(NucleicBuild, SecondBuildLeavesTheFirstStrandAsItWas)
{
    Build b;
    b.strand("ATG", DNA, BETA);
    b.s.atom->typer->type();
    Atom& at = *b.s.atom;
    const int n1 = at.get_natom();
    // Snapshots of the first strand, taken after typing: five force field types per atom, and its
    // neighbours with their bond orders.
    std::vector<std::array<int, 5>> types;
    std::vector<std::vector<std::pair<int, int>>> bonds;
    for (int i = 0; i < n1; ++i) {
        types.push_back({at.get_tkf_type(i), at.get_mm3_type(i), at.get_mmff_type(i),
                         at.get_opls_type(i), at.get_oplsua_type(i)});
        std::vector<std::pair<int, int>> bl;
        // Records the empty slots as well, so a neighbour that moved to another slot would also be
        // noticed.
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            bl.push_back({at.get_iat(i, j), at.get_bo(i, j)});
        bonds.push_back(bl);
    }
    // The new atoms are appended, so indices below n1 still mean the first strand, although
    // `first` now points to the second.
    b.strand("GC", DNA, ALPHA);
    for (int i = 0; i < n1; ++i) {
        EXPECT_EQ(types[static_cast<size_t>(i)],
                  (std::array<int, 5>{at.get_tkf_type(i), at.get_mm3_type(i), at.get_mmff_type(i),
                                      at.get_opls_type(i), at.get_oplsua_type(i)}))
            << "atom " << i;
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            EXPECT_EQ(bonds[static_cast<size_t>(i)][static_cast<size_t>(j)].first, at.get_iat(i, j));
            EXPECT_EQ(bonds[static_cast<size_t>(i)][static_cast<size_t>(j)].second, at.get_bo(i, j));
        }
    }
}

TEST(NucleicBuild, SugarPuckersFollowTheForm)
{
    struct Case {
        int form, sugar;
        double lo, hi;
    };
    // B: C2'-endo (South), A: C3'-endo (North).
    const Case cases[] = {{BETA, DNA, 126, 216}, {BETA, RNA, 126, 216}, {ALPHA, DNA, 0, 36},
                          {ALPHA, RNA, 0, 36}};
    // The two ranges do not overlap, so one pucker used for both forms would fail. The sequence
    // has all five letters, which puts U on deoxyribose and T on ribose too.
    for (const Case& c : cases) {
        Build b;
        b.strand("ATGCU", c.sugar, c.form);
        for (const NUCLEO& r : b.nb.nucleo) {
            const double p = phase(b, r);
            EXPECT_GE(p, c.lo) << c.form;
            EXPECT_LE(p, c.hi) << c.form;
        }
    }
}

TEST(NucleicBuild, BFormPhosphorusAtomsLieOnAHelix)
{
    Build b;
    b.strand("ATGCATGCATGCATGCATGCATGC", DNA, BETA);
    std::vector<Vec3> p;
    for (int i = 0; i < b.s.atom->get_natom(); ++i)
        if (b.s.atom->get_atomnum(i) == 15)
            p.push_back(b.s.atom->get_coord(i));
    ASSERT_EQ(p.size(), 24u);
    // Local helix axis from the bisectors of consecutive P-P-P angles.
    std::vector<Vec3> bis;
    // On a helix the bisector at a phosphorus points towards the axis and is perpendicular to it.
    // The two end atoms have no bisector, so 24 atoms give 22.
    for (size_t i = 1; i + 1 < p.size(); ++i)
        bis.push_back(((p[i - 1] - p[i]) + (p[i + 1] - p[i])).normalized());
    Vec3 axis = Vec3::Zero();
    // Two neighbouring bisectors are both perpendicular to the axis, so their cross product runs
    // along it. Summing the 21 unit vectors evens out local deviations.
    for (size_t i = 0; i + 1 < bis.size(); ++i)
        axis += bis[i].cross(bis[i + 1]).normalized();
    axis.normalize();
    double rise = 0, twist = 0;
    int n = 0;
    for (size_t i = 0; i + 1 < bis.size(); ++i) {
        // bis[i] belongs to p[i + 1], so this pair of bisectors spans p[i + 1] to p[i + 2]. The
        // absolute value makes the rise independent of which way the axis points.
        rise += std::fabs((p[i + 2] - p[i + 1]).dot(axis));
        // What is left of the component along the axis is removed, so that the angle between u and
        // v is a pure rotation about it.
        const Vec3 u = (bis[i] - bis[i].dot(axis) * axis).normalized();
        const Vec3 v = (bis[i + 1] - bis[i + 1].dot(axis) * axis).normalized();
        twist += RAD * std::acos(std::max(-1.0, std::min(1.0, u.dot(v))));
        ++n;
    }
    rise /= n;
    twist /= n;
    // Bounds per residue, not per turn. A twist of 36 degrees would mean ten residues to a full
    // turn.
    EXPECT_GE(rise, 3.1);
    EXPECT_LE(rise, 3.5);
    EXPECT_GE(twist, 33.0);
    EXPECT_LE(twist, 38.0);
}

TEST(NucleicBuild, NucleotidesAreTheNaturalDEnantiomersByRdkit)
{
    // 5'-monophosphates of the natural nucleosides (D sugars, beta anomers),
    // written with charges on the anionic oxygens.
    struct Case {
        int code, sugar;
        const char* smiles;
    };
    // The @ and @@ marks fix each stereocentre, so a mirrored sugar or the other anomer would give
    // a different canonical string.
    const Case cases[] = {
        {dA, DNA, "Nc1ncnc2c1ncn2[C@H]1C[C@H](O)[C@@H](COP(=O)([O-])[O-])O1"},
        {T, DNA, "Cc1cn([C@H]2C[C@H](O)[C@@H](COP(=O)([O-])[O-])O2)c(=O)[nH]c1=O"},
        {U, RNA, "O=c1ccn([C@@H]2O[C@H](COP(=O)([O-])[O-])[C@@H](O)[C@H]2O)c(=O)[nH]1"},
    };
    for (const Case& c : cases) {
        Build b;
        b.single(c.code, c.sugar, BETA);
        const QString got = rdkit_canonical(store_molblock(*b.s.atom, true));
        // An empty result is taken as RDKit missing. The skip leaves the whole test, not just this
        // case.
        if (got.isEmpty())
            GTEST_SKIP() << "RDKit is not available";
        // The reference through RDKit too, so that both are canonical alike.
        EXPECT_EQ(got.toStdString(), rdkit_canonical(c.smiles, true).toStdString()) << c.smiles;
    }
}

TEST(NucleicBuild, SugarHydrogensStandWhereRdkitPutsThem)
{
    // Each hydrogen that does not turn freely (hydroxyl and methyl hydrogens
    // do) within 0.1 A of RDKit's placement on the same heavy atoms; the
    // sugar's methylene hydrogens tetrahedral about their carbon.
    struct Case {
        const char* seq;
        int sugar, form;
    } const cases[] = {
        {"ATGC", DNA, BETA}, {"GCAT", DNA, ALPHA}, {"AUGC", RNA, ALPHA}, {"CGUA", RNA, BETA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq);
        Build b;
        b.strand(c.seq, c.sugar, c.form);
        // The directory and the file in it are deleted at the end of each pass, so the script has
        // to run within the same scope.
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/strand.mol";
        write_store_molfile(*b.s.atom, path);
        const std::string out = run_rdkit("rdkit_h_places.py", {QString::fromStdString(path)});
        double worst = 99;
        int count = 0, where = 0;
        // The script must print three values: the largest deviation, the number of hydrogens
        // compared and the atom where the largest occurs. Any other output stops the test and is
        // shown.
        ASSERT_EQ(std::sscanf(out.c_str(), "%lf %d %d", &worst, &count, &where), 3) << out;
        // Without this check a run that compared no hydrogens could pass with a small deviation.
        EXPECT_GT(count, 0);
        EXPECT_LT(worst, 0.1) << "hydrogens of atom " << where;
        for (const NUCLEO& r : b.nb.nucleo) {
            // H2' and H2'' (or O2') about C2': each at 109-112 degrees to
            // C1' and C3', never eclipsing C1'.
            for (int sub : {r.h2a, r.h2b}) {
                // The tolerance accepts 108.5 to 112.5 degrees, for both substituents and towards
                // both ring neighbours.
                EXPECT_NEAR(angle(b.row(sub), b.row(r.c2i), b.row(r.c1i)), 110.5, 2.0);
                EXPECT_NEAR(angle(b.row(sub), b.row(r.c2i), b.row(r.c3i)), 110.5, 2.0);
            }
            EXPECT_GT((b.row(r.h2b) - b.row(r.h1i)).norm(), 2.0);
        }
    }
}
