// Double helices from the fibre models: Watson-Crick pairing, helical steps,
// contacts, hydrogens against RDKit and the MMFF94 minimisation of each.

#include "builder/nucleic.h"
#include "calc_fixture.h"
#include "compute/strands.h"

#include "perception/atomType.h"

#include <gtest/gtest.h>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

using namespace nucleic;
using Vec3 = Eigen::Vector3d;

namespace {

// The C1' atoms of a molecule in store order: carbons with one N, one O,
// one C and one H.
std::vector<int> c1_primes(const Atom& a, int mol)
{
    std::vector<int> out;
    for (int i = 0; i < a.get_natom(); ++i) {
        if (a.get_molecule(i) != mol || a.get_atomnum(i) != 6)
            continue;
        int n = 0, o = 0, c = 0, h = 0;
        for (int j : neighbours(a, i)) {
            const int e = a.get_atomnum(j);
            n += e == 7;
            o += e == 8;
            c += e == 6;
            h += e == 1;
        }
        if (n == 1 && o == 1 && c == 1 && h == 1)
            out.push_back(i);
    }
    return out;
}

// For every atom, the pair (site index modulo npair) of the site nearest
// through the bonds; -1 for atoms no site reaches.
std::vector<int> nearest_site(const Atom& a, const std::vector<int>& sites, int npair)
{
    std::vector<int> label(static_cast<size_t>(a.get_natom()), -1);
    std::queue<int> q;
    for (size_t k = 0; k < sites.size(); ++k) {
        label[static_cast<size_t>(sites[k])] = static_cast<int>(k) % npair;
        q.push(sites[k]);
    }
    while (!q.empty()) {
        const int i = q.front();
        q.pop();
        for (int j : neighbours(a, i))
            if (label[static_cast<size_t>(j)] < 0) {
                label[static_cast<size_t>(j)] = label[static_cast<size_t>(i)];
                q.push(j);
            }
    }
    return label;
}

}  // namespace

