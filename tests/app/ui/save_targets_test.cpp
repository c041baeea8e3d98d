// Every writer of a file the user names puts a new file in the target's
// place only when the place holds a plain file or nothing: a FIFO or a
// folder there is refused, left as it was, and no temporary is left beside
// it. A plain file in the same place is written, so each row shows the
// writer reaches its file at all.
#include "confsearch/search_fixture.h"

#include "builder/monomer.h"
#include "formats/textfile.h"
#include "orbitals/orbData.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

namespace {

struct Writer {
    const char* what;
    std::function<bool(SearchFixture&, const std::string& path)> write;
};

const Writer kWriters[] = {
    {"structure save",
     [](SearchFixture&, const std::string& p) {
         return textfile::write(p, "text\n", false, false, nullptr);
     }},
    {"structure append",
     [](SearchFixture&, const std::string& p) {
         return textfile::write(p, "text\n", true, false, nullptr);
     }},
    {"cube file",
     [](SearchFixture& s, const std::string& p) {
         OrbData orbitals(s.atom.get());
         return orbitals.write_cube(p, 0, true);
     }},
    {"monomer file",
     [](SearchFixture& s, const std::string& p) {
         monomer::Tags tags{1, 2, 3, 4, 3, 2};
         QString why;
         return monomer::save(*s.atom, tags, QString::fromStdString(p), &why);
     }},
    {"search job file",
     [](SearchFixture& s, const std::string& p) {
         return s.ctkf->write_version2_input(p, nullptr);
     }},
    {"search record file",
     [](SearchFixture& s, const std::string& p) { return s.ctkf->write_ctkf(p); }},
};

bool is_fifo(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(SaveTargets, FifoAndFolderAreRefusedAndLeftAsTheyWere)
{
    SearchFixture s;
    s.load(SearchFixture::data("butane_start.sdf"));
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        const QString sub = s.dir.filePath(QString::fromLatin1(w.what).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(sub));
        const std::string fifo = (sub + "/fifo.out").toStdString();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string folder = (sub + "/folder.out").toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const std::string plain = (sub + "/plain.out").toStdString();

        EXPECT_FALSE(w.write(s, fifo));
        EXPECT_TRUE(is_fifo(fifo));
        EXPECT_FALSE(w.write(s, folder));
        EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
        EXPECT_TRUE(QDir(QString::fromStdString(folder)).isEmpty());
        // No temporary stays beside the refused targets.
        EXPECT_EQ(QDir(sub).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"fifo.out", "folder.out"}));

        EXPECT_TRUE(w.write(s, plain));
        EXPECT_GT(QFileInfo(QString::fromStdString(plain)).size(), 0);
    }
}

}  // namespace
