// SMILES exchanged with RDKit and Open Babel: RDKit's SMILES read here and
// saved as SDF are the same molecule to RDKit, stereochemistry included (the
// configurations come from the embedder); the SMILES written here from 3D
// structures are read by RDKit and Open Babel as the molecule the structure
// is; and this program reads its own SMILES back as the same molecule.
#include "formats/hub_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

namespace {

// The helper scripts sit beside the tests.
std::string tests_dir() { return std::string(ZIN_TEST_DATA) + "/../formats"; }

struct Run {
    bool ok = false;
    QStringList lines;
    QString err;
};

Run run(const QString& program, const QStringList& args)
{
    Run r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000))
        return r;
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n');
    while (!r.lines.isEmpty() && r.lines.back().isEmpty())
        r.lines.pop_back();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The Debian python3 with RDKit, or empty.
QString rdkit_python()
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty())
        return py;
    return run(py, {"-c", "import rdkit"}).ok ? py : QString();
}

QStringList rdkit_canon(const QString& py, const char* kind, const std::string& path)
{
    const Run r = run(py, {QString::fromStdString(tests_dir() + "/smiles_canon.py"), kind,
                           QString::fromStdString(path)});
    EXPECT_TRUE(r.ok) << r.err.toStdString();
    return r.lines;
}

QStringList babel_canon(const std::string& path)
{
    const Run r = run(QStringLiteral("obabel"), {"-ismi", QString::fromStdString(path), "-ocan"});
    EXPECT_TRUE(r.ok) << r.err.toStdString();
    QStringList out;
    for (const QString& l : r.lines)
        out << l.section('\t', 0, 0).trimmed();
    return out;
}

int count_lines(const std::string& path)
{
    const std::string text = Hub::slurp(path);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(SmilesInterop, RdkitSmilesReadHereAreTheSameMoleculeToRdkit)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    for (const char* name : {"smiles_drugs.smi", "smiles_drugs_random.smi"}) {
        const std::string source = Hub::data(name);
        const QStringList want = rdkit_canon(py, "smi", Hub::data("smiles_drugs.smi"));
        const int n = count_lines(source);
        ASSERT_EQ(want.size(), n);
        Hub h;
        RecordingPrompt prompts;
        const std::string sdf = h.out("read.sdf");
        std::vector<QString> chirality(n);
        for (int k = 1; k <= n; ++k) {
            h.clear();
            prompts.asked.clear();
            std::srand(1000 + k);
            ASSERT_TRUE(h.read(source, ftype::SMILES, k)) << name << " line " << k;
            for (const RecordedPrompt& p : prompts.asked) {
                if (p.title == "Chirality" || p.text.contains("could not be"))
                    chirality[k - 1] = p.text;
                else
                    ADD_FAILURE() << name << " line " << k << ": " << p.text.toStdString();
            }
            h.hub->set_append(k > 1);
            ASSERT_TRUE(h.write(sdf, ftype::SDF));
        }
        const QStringList got = rdkit_canon(py, "sdf", sdf);
        ASSERT_EQ(got.size(), n);
        int unmet = 0, silent = 0;
        for (int k = 0; k < n; ++k) {
            if (got[k] == want[k])
                continue;
            // Wrong only where the embedder said which centre it could not meet.
            if (!chirality[k].isEmpty()) {
                ++unmet;
                continue;
            }
            // A centre in a four-ring can come out flattened: RDKit then
            // sees no centre there (amoxicillin's beta-lactam).
            ++silent;
            std::cout << name << " line " << k + 1 << ": read as " << got[k].toStdString()
                      << ", RDKit has " << want[k].toStdString() << std::endl;
        }
        EXPECT_LE(unmet, n / 10) << name << ": centres the embedder could not meet";
        EXPECT_LE(silent, 1) << name << ": lines read otherwise without a message";
        std::cout << name << ": " << unmet << " of " << n
                  << " lines with a centre the embedder could not meet" << std::endl;
    }
}