TEST(Helix, FibreDuplexesPairStackAndHoldUnderMinimisation)
{
    const char* mixed = "GATCCGTAAGCTTGCAATCGGCTAGCATGACTGTCA";
    struct Case {
        int nbp, sugar, form;
        double riseLo, riseHi, twistLo, twistHi;
        bool minimise;
    };
    // RNA takes the A form whichever is asked: its O2' meets the next
    // phosphate on a B backbone.
    const Case cases[] = {
        {4, DNA, BETA, 3.2, 3.5, 32, 38, true},   {8, DNA, BETA, 3.2, 3.5, 32, 38, true},
        {12, DNA, BETA, 3.2, 3.5, 32, 38, true},  {24, DNA, BETA, 3.2, 3.5, 32, 38, false},
        {36, DNA, BETA, 3.2, 3.5, 32, 38, false}, {4, DNA, ALPHA, 2.6, 2.9, 31, 33, true},
        {12, DNA, ALPHA, 2.6, 2.9, 31, 33, true}, {24, DNA, ALPHA, 2.6, 2.9, 31, 33, false},
        {4, RNA, ALPHA, 2.6, 2.9, 31, 33, true},  {8, RNA, ALPHA, 2.6, 2.9, 31, 33, false},
        {12, RNA, ALPHA, 2.6, 2.9, 31, 33, true}, {36, RNA, ALPHA, 2.6, 2.9, 31, 33, false},
        {12, RNA, BETA, 2.6, 2.9, 31, 33, false},
    };
    for (const Case& c : cases) {
        QString seq = QString::fromLatin1(mixed).left(c.nbp);
        if (c.sugar == RNA)
            seq.replace(QLatin1Char('T'), QLatin1Char('U'));
        SCOPED_TRACE(seq.toStdString() + (c.form == ALPHA ? " A form" : " B form"));
        CalcFixture s;
        Atom& a = *s.atom;
        NucBuilder nb(&a);
        QString why;
        ASSERT_TRUE(nb.build_fibre_duplex(seq, c.sugar, c.form, &why)) << why.toStdString();
        a.typer->type();
        const int natom = a.get_natom();

        // Watson-Crick hydrogen bonds: between the bases of each pair, the
        // N/O pairs within 3.3 A are two per A-T (A-U) and three per G-C
        // pair, each 2.7-3.1 A.
        const std::vector<int> s1 = c1_primes(a, nb.mol0), s2 = c1_primes(a, nb.mol1);
        ASSERT_EQ(s1.size(), size_t(c.nbp));
        ASSERT_EQ(s2.size(), size_t(c.nbp));
        std::vector<int> sites = s1;
        sites.insert(sites.end(), s2.rbegin(), s2.rend());
        const std::vector<int> pairOf = nearest_site(a, sites, c.nbp);
        std::vector<int> found(size_t(c.nbp), 0);
        double shortest = 99, longest = 0;
        for (int i = 0; i < natom; ++i) {
            if (a.get_molecule(i) != nb.mol0 || (a.get_atomnum(i) != 7 && a.get_atomnum(i) != 8))
                continue;
            for (int j = 0; j < natom; ++j) {
                if (a.get_molecule(j) != nb.mol1 || pairOf[size_t(j)] != pairOf[size_t(i)] ||
                    (a.get_atomnum(j) != 7 && a.get_atomnum(j) != 8))
                    continue;
                const double d = a.distjm(i, j);
                if (d >= 3.3)
                    continue;
                ++found[size_t(pairOf[size_t(i)])];
                shortest = std::min(shortest, d);
                longest = std::max(longest, d);
            }
        }
        for (int k = 0; k < c.nbp; ++k) {
            const QChar ch = seq[k];
            EXPECT_EQ(found[size_t(k)], (ch == 'G' || ch == 'C') ? 3 : 2) << "pair " << k + 1;
        }
        // The fibre coordinates carry two decimals: 2.695 rounds to 2.70.
        EXPECT_GE(shortest, 2.695);
        EXPECT_LE(longest, 3.1);

        // Helical steps from the C1'-C1' vectors of successive pairs.
        std::vector<Vec3> v, m;
        for (int k = 0; k < c.nbp; ++k) {
            const Vec3 p = a.get_coord(s1[size_t(k)]), q = a.get_coord(s2[size_t(c.nbp - 1 - k)]);
            v.push_back(q - p);
            m.push_back(0.5 * (p + q));
        }
        Vec3 axis = Vec3::Zero();
        for (int k = 0; k + 2 < c.nbp; ++k)
            axis += (v[size_t(k + 1)] - v[size_t(k)]).cross(v[size_t(k + 2)] - v[size_t(k + 1)]);
        axis.normalize();
        if ((m.back() - m.front()).dot(axis) < 0)
            axis = -axis;
        for (int k = 0; k + 1 < c.nbp; ++k) {
            const double rise = (m[size_t(k + 1)] - m[size_t(k)]).dot(axis);
            const Vec3 p = v[size_t(k)] - v[size_t(k)].dot(axis) * axis;
            const Vec3 q = v[size_t(k + 1)] - v[size_t(k + 1)].dot(axis) * axis;
            const double twist =
                std::atan2(p.cross(q).dot(axis), p.dot(q)) * 180.0 / M_PI;
            EXPECT_GE(rise, c.riseLo) << "step " << k + 1;
            EXPECT_LE(rise, c.riseHi) << "step " << k + 1;
            // Positive: a right-handed helix.
            EXPECT_GE(twist, c.twistLo) << "step " << k + 1;
            EXPECT_LE(twist, c.twistHi) << "step " << k + 1;
        }

        // No heavy atoms nearer than 2.5 A unless within two bonds of each
        // other.
        int clashes = 0;
        for (int i = 0; i < natom; ++i) {
            if (a.get_atomnum(i) <= 1)
                continue;
            std::vector<int> d;
            for (int j = i + 1; j < natom; ++j) {
                if (a.get_atomnum(j) <= 1 || a.distjm(i, j) >= 2.5)
                    continue;
                if (d.empty())
                    d = graph_distances(a, i, 3);
                if (d[size_t(j)] < 0 || d[size_t(j)] >= 3) {
                    if (++clashes < 5)
                        ADD_FAILURE() << "atoms " << i + 1 << " and " << j + 1 << " "
                                      << a.distjm(i, j) << " A apart";
                }
            }
        }
        EXPECT_EQ(clashes, 0);
        // Hydrogens where RDKit places them on the same heavy atoms (every
        // nucleotide of the longer helices is one of the shorter ones'
        // placed by the screw; the molfile holds at most 999 atoms).
        if (natom <= 999) {
            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/duplex.mol";
            write_store_molfile(a, path);
            const std::string out =
                run_rdkit("rdkit_h_places.py", {QString::fromStdString(path)});
            ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
            std::istringstream in(out);
            double worst = 99;
            int count = 0, where = 0;
            in >> worst >> count >> where;
            EXPECT_LT(worst, 0.1) << "worst at molfile atom " << where;
            EXPECT_GT(count, 10 * c.nbp);
        }

        if (!c.minimise)
            continue;
        // The minimisation in vacuum: with the phosphate charges unscreened
        // (dielectric 1) the paired strands are no minimum. The two
        // polyanions push each other away, the base pairs open and the
        // electrostatic energy falls by 130-360 kcal/mol per pair, whatever
        // the start (a restrained relaxation first leaves nearly as much); RDKit's
        // MMFF94, the strands' interactions included, falls by over 100 per
        // pair too from the same coordinates. The rest of the
        // energy, the fibre geometry against MMFF94's (its van der Waals
        // contacts above all), falls by less than 60 kcal/mol per pair (a
        // base placed into another gives far more).
        const double before = s.energy();
        ASSERT_FALSE(std::isnan(before));
        const double eleBefore = s.electrostatic;
        s.compute->do_minimize();
        const double after = s.energy();
        const double eleAfter = s.electrostatic;
        const double rest = ((before - eleBefore) - (after - eleAfter)) / c.nbp;
        std::printf("%s %s %d bp: MMFF94 %.1f -> %.1f kcal/mol, %.1f per pair besides the "
                    "electrostatics\n",
                    c.sugar == DNA ? "DNA" : "RNA", c.form == ALPHA ? "A" : "B", c.nbp, before,
                    after, rest);
        RecordProperty("non_electrostatic_drop_per_pair_" + std::to_string(c.nbp) +
                           (c.form == ALPHA ? "A" : "B") + (c.sugar == DNA ? "DNA" : "RNA"),
                       std::to_string(rest));
        EXPECT_LT(rest, 60.0);
    }
}

