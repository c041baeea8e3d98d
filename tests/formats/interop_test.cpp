// Files this program writes are read by Open Babel without errors and with
// the same atoms, bonds and (where the format keeps them) bond orders.
#include "formats/hub_fixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

struct Babel {
    bool ok = false;
    QString out, err;
};

Babel obabel(const QStringList& args)
{
    Babel b;
    QProcess p;
    p.start(QStringLiteral("obabel"), args);
    if (!p.waitForFinished(60000))
        return b;
    b.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    b.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    b.err = QString::fromLocal8Bit(p.readAllStandardError());
    return b;
}

// "formula atoms bonds" and the canonical SMILES of the first structure.
QString summary(const std::string& path, const char* format)
{
    const Babel b = obabel({QStringLiteral("-i") + format, QString::fromStdString(path), "-l", "1",
                            "-otxt", "--append", "formula atoms bonds"});
    EXPECT_TRUE(b.ok) << b.err.toStdString();
    EXPECT_FALSE(b.err.contains("Error")) << path << ": " << b.err.toStdString();
    return b.out.section('\n', 0, 0).trimmed();
}

// The InChI, which holds the bond orders whatever the Kekulé structure.
QString inchi(const std::string& path, const char* format)
{
    const Babel b = obabel({QStringLiteral("-i") + format, QString::fromStdString(path), "-l", "1",
                            "-oinchi"});
    EXPECT_TRUE(b.ok) << b.err.toStdString();
    return b.out.section('\n', 0, 0).trimmed();
}

}  // namespace

TEST(Interop, OpenBabelReadsWhatThisProgramWrites)
{
    if (QStandardPaths::findExecutable(QStringLiteral("obabel")).isEmpty())
        GTEST_SKIP() << "obabel is not installed (the README's test command installs it)";
    const std::string source = Hub::data("rdkit_molecules.sdf");
    struct Format {
        int type;
        const char* babel;
        const char* ext;
    };
    const Format formats[] = {{2, "sdf", "sdf"}, {5, "mol2", "mol2"}, {4, "pdb", "pdb"},
                              {3, "xyz", "xyz"}, {7, "cml", "cml"}};
    // The neutral molecules of the fixture (charges travel in SDF only).
    for (int k : {1, 2, 3, 4, 5, 6, 7, 10}) {
        Hub h;
        ASSERT_TRUE(h.read(source, 2, k));
        const std::string title = h.atom->get_struct_title();
        const QString atomsBonds = QStringLiteral("%1 %2").arg(h.atom->get_natom()).arg(h.count_bonds());
        const QString formula = QString::fromStdString(h.formula());
        for (const Format& f : formats) {
            const std::string path = h.out("m." + std::string(f.ext));
            ASSERT_TRUE(h.write(path, f.type)) << title << " " << f.ext;
            const QString s = summary(path, f.babel);
            EXPECT_TRUE(s.endsWith(formula + " " + atomsBonds)) << title << " as " << f.ext << ": "
                                                                 << s.toStdString();
        }
    }
}

TEST(Interop, BondOrdersSurviveTheExchange)
{
    if (QStandardPaths::findExecutable(QStringLiteral("obabel")).isEmpty())
        GTEST_SKIP() << "obabel is not installed";
    // Each molecule alone, so that Open Babel's first structure is it.
    for (int k : {2, 3, 4, 5, 6, 7}) {
        Hub h;
        const std::string source = Hub::data("rdkit_molecules.sdf");
        ASSERT_TRUE(h.read(source, 2, k));
        const Babel b = obabel({"-isdf", QString::fromStdString(source), "-f", QString::number(k),
                                "-l", QString::number(k), "-oinchi"});
        ASSERT_TRUE(b.ok);
        const QString expected = b.out.trimmed();
        for (const auto& [type, fmt] : {std::pair<int, const char*>{2, "sdf"}, {5, "mol2"}, {7, "cml"}}) {
            const std::string path = h.out(std::string("k.") + fmt);
            ASSERT_TRUE(h.write(path, type));
            EXPECT_EQ(inchi(path, fmt), expected) << "molecule " << k << " as " << fmt;
        }
    }
}
