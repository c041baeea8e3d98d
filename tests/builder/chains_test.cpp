// Peptides and sugar chains from the templates, checked against RDKit's
// reading of the built molecules.

#include "builder/read_templates.h"
#include "build_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int NA = 0x8000000, CA = 0x10000000, CC = 0x20000000, OC = 0x40000000;

std::vector<int> marked(const Atom& a, int mark)
{
    std::vector<int> v;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_flags(i) & mark)
            v.push_back(i);
    return v;
}

double wrap(double d)
{
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    return d;
}

void expect_one_molecule(const Atom& a)
{
    for (int i = 0; i < a.get_natom(); ++i)
        EXPECT_EQ(a.get_molecule(i), a.get_molecule(0)) << i;
}

void expect_smiles(const Atom& a, const std::string& ref)
{
    const std::string s = store_and_reference_smiles(a, ref);
    const size_t bar = s.find('|');
    ASSERT_NE(bar, std::string::npos) << s;
    EXPECT_EQ(s.substr(0, bar), s.substr(bar + 1)) << ref;
}


}  // namespace

TEST(Peptides, AlanylGlycineInTheHelixCode)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(1, &a, 1, 0);
    read_amino_data(9, &a, 1, 0);
    ASSERT_EQ(a.get_natom(), 20);
    EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C5H10N2O3");
    expect_one_molecule(a);
    const auto n = marked(a, NA), ca = marked(a, CA), c = marked(a, CC), o = marked(a, OC);
    ASSERT_EQ(n.size(), 2u);
    ASSERT_EQ(ca.size(), 2u);
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(a.is_bond(c[0], n[1]), 1);
    // The peptide bond is made trans by the carbonyl oxygen: Calpha-N-C=O 0.
    // omega follows from it within the carboxyl group's own twist (1.9
    // degrees in the alanine record).
    EXPECT_NEAR(wrap(a.dihdrl(ca[1], n[1], c[0], o[0])), 0.0, 0.05);
    EXPECT_NEAR(std::fabs(wrap(a.dihdrl(ca[0], c[0], n[1], ca[1]))), 180.0, 2.0);  // omega
    EXPECT_NEAR(wrap(a.dihdrl(c[0], n[1], ca[1], c[1])), -62.0, 1.0);            // phi
    EXPECT_NEAR(wrap(a.dihdrl(o[1], c[1], ca[1], n[1])), 134.0, 1.0);
    const double cn = a.distjm(c[0], n[1]);
    EXPECT_GE(cn, 1.30);
    EXPECT_LE(cn, 1.40);
    // The chain ends: ALA's remaining amine hydrogen and GLY's hydroxyl oxygen.
    const auto nt = marked(a, 0x1000), ct = marked(a, 0x2000);
    ASSERT_EQ(nt.size(), 1u);
    ASSERT_EQ(ct.size(), 1u);
    EXPECT_EQ(a.get_iat(nt[0], 0), n[0]);
    EXPECT_EQ(a.get_iat(ct[0], 0), c[1]);
    expect_smiles(a, "C[C@H](N)C(=O)NCC(=O)O");
}

TEST(Peptides, TenAlaninesCarryTheCodesPhi)
{
    const double phi[] = {-62.0, 180.0, -20.0, -20.0};
    const double psi_set[] = {134.0, 0.0, 90.0, -90.0};
    for (int code = 0; code < 4; ++code) {
        BuildFixture f;
        Atom& a = *f.atom;
        for (int k = 0; k < 10; ++k)
            read_amino_data(1, &a, 1, code);
        ASSERT_EQ(a.get_natom(), 10 * 13 - 9 * 3) << code;
        expect_one_molecule(a);
        const auto n = marked(a, NA), ca = marked(a, CA), c = marked(a, CC), o = marked(a, OC);
        ASSERT_EQ(n.size(), 10u);
        for (int r = 1; r < 10; ++r) {
            EXPECT_NEAR(wrap(a.dihdrl(c[r - 1], n[r], ca[r], c[r]) - phi[code]), 0.0, 1.0)
                << "code " << code << " residue " << r;
            EXPECT_NEAR(wrap(a.dihdrl(ca[r], n[r], c[r - 1], o[r - 1])), 0.0, 0.05)
                << "code " << code << " residue " << r;
            EXPECT_NEAR(std::fabs(wrap(a.dihdrl(ca[r - 1], c[r - 1], n[r], ca[r]))), 180.0, 2.0)
                << "code " << code << " residue " << r;
        }
        EXPECT_NEAR(wrap(a.dihdrl(o[9], c[9], ca[9], n[9]) - psi_set[code]), 0.0, 1.0) << code;
        expect_smiles(a, "C[C@H](N)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)"
                         "C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)N"
                         "[C@@H](C)C(=O)O");
    }
}