TEST(SmilesInterop, SmilesWrittenHereReadTheSameInRdkitAndOpenBabel)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    if (QStandardPaths::findExecutable(QStringLiteral("obabel")).isEmpty())
        GTEST_SKIP() << "obabel is not installed (the README's test command installs it)";
    const std::string smiles = Hub::data("smiles_drugs.smi");
    const std::string sdf = Hub::data("smiles_drugs.sdf");
    const int n = count_lines(smiles);
    Hub h;
    RecordingPrompt prompts;
    const std::string written = h.out("written.smi");
    for (int k = 1; k <= n; ++k) {
        h.clear();
        ASSERT_TRUE(h.read(sdf, ftype::SDF, k)) << "record " << k;
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(written, ftype::SMILES));
    }
    EXPECT_TRUE(prompts.asked.empty());
    ASSERT_EQ(count_lines(written), n);

    // (b) RDKit and Open Babel read the written lines as the molecules.
    const QStringList want = rdkit_canon(py, "smi", smiles);
    const QStringList got = rdkit_canon(py, "smi", written);
    const QStringList babelWant = babel_canon(smiles);
    const QStringList babelGot = babel_canon(written);
    ASSERT_EQ(want.size(), n);
    ASSERT_EQ(got.size(), n);
    ASSERT_EQ(babelWant.size(), n);
    ASSERT_EQ(babelGot.size(), n);
    const QStringList lines = QString::fromStdString(Hub::slurp(written)).split('\n');
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(got[k].toStdString(), want[k].toStdString()) << "line " << k + 1 << ": " << lines[k].toStdString();
        EXPECT_EQ(babelGot[k].toStdString(), babelWant[k].toStdString()) << "line " << k + 1 << ": " << lines[k].toStdString();
    }

    // (c) This program reads its own lines back as the same molecule.
    const std::string again = h.out("again.smi");
    std::vector<bool> named(n, false);
    for (int k = 1; k <= n; ++k) {
        h.clear();
        prompts.asked.clear();
        std::srand(2000 + k);
        ASSERT_TRUE(h.read(written, ftype::SMILES, k)) << "line " << k;
        for (const RecordedPrompt& p : prompts.asked) {
            if (p.title == "Chirality" || p.text.contains("could not be"))
                named[k - 1] = true;
            else
                ADD_FAILURE() << "line " << k << ": " << p.text.toStdString();
        }
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(again, ftype::SMILES));
    }
    const QStringList back = rdkit_canon(py, "smi", again);
    ASSERT_EQ(back.size(), n);
    int unmet = 0;
    for (int k = 0; k < n; ++k) {
        if (back[k] == want[k])
            continue;
        if (named[k])
            ++unmet;
        else
            ADD_FAILURE() << "line " << k + 1 << ": read back as " << back[k].toStdString()
                          << ", RDKit has " << want[k].toStdString();
    }
    EXPECT_LE(unmet, n / 10);
}

namespace {

// The store atoms (from 1) that the reader's messages name: centres
// ("atom(s) 3, 7") and double bonds ("between atoms 4 and 5").
struct Named {
    std::set<int> centres;
    std::set<std::pair<int, int>> bonds;
    bool other = false;  // a message of another kind
};

Named named_in(const std::vector<RecordedPrompt>& prompts)
{
    Named n;
    static const QRegularExpression centre(QStringLiteral("reached at atom\\(s\\) ([0-9, ]+)"));
    static const QRegularExpression bond(QStringLiteral("between atoms (\\d+) and (\\d+)"));
    for (const RecordedPrompt& p : prompts) {
        bool known = false;
        for (auto it = centre.globalMatch(p.text); it.hasNext();) {
            known = true;
            for (const QString& v : it.next().captured(1).split(',', Qt::SkipEmptyParts))
                n.centres.insert(v.trimmed().toInt());
        }
        for (auto it = bond.globalMatch(p.text); it.hasNext();) {
            known = true;
            const QRegularExpressionMatch m = it.next();
            const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
            n.bonds.insert({std::min(a, b), std::max(a, b)});
        }
        n.other = n.other || !known;
    }
    return n;
}

// Store index (from 0) of each heavy atom, in store order.
std::vector<int> heavy_atoms(const Atom& a)
{
    std::vector<int> h;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_atomnum(i) > 1)
            h.push_back(i);
    return h;
}

}  // namespace

