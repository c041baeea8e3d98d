// Monomer files and chains grown from them.

#include "builder/monomer.h"
#include "builder/polymer.h"
#include "build_fixtures.h"
#include "monomer_fixture.h"

#include "model/atom.h"
#include "model/progress.h"
#include "perception/atomType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using monomer::Tags;

namespace {

// Text of the whole store for comparing it before and after a call: symbol, coordinates to nine
// decimals, flags, molecule number, neighbour slots with bond orders, and last the molecule count.
// The neighbour slots are written in their stored order, so two stores with the same bonds in
// different slots give different strings. Atom types are not part of it.
std::string snapshot(const Atom& at)
{
    std::string s;
    char buf[128];
    for (int i = 0; i < at.get_natom(); ++i) {
        std::snprintf(buf, sizeof buf, "%d %s %.9f %.9f %.9f %d %d|", i, at.get_atom_symbol(i).c_str(),
                      at.get_x(i), at.get_y(i), at.get_z(i), at.get_flags(i), at.get_molecule(i));
        s += buf;
        for (int j = 0; j < MAXNEIGHBOURS; ++j)
            s += std::to_string(at.get_iat(i, j)) + ":" + std::to_string(at.get_bo(i, j)) + " ";
    }
    return s + std::to_string(at.get_nmolecule());
}

// Both units go through save_unit, which writes the tagged file the tests read. In ethane the
// first test below finds S and EA on atom 0 and E and SA on atom 1, so the two carbons are the
// unit's backbone.
const Unit ethane{"ethane", 2, 2, 1};
const Unit ether{"dimethyl_ether", 3, 2, 2};

}  // namespace

// Saves one unit, then reads it once and twice into fresh stores and compares every atom with the
// store that wrote it. The second copy must be appended behind the first, with nothing of the
// first disturbed.
TEST(MonomerFile, EthaneSavedAndReadBackKeepsAtomsBondsAndTags)
{
    QTemporaryDir dir;
    StoreFixture s;
    const QString path = save_unit(s, ethane, dir.filePath("ethane.mono"));
    // The tagged atoms carry their bits after the save.
    const Atom& a = *s.atom;
    EXPECT_TRUE(a.get_flags(0) & monomer::S_BIT);
    EXPECT_TRUE(a.get_flags(1) & monomer::E_BIT);
    EXPECT_TRUE(a.get_flags(1) & monomer::SA_BIT);
    EXPECT_TRUE(a.get_flags(0) & monomer::EA_BIT);

    for (int copies : {1, 2}) {
        StoreFixture r;
        for (int k = 0; k < copies; ++k) {
            const monomer::ReadResult res = monomer::read(*r.atom, path.toStdString());
            ASSERT_TRUE(res.ok) << res.error.toStdString();
            EXPECT_TRUE(res.tagged);
            // `first` is the 0-based store index of the copy's first atom: ethane has 8 atoms, so
            // the copies start at 0 and 8.
            EXPECT_EQ(res.first, 8 * k);
        }
        const Atom& b = *r.atom;
        ASSERT_EQ(b.get_natom(), 8 * copies);
        for (int k = 0; k < copies; ++k)
            for (int i = 0; i < 8; ++i) {
                const int j = 8 * k + i;
                EXPECT_EQ(b.get_atomnum(j), a.get_atomnum(i));
                // The file keeps four decimals of a coordinate, so the values agree only to that
                // rounding.
                EXPECT_NEAR(b.get_x(j), a.get_x(i), 1e-4);
                EXPECT_NEAR(b.get_y(j), a.get_y(i), 1e-4);
                EXPECT_NEAR(b.get_z(j), a.get_z(i), 1e-4);
                const int bits = monomer::S_BIT | monomer::SR_BIT | monomer::SA_BIT |
                                 monomer::E_BIT | monomer::ER_BIT | monomer::EA_BIT;
                // Masked to the six tag bits; other flag bits may differ between the two stores.
                EXPECT_EQ(b.get_flags(j) & bits, a.get_flags(i) & bits) << j;
                for (int n = 0; n < MAXNEIGHBOURS; ++n) {
                    const int want = a.get_iat(i, n);
                    // Neighbour indices are shifted with their copy: a neighbour 1 becomes 9 in
                    // the second copy. An empty slot is -1 and must stay so, not become 7.
                    EXPECT_EQ(b.get_iat(j, n), want < 0 ? -1 : want + 8 * k);
                }
            }
    }
}