TEST(Peptides, CappedAlanine)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(1, &a, 1, 0);
    read_amino_data(25, &a, 1, 0);  // acetyl onto the nitrogen
    read_amino_data(27, &a, 1, 0);  // N-methyl amide onto the carbonyl carbon
    expect_one_molecule(a);
    EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C6H12N2O2");
    EXPECT_TRUE(marked(a, 0x1000).empty());
    EXPECT_TRUE(marked(a, 0x2000).empty());
    expect_smiles(a, "C[C@H](NC(C)=O)C(=O)NC");
}

TEST(Peptides, AmideCapGivesTheCarboxamide)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(9, &a, 1, 0);
    read_amino_data(28, &a, 0, 0);
    expect_smiles(a, "NCC(N)=O");
}

TEST(Peptides, BetaAlanineJoinsWithoutALactam)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(1, &a, 1, 0);
    read_amino_data(22, &a, 1, 0);
    expect_one_molecule(a);
    EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C6H12N2O3");
    expect_smiles(a, "C[C@H](N)C(=O)NCCC(=O)O");
    // Alone, with Connect, it stays the open amino acid.
    BuildFixture g;
    read_amino_data(23, g.atom.get(), 1, 0);
    EXPECT_EQ(g.atom->get_natom(), 16);
    expect_smiles(*g.atom, "NCCCC(=O)O");
}

TEST(Peptides, ProlineKeepsItsRingPhi)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(16, &a, 0, -1);
    // phi of the inserted proline as its ring gives it: the joined carbonyl
    // carbon lies in the plane of the flat amide nitrogen, opposite C-delta
    const double ring_phi = a.dihdrl(0, 1, 2, 3) - 180.0;
    BuildFixture g;
    Atom& b = *g.atom;
    read_amino_data(1, &b, 1, 0);
    read_amino_data(16, &b, 1, 0);
    const auto n = marked(b, NA), ca = marked(b, CA), c = marked(b, CC), o = marked(b, OC);
    ASSERT_EQ(n.size(), 2u);
    EXPECT_NEAR(wrap(b.dihdrl(c[0], n[1], ca[1], c[1]) - ring_phi), 0.0, 1.0);
    EXPECT_NEAR(wrap(b.dihdrl(ca[1], n[1], c[0], o[0])), 0.0, 0.05);
    EXPECT_NEAR(std::fabs(wrap(b.dihdrl(ca[0], c[0], n[1], ca[1]))), 180.0, 2.0);
    EXPECT_NEAR(wrap(b.dihdrl(o[1], c[1], ca[1], n[1]) - 134.0), 0.0, 1.0);
    expect_smiles(b, "C[C@H](N)C(=O)N1CCC[C@H]1C(=O)O");
}

TEST(Peptides, PartnersAreTheNewResidueAndTheOlderChain)
{
    // Two free residues, then a third with Connect: the third joins the
    // first chain end, the older residues stay apart.
    BuildFixture f;
    Atom& a = *f.atom;
    read_amino_data(1, &a, 0, 0);
    read_amino_data(9, &a, 0, 0);
    read_amino_data(17, &a, 1, 0);  // serine
    EXPECT_EQ(a.get_natom(), 13 + 10 + 14 - 3);
    std::set<int> mols;
    for (int i = 0; i < a.get_natom(); ++i)
        mols.insert(a.get_molecule(i));
    EXPECT_EQ(mols.size(), 2u);
    // A free cap is left alone: the next cap is the one joined.
    BuildFixture g;
    Atom& b = *g.atom;
    read_amino_data(25, &b, 0, 0);  // acetaldehyde, nothing to join
    read_amino_data(1, &b, 0, 0);
    read_amino_data(26, &b, 0, 0);  // formyl onto the alanine
    int formyl_joined = 0;
    for (int i = 0; i < b.get_natom(); ++i)
        if (b.get_atomnum(i) == 7)
            for (int s = 0; s < 15; ++s) {
                const int j = b.get_iat(i, s);
                if (j >= 0 && b.get_atomnum(j) == 6 && b.get_molecule(j) == b.get_molecule(i))
                    ++formyl_joined;
            }
    EXPECT_EQ(formyl_joined, 2);  // N-Calpha and N-C(formyl)
}

