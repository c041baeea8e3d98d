// Images of parsed parameter files (params/paramimage.h): taken only while
// their file is unchanged, passed over when stale, damaged or foreign, and
// giving every row and setting the parse gives.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/torsion_k.h"
#include "params/field.h"
#include "params/keyindex.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/paramimage.h"
#include "params/startup.h"
#include "params/tableimage.h"
#include "params_test_util.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The angle rows of an image are used where they stand, with the index of
// their first rows made when the image was written: look-ups, the index and
// changes answer as those of the parsed rows do.
TEST_F(ParamImage, AngleRowsInPlaceAnswerAndChangeAsParsedRows)
{
    const std::string file = path("mmff94.prm");
    read(file);  // makes the image
    RecordingPrompt prompts;
    ForceField ff_parsed, ff_image;
    Parameters parsed_p(&ff_parsed), image_p(&ff_image);
    qputenv("ZINTARY_PARAM_IMAGES", "0");
    ASSERT_EQ(parsed_p.readfile(file), 1);
    qunsetenv("ZINTARY_PARAM_IMAGES");
    const std::uint64_t before = paramimage::images_taken();
    ASSERT_EQ(image_p.readfile(file), 1);
    ASSERT_EQ(paramimage::images_taken(), before + 1);
    Angle_k& parsed = *parsed_p.angle_k;
    Angle_k& image = *image_p.angle_k;
    ASSERT_GT(parsed.get_nang(), 10000);
    EXPECT_EQ(parsed.first_rows(Angle_k::ANGLE), nullptr);
    const partable::FirstRows* made = image.first_rows(Angle_k::ANGLE);
    ASSERT_NE(made, nullptr);

    // Keys of rows (the first of a repeated key too), wildcards, absent keys
    // and numbers that do not pack.
    std::vector<PackedKey> keys;
    for (int i = 0; i < parsed.get_nang(); i += 97) {
        const std::string k = parsed.get_ktype(i);
        keys.emplace_back(std::stoi(k.substr(0, 3)), std::stoi(k.substr(3, 3)),
                          std::stoi(k.substr(6, 3)));
    }
    for (const PackedKey& k : {PackedKey(0, 1, 0), PackedKey(1, 1, 1), PackedKey(0, 0, 0),
                               PackedKey(999, 999, 999), PackedKey(1000, 1, 1),
                               PackedKey(-1, 1, 1), PackedKey(1, 1), PackedKey(1, 1, 1, 1)})
        keys.push_back(k);
    partable::KeyIndex built, ahead;
    built.use(&parsed, parsed.stamp(), parsed.get_nang(),
              [&parsed](int i) { return parsed.get_ktype(i); });
    ahead.use(&image, image.stamp(), image.get_nang(),
              [&image](int i) { return image.get_ktype(i); }, made);
    int found = 0;
    for (const PackedKey& k : keys) {
        const int j = built.first(k);
        EXPECT_EQ(ahead.first(k), j) << k.text();
        EXPECT_EQ(image.find_angle(k.text()), parsed.find_angle(k.text())) << k.text();
        found += j >= 0;
    }
    EXPECT_GT(found, 100);
    for (const std::string& k : {std::string("001001001"), std::string("1"),
                                 std::string("001001001001001001"), std::string()})
        EXPECT_EQ(image.find_angle(k), parsed.find_angle(k)) << k;

    // The same changes to both: an update of a row, of a key that is not
    // there, a new row; then the index is no longer the one made ahead.
    for (Angle_k* a : {&parsed, &image}) {
        a->update_angle(parsed.get_ktype(5), 1.25, 100.0, 101.0, 102.0);
        a->update_angle("777777777", 9.0, 9.0, 9.0, 9.0);
        a->make_angle_constant("123123123", 0.5, 109.5, 0.0, 0.0);
        a->update_angledel1(parsed.get_kdel1(0), 2.5, 90.0, 0.0, 0.0);
    }
    EXPECT_EQ(image.first_rows(Angle_k::ANGLE), nullptr);
    EXPECT_EQ(image.get_con(5), 1.25);
    EXPECT_EQ(image.get_ktype(image.get_nang() - 1), "123123123");
    EXPECT_TRUE(tables_of(image_p) == tables_of(parsed_p));
    EXPECT_TRUE(rows_of(image_p) == rows_of(parsed_p));
    EXPECT_TRUE(prompts.asked.empty());
}

