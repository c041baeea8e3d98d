// Structures of multi-structure files read in any order: the hub notes where
// each starts when it counts them, and a reader goes there directly. Every
// structure read that way equals the same record read on its own from a file
// of one record; a file changed after counting is counted again, never read
// at a stale place.
//
// records_500.sdf holds 500 drug-like molecules written by RDKit (the
// smallest of bench/data/druglike_800.sdf), every seventh record with CR LF
// line ends.
#include "formats/hub_fixture.h"

#include "formats/structurenames.h"

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// What a read leaves in the store: title, elements, coordinates and bonds.
std::string signature(const Atom& atom)
{
    std::ostringstream s;
    s << atom.get_struct_title() << '|' << atom.get_natom() << '\n';
    char buf[96];
    for (int i = 0; i < atom.get_natom(); ++i) {
        std::snprintf(buf, sizeof buf, "%d %.6f %.6f %.6f\n", atom.get_atomnum(i), atom.get_x(i),
                      atom.get_y(i), atom.get_z(i));
        s << buf;
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (atom.get_iat(i, k) > i)
                s << ' ' << atom.get_iat(i, k) << ':' << atom.get_bo(i, k);
        s << '\n';
    }
    return s.str();
}

// The records of an SDF text, each with its "$$$$" line.
std::vector<std::string> split_records(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t sep = text.find("$$$$", from);
        if (sep == std::string::npos)
            break;
        std::size_t end = text.find('\n', sep);
        end = end == std::string::npos ? text.size() : end + 1;
        out.push_back(text.substr(from, end - from));
        from = end;
    }
    return out;
}

// The bytes this process has read through system calls so far.
long long bytes_read()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

struct RecordIndex : Hub, ::testing::Test {
    RecordingPrompt prompts;
    std::string file = data("records_500.sdf");

    // Structure n of the file, read through the hub after it was counted.
    std::string read_nth(int n)
    {
        clear();
        if (!read(file, ftype::SDF, n))
            return "not read";
        return signature(*atom);
    }
    // The same record read as the only one of its own file.
    std::string read_alone(const std::string& record, const std::string& name)
    {
        const std::string path = out(name);
        spit(path, record);
        clear();
        if (!read(path, ftype::SDF, 1))
            return "not read";
        return signature(*atom);
    }
    void count(const std::string& path)
    {
        const QString p = QString::fromStdString(path);
        hub->set_read_file(QFileInfo(p).fileName(), p, ftype::SDF);
        hub->check_numstr();
    }
};

TEST_F(RecordIndex, AnyOrderGivesTheRecordsAsReadOnTheirOwn)
{
    const std::vector<std::string> recs = split_records(slurp(file));
    ASSERT_EQ(recs.size(), 500u);
    count(file);
    ASSERT_EQ(hub->get_numstr(), 500);

    // First, last, middle and a few others, out of order and some twice.
    for (int n : {1, 500, 250, 2, 499, 137, 250, 1, 3, 7, 8, 500, 364}) {
        SCOPED_TRACE(n);
        const std::string alone = read_alone(recs[static_cast<std::size_t>(n - 1)], "one.sdf");
        ASSERT_NE(alone, "not read");
        EXPECT_EQ(read_nth(n), alone);
    }
    // And every record in sequence.
    for (int n = 1; n <= 500; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_nth(n), read_alone(recs[static_cast<std::size_t>(n - 1)], "one.sdf"));
    }
    EXPECT_TRUE(prompts.asked.empty());
}

// Going to a structure in the picker (to the last one, or to a number) and
// reading it passes over the file once: the names' pass notes where the
// structures start, and the read goes straight there.
TEST_F(RecordIndex, NamesPassAndTheReadOfTheChosenStructureReadTheFileOnce)
{
    const std::vector<std::string> recs = split_records(slurp(file));
    ASSERT_EQ(recs.size(), 500u);
    const long long size = static_cast<long long>(slurp(file).size());
    for (int n : {500, 250, 2}) {
        SCOPED_TRACE(n);
        const std::string alone = read_alone(recs[static_cast<std::size_t>(n - 1)], "one.sdf");
        clear();
        count(file);
        const long long before = bytes_read();
        ASSERT_GE(before, 0);
        if (n == 500) {
            // Last: every name is found, then the last row is chosen.
            prompts.items.push_back(499);
            ASSERT_EQ(hub->SelectStr(), 500);
        } else {
            const auto names = hub->structure_names();
            ASSERT_GE(names->fetch(n, nullptr), n);
            hub->take_record_starts(*names);
        }
        const long long named = bytes_read();
        ASSERT_TRUE(hub->readfile(n));
        const long long read = bytes_read() - named;
        EXPECT_EQ(signature(*atom), alone);
        // The read takes its record and what follows in one block, not the
        // file again.
        EXPECT_LT(read, 100000) << "names " << named - before << " of " << size;
        if (n == 500) {
            EXPECT_GE(named - before, size);
        }
    }
}

