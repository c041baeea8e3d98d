// The space-group catalogue: layout, group properties of every record, the
// write rule, agreement with gemmi's expansion of the same Hall symbols, and
// that the committed data is exactly what the generator writes.
#include "crystal/symops.h"
#include "crystal/unitCell.h"

#include "formats/programs.h"

#include <Eigen/LU>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// The catalogue as strings, for the checks below.
const std::vector<std::string> symops(symops_text, symops_text + symops_size);

struct Record {
    int number;
    std::string numberText, hall, hm;
    std::vector<std::string> ops;
};

std::vector<Record> records()
{
    std::vector<Record> out;
    int p = 0;
    while (p < symops_size) {
        Record r;
        r.numberText = symops[p];
        r.number = std::atoi(symops[p].c_str());
        r.hall = symops[p + 1];
        r.hm = symops[p + 2];
        p += 3;
        while (!symops[p].empty())
            r.ops.push_back(symops[p++]);
        ++p;
        out.push_back(r);
    }
    return out;
}

// Rotation and translation in twelfths, from the parser of the unit cell.
struct Op {
    int r[3][3];
    int t[3];
    bool operator<(const Op& o) const
    {
        return std::lexicographical_compare(&r[0][0], &r[0][0] + 9, &o.r[0][0], &o.r[0][0] + 9) ||
               (std::equal(&r[0][0], &r[0][0] + 9, &o.r[0][0]) &&
                std::lexicographical_compare(t, t + 3, o.t, o.t + 3));
    }
};

Op to_op(const std::string& s)
{
    const Eigen::Matrix4f m = UnitCell::parse_operator(s);
    Op o;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            o.r[i][j] = static_cast<int>(std::lround(m(i, j)));
        o.t[i] = static_cast<int>(std::lround(m(i, 3) * 12.0)) % 12;
    }
    return o;
}

Op compose(const Op& a, const Op& b)
{
    Op c;
    for (int i = 0; i < 3; ++i) {
        int s = a.t[i];
        for (int j = 0; j < 3; ++j) {
            c.r[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                c.r[i][j] += a.r[i][k] * b.r[k][j];
            s += a.r[i][j] * b.t[j];
        }
        c.t[i] = ((s % 12) + 12) % 12;
    }
    return c;
}

std::string write_op(const Op& o)
{
    const char* letter = "xyz";
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (i)
            s += ',';
        std::string frac;
        if (o.t[i]) {
            int g = o.t[i], h = 12;
            while (h) {
                const int t = g % h;
                g = h;
                h = t;
            }
            frac = std::to_string(o.t[i] / g) + "/" + std::to_string(12 / g);
        }
        s += frac;
        std::vector<int> cols;
        for (int k = 0; k < 3; ++k)
            if (o.r[i][k])
                cols.push_back(k);
        if (cols.size() == 1) {
            if (!frac.empty() || o.r[i][cols[0]] < 0)
                s += o.r[i][cols[0]] > 0 ? '+' : '-';
            s += letter[cols[0]];
        } else {
            const int plus = o.r[i][cols[0]] > 0 ? cols[0] : cols[1];
            const int minus = plus == cols[0] ? cols[1] : cols[0];
            if (!frac.empty())
                s += '+';
            s += letter[plus];
            s += '-';
            s += letter[minus];
        }
    }
    return s;
}

std::vector<std::string> lookup(const std::string& hall)
{
    for (const Record& r : records())
        if (r.hall == hall)
            return r.ops;
    return {};
}

std::string source(const std::string& rel) { return std::string(ZIN_SOURCE_DIR) + "/" + rel; }

}  // namespace

TEST(SymopsCatalogue, LayoutAndCounts)
{
    EXPECT_EQ(symops.size(), 9508u);
    EXPECT_EQ(std::count(symops.begin(), symops.end(), std::string()), 530);
    EXPECT_EQ(symops[0], "1");
    EXPECT_EQ(symops[1], "P 1");
    EXPECT_EQ(symops[2], "P 1");
    EXPECT_EQ(symops[3], "x,y,z");
    EXPECT_EQ(symops[4], "");
    EXPECT_EQ(symops[5], "2");
    EXPECT_EQ(symops.back(), "");
    const auto recs = records();
    ASSERT_EQ(recs.size(), 530u);
    EXPECT_EQ(recs.back().number, 230);
    EXPECT_EQ(recs.back().hall, "-I 4bd 2c 3");
    EXPECT_EQ(recs.back().hm, "I a -3 d");
    EXPECT_EQ(recs.back().ops.size(), 96u);
    int prev = 0, sum = 0;
    for (const Record& r : recs) {
        EXPECT_GE(r.number, prev);
        prev = r.number;
        sum += static_cast<int>(r.ops.size());
        EXPECT_EQ(r.numberText, std::to_string(r.number));
    }
    EXPECT_EQ(sum, 7388);
    std::set<int> numbers;
    for (const Record& r : recs)
        numbers.insert(r.number);
    EXPECT_EQ(numbers.size(), 230u);
}

