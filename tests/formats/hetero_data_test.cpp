// The heterocycle file beside the program: every record read back through the
// native reader has the formula, the aromatic atoms and the bond lengths of
// the RDKit molecule it was made from (tests/data/app/hetero_reference.txt,
// written by tools/heterocycles/make_hetero.py).
#include "formats/hub_fixture.h"

#include "model/elements.h"
#include "params/startup.h"

#include <QTextStream>

#include <algorithm>
#include <map>

namespace {

// What the reference says of one molecule: its Hill formula, the number of aromatic atoms of each
// element, and the bond lengths grouped by element pair.
struct Ring {
    std::string name, formula;
    std::map<std::string, int> aromatic;
    std::map<std::string, std::vector<double>> bonds;  // by element pair, sorted
};

// Parses lines led by a keyword. A "ring" line opens a new entry and the other keywords fill the
// latest one, so "ring" has to come before them: back() on an empty vector is undefined.
std::vector<Ring> reference()
{
    std::vector<Ring> rings;
    QFile f(QString(ZIN_TEST_DATA) + "/app/hetero_reference.txt");
    // A missing file gives an empty list, which the test turns into a failure by asking for at
    // least ten rings.
    if (!f.open(QIODevice::ReadOnly))
        return rings;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList w = in.readLine().split(' ', Qt::SkipEmptyParts);
        if (w.size() < 1)
            continue;
        if (w[0] == "ring")
            rings.push_back({w[1].toStdString(), {}, {}, {}});
        else if (w[0] == "formula")
            rings.back().formula = w[1].toStdString();
        else if (w[0] == "aromatic")
            for (int k = 1; k < w.size(); ++k) {
                // Splits a word such as "C4" after its letters: split stops at 1, which gives the
                // key "C" and the count 4.
                int split = 0;
                while (split < w[k].size() && w[k][split].isLetter())
                    ++split;
                rings.back().aromatic[w[k].left(split).toStdString()] = w[k].mid(split).toInt();
            }
        else if (w[0] == "bond")
            rings.back().bonds[w[1].toStdString()].push_back(w[2].toDouble());
    }
    // Sorted here and again on the side of the store, so that lengths are compared by rank and the
    // order of the bonds in either source does not matter.
    for (Ring& r : rings)
        for (auto& [pair, lengths] : r.bonds)
            std::sort(lengths.begin(), lengths.end());
    return rings;
}

// Hill formula: C, H, then the others alphabetically.
std::string formula(const Atom& a)
{
    std::map<std::string, int> n;
    for (int i = 0; i < a.get_natom(); ++i)
        ++n[a.get_atom_symbol(i)];
    std::string out;
    // Appends one element with its count, leaving out a count of 1, and removes it from the map so
    // that it is not written twice. Elements that are absent add nothing.
    auto put = [&](const std::string& s) {
        if (!n.count(s))
            return;
        out += s + (n[s] > 1 ? std::to_string(n[s]) : "");
        n.erase(s);
    };
    put("C");
    put("H");
    // Loops over a copy because put erases from n, and erasing the current element would
    // invalidate the iterator. With C, H and N counted as 4, 5 and 1, the result is "C4H5N".
    for (const auto& [s, k] : std::map<std::string, int>(n))
        put(s);
    return out;
}

}  // namespace

TEST(HeterocycleFile, EveryRecordMatchesItsRdkitMolecule)
{
    const std::vector<Ring> rings = reference();
    // Guards against an empty or cut reference, with which the loop below would run few times or
    // not at all and still pass.
    ASSERT_GE(rings.size(), 10u);
    Hub h;
    // The parameter files beside the test binary, as beside the program.
    load_startup_parameters(h.ff.get(), h.params.get(), ".");
    // A relative path, so the test has to be run from the folder that holds this file.
    const QString path = QStringLiteral("hetero.znt");
    ASSERT_TRUE(QFile::exists(path)) << "hetero.znt is not beside the program";
    h.hub->set_read_file(path, path, 1);
    h.hub->check_numstr();
    // Asserted before the loop, which uses one index for the reference, the names and the records.
    ASSERT_EQ(h.hub->get_numstr(), int(rings.size()));
    QStringList names;
    h.hub->list_strnames(names);
    for (int k = 0; k < int(rings.size()); ++k) {
        const Ring& r = rings[k];
        EXPECT_EQ(names[k].toStdString(), r.name);
        // Empties the store between records; the atom and bond loops below run over the whole
        // store and would otherwise count earlier rings too.
        h.clear();
        // Records are numbered from 1, the reference vector from 0.
        ASSERT_TRUE(h.hub->readfile(k + 1)) << r.name;
        Atom& a = *h.atom;
        EXPECT_EQ(a.get_struct_title(), r.name);
        EXPECT_EQ(formula(a), r.formula) << r.name;

        std::map<std::string, int> aromatic;
        // The flag bit of value 4 is what counts as aromatic here.
        for (int i = 0; i < a.get_natom(); ++i)
            if (a.get_flags(i) & 4)
                ++aromatic[a.get_atom_symbol(i)];
        EXPECT_EQ(aromatic, r.aromatic) << r.name;

        std::map<std::string, std::vector<double>> bonds;
        for (int b = 0; b < a.get_nbond(); ++b) {
            const BondList bl = a.get_bond(b);
            std::string s1 = a.get_atom_symbol(bl.ia1), s2 = a.get_atom_symbol(bl.ia2);
            // Puts the two symbols in alphabetical order, so a bond stored as N to C is filed
            // under "C-N" like one stored as C to N. The reference has to use the same order in
            // its keys.
            if (s2 < s1)
                std::swap(s1, s2);
            bonds[s1 + "-" + s2].push_back(a.distjm(bl.ia1, bl.ia2));
        }
        ASSERT_EQ(bonds.size(), r.bonds.size()) << r.name;
        for (auto& [pair, lengths] : bonds) {
            std::sort(lengths.begin(), lengths.end());
            // Equal counts are needed before the lists are walked together by index.
            ASSERT_EQ(lengths.size(), r.bonds.at(pair).size()) << r.name << " " << pair;
            // Compares shortest with shortest and so on up, within 2e-4: 1.3700 against 1.3701
            // passes, against 1.3703 it fails.
            for (size_t i = 0; i < lengths.size(); ++i)
                EXPECT_NEAR(lengths[i], r.bonds.at(pair)[i], 2e-4) << r.name << " " << pair;
        }
    }
}
