// Bond orders of real PDB entries without hydrogens, against RDKit's and Open
// Babel's readings of the same files (pdb_orders.ref, made by
// make_pdb_orders.py): no atom above its valence, alternating aromatic rings,
// the standard residues as both programs read them, and an SDF file RDKit
// accepts. Then alternate locations.
#include "formats/hub_fixture.h"

#include "model/coordbonds.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// chain:number:insertion:residue:name of every atom record, in file order
// (the entries have no alternate locations, so one per store atom).
std::vector<std::string> atom_keys(const std::string& path)
{
    std::vector<std::string> keys;
    std::ifstream in(path);
    std::string line;
    auto field = [](const std::string& s) {
        std::string t;
        for (char c : s)
            if (c != ' ')
                t += c;
        return t.empty() ? std::string("_") : t;
    };
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "ATOM") != 0 && line.compare(0, 6, "HETATM") != 0)
            continue;
        keys.push_back(field(line.substr(21, 1)) + ":" + std::to_string(std::stoi(line.substr(22, 4))) +
                       ":" + field(line.substr(26, 1)) + ":" + field(line.substr(17, 3)) + ":" +
                       field(line.substr(12, 4)));
    }
    return keys;
}

struct Reference {
    // For each bond (atom keys, lower first) RDKit's and Open Babel's orders.
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> bonds;
    std::set<std::pair<std::string, std::string>> aromatic;
};

Reference reference(const std::string& entry)
{
    Reference r;
    std::ifstream in(Hub::data("pdb_orders.ref"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string what, e, a, b;
        s >> what >> e;
        if (e != entry)
            continue;
        if (what == "hydrogens")
            continue;
        s >> a >> b;
        if (b < a)
            std::swap(a, b);
        if (what == "bond") {
            int rd = 0, ob = 0;
            s >> rd >> ob;
            r.bonds[{a, b}] = {rd, ob};
        } else if (what == "aromatic") {
            r.aromatic.insert({a, b});
        }
    }
    return r;
}

std::string residue_of(const std::string& key)
{
    // chain:number:insertion:residue:name -> residue
    std::vector<std::string> parts;
    std::stringstream s(key);
    std::string p;
    while (std::getline(s, p, ':'))
        parts.push_back(p);
    return parts.size() == 5 ? parts[3] : std::string();
}

bool standard(const std::string& residue)
{
    static const std::set<std::string> names = {
        "ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS", "MET",
        "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "A",   "C",   "G",   "U",   "HOH"};
    return names.count(residue) != 0;
}

int valence_limit(int z, int neighbours)
{
    switch (z) {
    case 6: return 4;
    case 7: return neighbours == 3 ? 4 : 3;  // nitro N+ only with three neighbours
    case 8: return 2;
    case 15: return 5;
    case 16: return 6;
    default: return 99;
    }
}

int doubles_of(const Atom& a, int i)
{
    int n = 0;
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 2)
            ++n;
    return n;
}

bool have_rdkit()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import rdkit")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// RDKit's sanitised reading of an SDF file: empty when it accepts it, else
// its complaint.
QString rdkit_problem(const std::string& sdf)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from rdkit import Chem\n"
                            "m = Chem.MolFromMolFile(sys.argv[1], sanitize=True, removeHs=False)\n"
                            "print('ok' if m is not None else 'refused')\n"),
             QString::fromStdString(sdf)});
    if (!p.waitForFinished(120000))
        return QStringLiteral("rdkit did not finish");
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return out == QLatin1String("ok") ? QString()
                                      : out + " " + QString::fromLocal8Bit(p.readAllStandardError());
}

}  // namespace

class PdbOrders : public ::testing::TestWithParam<const char*> {};