TEST(SymopsCatalogue, EveryRecordCountMatchesTheSettingsList)
{
    std::ifstream in(source("tools/sgcatalogue/settings.txt"));
    ASSERT_TRUE(in);
    const auto recs = records();
    size_t k = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream ss(line);
        std::string num, hall, hm, count;
        std::getline(ss, num, '|');
        std::getline(ss, hall, '|');
        std::getline(ss, hm, '|');
        std::getline(ss, count, '|');
        ASSERT_LT(k, recs.size());
        EXPECT_EQ(recs[k].number, std::stoi(num));
        EXPECT_EQ(recs[k].hall, hall);
        EXPECT_EQ(recs[k].hm, hm);
        EXPECT_EQ(static_cast<int>(recs[k].ops.size()), std::stoi(count)) << hall;
        ++k;
    }
    EXPECT_EQ(k, 530u);
}

TEST(SymopsCatalogue, EveryRecordIsAGroupWrittenByTheRule)
{
    const std::set<std::string> fractions = {"1/2", "1/3", "2/3", "1/4", "3/4", "1/6", "5/6"};
    for (const Record& r : records()) {
        ASSERT_FALSE(r.ops.empty());
        EXPECT_EQ(r.ops[0], "x,y,z") << r.hall;
        std::set<Op> set;
        for (const std::string& s : r.ops) {
            EXPECT_EQ(s.find_first_not_of("xyz123456/+-,"), std::string::npos) << s;
            for (size_t p = s.find('/'); p != std::string::npos; p = s.find('/', p + 1))
                EXPECT_TRUE(fractions.count(s.substr(p - 1, 3))) << s;
            const Op o = to_op(s);
            EXPECT_EQ(write_op(o), s) << r.hall;
            set.insert(o);
        }
        EXPECT_EQ(set.size(), r.ops.size()) << r.hall << ": repeated operator";
        const Op e = to_op("x,y,z");
        for (const Op& a : set) {
            bool inverse = false;
            for (const Op& b : set) {
                const Op ab = compose(a, b);
                ASSERT_TRUE(set.count(ab)) << r.hall << ": not closed";
                if (!(ab < e) && !(e < ab))
                    inverse = true;
            }
            EXPECT_TRUE(inverse) << r.hall;
        }
    }
}

TEST(SymopsCatalogue, ExampleOperatorLists)
{
    struct Case {
        const char* hall;
        std::vector<std::string> ops;
    };
    const std::vector<Case> cases = {
        {"P 1", {"x,y,z"}},
        {"-P 1", {"x,y,z", "-x,-y,-z"}},
        {"P -2yac", {"x,y,z", "1/2+x,-y,1/2+z"}},
        {"B -2bc", {"x,y,z", "x,1/2+y,1/2-z", "1/2+x,y,1/2+z", "1/2+x,1/2+y,-z"}},
        {"B -2b", {"x,y,z", "x,1/2+y,-z", "1/2+x,y,1/2+z", "1/2+x,1/2+y,1/2-z"}},
        {"P 4 -2n", {"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z", "1/2+x,1/2-y,1/2+z",
                     "1/2-x,1/2+y,1/2+z", "1/2+y,1/2+x,1/2+z", "1/2-y,1/2-x,1/2+z"}},
        {"P 31 2c (0 0 1)", {"x,y,z", "-y,x-y,1/3+z", "y-x,-x,2/3+z", "-y,-x,2/3-z",
                             "y-x,y,1/3-z", "x,x-y,-z"}},
        {"P 3*", {"x,y,z", "z,x,y", "y,z,x"}},
        {"P 3* 2", {"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-z,-y,-x", "-x,-z,-y"}},
        {"-C 2y", {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "1/2+x,1/2+y,z",
                   "1/2-x,1/2+y,-z", "1/2-x,1/2-y,-z", "1/2+x,1/2-y,z"}},
    };
    for (const Case& c : cases) {
        const auto got = lookup(c.hall);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()),
                  std::set<std::string>(c.ops.begin(), c.ops.end()))
            << c.hall;
        EXPECT_EQ(got.size(), c.ops.size()) << c.hall;
    }
    // Lists that differ only by a few members or that the cases name in part.
    auto has = [](const std::vector<std::string>& ops, const char* s) {
        return std::find(ops.begin(), ops.end(), s) != ops.end();
    };
    const auto r3m = lookup("R 3 -2\"");
    EXPECT_EQ(r3m.size(), 18u);
    for (const char* s : {"-y,-x,z", "y-x,y,z", "x,x-y,z"})
        EXPECT_TRUE(has(r3m, s)) << s;
    const auto r32 = lookup("R 3 2\"");
    for (const char* s : {"y,x,-z", "x-y,-y,-z", "-x,y-x,-z"})
        EXPECT_TRUE(has(r32, s)) << s;
    const auto r3 = lookup("R 3");
    EXPECT_EQ(r3.size(), 9u);
    EXPECT_TRUE(has(r3, "2/3+x,1/3+y,1/3+z"));
    EXPECT_TRUE(has(r3, "1/3+x,2/3+y,2/3+z"));
    EXPECT_TRUE(has(lookup("P 32 2c (0 0 -1)"), "-y,-x,1/3-z"));
    const auto oc1 = lookup("P 4 2 3 -1n"), oc2 = lookup("-P 4a 2bc 3");
    EXPECT_EQ(oc1.size(), 48u);
    EXPECT_TRUE(has(oc1, "-y,x,z") && has(oc1, "1/2-x,1/2-y,1/2-z") && !has(oc1, "-x,-y,-z"));
    EXPECT_TRUE(has(oc2, "-x,-y,-z"));
    auto determinants = [](const std::vector<std::string>& ops) {
        int negative = 0;
        for (const std::string& s : ops) {
            const Eigen::Matrix4f m = UnitCell::parse_operator(s);
            if (m.block<3, 3>(0, 0).determinant() < 0)
                ++negative;
        }
        return negative;
    };
    EXPECT_EQ(lookup("F 4d 2 3").size(), 96u);
    EXPECT_EQ(determinants(lookup("F 4d 2 3")), 0);
    EXPECT_EQ(determinants(lookup("F -4c 2 3")), 48);
    EXPECT_EQ(determinants(r3m), 9);
    EXPECT_EQ(lookup("-I 4 2 3").size(), 96u);
    EXPECT_EQ(lookup("-F 4 2 3").size(), 192u);
    EXPECT_EQ(lookup("C 2 2 -1bc").size(), 16u);
    // Nothing for spellings that are not the stored ones.
    for (const char* s : {"p 1", "P 1 ", "P  1", "P 21 21 21", ""})
        EXPECT_TRUE(lookup(s).empty()) << s;
}

