// The MOPAC reaction-path reader on small files in the layout MOPAC writes:
// point order of one run and of two branches, reaction coordinates, the "D"
// exponent, blocks without an energy, and files it refuses.
#include "analysis/reactionPath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A point block: reference number, energy line (empty: none), and the
// x coordinate of the first of two atoms (the block's tag).
std::string block(const std::string& ref, const std::string& energy, double tag)
{
    std::string s = " REF_POINT=" + ref + "\n MOVEMENT:ANGSTROMS=+0.000000D+00\n";
    // An empty energy leaves out the whole POTENTIAL line, not just its value, so the block still
    // has coordinates but no energy to go with them.
    if (!energy.empty())
        s += " POTENTIAL:KCAL/MOL=" + energy + "\n";
    s += " KINETIC_ENERGY:KCAL/MOL=+0.000000D+00\n ATOM_X_UPDATED:ANGSTROMS[06]=\n";
    // to_string writes six decimals, so tag 11 becomes 11.000000. The second atom stays at x = 1.1
    // in every block, which shows a mix-up between the two atoms apart from a wrong point order.
    s += "    " + std::to_string(tag) + "    0.0000    0.0000\n    1.1000    0.0000    0.0000\n";
    return s;
}

// The start of a file: two atoms, hence six coordinates, labelled ATOM_X_OPT or ATOM_X as opt
// says. This geometry is no path point: a file with only a header gives zero points.
std::string header(const char* keyword, bool opt)
{
    std::string s = std::string(" KEYWORDS=\" PM7 ") + keyword + " AUX\"\n ATOM_EL[02]=\n C O\n";
    s += opt ? " ATOM_X_OPT:ANGSTROMS[06]=\n" : " ATOM_X:ANGSTROMS[06]=\n";
    s += "    0.0000    0.0000    0.0000\n    1.1000    0.0000    0.0000\n";
    return s;
}

}  // namespace

TEST(MopacPath, OrdersAndCoordinates)
{
    QTemporaryDir tmp;
    struct Case {
        const char* name;
        bool irc;
        std::string text;
        std::vector<double> tags;     // first x of each point, in path order
        std::vector<double> energies;
        size_t rx;                    // entries of rxcoord
    };
    // In the two-branch case the first branch is expected backwards, tags 3, 2, 1, then the second
    // forwards without its first block, tag 11, whose energy 3.0 is that of tag 1. Six blocks so
    // give five points, yet rxcoord has six entries. A block dropped for want of an energy is not
    // counted there.
    const std::vector<Case> cases = {
        {"DRC of four points", false,
         header("DRC", false) + block("00000", "-0.1D+02", 1) + block("00001", "-0.2D+02", 2) +
             block("00002", "-0.3D+02", 3) + block("00003", "-0.4D+02", 4),
         {1, 2, 3, 4}, {-10, -20, -30, -40}, 4},
        {"IRC of one run from 0", true,
         header("IRC=1", true) + block("00000", "+0.1D+03", 1) + block("00001", "+0.9D+02", 2) +
             block("00002", "+0.8D+02", 3),
         {1, 2, 3}, {100, 90, 80}, 3},
        {"IRC of two branches", true,
         header("IRC", true) + block("1", "3.0", 1) + block("2", "2.0", 2) + block("3", "1.0", 3) +
             block("0001", "3.0", 11) + block("2", "2.5", 12) + block("3", "2.0", 13),
         {3, 2, 1, 12, 13}, {1.0, 2.0, 3.0, 2.5, 2.0}, 6},
        {"a block without an energy is dropped", false,
         header("DRC", false) + block("0", "1.0", 1) + block("1", "", 2) + block("2", "3.0", 3),
         {1, 3}, {1.0, 3.0}, 2},
        {"no points", false, header("DRC", false), {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.filePath("p.aux").toStdString();
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the reader opens it. Opening also empties the file of the case before.
        std::ofstream(path) << c.text;
        MopacPath p;
        QString why;
        ASSERT_TRUE(read_mopac_path(path, c.irc, p, &why)) << why.toStdString();
        EXPECT_EQ(p.natom, 2);
        EXPECT_EQ(p.symbols, (std::vector<std::string>{"C", "O"}));
        ASSERT_EQ(p.npoints(), static_cast<int>(c.tags.size()));
        ASSERT_EQ(p.x.size(), 2 * c.tags.size());
        // x is one flat list with an entry per atom and point: point k = 2 has its atoms at x[4]
        // and x[5].
        for (size_t k = 0; k < c.tags.size(); ++k) {
            EXPECT_DOUBLE_EQ(p.x[2 * k], c.tags[k]);
            EXPECT_DOUBLE_EQ(p.x[2 * k + 1], 1.1);
            EXPECT_DOUBLE_EQ(p.energy[k], c.energies[k]);
        }
        // Entry k is k divided by the number of entries: four entries are 0, 0.25, 0.5 and 0.75,
        // so 1 is not reached.
        ASSERT_EQ(p.rxcoord.size(), c.rx);
        for (size_t k = 0; k < c.rx; ++k)
            EXPECT_DOUBLE_EQ(p.rxcoord[k], static_cast<double>(k) / c.rx);
    }
}

TEST(MopacPath, RefusedFiles)
{
    QTemporaryDir tmp;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no atoms", " KEYWORDS=\" PM7 DRC AUX\"\n"},
        {"a coordinate that is no number",
         header("DRC", false) + " REF_POINT=0\n POTENTIAL:KCAL/MOL=1.0\n ATOM_X_UPDATED:A[06]=\n"
                                "  1.0 x 0.0\n  1.1 0.0 0.0\n"},
        {"an energy that is no number",
         header("DRC", false) + " REF_POINT=0\n POTENTIAL:KCAL/MOL=abc\n"},
        {"a truncated point", header("DRC", false) + " REF_POINT=0\n POTENTIAL:KCAL/MOL=1.0\n"
                                                     " ATOM_X_UPDATED:A[06]=\n  1.0 0.0 0.0\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = tmp.filePath("bad.aux").toStdString();
        std::ofstream(path) << text;
        MopacPath p;
        QString why;
        EXPECT_FALSE(read_mopac_path(path, false, p, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // A file that does not exist is refused through the return value too, here with the IRC flag
    // set.
    MopacPath p;
    QString why;
    EXPECT_FALSE(read_mopac_path(tmp.filePath("missing.aux").toStdString(), true, p, &why));
}
