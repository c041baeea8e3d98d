// Capped peptides of every residue kind built in the palette's conformation
// codes: amide geometry, the asked backbone, close contacts and how far
// MMFF94 minimisation takes them down.

#include "builder/read_templates.h"
#include "calc_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int NA = 0x8000000, CA = 0x10000000, CC = 0x20000000;
constexpr int kAcetyl = 25, kNMethyl = 27, kPro = 16;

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

// The neighbour of `centre` of element `z` other than `skip`, -1 for none.
int neighbour_of(const Atom& a, int centre, int z, int skip = -1)
{
    for (int j : neighbours(a, centre))
        if (j != skip && a.get_atomnum(j) == z)
            return j;
    return -1;
}

// Pairs three or more bonds apart closer than 2.5 A (two heavy atoms) or
// 2.0 A (a hydrogen and an oxygen), as "i-j d" lines (store numbers from 1).
// A hydrogen bond is no clash: a hydrogen on N or O whose own heavy atom
// stands 2.7 A or more from the oxygen (a helix's N-H...O=C bonds have the
// hydrogen 1.8-2.0 A from the oxygen, the nitrogen 2.8-2.9 A).
std::vector<std::string> close_contacts(const Atom& a)
{
    auto hydrogen_bond = [&a](int h, int o) {
        const std::vector<int> d = neighbours(a, h);
        if (d.size() != 1 || (a.get_atomnum(d[0]) != 7 && a.get_atomnum(d[0]) != 8))
            return false;
        return a.distjm(d[0], o) >= 2.7;
    };
    std::vector<std::string> out;
    for (int i = 0; i < a.get_natom(); ++i) {
        std::vector<int> d;
        for (int j = i + 1; j < a.get_natom(); ++j) {
            const int ei = a.get_atomnum(i), ej = a.get_atomnum(j);
            const bool heavy = ei > 1 && ej > 1;
            const bool ho = (ei == 1 && ej == 8) || (ei == 8 && ej == 1);
            if (!heavy && !ho)
                continue;
            const double r = a.distjm(i, j);
            if (r >= (heavy ? 2.5 : 2.0))
                continue;
            if (ho && (ei == 1 ? hydrogen_bond(i, j) : hydrogen_bond(j, i)))
                continue;
            if (d.empty())
                d = graph_distances(a, i, 3);
            if (d[static_cast<size_t>(j)] >= 0 && d[static_cast<size_t>(j)] < 3)
                continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%d-%s%d %.2f", a.get_atom_symbol(i).c_str(), i + 1,
                          a.get_atom_symbol(j).c_str(), j + 1, r);
            out.emplace_back(buf);
        }
    }
    return out;
}