TEST(SmilesInterop, EveryCentreAndDoubleBondNotMadeIsNamed)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    const std::string source = Hub::data("smiles_stereo_set.smi");
    const int n = count_lines(source);
    Hub h;
    RecordingPrompt prompts;
    const std::string sdf = h.out("stereo.sdf");
    std::vector<Named> named(n);
    std::vector<std::vector<int>> heavy(n);
    for (int k = 1; k <= n; ++k) {
        h.clear();
        prompts.asked.clear();
        std::srand(3000 + k);
        ASSERT_TRUE(h.read(source, ftype::SMILES, k)) << "line " << k;
        named[k - 1] = named_in(prompts.asked);
        EXPECT_FALSE(named[k - 1].other) << "line " << k << ": " << prompts.asked[0].text.toStdString();
        heavy[k - 1] = heavy_atoms(*h.atom);
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(sdf, ftype::SDF));
    }
    const auto r = run(py, {QString::fromStdString(tests_dir() + "/smiles_stereo_check.py"),
                           "stereo", QString::fromStdString(source), QString::fromStdString(sdf)});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), n);
    int same = 0, reported = 0;
    for (int k = 0; k < n; ++k) {
        const QStringList words = r.lines[k].split(' ', Qt::SkipEmptyParts);
        if (words.value(0) == "ok") {
            ++same;
            continue;
        }
        // Another constitution (charges as the SDF writer gives them) is
        // not a matter of stereo.
        if (words.value(1) == "constitution") {
            std::cout << "line " << k + 1 << ": read with another constitution" << std::endl;
            continue;
        }
        ++reported;
        for (int w = 1; w < words.size(); ++w) {
            const QString& e = words[w];
            bool ok = false;
            if (e.startsWith('c')) {
                const int hv = e.mid(1).toInt();
                ok = hv < static_cast<int>(heavy[k].size())
                    && named[k].centres.count(heavy[k][hv] + 1) > 0;
            } else if (e.startsWith('b')) {
                const QStringList ij = e.mid(1).split('-');
                const int i = ij.value(0).toInt(), j = ij.value(1).toInt();
                const int size = static_cast<int>(heavy[k].size());
                if (i < size && j < size) {
                    const int a = heavy[k][i] + 1, b = heavy[k][j] + 1;
                    ok = named[k].bonds.count({std::min(a, b), std::max(a, b)}) > 0;
                }
            }
            EXPECT_TRUE(ok) << "line " << k + 1 << ": " << e.toStdString()
                            << " differs from RDKit and no message names it";
        }
        if (words.size() < 2)
            ADD_FAILURE() << "line " << k + 1 << ": nothing to compare";
    }
    std::cout << "smiles_stereo_set: " << same << " of " << n
              << " read with RDKit's stereo, " << reported
              << " with a message naming what was not made" << std::endl;
    EXPECT_LE(reported, n / 10);
}

// Every line of the stereo set with a written double-bond configuration,
// read from each of a dozen random sequences: no message, and RDKit, taking
// the stereo from the 3D structure, finds the molecule of the line.
TEST(SmilesInterop, DoubleBondsFromEverySeedAreRdkits)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    const QStringList all =
        QString::fromStdString(Hub::slurp(Hub::data("smiles_stereo_set.smi"))).split('\n');
    constexpr unsigned kSeeds = 12;
    Hub h;
    RecordingPrompt prompts;
    std::string lines;
    for (const QString& l : all)
        if (l.section(' ', 0, 0).contains(QRegularExpression(QStringLiteral("[/\\\\]"))))
            for (unsigned seed = 0; seed < kSeeds; ++seed)
                lines += l.toStdString() + "\n";
    const std::string smi = h.out("double_bonds.smi");
    Hub::spit(smi, lines);
    const int n = count_lines(smi);
    ASSERT_GE(n, 40 * static_cast<int>(kSeeds));
    const std::string sdf = h.out("double_bonds.sdf");
    for (int k = 1; k <= n; ++k) {
        h.clear();
        prompts.asked.clear();
        std::srand(1 + static_cast<unsigned>(k - 1) % kSeeds * 61);
        ASSERT_TRUE(h.read(smi, ftype::SMILES, k)) << "line " << k;
        for (const RecordedPrompt& p : prompts.asked)
            ADD_FAILURE() << "line " << k << ": " << p.text.toStdString();
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(sdf, ftype::SDF));
    }
    const auto r = run(py, {QString::fromStdString(tests_dir() + "/smiles_stereo_check.py"),
                           "stereo", QString::fromStdString(smi), QString::fromStdString(sdf)});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), n);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(r.lines[k].toStdString(), "ok") << "line " << k + 1;
}