// International Tables Vol. A, general positions of P 21/c (No. 14, unique
// axis b, cell choice 1) and P 21 21 21 (No. 19).
TEST(SymopsCatalogue, GeneralPositionsOfInternationalTables)
{
    struct Case {
        const char* hall;
        std::vector<std::string> ita;  // as printed
    };
    const std::vector<Case> cases = {
        {"-P 2ybc", {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"}},
        {"P 2ac 2ab", {"x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z"}},
        {"-P 4n 2n", {"x,y,z", "-x,-y,z", "-y+1/2,x+1/2,z+1/2", "y+1/2,-x+1/2,z+1/2",
                      "-x+1/2,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z+1/2", "y,x,-z", "-y,-x,-z",
                      "-x,-y,-z", "x,y,-z", "y+1/2,-x+1/2,-z+1/2", "-y+1/2,x+1/2,-z+1/2",
                      "x+1/2,-y+1/2,z+1/2", "-x+1/2,y+1/2,z+1/2", "-y,-x,z", "y,x,z"}},
        {"P 32 2\"", {"x,y,z", "-y,x-y,z+2/3", "-x+y,-x,z+1/3", "y,x,-z", "x-y,-y,-z+1/3",
                      "-x,-x+y,-z+2/3"}},
    };
    for (const Case& c : cases) {
        std::set<Op> want, got;
        for (const std::string& s : c.ita)
            want.insert(to_op(s));
        for (const std::string& s : lookup(c.hall))
            got.insert(to_op(s));
        EXPECT_TRUE(!(want < got) && !(got < want)) << c.hall;
        EXPECT_EQ(got.size(), c.ita.size()) << c.hall;
    }
}

TEST(SymopsCatalogue, SameOperatorsAsGemmiForEveryRecord)
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty() || !run_program(py, {"-c", "import gemmi"}).ok)
        GTEST_SKIP() << "gemmi is not installed (python3-gemmi)";
    const char* script = R"(
import gemmi, sys
for line in sys.stdin:
    hall = line.rstrip('\n')
    ops = sorted(gemmi.symops_from_hall(hall), key=lambda o: o.triplet())
    print('|'.join(o.triplet() for o in ops))
)";
    QByteArray input;
    const auto recs = records();
    for (const Record& r : recs)
        input += QByteArray::fromStdString(r.hall) + "\n";
    const ProgramRun run = run_program(py, {"-c", script}, QString(), input);
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 530);
    for (size_t k = 0; k < recs.size(); ++k) {
        std::set<Op> ours, theirs;
        for (const std::string& s : recs[k].ops)
            ours.insert(to_op(s));
        for (const QString& s : lines[static_cast<int>(k)].split('|'))
            theirs.insert(to_op(s.toStdString()));
        EXPECT_TRUE(!(ours < theirs) && !(theirs < ours)) << recs[k].hall;
    }
}

TEST(SymopsCatalogue, CommittedDataIsTheGeneratorsOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramRun run = run_program(QString::fromUtf8(ZIN_SGCATALOGUE),
                                       {QString::fromStdString(source("tools/sgcatalogue/settings.txt")),
                                        dir.path()});
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    for (const char* name : {"symops.h", "t6_data.cpp"}) {
        QFile made(dir.path() + "/" + name);
        QFile committed(QString::fromStdString(source(std::string("src/crystal/") + name)));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly) && committed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(made.readAll() == committed.readAll()) << name;
    }
}