TEST(Helix, FibreDuplexEnergiesAgreeWithRdkitMmff94)
{
    // The MMFF94 energy of a built duplex, term by term, against RDKit's on
    // the same coordinates, with the strands' interactions with each other
    // and a dielectric of 1: the charges of the phosphates included.
    struct Case {
        const char* seq;
        int sugar, form;
    } const cases[] = {{"GATC", DNA, BETA}, {"GAUC", RNA, ALPHA}, {"CGTACA", DNA, ALPHA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seq);
        CalcFixture s;
        Atom& a = *s.atom;
        NucBuilder nb(&a);
        ASSERT_TRUE(nb.build_fibre_duplex(c.seq, c.sugar, c.form, nullptr));
        a.typer->type();
        ASSERT_TRUE(s.compute->setup_calculation());
        s.compute->gradient();
        Derivs* d = const_cast<Derivs*>(s.compute->get_derivs());
        const double ours[] = {d->estr, d->ebend, d->estrbnd, d->eopb, d->etor,
                               d->evdw + d->e14, d->eu};
        double net = 0.0;
        for (int i = 0; i < a.get_natom(); ++i)
            net += a.get_charge(i);
        s.compute->end_calculation();
        // The phosphates go to RDKit as the store holds them: one P=O and
        // the anionic oxygens with their formal charges.
        std::vector<int> formal(static_cast<size_t>(a.get_natom()), 0);
        for (int i = 0; i < a.get_natom(); ++i)
            formal[static_cast<size_t>(i)] = a.get_formal_charge(i);
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/duplex.mol";
        write_store_molfile(a, path, &formal);
        const std::string out = run_rdkit("rdkit_mmff_terms.py", {QString::fromStdString(path)});
        ASSERT_EQ(out.rfind("ERROR", 0), std::string::npos) << out;
        std::istringstream in(out);
        int rdNet = 0;
        in >> rdNet;
        EXPECT_NEAR(net, rdNet, 1e-6);
        const char* names[] = {"bond", "angle", "stretch-bend", "out-of-plane", "torsion",
                               "van der Waals", "electrostatic"};
        for (int t = 0; t < 7; ++t) {
            double theirs = NAN;
            in >> theirs;
            ASSERT_FALSE(in.fail()) << out;
            EXPECT_NEAR(ours[t], theirs, 0.02 + 1e-4 * std::fabs(theirs)) << names[t];
        }
    }
}