// Damage an image's payload hash does not tell (the hash made to match):
// the angle records and their index are checked before use, and an image
// that fails is passed over for the parse and made anew.
TEST_F(ParamImage, DamageToAngleRowsInPlaceIsCaughtByTheirChecks)
{
    const std::string file = path("mmff94.prm");
    const Read want = parsed(file);
    read(file);
    const std::string image = image_of("mmff94.prm", "tables");
    const std::string good = slurp(image);

    ForceField ff;
    Parameters p(&ff);
    ASSERT_EQ(p.readfile(file), 1);
    const Angle_k& a = *p.angle_k;
    const std::size_t n = static_cast<std::size_t>(a.get_nang());
    // The general angle rows: their form, count and first record.
    std::string head(1, '\1');
    const auto count = static_cast<std::uint32_t>(n);
    head.append(reinterpret_cast<const char*>(&count), 4);
    std::string first(Angle_k::Rows::kRecordBytes, '\0');
    const std::string k0 = a.get_ktype(0);
    first.replace(0, k0.size(), k0);
    first[Angle_k::Rows::kRecordKey] = static_cast<char>(k0.size());
    const std::size_t at = good.find(head + first.substr(0, 16));
    ASSERT_NE(at, std::string::npos);
    const std::size_t records = at + head.size();
    const std::size_t index = records + n * Angle_k::Rows::kRecordBytes + 4;
    std::uint32_t entries = 0;
    std::memcpy(&entries, good.data() + index - 4, 4);
    ASSERT_GT(entries, 1000u);
    ASSERT_LE(entries, count);

    // The header as paramimage.cpp writes it: the payload's hash at byte
    // 64, the payload after the 72 bytes and the source's path.
    std::uint32_t path_len = 0;
    std::memcpy(&path_len, good.data() + 12, 4);
    const std::size_t payload = 72 + path_len;
    auto rehashed = [&](std::string s) {
        const std::uint64_t h = paramimage::hash_bytes(s.data() + payload, s.size() - payload);
        std::memcpy(&s[64], &h, 8);
        return s;
    };
    ASSERT_EQ(rehashed(good), good);
    auto with_row = [&](std::size_t entry, std::int32_t row) {
        std::string s = good;
        std::memcpy(&s[index + entry * partable::kFirstRowBytes + 8], &row, 4);
        return rehashed(s);
    };
    std::int32_t row0 = 0, row1 = 0;
    std::memcpy(&row0, good.data() + index + 8, 4);
    std::memcpy(&row1, good.data() + index + partable::kFirstRowBytes + 8, 4);
    std::string swapped = good;
    std::swap_ranges(swapped.begin() + static_cast<std::ptrdiff_t>(index),
                     swapped.begin() + static_cast<std::ptrdiff_t>(index + 12),
                     swapped.begin() + static_cast<std::ptrdiff_t>(index + 12));
    std::string long_key = good;
    long_key[records + Angle_k::Rows::kRecordKey] = 16;
    std::string many = good;
    const std::uint32_t too_many = count + 1;
    std::memcpy(&many[index - 4], &too_many, 4);

    const struct {
        const char* what;
        std::string bytes;
    } damages[] = {
        {"an index row past the rows", with_row(0, static_cast<std::int32_t>(count))},
        {"a negative index row", with_row(0, -1)},
        {"an index row of another key", with_row(0, row1)},
        {"index entries out of order", rehashed(swapped)},
        {"a key longer than a record holds", rehashed(long_key)},
        {"more index entries than rows", rehashed(many)},
    };
    ASSERT_NE(row0, row1);
    // Each passes the image's own checks and fails those of its rows: the
    // rows are the parse's and the image is written again whole.
    for (const auto& d : damages) {
        ASSERT_NE(d.bytes, good) << d.what;
        spill(image, d.bytes);
        const Read got = read(file);
        expect_same(got, want, d.what);
        EXPECT_EQ(slurp(image), good) << d.what << ": the image is not made anew";
    }
}


// Something other than a plain file in an image's place (a FIFO, a folder)
// is passed over at once: the file is parsed, the start does not wait.
TEST_F(ParamImage, AFifoOrFolderInTheImagesPlaceIsPassedOver)
{
    const std::string file = path("mmff94.prm");
    const Read want = parsed(file);
    read(file);
    const std::string image = image_of("mmff94.prm", "tables");
    for (const char* what : {"fifo", "folder"}) {
        fs::remove_all(image);
        if (std::strcmp(what, "fifo") == 0)
            ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
        else
            ASSERT_TRUE(fs::create_directory(image));
        const std::uint64_t before = paramimage::images_taken();
        expect_same(read(file), want, what);
        EXPECT_EQ(paramimage::images_taken(), before) << what;
    }
}

// The temporary of a write that never reached its rename (a run killed
// while writing) is removed by the next run; one a live writer still
// holds is left alone.
TEST_F(ParamImage, TemporariesOfInterruptedWritesAreRemovedAtTheNextRead)
{
    const std::string file = path("mmff94.prm");
    read(file);
    const std::string image = image_of("mmff94.prm", "tables");
    const std::string dead = image + ".a1B2c3", live = image + ".x9Y8z7";
    spill(dead, slurp(image).substr(0, 1000));
    spill(live, "being written");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string other = (fs::path(image).parent_path() / "notes.txt.a1B2c3").string();
    spill(other, "not ours");

    read(file);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(image));
    ::close(held);
}

// A taken image's bytes are the ones checked: truncating or rewriting the
// file afterwards changes nothing the reader holds.
TEST_F(ParamImage, ATakenImageIsUnchangedByLaterChangesToItsFile)
{
    const std::string file = path("mmff94.prm");
    read(file);
    const std::string image = image_of("mmff94.prm", "tables");
    const std::string good = slurp(image);
    paramimage::Image taken;
    ASSERT_TRUE(taken.load(paramimage::examine(file), "tables"));
    const std::string held(taken.data(), taken.size());
    ASSERT_GT(held.size(), 100000u);
    {
        std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(good.size() / 2));
        const std::string zeros(good.size() / 4, '\0');
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    EXPECT_EQ(std::string(taken.data(), taken.size()), held);
    fs::resize_file(image, 100);
    EXPECT_EQ(std::string(taken.data(), taken.size()), held);
}

}  // namespace
