// Images of parsed parameter files (params/paramimage.h): taken only while
// their file is unchanged, passed over when stale, damaged or foreign, and
// giving every row and setting the parse gives.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/torsion_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/paramimage.h"
#include "params/startup.h"
#include "params/tableimage.h"
#include "params_test_util.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

void spill(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const char* const kFiles[] = {"tkfconst.prm", "mm3.prm", "mmff94.prm", "oplsaa.prm",
                              "oplsua.prm"};

// Every live row of every table and the settings the files gave.
std::string tables_of(const Parameters& p)
{
    paramimage::Writer w;
    ParamImageTables::write(p, w);
    return w.bytes();
}

std::string settings_of(const ForceField& f)
{
    std::ostringstream o;
    o.precision(17);
    o << f.get_type() << ' ' << f.get_field_name() << ' ' << f.bndunit << ' ' << f.cbnd << ' '
      << f.qbnd << ' ' << f.angunit << ' ' << f.cang << ' ' << f.qang << ' ' << f.pang << ' '
      << f.sang << ' ' << f.aaunit << ' ' << f.stbnunit << ' ' << f.torsunit << ' ' << f.storunit
      << ' ' << f.v14scale << ' ' << f.aterm << ' ' << f.bterm << ' ' << f.cterm << ' '
      << f.dielec << ' ' << f.chgscale << ' ' << f.chg13scale << ' ' << f.pos_12scale << ' '
      << f.pos_13scale << ' ' << f.get_vdwtype() << ' ' << f.get_radiustype() << ' '
      << f.get_radiussize() << ' ' << f.get_radiusrule() << ' ' << f.get_epsrule();
    return o.str();
}

// Rows through the tables' own getters (not the image's writer), so that a
// column the image left out would show.
std::string rows_of(const Parameters& p)
{
    std::ostringstream o;
    o.precision(17);
    const Angle_k& a = *p.angle_k;
    for (int i = 0; i < a.get_nang(); ++i)
        o << a.get_ktype(i) << ' ' << a.get_con(i) << ' ' << a.get_ang(i).ia << ' '
          << a.get_ang(i).ib << ' ' << a.get_ang(i).ic << '\n';
    for (int i = 0; i < a.get_ndel1(); ++i)
        o << a.get_kdel1(i) << ' ' << a.get_condel1(i) << ' ' << a.get_angledel1(i).ia << '\n';
    const Bond_k& b = *p.bond_k;
    for (int i = 0; i < b.get_nbnd(); ++i)
        o << b.get_kb(i) << ' ' << b.get_s(i) << ' ' << b.get_t(i) << '\n';
    const Torsion_k& t = *p.torsion_k;
    for (int i = 0; i < t.get_ntor(); ++i)
        o << t.get_kv(i) << ' ' << t.get_tv1(i) << ' ' << t.get_tv2(i) << ' ' << t.get_tv3(i)
          << ' ' << t.get_phase1(i) << t.get_phase2(i) << t.get_phase3(i) << '\n';
    for (int i = 0; i < t.get_ntordel(); ++i)
        o << t.get_kvdel(i) << ' ' << t.get_tvdel1(i) << ' ' << t.get_torindex(i) << '\n';
    const Atom_k& at = *p.atom_k;
    for (int i = 0; i < at.get_natomtype(); ++i)
        o << at.get_symbol(i) << ' ' << at.get_description(i) << ' ' << at.get_number(i) << ' '
          << at.get_weight(i) << ' ' << at.get_valency(i) << ' ' << at.get_tclass(i) << '\n';
    return o.str();
}

// A cache folder of the test's own (XDG_CACHE_HOME) and a copy of the
// shipped parameter files; images on unless a test turns them off.
class ParamImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid() && files.isValid());
        old_cache = qgetenv("XDG_CACHE_HOME");
        had_cache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        qunsetenv("ZINTARY_PARAM_IMAGES");
        for (const char* name : kFiles)
            spill(path(name), slurp(std::string("./") + name));
    }
    void TearDown() override
    {
        if (had_cache)
            qputenv("XDG_CACHE_HOME", old_cache);
        else
            qunsetenv("XDG_CACHE_HOME");
        qunsetenv("ZINTARY_PARAM_IMAGES");
    }
    std::string path(const char* name) const
    {
        return QDir(files.path()).filePath(name).toStdString();
    }
    std::string image_of(const char* name, const char* kind) const
    {
        return paramimage::image_path(paramimage::examine(path(name)), kind);
    }
    // The tables and settings of one read of the file.
    struct Read {
        std::string tables, rows, settings;
        bool ended = false;
        int prompts = 0;
    };
    Read read(const std::string& file) const
    {
        RecordingPrompt prompts;
        ForceField ff;
        Parameters p(&ff);
        Read r;
        EXPECT_EQ(p.readfile(file), 1) << file;
        r.tables = tables_of(p);
        r.rows = rows_of(p);
        r.settings = settings_of(ff);
        r.ended = p.file_ended();
        r.prompts = static_cast<int>(prompts.asked.size());
        return r;
    }
    Read parsed(const std::string& file) const
    {
        qputenv("ZINTARY_PARAM_IMAGES", "0");
        Read r = read(file);
        qunsetenv("ZINTARY_PARAM_IMAGES");
        return r;
    }
    static void expect_same(const Read& a, const Read& b, const std::string& what)
    {
        EXPECT_TRUE(a.tables == b.tables) << what << ": the tables differ";
        EXPECT_TRUE(a.rows == b.rows) << what << ": the rows differ";
        EXPECT_EQ(a.settings, b.settings) << what;
        EXPECT_EQ(a.ended, b.ended) << what;
        EXPECT_EQ(a.prompts, b.prompts) << what;
    }

    QTemporaryDir cache, files;
    QByteArray old_cache;
    bool had_cache = false;
};