TEST(Helix, LettersWithoutPartnerBuildNothing)
{
    struct Case {
        const char* seq;
        int sugar;
    } const cases[] = {{"ATXG", DNA}, {"AUGC", DNA}, {"ATGC", RNA}, {"A", DNA}};
    for (const Case& c : cases) {
        BuildFixture s;
        NucBuilder nb(s.atom.get());
        QString why;
        EXPECT_FALSE(nb.build_fibre_duplex(c.seq, c.sugar, BETA, &why)) << c.seq;
        EXPECT_FALSE(why.isEmpty()) << c.seq;
        EXPECT_EQ(s.atom->get_natom(), 0) << c.seq;
    }
}

TEST(Helix, BuildDoubleTakesRnaInTheAForm)
{
    // Successive phosphorus atoms of a strand stand about 5.7 A apart in the
    // A form and about 6.5-7 A in the B form.
    struct Case {
        const char* seq;
        int sugar, form;
        double pLo, pHi;
        bool note;
    } const cases[] = {
        {"GAUCCGUA", RNA, ALPHA, 5.4, 6.0, false},
        {"GAUCCGUA", RNA, BETA, 5.4, 6.0, true},
        {"GAUCCGUA", RNA, ZED, 5.4, 6.0, true},
        {"GATCCGTA", DNA, ALPHA, 5.4, 6.0, false},
        {"GATCCGTA", DNA, BETA, 6.3, 7.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seq) + " form " + std::to_string(c.form));
        BuildFixture s;
        Atom& a = *s.atom;
        NucBuilder nb(&a);
        QString why, note = QStringLiteral("left over");
        ASSERT_TRUE(nb.build_duplex(c.seq, c.sugar, c.form, &why, &note)) << why.toStdString();
        EXPECT_EQ(!note.isEmpty(), c.note) << note.toStdString();
        if (c.note) {
            EXPECT_TRUE(note.startsWith("Double-stranded RNA is built in the A form"))
                << note.toStdString();
        }
        int oxygens2 = 0;
        std::vector<int> p;
        for (int i = 0; i < a.get_natom(); ++i) {
            if (a.get_atomnum(i) == 15 && a.get_molecule(i) == nb.mol0)
                p.push_back(i);
            // O2': an oxygen on a carbon of the sugar ring's C1'-C2'.
            if (a.get_atomnum(i) == 8 && neighbours(a, i).size() == 2) {
                int hc = 0;
                for (int j : neighbours(a, i))
                    hc += a.get_atomnum(j) == 1 ? 10 : a.get_atomnum(j) == 6 ? 1 : 0;
                oxygens2 += hc == 11;
            }
        }
        ASSERT_GE(p.size(), 4u);
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const double d = a.distjm(p[k], p[k + 1]);
            EXPECT_GE(d, c.pLo) << "P " << k + 1;
            EXPECT_LE(d, c.pHi) << "P " << k + 1;
        }
        // Hydroxyl oxygens on carbon: O2' of every residue for RNA, the
        // 3' and 5' ends' only for DNA.
        if (c.sugar == RNA)
            EXPECT_GE(oxygens2, 16);
        else
            EXPECT_LE(oxygens2, 4);
    }
}