TEST_P(PdbOrders, RealEntriesGetSoundBondOrders)
{
    const std::string entry = GetParam();
    const std::string path = Hub::data(entry + ".pdb");
    const std::vector<std::string> keys = atom_keys(path);
    const Reference ref = reference(entry);
    ASSERT_FALSE(ref.bonds.empty());

    Hub h;
    ASSERT_TRUE(h.read(path, 4)) << entry;
    const Atom& a = *h.atom;
    ASSERT_EQ(a.get_natom(), static_cast<int>(keys.size()));

    for (int i = 0; i < a.get_natom(); ++i) {
        // No atom above its valence.
        EXPECT_LE(a.count_bond_order(i), valence_limit(a.get_atomnum(i), a.count_attachments(i)))
            << entry << " " << keys[i];
        EXPECT_LE(doubles_of(a, i), a.get_atomnum(i) == 6 || a.get_atomnum(i) == 7 ? 1 : 2)
            << entry << " " << keys[i];
    }

    // The standard residues: every bond as RDKit or Open Babel has it, and
    // as both have it where they agree.
    int compared = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            if (j <= i || a.get_bo(i, s) == 9)
                continue;
            if (!standard(residue_of(keys[i])) || !standard(residue_of(keys[j])))
                continue;
            std::pair<std::string, std::string> k{keys[i], keys[j]};
            if (k.second < k.first)
                std::swap(k.first, k.second);
            const auto it = ref.bonds.find(k);
            const int rd = it == ref.bonds.end() ? 1 : it->second.first;
            const int ob = it == ref.bonds.end() ? 1 : it->second.second;
            const int ours = a.get_bo(i, s);
            EXPECT_TRUE(ours == rd || ours == ob)
                << entry << " " << k.first << " - " << k.second << ": " << ours << " (RDKit " << rd
                << ", Open Babel " << ob << ")";
            if (rd == ob) {
                EXPECT_EQ(ours, rd) << entry << " " << k.first << " - " << k.second;
            }
            ++compared;
        }
    EXPECT_GT(compared, 100);

    // Aromatic rings alternate: each carbon of a Phe, Tyr, Trp or His ring,
    // and each carbon on a bond Open Babel calls aromatic in a ligand or a
    // modified residue, carries exactly one double bond.
    std::set<std::string> ringNames = {"CG", "CD1", "CD2", "CE1", "CE2", "CZ", "CE3", "CZ2", "CZ3", "CH2"};
    std::set<int> aromaticCarbons;
    for (int i = 0; i < a.get_natom(); ++i) {
        const std::string res = residue_of(keys[i]);
        const std::string name = keys[i].substr(keys[i].rfind(':') + 1);
        if ((res == "PHE" || res == "TYR" || res == "TRP" || res == "HIS") && ringNames.count(name) &&
            a.get_atomnum(i) == 6)
            aromaticCarbons.insert(i);
    }
    std::map<std::string, int> index;
    for (int i = 0; i < a.get_natom(); ++i)
        index[keys[i]] = i;
    for (const auto& [ka, kb] : ref.aromatic)
        for (const std::string& k : {ka, kb})
            if (index.count(k) && a.get_atomnum(index[k]) == 6)
                aromaticCarbons.insert(index[k]);
    ASSERT_FALSE(aromaticCarbons.empty());
    for (int i : aromaticCarbons)
        EXPECT_EQ(doubles_of(a, i), 1) << entry << " " << keys[i];

    // RDKit accepts the SDF file written from the structure (V2000 records
    // hold at most 999 atoms). The hydrogens are counted through the window,
    // with the program's parameter files.
    if (a.get_natom() > 999)
        return;
    if (!have_rdkit())
        GTEST_SKIP() << "python3-rdkit is not installed";
    const std::string sdf = h.out(entry + ".sdf");
    ASSERT_TRUE(h.write(sdf, 2));
    EXPECT_EQ(rdkit_problem(sdf), QString()) << entry;
}

INSTANTIATE_TEST_SUITE_P(Entries, PdbOrders, ::testing::Values("1CRN", "2FVD", "4TNA"));

TEST(PdbAltloc, OneLocationOfEachAtomIsKeptAndTheDroppedOnesAreTold)
{
    // Aurora kinase A (5DT0): Arg 340 is given at two locations, A and B.
    const std::string path = Hub::data("5DT0.pdb");
    RecordingPrompt prompts;
    Hub h;
    ASSERT_TRUE(h.read(path, 4));
    std::vector<RecordedPrompt> told;
    for (const auto& p : prompts.asked)
        if (p.text.contains("alternate locations"))
            told.push_back(p);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.startsWith("11 atom records")) << told[0].text.toStdString();
    // 2,260 atom records, 11 of them second locations.
    EXPECT_EQ(h.atom->get_natom(), 2260 - 11);
    // No atom has more neighbours than its element allows (the two
    // locations were bonded to each other before); none sit on top of
    // each other.
    for (int i = 0; i < h.atom->get_natom(); ++i) {
        const int z = h.atom->get_atomnum(i);
        EXPECT_LE(h.atom->count_attachments(i), z == 8 ? 2 : (z == 6 || z == 7) ? 4 : 6) << i;
    }
    EXPECT_TRUE(h.atom->close_pairs().empty());
    for (const auto& p : prompts.asked)
        EXPECT_NE(p.title, "Atoms too Close");
}

TEST(PdbAltloc, TheMoreOccupiedLocationIsKept)
{
    Hub h;
    const std::string path = h.out("alt.pdb");
    Hub::spit(path,
              "ATOM      1  N   GLY A   1       0.000   0.000   0.000  1.00 10.00           N\n"
              "ATOM      2  CA AGLY A   1       1.450   0.000   0.000  0.30 10.00           C\n"
              "ATOM      3  CA BGLY A   1       1.460   0.100   0.000  0.70 10.00           C\n"
              "ATOM      4  C   GLY A   1       2.000   1.400   0.000  1.00 10.00           C\n"
              "ATOM      5  O   GLY A   1       1.300   2.400   0.000  1.00 10.00           O\n"
              "END\n");
    ASSERT_TRUE(h.read(path, 4));
    ASSERT_EQ(h.atom->get_natom(), 4);
    EXPECT_DOUBLE_EQ(h.atom->get_x(1), 1.46);
    EXPECT_DOUBLE_EQ(h.atom->get_y(1), 0.1);
    EXPECT_EQ(h.atom->bond_order(2, 3), 2);  // the carbonyl of the template
}