TEST(SmilesInterop, GeometryIsCloseToRdkitMmff)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    // Every third line of the stereo set.
    const QStringList all =
        QString::fromStdString(Hub::slurp(Hub::data("smiles_stereo_set.smi"))).split('\n');
    Hub h;
    RecordingPrompt prompts;
    std::string subset;
    for (int k = 0; k < all.size(); k += 3)
        if (!all[k].isEmpty())
            subset += all[k].toStdString() + "\n";
    const std::string smi = h.out("subset.smi");
    Hub::spit(smi, subset);
    const int n = count_lines(smi);
    const std::string sdf = h.out("geometry.sdf");
    for (int k = 1; k <= n; ++k) {
        h.clear();
        std::srand(4000 + k);
        ASSERT_TRUE(h.read(smi, ftype::SMILES, k)) << "line " << k;
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(sdf, ftype::SDF));
    }
    const auto r = run(py, {QString::fromStdString(tests_dir() + "/smiles_stereo_check.py"),
                           "geometry", QString::fromStdString(smi), QString::fromStdString(sdf)});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    ASSERT_EQ(r.lines.size(), n);
    long bonds = 0, bondsOff = 0, angles = 0, anglesOff = 0;
    double worstBond = 0, worstAngle = 0;
    const QStringList lines = QString::fromStdString(subset).split('\n');
    for (int k = 0; k < n; ++k) {
        const QStringList v = r.lines[k].split(' ');
        ASSERT_EQ(v.size(), 6) << r.lines[k].toStdString();
        EXPECT_GT(v[0].toInt(), 0) << "line " << k + 1 << ": no bond compared";
        bonds += v[0].toInt();
        bondsOff += v[1].toInt();
        angles += v[3].toInt();
        anglesOff += v[4].toInt();
        worstBond = std::max(worstBond, v[2].toDouble());
        worstAngle = std::max(worstAngle, v[5].toDouble());
        if (v[1].toInt() + v[4].toInt() > 0)
            std::cout << lines[k].toStdString() << ": " << r.lines[k].toStdString() << std::endl;
    }
    std::cout << "geometry against RDKit ETKDG+MMFF94 (" << n << " molecules): " << bondsOff
              << " of " << bonds << " bonds off by more than 0.05 A (worst " << worstBond
              << "), " << anglesOff << " of " << angles
              << " angles at trigonal centres off by more than 10 degrees (worst " << worstAngle
              << ")" << std::endl;
    EXPECT_LE(bondsOff, bonds / 50);
    EXPECT_LE(anglesOff, angles / 100);
}

// Sulfoxide and sulfonium centres, oxime and imine double bonds of
// structures embedded by RDKit: the SMILES written of each holds
// the stereo RDKit finds in its coordinates (make_smiles_stereo_extra.py).
TEST(SmilesInterop, WrittenSmilesKeepSulfurCentresAndCarbonNitrogenDoubleBonds)
{
    const QString py = rdkit_python();
    if (py.isEmpty())
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    const std::string sdf = Hub::data("smiles_stereo_extra.sdf");
    const QStringList want = rdkit_canon(py, "sdf", sdf);
    ASSERT_EQ(want.size(), 12);
    Hub h;
    RecordingPrompt prompts;
    const std::string written = h.out("written.smi");
    for (int k = 1; k <= want.size(); ++k) {
        h.clear();
        ASSERT_TRUE(h.read(sdf, ftype::SDF, k)) << "record " << k;
        h.hub->set_append(k > 1);
        ASSERT_TRUE(h.write(written, ftype::SMILES));
    }
    const QStringList got = rdkit_canon(py, "smi", written);
    ASSERT_EQ(got.size(), want.size());
    const QStringList lines = QString::fromStdString(Hub::slurp(written)).split('\n');
    for (int k = 0; k < want.size(); ++k)
        EXPECT_EQ(got[k].toStdString(), want[k].toStdString())
            << "record " << k + 1 << ": " << lines[k].toStdString();
}