TEST_F(ParamImage, EveryShippedFileReadsTheSameFromItsImage)
{
    for (const char* name : kFiles) {
        const Read want = parsed(path(name));
        ASSERT_GT(want.tables.size(), 1000u) << name;
        ASSERT_GT(want.rows.size(), 1000u) << name;
        const std::uint64_t before = paramimage::images_taken();
        const Read first = read(path(name));  // parses and makes the image
        EXPECT_EQ(paramimage::images_taken(), before) << name;
        ASSERT_TRUE(fs::exists(image_of(name, "tables"))) << name;
        const Read again = read(path(name));  // from the image
        EXPECT_EQ(paramimage::images_taken(), before + 1) << name;
        expect_same(first, want, std::string(name) + " first read");
        expect_same(again, want, std::string(name) + " from its image");
    }
}

TEST_F(ParamImage, ImagesAreTheUsersAlone)
{
    read(path("mmff94.prm"));
    const fs::path image = image_of("mmff94.prm", "tables");
    ASSERT_TRUE(fs::exists(image));
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(image).permissions() & others, fs::perms::none);
    EXPECT_EQ(fs::status(image.parent_path()).permissions() & others, fs::perms::none);
    // Nothing but the image is left beside it (no temporary file).
    int entries = 0;
    for (const auto& e : fs::directory_iterator(image.parent_path()))
        entries += e.path().extension() == ".tables" ? 1 : 100;
    EXPECT_EQ(entries, 1);
}

// A changed file is read anew, whatever its size and time tell, and its new
// image serves the next read.
TEST_F(ParamImage, AStaleImageIsPassedOverAndMadeAnew)
{
    const std::string file = path("mmff94.prm");
    read(file);
    const auto when = fs::last_write_time(file);
    std::string text = slurp(file);
    const std::string row = "\nbond 1 1 4.258 1.508";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);

    struct Change {
        const char* what;
        bool keep_time;
        std::string text;
    };
    std::string same_size = text;
    same_size.replace(at, row.size(), "\nbond 1 1 4.259 1.508");  // one digit, same size
    const std::string longer = text.substr(0, at) + "\nbond 1 1 4.2581 1.508" +
                               text.substr(at + row.size());
    const Change changes[] = {
        {"one digit, size and time kept", true, same_size},
        {"a longer line, a new time", false, longer},
    };
    for (const Change& c : changes) {
        spill(file, c.text);
        if (c.keep_time)
            fs::last_write_time(file, when);
        const Read want = parsed(file);
        const std::uint64_t before = paramimage::images_taken();
        const Read got = read(file);
        EXPECT_EQ(paramimage::images_taken(), before) << c.what;
        expect_same(got, want, c.what);
        // The value read is the new one.
        ForceField ff;
        Parameters p(&ff);
        ASSERT_EQ(p.readfile(file), 1);
        EXPECT_EQ(paramimage::images_taken(), before + 1) << c.what;
        EXPECT_EQ(tables_of(p), want.tables) << c.what;
    }
}

// Damaged, cut-short, emptied and foreign images: the file is parsed as if
// there were none, with nothing told, and the image is made whole again.
TEST_F(ParamImage, ADamagedOrForeignImageFallsBackToTheParse)
{
    const std::string file = path("mmff94.prm");
    const Read want = parsed(file);
    read(file);
    const std::string image = image_of("mmff94.prm", "tables");
    const std::string good = slurp(image);
    ASSERT_GT(good.size(), 100000u);
    read(path("oplsua.prm"));
    const std::string foreign = slurp(image_of("oplsua.prm", "tables"));
    ASSERT_FALSE(foreign.empty());

    auto flipped = [&good](std::size_t at) {
        std::string s = good;
        s[at] = static_cast<char>(s[at] ^ 0x5a);
        return s;
    };
    struct Damage {
        const char* what;
        std::string bytes;
    };
    const Damage damages[] = {
        {"empty", ""},
        {"header only", good.substr(0, 40)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"a byte more", good + "x"},
        {"magic", flipped(0)},
        {"reader stamp", flipped(17)},
        {"source hash", flipped(50)},
        {"a byte of the rows", flipped(good.size() / 2)},
        {"the last byte", flipped(good.size() - 1)},
        {"another file's image", foreign},
        {"text", std::string(5000, 'z')},
    };
    for (const Damage& d : damages) {
        spill(image, d.bytes);
        const std::uint64_t before = paramimage::images_taken();
        const Read got = read(file);
        EXPECT_EQ(paramimage::images_taken(), before) << d.what;
        expect_same(got, want, d.what);
        EXPECT_EQ(slurp(image), good) << d.what << ": the image is not made anew";
    }
    // A folder standing where the image should be is passed over too.
    fs::remove(image);
    fs::create_directory(image);
    expect_same(read(file), want, "a folder");
    fs::remove(image);
}