TEST(Helix, SavedNucleicAcidsReadBackAsBuiltWithTheirPhosphateCharges)
{
    // Written as the program saves them, every nucleotide, strand and duplex
    // is read by RDKit and Open Babel with no hydrogen to add, and with a
    // charge of -1 per phosphate and -1 more per 5'-terminal phosphate.
    enum Kind { Single, Strand, Duplex };
    struct Case {
        Kind kind;
        const char* seq;
        int sugar, form;
    } const cases[] = {
        {Single, "G", DNA, BETA},     {Strand, "ATGC", DNA, BETA},  {Strand, "AUGC", RNA, ALPHA},
        {Strand, "GCGC", DNA, ZED},   {Duplex, "GATC", DNA, BETA},  {Duplex, "GATCCGTAAGCT", DNA, ALPHA},
        {Duplex, "GAUC", RNA, ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.seq) + " form " + std::to_string(c.form));
        CalcFixture s;
        Atom& a = *s.atom;
        NucBuilder nb(&a);
        const int n = static_cast<int>(std::strlen(c.seq));
        int strands = 1;
        if (c.kind == Single) {
            a.increment_molecule();
            nb.build_one_residue(letter_code(QLatin1Char(c.seq[0]), c.sugar), c.sugar, c.form);
        } else if (c.kind == Strand) {
            a.increment_molecule();
            nb.build_one_strand(QString::fromLatin1(c.seq), c.sugar, c.form);
        } else {
            ASSERT_TRUE(nb.build_fibre_duplex(QString::fromLatin1(c.seq), c.sugar, c.form, nullptr));
            strands = 2;
        }
        a.typer->type();
        int stored = 0;
        for (int i = 0; i < a.get_natom(); ++i)
            stored += a.get_formal_charge(i);
        const int want = -strands * (n + 1);
        EXPECT_EQ(stored, want);
        const std::string path = s.dir.filePath("saved.sdf").toStdString();
        ASSERT_TRUE(s.finfo->write_sdf(path));
        const std::string out = run_rdkit("read_back_counts.py", {QString::fromStdString(path)});
        int rdRead = 0, rdFull = 0, rdCharge = 0, obRead = 0, obFull = 0, obCharge = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d %d %d %d", &rdRead, &rdFull, &rdCharge,
                              &obRead, &obFull, &obCharge),
                  6)
            << out;
        EXPECT_EQ(rdRead, a.get_natom());
        EXPECT_EQ(rdFull, a.get_natom());
        EXPECT_EQ(rdCharge, want);
        EXPECT_EQ(obRead, a.get_natom());
        EXPECT_EQ(obFull, a.get_natom());
        EXPECT_EQ(obCharge, want);
    }
}

TEST(Helix, MinimisingChargedStrandsWithoutSolventIsToldFirst)
{
    // Two strands of -5 each, at a dielectric of 1 without GB/SA, are said
    // to separate; under GB/SA, at a higher dielectric or with one strand
    // alone there is nothing to say.
    CalcFixture s;
    NucBuilder nb(s.atom.get());
    s.atom->increment_molecule();
    nb.build_one_strand(QStringLiteral("GATC"), DNA, BETA);
    s.atom->typer->type();
    ForceField& f = *s.ff;
    f.set_use_gbsa(0);
    f.dielec = 1.0;
    EXPECT_TRUE(charged_strands_in_vacuum(*s.atom, f).isEmpty());
    ASSERT_TRUE(nb.build_fibre_duplex(QStringLiteral("GATC"), DNA, BETA, nullptr));
    s.atom->typer->type();
    const QString said = charged_strands_in_vacuum(*s.atom, f);
    EXPECT_TRUE(said.contains(QLatin1String("3 molecules"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("-15"))) << said.toStdString();
    f.set_use_gbsa(1);
    EXPECT_TRUE(charged_strands_in_vacuum(*s.atom, f).isEmpty());
    f.set_use_gbsa(0);
    f.dielec = 4.0;
    EXPECT_TRUE(charged_strands_in_vacuum(*s.atom, f).isEmpty());
}