// Acetyl-(residues)-N-methylamide in one conformation code.
// Acetyl-(residues)-N-methylamide in one conformation code; the residues
// that the builder said nothing clears after the last join.
std::vector<int> build_capped(Atom& a, const std::vector<int>& residues, int code)
{
    QString refusal;
    for (int r : residues) {
        read_amino_data(r, &a, 1, code, &refusal);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
    read_amino_data(kAcetyl, &a, 1, code, &refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    const std::vector<int> crowded = read_amino_data(kNMethyl, &a, 1, code, &refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    return crowded;
}

}  // namespace

TEST(Peptides, CappedChainsOfEveryKindHoldTheBackboneWithoutClashes)
{
    // The twenty kinds (CYSH for cysteine) in chains of 10 to 30 residues.
    // A helix carries its proline in the first turn, where real helices
    // have theirs: further in, the ring stands where the helix's N-H...O=C
    // bond to residue i-4 would be (ProlineInsideAHelixIsReported).
    const std::vector<int> helix = {1, 16, 2, 3, 4, 5, 7, 8, 9, 10,
                                    11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
    const std::vector<int> helixBack = {21, 16, 20, 19, 18, 17, 15, 14, 13, 12,
                                        11, 10, 9, 8, 7, 5, 4, 3, 2, 1};
    std::vector<int> helix30 = helix;
    for (int r : {12, 8, 1, 13, 12, 8, 1, 13, 2, 1})
        helix30.push_back(r);
    const std::vector<int> helix10 = {16, 8, 9, 19, 5, 11, 20, 3, 18, 2};
    const std::vector<int> sheet = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    const std::vector<int> sheetBack(sheet.rbegin(), sheet.rend());
    const std::vector<int> sheet12 = {21, 18, 11, 16, 19, 20, 15, 9, 17, 14, 10, 4};
    // The acetyl cap asks residue 1 for the code's phi: a proline keeps its own.
    const std::vector<int> sheet10 = {16, 21, 11, 18, 9, 17, 4, 13, 8, 3};
    struct Case {
        const char* what;
        std::vector<int> residues;
        int code;
        double phi, psi;
        bool minimise;
    } const cases[] = {
        {"helix, twenty kinds", helix, 0, -62.0, -46.0, true},
        {"helix, the other way", helixBack, 0, -62.0, -46.0, false},
        {"helix, thirty", helix30, 0, -62.0, -46.0, true},
        {"helix, ten", helix10, 0, -62.0, -46.0, true},
        {"sheet, twenty kinds", sheet, 1, 180.0, 180.0, true},
        {"sheet, the other way", sheetBack, 1, 180.0, 180.0, false},
        {"sheet, twelve", sheet12, 1, 180.0, 180.0, true},
        {"sheet, proline first", sheet10, 1, 180.0, 180.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalcFixture f;
        Atom& a = *f.atom;
        { auto cr = build_capped(a, c.residues, c.code); for (int r : cr) printf("crowded %d\n", r);
          const auto ca0 = marked(a, CA);
          for (int i : {21, 25}) { auto d = graph_distances(a, i, 40); int best=-1, bd=99; for (size_t r=0;r<ca0.size();++r) if (d[ca0[r]]>=0 && d[ca0[r]]<bd) {bd=d[ca0[r]]; best=r;}
            printf("atom %d el %d res %d dist-to-CA %d\n", i+1, a.get_atomnum(i), best+1, bd); } }
        const auto n = marked(a, NA), ca = marked(a, CA), cc = marked(a, CC);
        const size_t nres = c.residues.size();
        ASSERT_EQ(n.size(), nres);
        ASSERT_EQ(ca.size(), nres);
        ASSERT_EQ(cc.size(), nres);
        // The caps' carbonyl carbon before residue 1 and nitrogen after the
        // last: phi of residue 1 and psi of the last are defined.
        int ace = -1;
        for (int j : neighbours(a, n[0]))
            if (a.get_atomnum(j) == 6 && neighbour_of(a, j, 8) >= 0)
                ace = j;
        const int nme = neighbour_of(a, cc[nres - 1], 7);
        ASSERT_GE(ace, 0);
        ASSERT_GE(nme, 0);
        for (size_t r = 0; r < nres; ++r) {
            const int prevC = r == 0 ? ace : cc[r - 1];
            const int nextN = r + 1 == nres ? nme : n[r + 1];
            const int prevCA = r == 0 ? neighbour_of(a, ace, 6) : ca[r - 1];
            const double cnca = a.angljm(prevC, n[r], ca[r]);
            EXPECT_GE(cnca, 118.0) << "residue " << r + 1;
            EXPECT_LE(cnca, 124.0) << "residue " << r + 1;
            EXPECT_NEAR(std::fabs(wrap(a.dihdrl(prevCA, prevC, n[r], ca[r]))), 180.0, 10.0)
                << "omega before residue " << r + 1;
            EXPECT_NEAR(wrap(a.dihdrl(n[r], ca[r], cc[r], nextN) - c.psi), 0.0, 2.0)
                << "psi of residue " << r + 1;
            // A proline's phi is its ring's: -62 as its template is puckered.
            const double phi = c.residues[r] == kPro ? -62.0 : c.phi;
            EXPECT_NEAR(wrap(a.dihdrl(prevC, n[r], ca[r], cc[r]) - phi), 0.0, 2.0)
                << "phi of residue " << r + 1;
            if (c.residues[r] == kPro)
                continue;
            const int h = neighbour_of(a, n[r], 1);
            ASSERT_GE(h, 0) << "residue " << r + 1;
            const double cnh = a.angljm(prevC, n[r], h);
            EXPECT_GE(cnh, 118.0) << "residue " << r + 1;
            EXPECT_LE(cnh, 124.0) << "residue " << r + 1;
        }
        for (const std::string& s : close_contacts(a))
            ADD_FAILURE() << s;
        if (!c.minimise)
            continue;
        // Within 20 kcal/mol per residue of where MMFF94 minimisation
        // takes the chain.
        const double before = f.energy();
        ASSERT_FALSE(std::isnan(before));
        f.compute->do_minimize();
        const double after = f.energy();
        const double drop = (before - after) / static_cast<double>(nres);
        std::printf("%s: MMFF94 %.1f -> %.1f kcal/mol, %.1f per residue\n", c.what, before,
                    after, drop);
        RecordProperty(std::string("drop_per_residue ") + c.what, std::to_string(drop));
        EXPECT_LT(drop, 20.0);
    }
}

TEST(Peptides, ProlineInsideAHelixIsRefused)
{
    // Inside a helix a proline's C-delta stands on the place of the
    // N-H...O=C bond to the carbonyl of residue i-4; its ring cannot turn
    // away, and the join is refused: the chain stays as it was, and the
    // message names the residue. In a sheet and in the helix's first turn it
    // meets nothing.
    struct Case {
        std::vector<int> residues;
        int code;
        int refused;  // 0: every residue joined
    } const cases[] = {
        {{1, 1, 1, 1, 1, 1, 16, 1, 1, 1}, 0, 7},
        {{1, 1, 1, 1, 1, 1, 16, 1, 1, 1}, 1, 0},
        {{1, 16, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        BuildFixture f;
        Atom& a = *f.atom;
        int position = 0;
        for (int r : c.residues) {
            ++position;
            const int before = a.get_natom();
            QString refusal;
            const std::vector<int> said = read_amino_data(r, &a, 1, c.code, &refusal);
            if (position == c.refused) {
                EXPECT_TRUE(said.empty());
                EXPECT_EQ(a.get_natom(), before);
                EXPECT_TRUE(refusal.startsWith(QStringLiteral("Residue %1 was not joined").arg(position)))
                    << refusal.toStdString();
            } else {
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            }
        }
        EXPECT_EQ(marked(a, CA).size(), c.residues.size() - (c.refused ? 1 : 0));
    }
}