namespace {

// Graph distance between two atoms of the store.
int bonds_between(const Atom& a, int from, int to)
{
    std::vector<int> d(static_cast<size_t>(a.get_natom()), -1);
    std::queue<int> q;
    d[from] = 0;
    q.push(from);
    while (!q.empty()) {
        const int i = q.front();
        q.pop();
        for (int s = 0; s < 15; ++s) {
            const int j = a.get_iat(i, s);
            if (j >= 0 && d[j] < 0) {
                d[j] = d[i] + 1;
                q.push(j);
            }
        }
    }
    return d[to];
}

// The oxygen of the glycosidic bond: the oxygen on the first residue's
// anomeric carbon (atom 0) other than its ring oxygen (atom 5).
int glycosidic_oxygen(const Atom& a)
{
    for (int s = 0; s < 15; ++s) {
        const int j = a.get_iat(0, s);
        if (j >= 0 && j != 5 && a.get_atomnum(j) == 8)
            return j;
    }
    return -1;
}

const char* kGlcBeta4 = "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O[*:1]";
const char* kGlcBeta6 = "[*:1]OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O";
const char* kGlcBetaAt1 = "OC[C@H]1O[C@@H]([*:1])[C@H](O)[C@@H](O)[C@@H]1O";

}  // namespace

TEST(Sugars, CellobioseAndGentiobiose)
{
    struct Case {
        int link;
        std::string smiles;
    } const cases[] = {
        {4, std::string(kGlcBeta4) + "." + kGlcBetaAt1},
        {6, std::string(kGlcBeta6) + "." + kGlcBetaAt1},
    };
    for (const Case& c : cases) {
        BuildFixture f;
        Atom& a = *f.atom;
        read_sugar_data(11, &a, 1, 12, c.link);
        read_sugar_data(11, &a, 1, 12, c.link);
        ASSERT_EQ(a.get_natom(), 45) << c.link;
        expect_one_molecule(a);
        EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C12H22O11");
        // The glycosidic bond: the first residue's anomeric carbon (still
        // atom 0) to the second residue's oxygen.
        const int glyco = glycosidic_oxygen(a);
        ASSERT_GE(glyco, 0) << c.link;
        const double d = a.distjm(0, glyco);
        EXPECT_GE(d, 1.38) << c.link;
        EXPECT_LE(d, 1.46) << c.link;
        // The new residue's anomeric oxygen keeps the chain-end mark.
        EXPECT_EQ(marked(a, 0x2000).size(), 1u);
        expect_smiles(a, c.smiles);
    }
}

TEST(Sugars, FructopyranoseTakesEachLinkageOnItsOxygen)
{
    // Graph distance from the linking oxygen to the fructose's anomeric carbon.
    struct Case {
        int link, distance;
    } const cases[] = {{2, 2}, {4, 4}, {6, 3}, {3, 2}};
    for (const Case& c : cases) {
        BuildFixture f;
        Atom& a = *f.atom;
        read_sugar_data(11, &a, 1, 12, 4);
        read_sugar_data(17, &a, 1, 11, c.link);
        expect_one_molecule(a);
        EXPECT_EQ(a.molecule_formula(a.get_molecule(0)), "C12H22O11") << c.link;
        // The fructose's anomeric carbon: no hydrogen, two oxygens.
        int c2 = -1;
        for (int i = 0; i < a.get_natom(); ++i) {
            if (a.get_atomnum(i) != 6)
                continue;
            int o = 0, h = 0;
            for (int s = 0; s < 15; ++s) {
                const int j = a.get_iat(i, s);
                o += j >= 0 && a.get_atomnum(j) == 8;
                h += j >= 0 && a.get_atomnum(j) == 1;
            }
            if (o == 2 && h == 0)
                c2 = i;
        }
        ASSERT_GE(c2, 0);
        const int glyco = glycosidic_oxygen(a);
        ASSERT_GE(glyco, 0) << c.link;
        EXPECT_EQ(bonds_between(a, glyco, c2), c.distance) << c.link;
    }
}

TEST(Sugars, WithoutPartnerTheSugarIsPlacedBeside)
{
    BuildFixture f;
    Atom& a = *f.atom;
    read_ring_data(13, &a);
    read_sugar_data(11, &a, 1, 11, 4);  // no chain end in the store
    EXPECT_EQ(a.get_natom(), 12 + 24);
    double bmax = -1e9, smin = 1e9;
    for (int i = 0; i < 12; ++i)
        bmax = std::max(bmax, a.get_x(i));
    for (int i = 12; i < 36; ++i)
        smin = std::min(smin, a.get_x(i));
    EXPECT_NEAR(smin, bmax + 3.0, 1e-6);  // beside, with the store's 3 A gap
}

namespace {

// Angle a-b-c in degrees.
double bond_angle(const Atom& a, int i, int j, int k) { return a.angljm(i, j, k); }

// The hydrogen on an atom, -1 for none.
int hydrogen_on(const Atom& a, int i)
{
    for (int s = 0; s < 15; ++s) {
        const int j = a.get_iat(i, s);
        if (j >= 0 && a.get_atomnum(j) == 1)
            return j;
    }
    return -1;
}

}  // namespace