TEST_F(RecordIndex, FileTruncatedAfterCountingIsCountedAgain)
{
    const std::vector<std::string> recs = split_records(slurp(file));
    const std::string copy = out("copy.sdf");
    std::string all;
    for (const auto& r : recs)
        all += r;
    spit(copy, all);
    count(copy);
    ASSERT_EQ(hub->get_numstr(), 500);
    file = copy;
    ASSERT_EQ(read_nth(400), read_alone(recs[399], "one.sdf"));

    // Only the first 120 records remain.
    std::string head;
    for (int k = 0; k < 120; ++k)
        head += recs[static_cast<std::size_t>(k)];
    spit(copy, head);
    prompts.asked.clear();
    EXPECT_EQ(read_nth(400), "not read");
    EXPECT_EQ(hub->get_numstr(), 120);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("the file holds 120 structures, not 400"))
        << prompts.asked[0].text.toStdString();
    // Just past the last one.
    prompts.asked.clear();
    EXPECT_EQ(read_nth(121), "not read");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(prompts.asked[0].text.contains("the file holds 120 structures, not 121"))
        << prompts.asked[0].text.toStdString();
    prompts.asked.clear();
    EXPECT_EQ(read_nth(120), read_alone(recs[119], "one.sdf"));
    EXPECT_EQ(read_nth(60), read_alone(recs[59], "one.sdf"));
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(RecordIndex, FileRewrittenAfterCountingIsReadWhereItsRecordsNowStart)
{
    std::vector<std::string> recs = split_records(slurp(file));
    const std::string copy = out("copy.sdf");
    std::string all;
    for (const auto& r : recs)
        all += r;
    spit(copy, all);
    count(copy);
    file = copy;
    ASSERT_EQ(read_nth(300), read_alone(recs[299], "one.sdf"));

    // The same records in reverse order: every start has moved.
    std::reverse(recs.begin(), recs.end());
    std::string reversed;
    for (const auto& r : recs)
        reversed += r;
    spit(copy, reversed);
    for (int n : {300, 1, 500, 42}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_nth(n), read_alone(recs[static_cast<std::size_t>(n - 1)], "one.sdf"));
    }
    EXPECT_EQ(hub->get_numstr(), 500);
    EXPECT_TRUE(prompts.asked.empty());
}

// The other multi-structure readers go to their structure the same way: a
// file of several structures written by the hub's own writers, read in
// reverse order, equals each structure read on its own.
struct Format {
    int type;
    const char* ext;
};

TEST_F(RecordIndex, EveryMultiStructureReaderStartsAtItsRecord)
{
    const std::vector<std::string> recs = split_records(slurp(file));
    for (const Format& f : {Format{ftype::ZNT, "znt"}, Format{ftype::XYZ, "xyz"},
                            Format{ftype::MOL2, "mol2"}, Format{ftype::PDB, "pdb"}}) {
        SCOPED_TRACE(f.ext);
        // Twelve structures, each written alone and appended to one file
        // (records whose atom types the fixture's tables lack are passed
        // over: the native reader refuses them).
        const std::string many = out(std::string("many.") + f.ext);
        QFile::remove(QString::fromStdString(many));
        std::vector<std::string> alone;
        for (std::size_t k = 0; k < recs.size() && alone.size() < 12; k += 7) {
            ASSERT_NE(read_alone(recs[k], "one.sdf"), "not read");
            const std::string single = out(std::string("single.") + f.ext);
            ASSERT_TRUE(write(single, f.type));
            std::string text = slurp(single);
            clear();
            if (!read(single, f.type, 1)) {
                prompts.asked.clear();
                continue;
            }
            alone.push_back(signature(*atom));
            if (f.type == ftype::PDB)  // one model per structure
                text = "MODEL     " + std::to_string(alone.size()) + "\n" + text + "ENDMDL\n";
            QFile file(QString::fromStdString(many));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        ASSERT_EQ(alone.size(), 12u);
        const QString p = QString::fromStdString(many);
        hub->set_read_file(QFileInfo(p).fileName(), p, f.type);
        hub->check_numstr();
        ASSERT_EQ(hub->get_numstr(), 12);
        for (int n = 12; n >= 1; --n) {
            SCOPED_TRACE(n);
            clear();
            ASSERT_TRUE(read(many, f.type, n));
            EXPECT_EQ(signature(*atom), alone[static_cast<std::size_t>(n - 1)]);
        }
    }
    EXPECT_TRUE(prompts.asked.empty());
}

}  // namespace