TEST(MonomerFile, ChargeCodes)
{
    // N+ (TKF 41) as code 3, O- (42) and a singly bonded type-66 oxygen as
    // code 5; read back as 41 and 42.
    QTemporaryDir dir;
    StoreFixture s;
    Atom& at = *s.atom;
    at.increment_molecule();
    at.make_atom("N", 0, 0, 0);
    at.make_atom("O", 1.4, 0, 0);
    at.make_atom("O", -1.4, 0, 0);
    at.make_atom("C", 0, 1.5, 0);
    at.make_bond(0, 1, 1);
    at.make_bond(0, 2, 1);
    at.make_bond(0, 3, 1);
    // No charge is set anywhere here: the codes in the file have to come from these atom types.
    at.set_tkf_type(0, 41);
    at.set_tkf_type(1, 42);
    at.set_tkf_type(2, 66);
    Tags t{1, 2, 3, 4, 3, 2};
    // The braces fill the tags in the order S, SR, SA, E, ER, EA. These two lines exchange SR and
    // ER, which leaves S 1, SR 3, SA 3, E 4, ER 2, EA 2. Save needs S and E to differ (1 and 4)
    // and SR and ER to differ (3 and 2), while SR may share an atom with SA, and ER with EA.
    t.er = 2;
    t.sr = 3;
    QString err;
    ASSERT_TRUE(monomer::save(at, t, dir.filePath("ions.mono"), &err)) << err.toStdString();
    QFile f(dir.filePath("ions.mono"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[1], " ZINTARY  v10.0   1.00000     0.00000");
    EXPECT_EQ(lines[3], "  4  3  0  0  0  0               1 V2000");
    EXPECT_EQ(lines[4].size(), 52);
    // The charge code starts at column 36 of an atom line: three coordinates of ten columns, a
    // blank, three columns for the symbol and two for the mass difference come before it.
    EXPECT_EQ(lines[4].mid(36, 3), "  3");
    EXPECT_EQ(lines[5].mid(36, 3), "  5");
    EXPECT_EQ(lines[6].mid(36, 3), "  5");
    EXPECT_EQ(lines[7].mid(36, 3), "  0");
    StoreFixture r;
    ASSERT_TRUE(monomer::read(*r.atom, dir.filePath("ions.mono").toStdString()).ok);
    EXPECT_EQ(r.atom->get_tkf_type(0), 41);
    EXPECT_EQ(r.atom->get_tkf_type(1), 42);
    // This oxygen went in as type 66. The file gives both oxygens code 5, so the reader cannot
    // tell them apart and both return as 42.
    EXPECT_EQ(r.atom->get_tkf_type(2), 42);
}

// Checks save_problems, which only reports, and then a save whose tags are good but whose path
// cannot be opened.
TEST(MonomerFile, SaveRefusals)
{
    struct Case {
        const char* what;
        Tags tags;
        QStringList messages;
    };
    // The message lists are compared whole, so their number and order count. Unset tags give one
    // message however many are missing, and a store with both clashes reports Start and End first.
    // Tags are atom numbers from 1, and -1 is an unset one.
    const Case cases[] = {
        {"unset", Tags{}, {"One of the monomer tags is not set"}},
        {"one unset", Tags{1, 3, 2, 2, 6, -1}, {"One of the monomer tags is not set"}},
        {"S=E and SR=ER", Tags{1, 3, 2, 1, 3, 1},
         {"Start and End atoms can not be identical", "Atoms to be removed can not be identical"}},
        {"SR=ER", Tags{1, 3, 2, 2, 3, 1}, {"Atoms to be removed can not be identical"}},
    };
    for (const Case& c : cases) {
        StoreFixture s;
        testmol::add_to_store(*s.atom, build_mol("ethane"));
        EXPECT_EQ(monomer::save_problems(*s.atom, c.tags), c.messages) << c.what;
    }
    // A tag beyond the store, and a coordinate too wide for its columns.
    StoreFixture s;
    testmol::add_to_store(*s.atom, build_mol("ethane"));
    // Ethane has atoms 1 to 8, so EA at 9 is the first number past the end.
    EXPECT_EQ(monomer::save_problems(*s.atom, Tags{1, 3, 2, 2, 6, 9}).size(), 1);
    s.atom->set_x(4, 12345.0);
    EXPECT_EQ(monomer::save_problems(*s.atom, Tags{1, 3, 2, 2, 6, 1}).size(), 1);
    // A write that fails says so and marks nothing.
    s.atom->set_x(4, 1.0);
    // With the coordinate put back and these tags valid, the folder is the only thing left that
    // can make the save fail.
    Tags t{1, 3, 2, 2, 6, 1};
    QString err;
    EXPECT_FALSE(monomer::save(*s.atom, t, "/nonexistent-folder/x.mono", &err));
    EXPECT_FALSE(err.isEmpty());
    for (int i = 0; i < s.atom->get_natom(); ++i)
        EXPECT_EQ(s.atom->get_flags(i) & (monomer::S_BIT | monomer::E_BIT), 0);
}

// Saving changes its arguments: the lone pairs leave the store as well as the file, and both the
// atoms and the caller's tags are renumbered to match.
TEST(MonomerFile, LonePairsBeforeTheTagsAreNotWritten)
{
    QTemporaryDir dir;
    StoreFixture s;
    Atom& at = *s.atom;
    at.increment_molecule();
    at.make_typed_atom(20, 1, 5, 5, 5, "LP");
    at.make_typed_atom(20, 1, 6, 5, 5, "LP");
    testmol::Mol m = build_mol("ethane");
    for (auto& a : m.atoms)
        at.make_atom(a.symbol, a.x, a.y, a.z);
    // The two lone pairs hold indices 0 and 1, so each ethane index moves up by 2.
    for (auto& b : m.bonds)
        at.make_bond(2 + b.a, 2 + b.b, b.order);
    // Ethane's usual tags 1, 3, 2, 2, 6, 1 with 2 added to each. After the save they must have
    // come down again: S from 3 to 1, E from 4 to 2, ER from 8 to 6.
    Tags t{3, 5, 4, 4, 8, 3};
    QString err;
    ASSERT_TRUE(monomer::save(at, t, dir.filePath("e.mono"), &err));
    EXPECT_EQ(t.s, 1);
    EXPECT_EQ(t.e, 2);
    EXPECT_EQ(t.er, 6);
    EXPECT_EQ(at.get_natom(), 8);
    EXPECT_TRUE(at.get_flags(0) & monomer::S_BIT);
    EXPECT_TRUE(at.get_flags(1) & monomer::E_BIT);
}

// Spoils one line of a good file at a time. The reader must name that line and leave the store
// empty, even where the atoms ahead of the bad line were readable.
TEST(MonomerFile, ReaderRefusesBadFilesWhole)
{
    QTemporaryDir dir;
    StoreFixture s;
    const QString good = save_unit(s, ethane, dir.filePath("ethane.mono"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    struct Case {
        const char* what;
        int line;          // 0-based line to replace
        QString text;
        const char* says;  // part of the message
    };
    const Case cases[] = {
        {"short counts line", 3, "  8", "line 4"},
        {"unknown element", 5, "    0.0000    0.0000    0.0000 Xx  0  0  0  0  0  0 ", "line 6"},
        {"short atom line", 6, "    0.0000    0.0000", "line 7"},
        {"bond to atom 9", 12, "  1  9  1  0", "line 13"},
        {"short bond line", 13, "  1  ", "line 14"},
        {"tag outside", 27, "E 12", "line 28"},
        {"truncated", -1, QString(), "line"},
    };
    for (const Case& c : cases) {
        QStringList l = lines;
        if (c.line >= 0)
            l[c.line] = c.text;
        else
            l = l.mid(0, 9);
        const QString path = dir.filePath(QString("bad%1.mono").arg(c.line));
        QFile o(path);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(l.join('\n').toLatin1());
        // Closed first, as the reader opens the file by name and text still in the buffer would be
        // missing.
        o.close();
        StoreFixture r;
        const monomer::ReadResult res = monomer::read(*r.atom, path.toStdString());
        EXPECT_FALSE(res.ok) << c.what;
        EXPECT_TRUE(res.error.contains(c.says)) << c.what << ": " << res.error.toStdString();
        EXPECT_EQ(r.atom->get_natom(), 0) << c.what;
    }
    StoreFixture r;
    EXPECT_FALSE(monomer::read(*r.atom, dir.filePath("missing.mono").toStdString()).ok);
}

// Grows a chain in one call and checks it three ways: atom counts, geometry along the carbons, and
// the canonical SMILES where RDKit can be had.
TEST(Polymer, TenEthanesGiveIcosane)
{
    QTemporaryDir dir;
    QString path;
    {
        StoreFixture s;
        path = save_unit(s, ethane, dir.filePath("ethane.mono"));
    }
    ParamStore s;
    Atom& at = *s.atom;
    QString msg;
    ASSERT_TRUE(polymer::add_monomer(at, path.toStdString(), true, 10, 180.0, nullptr, &msg))
        << msg.toStdString();
    int nc = 0, nh = 0;
    std::vector<int> carbons;
    for (int i = 0; i < at.get_natom(); ++i) {
        nc += at.get_atomnum(i) == 6;
        nh += at.get_atomnum(i) == 1;
        // The joined units must count as one molecule, not ten.
        EXPECT_EQ(at.get_molecule(i), at.get_molecule(0));
    }
    EXPECT_EQ(nc, 20);
    // Ten ethanes bring 60 hydrogens and each of the nine joints removes two, which leaves 42.
    EXPECT_EQ(nh, 42);
    // The carbon chain in bond order, from an end.
    int end = -1;
    // A chain end is a carbon with a single heavy neighbour; the loop stops at the first one.
    for (int i = 0; i < at.get_natom() && end < 0; ++i)
        if (at.get_atomnum(i) == 6 && at.count_heavy_attach(i) == 1)
            end = i;
    ASSERT_GE(end, 0);
    carbons.push_back(end);
    // Steps from carbon to carbon, leaving out the one it came from, until none is left. This
    // relies on the chain having no branch: at a branch the last slot would win, and the size
    // check below would show the carbons passed by.
    while (true) {
        int next = -1;
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = at.get_iat(carbons.back(), j);
            if (n >= 0 && at.get_atomnum(n) == 6 &&
                (carbons.size() < 2 || n != carbons[carbons.size() - 2]))
                next = n;
        }
        if (next < 0)
            break;
        carbons.push_back(next);
    }
    ASSERT_EQ(carbons.size(), 20u);
    for (size_t k = 0; k + 1 < carbons.size(); ++k) {
        const double d = at.distjm(carbons[k], carbons[k + 1]);
        EXPECT_GE(d, 1.50);
        EXPECT_LE(d, 1.57);
    }
    // Every joint (the bond between units, odd positions) at the 180 degrees
    // asked.
    for (size_t k = 1; k + 2 < carbons.size(); k += 2)
        EXPECT_NEAR(std::fabs(at.dihdrl(carbons[k - 1], carbons[k], carbons[k + 1], carbons[k + 2])),
                    180.0, 0.01)
            << k;
    // Comes last so that the checks above have run even where the test is then skipped.
    const QString smi = rdkit_canonical(store_molblock(at));
    if (smi.isEmpty())
        GTEST_SKIP() << "RDKit is not available";
    EXPECT_EQ(smi, rdkit_canonical("CCCCCCCCCCCCCCCCCCCC", true));
}

TEST(Polymer, MonomersOneTwoOneGiveThatSequence)
{
    QTemporaryDir dir;
    QString p1, p2;
    {
        StoreFixture s;
        p1 = save_unit(s, ethane, dir.filePath("ethane.mono"));
    }
    {
        StoreFixture s;
        p2 = save_unit(s, ether, dir.filePath("ether.mono"));
    }
    ParamStore s;
    Atom& at = *s.atom;
    QString msg;
    ASSERT_TRUE(polymer::add_monomer(at, p1.toStdString(), true, 1, 180.0, nullptr, &msg));
    ASSERT_TRUE(polymer::add_monomer(at, p2.toStdString(), false, 1, 180.0, nullptr, &msg))
        << msg.toStdString();
    // The flag is true here although a chain is already present, and the unit must still be joined
    // to it: two carbons, C-O-C and two carbons give CCCOCCC. The 60 degrees do not show in a
    // SMILES.
    ASSERT_TRUE(polymer::add_monomer(at, p1.toStdString(), true, 1, 60.0, nullptr, &msg))
        << msg.toStdString();
    const QString smi = rdkit_canonical(store_molblock(at));
    if (smi.isEmpty())
        GTEST_SKIP() << "RDKit is not available";
    EXPECT_EQ(smi, rdkit_canonical("CCCOCCC", true));
}

namespace {
// The heavy-atom path from a to b, both included.
std::vector<int> heavy_chain(const Atom& at, int a, int b)
{
    // Breadth-first search, so the path is the shortest one. `prev` holds -2 for an atom not
    // reached, -1 for the start, and otherwise the atom it was reached from.
    std::vector<int> prev(at.get_natom(), -2);
    std::vector<int> queue{a};
    prev[a] = -1;
    for (size_t q = 0; q < queue.size(); ++q)
        for (int j = 0; j < MAXNEIGHBOURS; ++j) {
            const int n = at.get_iat(queue[q], j);
            if (n >= 0 && prev[n] == -2 && at.get_atomnum(n) > 1) {
                prev[n] = queue[q];
                queue.push_back(n);
            }
        }
    std::vector<int> path;
    // Follows `prev` back from b, putting each atom in front so that the path runs from a to b.
    // When b was not reached, the path is empty.
    for (int i = prev[b] == -2 ? -1 : b; i >= 0; i = prev[i])
        path.insert(path.begin(), i);
    return path;
}

// True when a and b are at most two bonds apart.
bool within_two_bonds(const Atom& at, int a, int b)
{
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int n = at.get_iat(a, j);
        if (n < 0)
            continue;
        if (n == b)
            return true;
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (at.get_iat(n, k) == b)
                return true;
    }
    return false;
}
}  // namespace

// Chains of several monomers, each torsion along the backbone (inside the
// units as well as at the joints) at the angle asked, and no heavy atoms
// crowded together.
TEST(Polymer, EveryBackboneTorsionAsAsked)
{
    struct Case {
        const char* what;
        Unit unit;
        int copies;
        double angle;
        const char* smiles;
    };
    // The heavy atoms of the SMILES are those of the unit times the copies, for example five C-O-C
    // units for the fifteen atoms of the ether chain.
    const Case cases[] = {
        {"polyethylene", ethane, 8, 180.0, "CCCCCCCCCCCCCCCC"},
        {"poly(oxymethylene-methylene)", ether, 5, 180.0, "COCCOCCOCCOCCOC"},
        {"from butane", {"butane", 4, 2, 3}, 4, 180.0, "CCCCCCCCCCCCCCCC"},
        // All-gauche chains of either hand coil into helices; 90 degrees
        // lies between the staggered places.
        {"polyethylene, gauche+", ethane, 8, 60.0, "CCCCCCCCCCCCCCCC"},
        {"polyethylene, gauche-", ethane, 8, -60.0, "CCCCCCCCCCCCCCCC"},
        {"polyethylene, 90", ethane, 8, 90.0, "CCCCCCCCCCCCCCCC"},
        {"poly(oxymethylene-methylene), gauche+", ether, 5, 60.0, "COCCOCCOCCOCCOC"},
        {"from butane, gauche-", {"butane", 4, 2, 3}, 4, -60.0, "CCCCCCCCCCCCCCCC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QString path;
        {
            StoreFixture s;
            path = save_unit(s, c.unit, dir.filePath("unit.mono"));
        }
        ParamStore s;
        Atom& at = *s.atom;
        QString msg;
        ASSERT_TRUE(polymer::add_monomer(at, path.toStdString(), true, c.copies, c.angle, nullptr,
                                         &msg))
            << msg.toStdString();
        // From the first unit's start atom to the last unit's end atom.
        int last = -1;
        // The highest index that carries the bit wins, which is the end of the unit added last. If
        // no atom has it, -1 stops the test before the search.
        for (int i = 0; i < at.get_natom(); ++i)
            if (at.get_flags(i) & monomer::E_BIT)
                last = i;
        ASSERT_GE(last, 0);
        const std::vector<int> chain = heavy_chain(at, 0, last);
        // One torsion needs four atoms; a shorter path would let the loop below pass without
        // checking anything.
        ASSERT_GE(chain.size(), 4u);
        // Signed: gauche+ and gauche- are different chains.
        for (size_t k = 0; k + 3 < chain.size(); ++k) {
            const double d =
                at.dihdrl(chain[k], chain[k + 1], chain[k + 2], chain[k + 3]) - c.angle;
            // The remainder folds the difference into -180 to 180: a torsion of -179 where 180 was
            // asked differs by -359, which becomes 1. A gauche+ torsion where -60 was asked still
            // differs by 120 and fails.
            EXPECT_NEAR(std::remainder(d, 360.0), 0.0, 5.0) << "torsion " << k;
        }
        for (int i = 0; i < at.get_natom(); ++i)
            for (int j = i + 1; j < at.get_natom(); ++j) {
                // Atoms one or two bonds apart are left out because their distance is set by bond
                // lengths and angles: the two carbons of a C-O-C stand closer than 2.5 A without
                // being crowded.
                if (at.get_atomnum(i) > 1 && at.get_atomnum(j) > 1 && !within_two_bonds(at, i, j)) {
                    EXPECT_GE(at.distjm(i, j), 2.5) << i << " " << j;
                }
            }
        const std::string smi = rdkit_canonical(store_molblock(at)).toStdString();
        if (smi.empty())
            continue;
        // Either hand of the chain.
        std::string mirror = c.smiles;
        // The search goes on three characters further, past the inserted \"@@H\". From p + 1 it
        // would find the \"@H\" inside that text and never end. A SMILES without \"@H\", like
        // those in the table, stays as it is.
        for (size_t p = mirror.find("@H"); p != std::string::npos; p = mirror.find("@H", p + 3))
            mirror.replace(p, 2, "@@H");
        EXPECT_TRUE(smi == rdkit_canonical(c.smiles, true).toStdString() ||
                    smi == rdkit_canonical(mirror, true).toStdString())
            << smi;
    }
}

namespace {
// Answers no to the first n questions and yes to all later ones. With 2 the third call is the
// first to ask for a stop. The count runs down for the object's whole life, so one object serves
// one press.
struct StopAfter : Progress {
    int left;
    explicit StopAfter(int n) : left(n) {}
    bool stop_requested() override { return left-- <= 0; }
};
}  // namespace

// Each case prepares a store, takes its snapshot, makes a press that must fail, and asks for both
// the right message and an identical snapshot.
TEST(Polymer, FailingPressesLeaveTheStoreAsItWas)
{
    QTemporaryDir dir;
    QString good;
    {
        StoreFixture s;
        good = save_unit(s, ethane, dir.filePath("ethane.mono"));
    }
    // A monomer file without its block, and one whose S has no SR.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    const QString noBlock = dir.filePath("noblock.mono");
    {
        QFile o(noBlock);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        // Cutting at the block's opening mark keeps the atoms and bonds readable, so only the tags
        // are missing.
        o.write(text.left(text.indexOf("<Monomer>")).toLatin1());
    }
    const QString noSr = dir.filePath("nosr.mono");
    {
        QStringList l = text.split('\n');
        // The blank in \"SR \" limits the match to that tag's own line; S and the others stay.
        l.erase(std::remove_if(l.begin(), l.end(),
                               [](const QString& line) { return line.startsWith("SR "); }),
                l.end());
        QFile o(noSr);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(l.join('\n').toLatin1());
    }
    struct Case {
        const char* what;
        QString file;
        bool startsChain;
        bool chainFirst;  // a chain of one unit is on screen before the press
        int copies;
        const char* says;
        Progress* progress;
    };
    StopAfter stop(2);
    // The stopped press asks for five copies, so whatever it had added by the time of the stop
    // must be gone again.
    const Case cases[] = {
        {"missing file", dir.filePath("none.mono"), true, true, 2, "Unable to read", nullptr},
        {"no monomer block, empty store", noBlock, true, false, 3, "no monomer block", nullptr},
        {"no monomer block, chain", noBlock, true, true, 1, "no monomer block", nullptr},
        {"no SR", noSr, true, true, 1, "SR", nullptr},
        {"untagged store, monomer 2", good, false, false, 1, "Polymer tags not found", nullptr},
        {"stopped", good, true, true, 5, "stopped", &stop},
    };
    for (const Case& c : cases) {
        ParamStore s;
        Atom& at = *s.atom;
        QString msg;
        // Three starting stores: a tagged chain of one ethane, an untagged methane for the press
        // that needs an existing chain, or nothing at all.
        if (c.chainFirst) {
            ASSERT_TRUE(polymer::add_monomer(at, good.toStdString(), true, 1, 180, nullptr, &msg));
        } else if (!c.startsChain) {
            testmol::add_to_store(at, build_mol("methane"));
        }
        const std::string before = snapshot(at);
        EXPECT_FALSE(polymer::add_monomer(at, c.file.toStdString(), c.startsChain, c.copies, 180,
                                          c.progress, &msg))
            << c.what;
        EXPECT_TRUE(msg.contains(c.says)) << c.what << ": " << msg.toStdString();
        EXPECT_EQ(snapshot(at), before) << c.what;
    }
}

// Three copies are asked for, but with the flag false and no chain to extend only one unit is
// read: 8 atoms, where three joined ethanes would have 20.
TEST(Polymer, MonomerTwoOnAnEmptyStoreReadsOneCopy)
{
    QTemporaryDir dir;
    QString good;
    {
        StoreFixture s;
        good = save_unit(s, ethane, dir.filePath("ethane.mono"));
    }
    ParamStore s;
    QString msg;
    ASSERT_TRUE(polymer::add_monomer(*s.atom, good.toStdString(), false, 3, 180, nullptr, &msg));
    EXPECT_EQ(s.atom->get_natom(), 8);
}

TEST(Polymer, IsotacticPolypropyleneWithOneTorsionIsRefused)
{
    // Copies of one unit turned alike give isotactic polypropylene; with
    // every backbone torsion alike (all anti or all gauche) the methyls of
    // neighbouring units meet. The press is refused, the message names the
    // unit, and the store is as it was.
    QTemporaryDir dir;
    QString path;
    {
        StoreFixture s;
        // Propane takes the same numbers as ethane, so its backbone is two carbons and the third
        // hangs on as a methyl.
        path = save_unit(s, {"propane", 2, 2, 1}, dir.filePath("propane.mono"));
    }
    for (double angle : {180.0, 60.0, -60.0}) {
        SCOPED_TRACE(angle);
        ParamStore s;
        QString msg;
        EXPECT_FALSE(polymer::add_monomer(*s.atom, path.toStdString(), true, 10, angle, nullptr,
                                          &msg));
        EXPECT_TRUE(msg.contains(QLatin1String("residue"))) << msg.toStdString();
        // The store began empty, so a refusal partway through the ten copies must also take away
        // the units placed before it.
        EXPECT_EQ(s.atom->get_natom(), 0);
    }
}