TEST(Peptides, ChainsArePlanarAmidesWithTheAskedBackbone)
{
    // Every residue kind (Pro, Gly and both Cys records among them) in each
    // conformation code; phi and psi as the palette's table gives them.
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                  19, 20, 21, 9, 16, 1};
    const std::vector<int> ten = {9, 16, 1, 12, 17, 16, 9, 8, 13, 1};
    const std::vector<int> noPro = {9, 1, 12, 17, 21, 8, 13, 1, 11, 3, 20, 1};
    // A proline inside a helix meets the residue before it (its ring against
    // that residue's backbone), as prolines do in real helices, which they
    // break: there the contacts are not checked.
    struct Case {
        const char* what;
        std::vector<int> residues;
        int code;
        double phi, psi;
        bool contacts;
    } const cases[] = {
        {"helix, every kind", all, 0, -62.0, -46.0, false},
        {"sheet, every kind", all, 1, 180.0, 180.0, true},
        {"helix, ten", ten, 0, -62.0, -46.0, false},
        {"sheet, ten", ten, 1, 180.0, 180.0, true},
        {"helix, twelve without proline", noPro, 0, -62.0, -46.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildFixture f;
        Atom& a = *f.atom;
        // A residue the builder refuses (a proline inside a helix) is not
        // in the chain; the chain goes on from the residue before.
        std::vector<int> joined;
        for (int r : c.residues) {
            QString refusal;
            read_amino_data(r, &a, 1, c.code, &refusal);
            if (refusal.isEmpty())
                joined.push_back(r);
            else
                EXPECT_TRUE(r == 16 || r == 24) << refusal.toStdString();
        }
        expect_one_molecule(a);
        const auto n = marked(a, NA), ca = marked(a, CA), cc = marked(a, CC), o = marked(a, OC);
        const size_t nres = joined.size();
        ASSERT_EQ(n.size(), nres);
        ASSERT_EQ(ca.size(), nres);
        ASSERT_EQ(cc.size(), nres);
        for (size_t r = 0; r < nres; ++r) {
            const bool pro = joined[r] == 16 || joined[r] == 24;
            if (r > 0) {
                const double cnca = bond_angle(a, cc[r - 1], n[r], ca[r]);
                EXPECT_GE(cnca, 118.0) << "residue " << r + 1;
                EXPECT_LE(cnca, 124.0) << "residue " << r + 1;
                if (!pro) {
                    const int h = hydrogen_on(a, n[r]);
                    ASSERT_GE(h, 0) << "residue " << r + 1;
                    const double cnh = bond_angle(a, cc[r - 1], n[r], h);
                    EXPECT_GE(cnh, 118.0) << "residue " << r + 1;
                    EXPECT_LE(cnh, 124.0) << "residue " << r + 1;
                    EXPECT_NEAR(wrap(a.dihdrl(cc[r - 1], n[r], ca[r], cc[r]) - c.phi), 0.0, 2.0)
                        << "phi of residue " << r + 1;
                }
                EXPECT_NEAR(std::fabs(wrap(a.dihdrl(ca[r - 1], cc[r - 1], n[r], ca[r]))), 180.0,
                            10.0)
                    << "omega before residue " << r + 1;
            }
            if (r + 1 < nres) {
                EXPECT_NEAR(wrap(a.dihdrl(n[r], ca[r], cc[r], n[r + 1]) - c.psi), 0.0, 2.0)
                    << "psi of residue " << r + 1;
            }
        }
        if (!c.contacts)
            continue;
        // Contacts between backbone atoms (N, its hydrogen, Calpha, C, O)
        // three or more bonds apart; a helix's N-H...O=C hydrogen bonds end
        // at 1.8-2.0 A. Side chains keep their templates' torsions and are
        // not checked.
        std::vector<char> backbone(static_cast<size_t>(a.get_natom()), 0);
        for (const auto* v : {&n, &ca, &cc, &o})
            for (int i : *v)
                backbone[static_cast<size_t>(i)] = 1;
        for (size_t r = 1; r < nres; ++r) {
            const int h = hydrogen_on(a, n[r]);
            if (h >= 0)
                backbone[static_cast<size_t>(h)] = 1;
        }
        for (int i = 0; i < a.get_natom(); ++i)
            for (int j = i + 1; j < a.get_natom(); ++j) {
                if (!backbone[static_cast<size_t>(i)] || !backbone[static_cast<size_t>(j)])
                    continue;
                const int ei = a.get_atomnum(i), ej = a.get_atomnum(j);
                const bool heavy = ei > 1 && ej > 1;
                const bool ho = (ei == 1 && ej == 8) || (ei == 8 && ej == 1);
                if (!heavy && !ho)
                    continue;
                const double limit = heavy ? 2.5 : 1.8;
                if (a.distjm(i, j) >= limit || bonds_between(a, i, j) < 3)
                    continue;
                ADD_FAILURE() << "atoms " << i + 1 << " and " << j + 1 << " "
                              << a.distjm(i, j) << " A apart";
            }
    }
}