namespace {

// A PDB file of several models whose connection records all follow the last
// model: reading a model from its start still takes them.
TEST_F(RecordIndex, PdbModelTakesTheConnectionsAfterTheLastModel)
{
    const std::vector<std::string> recs = split_records(slurp(file));
    std::vector<std::string> atoms;  // the atom records of each model
    std::string conect;
    for (int k = 0; k < 4; ++k) {
        // The same molecule each time, moved, as the models of one file.
        ASSERT_NE(read_alone(recs[10], "one.sdf"), "not read");
        for (int i = 0; i < atom->get_natom(); ++i)
            atom->set_x(i, atom->get_x(i) + 1.5 * k);
        const std::string single = out("single.pdb");
        ASSERT_TRUE(write(single, ftype::PDB));
        std::istringstream in(slurp(single));
        std::string line, block;
        conect.clear();
        while (std::getline(in, line)) {
            if (line.compare(0, 6, "CONECT") == 0)
                conect += line + "\n";
            else if (line.compare(0, 3, "END") != 0)
                block += line + "\n";
        }
        ASSERT_FALSE(conect.empty());
        atoms.push_back(block);
    }
    std::string all;
    for (std::size_t k = 0; k < atoms.size(); ++k)
        all += "MODEL     " + std::to_string(k + 1) + "\n" + atoms[k] + "ENDMDL\n";
    all += conect + "END\n";
    const std::string many = out("models.pdb");
    spit(many, all);
    const QString p = QString::fromStdString(many);
    hub->set_read_file(QFileInfo(p).fileName(), p, ftype::PDB);
    hub->check_numstr();
    ASSERT_EQ(hub->get_numstr(), 4);
    for (int n = 4; n >= 1; --n) {
        SCOPED_TRACE(n);
        // The model alone, with the same connection records after it.
        const std::string one = out("model.pdb");
        spit(one, "MODEL     1\n" + atoms[static_cast<std::size_t>(n - 1)] + "ENDMDL\n" + conect +
                      "END\n");
        clear();
        ASSERT_TRUE(read(one, ftype::PDB, 1));
        const std::string alone = signature(*atom);
        clear();
        ASSERT_TRUE(read(many, ftype::PDB, n));
        EXPECT_EQ(signature(*atom), alone);
    }
    EXPECT_TRUE(prompts.asked.empty());
}

}  // namespace

namespace {

// The starts noted a few at a time, each scan going on from the last start
// noted, are those of one scan over the whole file.
TEST(RecordStarts, NotedAPartAtATimeAsInOneScan)
{
    struct Text {
        int type;
        std::string text;
    };
    const std::string xyz = "2\nfirst\nH 0 0 0\nH 0 0 0.74\n\n3\r\nsecond\r\nO 0 0 0\r\nH 0 0 1\r\n"
                            "H 1 0 0\r\n1\nthird\nHe 0 0 0\n1\nfourth\nNe 0 0 0\n";
    const std::string sdf = "one\n\n\n  0  0\nM  END\n$$$$\ntwo\r\n\r\n\r\nM  END\r\n$$$$\r\n"
                            "\n$$$$\nfour\nM  END\n$$$$\nfive\nM  END\n";
    const std::string znt = "{ZNT a\nx\n}\n{ZNT b\ny\n}\n\n{ZNT c\n}\n{ZNT d\n";
    const std::string mol2 = "# header\n@<TRIPOS>MOLECULE\na\n@<TRIPOS>ATOM\n"
                             "@<TRIPOS>MOLECULE\nb\n@<TRIPOS>MOLECULE\nc\n@<TRIPOS>MOLECULE\nd\n";
    for (const Text& t : {Text{ftype::XYZ, xyz}, Text{ftype::SDF, sdf}, Text{ftype::ZNT, znt},
                          Text{ftype::MOL2, mol2}}) {
        SCOPED_TRACE(t.type);
        std::vector<records::Start> whole;
        std::istringstream all(t.text);
        ASSERT_TRUE(records::more_record_starts(t.type, all, 1 << 30, whole));
        ASSERT_GE(whole.size(), 4u);
        // The names' pass, reading the lines itself, notes the same starts.
        {
            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/records";
            Hub::spit(path, t.text);
            StructureNames names(path, t.type, nullptr);
            names.fetch(1 << 30, nullptr);
            EXPECT_TRUE(names.record_starts_complete());
            const std::vector<records::Start>& seen = names.record_starts();
            ASSERT_EQ(seen.size(), whole.size());
            for (std::size_t k = 0; k < whole.size(); ++k) {
                EXPECT_EQ(seen[k].record, whole[k].record);
                EXPECT_EQ(seen[k].offset, whole[k].offset);
                EXPECT_EQ(seen[k].line, whole[k].line);
            }
        }
        for (int step : {1, 2, 3}) {
            SCOPED_TRACE(step);
            std::vector<records::Start> parts;
            bool ended = false;
            for (int upto = 1 + step; !ended; upto += step) {
                ASSERT_LT(upto, 100);
                std::istringstream in(t.text);
                in.seekg(parts.empty() ? 0 : parts.back().offset);
                ended = records::more_record_starts(t.type, in, upto, parts);
                if (!ended) {
                    EXPECT_EQ(parts.back().record, upto);
                }
            }
            ASSERT_EQ(parts.size(), whole.size());
            for (std::size_t k = 0; k < whole.size(); ++k) {
                EXPECT_EQ(parts[k].record, whole[k].record);
                EXPECT_EQ(parts[k].offset, whole[k].offset);
                EXPECT_EQ(parts[k].line, whole[k].line);
            }
        }
    }
}

}  // namespace