// A file with a line that is told is told again at every read: no image.
TEST_F(ParamImage, AFileWithAToldLineGetsNoImage)
{
    const std::string file = path("mmff94.prm");
    std::string text = slurp(file);
    text.insert(text.find("\nbond "), "\nbond 1 1 notanumber 1.5");
    spill(file, text);
    for (int round = 0; round < 2; ++round) {
        const Read got = read(file);
        EXPECT_EQ(got.prompts, 1) << round;
    }
    EXPECT_FALSE(fs::exists(image_of("mmff94.prm", "tables")));
}

// An image whose source file is gone (a copy in a folder since deleted) is
// removed when the next image is made; images of files still there, and
// files of the folder that are not images, stay.
TEST_F(ParamImage, ImagesOfVanishedFilesAreRemovedWhenTheNextIsMade)
{
    std::string orphan;
    {
        QTemporaryDir elsewhere;
        ASSERT_TRUE(elsewhere.isValid());
        const std::string copy = QDir(elsewhere.path()).filePath("oplsaa.prm").toStdString();
        spill(copy, slurp(path("oplsaa.prm")));
        read(copy);
        orphan = paramimage::image_path(paramimage::examine(copy), "tables");
        ASSERT_TRUE(fs::exists(orphan));
    }
    read(path("oplsaa.prm"));
    const std::string kept = image_of("oplsaa.prm", "tables");
    ASSERT_TRUE(fs::exists(kept));
    const std::string foreign = (fs::path(kept).parent_path() / "notes.tables").string();
    spill(foreign, "not an image");

    read(path("mmff94.prm"));  // makes an image: the folder is looked over
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(image_of("mmff94.prm", "tables")));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(ParamImage, TurnedOffNoImageIsMadeOrTaken)
{
    qputenv("ZINTARY_PARAM_IMAGES", "0");
    const std::uint64_t before = paramimage::images_taken();
    read(path("mmff94.prm"));
    read(path("mmff94.prm"));
    EXPECT_FALSE(fs::exists(image_of("mmff94.prm", "tables")));
    EXPECT_EQ(paramimage::images_taken(), before);
}

// The start-up from images (the look over four files and the read of
// MMFF94) leaves every field as the start-up that parses.
TEST_F(ParamImage, StartUpFromImagesLeavesEveryFieldTheSame)
{
    auto start = [this](std::string tables[5], std::string settings[5], std::string atoms[5]) {
        RecordingPrompt prompts;
        ForceField ff;
        Parameters p(&ff);
        load_startup_parameters(&ff, &p, files.path().toStdString());
        EXPECT_TRUE(prompts.asked.empty());
        const int ids[5] = {1, 3, 7, 8, 9};
        for (int k = 0; k < 5; ++k) {
            p.get_parameters(ids[k]);
            ff.set_field(ids[k]);
            tables[k] = tables_of(p);
            settings[k] = settings_of(ff);
            std::ostringstream o;
            for (const char* s : {"C", "N", "O", "H", "S"})
                o << p.atom_k->get_default_mmff_type(s) << p.atom_k->get_default_opls_type(s)
                  << p.atom_k->get_default_oplsua_type(s) << p.atom_k->get_default_tkf_type(s)
                  << p.atom_k->get_default_mm3_type(s) << ' ';
            atoms[k] = o.str();
        }
    };
    std::string want_t[5], want_s[5], want_a[5];
    qputenv("ZINTARY_PARAM_IMAGES", "0");
    start(want_t, want_s, want_a);
    qunsetenv("ZINTARY_PARAM_IMAGES");
    for (int round = 0; round < 2; ++round) {  // makes the images, then takes them
        const std::uint64_t before = paramimage::images_taken();
        std::string t[5], s[5], a[5];
        start(t, s, a);
        // Round 2: four looks over, MMFF94 and the four fields read when made current.
        EXPECT_EQ(paramimage::images_taken() - before, round == 0 ? 0u : 9u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(t[k] == want_t[k]) << "round " << round << " field " << k;
            EXPECT_EQ(s[k], want_s[k]) << "round " << round << " field " << k;
            EXPECT_EQ(a[k], want_a[k]) << "round " << round << " field " << k;
        }
    }
}

}  // namespace
