// Batch runs over a multi-structure SDF file under MMFF94: what each option
// writes to the output file and the summary, energies equal to the
// interactive minimisation, one message at the end for the structure that
// cannot be computed, the stop request, and what the batch puts back.

#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/progress.h"
#include "params/field.h"
#include "params/param.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

const std::string kSet = std::string(ZIN_TEST_DATA) + "/compute/batch_set.sdf";

std::vector<std::string> lines_of(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// The InChIs Open Babel reads from a structure file, one per structure.
QStringList inchis(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("obabel"), {path, QStringLiteral("-oinchi")});
    if (!p.waitForFinished(120000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Counts the batch's progress reports and asks to stop after a given one.
struct Watcher : Progress {
    int yields = 0;
    int stop_after = -1;
    QStringList lines;
    void text(const QString& l) override { lines << l; }
    void yield() override { ++yields; }
    bool stop_requested() override { return stop_after >= 0 && yields >= stop_after; }
};

struct Batch : CalcFixture {
    RecordingPrompt prompts;
    Watcher watch;
    QString out, sum;
    Batch(const std::string& input = kSet, int outType = 2)
    {
        EXPECT_EQ(params->readfile("mmff94.prm"), 1);
        params->save_parameters(7);
        ff->set_field(7);
        compute->set_output_window(&watch);
        const QString in = QString::fromStdString(input);
        finfo->set_read_file(QFileInfo(in).fileName(), in, 2);
        finfo->check_numstr();
        out = dir.filePath(outType == 2 ? "out.sdf" : "out.mol2");
        finfo->set_write_file(QFileInfo(out).fileName(), out, outType);
        sum = dir.filePath("run.sum");
    }
    void options(bool min, bool surf, bool format, bool file)
    {
        compute->set_batch_min(min);
        compute->set_batch_surf(surf);
        compute->set_batch_format(format);
        compute->set_batch_file(file);
    }
    void run()
    {
        if (compute->get_batch_file())
            prompts.files.push_back({true, sum, QStringLiteral("Summary File (*.sum)")});
        compute->do_batch();
    }
    std::vector<std::string> summary() const { return lines_of(sum); }
};

const char* const kHeader = "               Title    Energy     HOF      Area    Volume";

TEST(Batch, EachOptionWritesWhatItSays)
{
    struct Case {
        bool min, surf, format;
        int written;        // structures in the output file
        std::regex line1;   // the summary line of ethanol
        std::regex line4;   // hydrogen selenide
    };
    const std::string num = R"( *-?\d+\.\d{4})";
    const std::string num3 = R"( *\d+\.\d{3})";
    const Case cases[] = {
        {false, false, false, 0, std::regex("^             ethanol$"),
         std::regex("^   hydrogen selenide$")},
        {false, false, true, 5, std::regex("^             ethanol$"),
         std::regex("^   hydrogen selenide$")},
        // Minimised structures are written once, the one without parameters not
        // at all; its line has no energy and under MMFF94 no HOF is shown.
        {true, false, true, 4, std::regex("^             ethanol" + num + " {8}$"),
         std::regex("^   hydrogen selenide$")},
        {true, false, false, 4, std::regex("^             ethanol" + num + " {8}$"),
         std::regex("^   hydrogen selenide$")},
        {false, true, false, 0, std::regex("^             ethanol" + num3 + num3 + "$"),
         std::regex("^   hydrogen selenide" + num3 + num3 + "$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + std::to_string(c.surf) + std::to_string(c.format));
        Batch b;
        b.options(c.min, c.surf, c.format, true);
        b.run();
        const auto s = b.summary();
        ASSERT_EQ(s.size(), 6u);
        EXPECT_EQ(s[0], kHeader);
        EXPECT_TRUE(std::regex_match(s[1], c.line1)) << s[1];
        EXPECT_TRUE(std::regex_match(s[4], c.line4)) << s[4];
        // The untitled third structure.
        EXPECT_EQ(s[3].substr(0, 10), "Str:     3");
        if (c.written == 0) {
            EXPECT_FALSE(QFileInfo::exists(b.out));
        } else {
            QStringList want = inchis(QString::fromStdString(kSet));
            ASSERT_EQ(want.size(), 5);
            if (c.written == 4)
                want.removeAt(3);
            EXPECT_EQ(inchis(b.out), want);
        }
        // One message at the end when a structure could not be minimised.
        int boxes = 0;
        for (const auto& p : b.prompts.asked)
            if (p.kind == "message") {
                ++boxes;
                EXPECT_EQ(p.title, "Batch Optimization");
                EXPECT_TRUE(p.text.contains("Structure 4")) << p.text.toStdString();
                EXPECT_FALSE(p.text.contains("Structure 1")) << p.text.toStdString();
            }
        EXPECT_EQ(boxes, c.min ? 1 : 0);
        EXPECT_EQ(b.compute->get_batch_done(), 5);
    }
}

TEST(Batch, HadSequenceRebuildsTheSameMolecules)
{
    Batch b;
    b.options(false, false, true, false);
    b.compute->set_batch_had(true);
    b.run();
    EXPECT_EQ(inchis(b.out), inchis(QString::fromStdString(kSet)));
}

TEST(Batch, MinimisedEnergiesEqualThoseOfTheInteractiveJob)
{
    Batch b;
    b.options(true, false, false, true);
    b.run();
    const auto s = b.summary();
    ASSERT_EQ(s.size(), 6u);
    for (int i : {1, 2, 3, 5}) {
        SCOPED_TRACE(i);
        Batch one;
        ASSERT_TRUE(one.finfo->readfile(i));
        one.compute->do_minimize();
        char want[32];
        std::snprintf(want, sizeof want, "%10.4f", one.compute->get_total_energy());
        const std::string& line = s[static_cast<std::size_t>(i)];
        const std::size_t title = i == 3 ? 10 : 20;
        EXPECT_EQ(line.substr(title, 10), want) << line;
    }
}

TEST(Batch, TheUsersStructureRestraintsAndSaveTargetComeBack)
{
    Batch b;
    b.atom->make_atom("O", 0, 0, 0);
    b.atom->make_atom("H", 0.96, 0, 0);
    b.atom->set_struct_title("mine");
    b.fixed->set_fixed_atoms(1);
    const QString saveTo = b.dir.filePath("mine.mol2");
    b.finfo->set_write_file("mine.mol2", saveTo, 5);
    b.finfo->set_append(false);
    // The batch writes to its own output.
    b.finfo->set_write_file("out.sdf", b.out, 2);
    b.options(false, false, true, false);
    b.run();
    EXPECT_EQ(inchis(b.out).size(), 5);
    EXPECT_EQ(b.atom->get_natom(), 2);
    EXPECT_EQ(b.atom->get_struct_title(), "mine");
    EXPECT_EQ(b.fixed->get_nfix_atoms(), 1);
    EXPECT_EQ(b.finfo->get_full_write_name(), b.out);
    EXPECT_FALSE(b.finfo->get_append());
}

TEST(Batch, TheFirstStructureWrittenFollowsTheOverwriteOrAppendAnswer)
{
    for (bool append : {false, true}) {
        SCOPED_TRACE(append);
        Batch b;
        {
            std::ofstream old(b.out.toStdString());
            std::ifstream in(kSet);
            std::string l;
            // The file holds acetone already.
            int record = 0;
            while (std::getline(in, l)) {
                if (record == 1)
                    old << l << "\n";
                if (l == "$$$$")
                    ++record;
            }
        }
        ASSERT_EQ(inchis(b.out).size(), 1);
        b.finfo->set_append(append);
        b.options(false, false, true, false);
        b.run();
        EXPECT_EQ(inchis(b.out).size(), append ? 6 : 5);
        EXPECT_EQ(b.finfo->get_append(), append);
    }
}

TEST(Batch, AStopEndsTheBatchAfterTheStructureInWork)
{
    Batch b;
    b.watch.stop_after = 2;
    b.options(false, false, true, true);
    b.run();
    EXPECT_TRUE(b.compute->get_batch_stopped());
    EXPECT_EQ(b.compute->get_batch_done(), 2);
    EXPECT_EQ(inchis(b.out).size(), 2);
    EXPECT_EQ(b.summary().size(), 3u);
    ASSERT_FALSE(b.watch.lines.isEmpty());
    EXPECT_EQ(b.watch.lines.back(), "2 of 5 structures processed, stopped");
    EXPECT_TRUE(b.watch.lines.contains("structure 2 of 5"));
}

TEST(Batch, ACancelledOrUnwritableSummaryAndATruncatedLastRecord)
{
    {
        // No summary name: the batch runs without one and the switch stays off.
        Batch b;
        b.options(false, false, true, true);
        b.compute->do_batch();
        EXPECT_FALSE(b.compute->get_batch_file());
        EXPECT_EQ(inchis(b.out).size(), 5);
    }
    {
        // A summary that cannot be made: one message, nothing processed.
        Batch b;
        b.options(false, false, true, true);
        b.sum = b.dir.filePath("no/such/folder/run.sum");
        b.run();
        EXPECT_FALSE(QFileInfo::exists(b.out));
        ASSERT_EQ(b.prompts.asked.size(), 2u);  // the file choice, the message
        EXPECT_EQ(b.prompts.asked[1].title, "Batch Optimization");
        EXPECT_FALSE(b.compute->get_batch_file());
    }
    {
        // The last record cut short: the four before it are kept.
        QTemporaryDir tmp;
        const QString cut = tmp.filePath("cut.sdf");
        std::ifstream in(kSet);
        std::stringstream all;
        all << in.rdbuf();
        std::string text = all.str();
        const std::size_t last = text.rfind("cyclohexane");
        std::ofstream(cut.toStdString()) << text.substr(0, last + 200);
        Batch b(cut.toStdString());
        ASSERT_EQ(b.finfo->get_numstr(), 5);
        b.options(false, false, true, true);
        b.run();
        EXPECT_EQ(inchis(b.out).size(), 4);
        EXPECT_EQ(b.summary().size(), 5u);
        int boxes = 0;
        for (const auto& p : b.prompts.asked)
            if (p.kind == "message") {
                ++boxes;
                EXPECT_TRUE(p.text.contains("Structure 5")) << p.text.toStdString();
            }
        EXPECT_EQ(boxes, 1);
    }
}

TEST(Batch, TenThousandStructuresConvertToAsManyRecords)
{
    QTemporaryDir tmp;
    const QString big = tmp.filePath("big.sdf");
    {
        std::ifstream in(kSet);
        std::string l, first;
        while (std::getline(in, l)) {
            first += l + "\n";
            if (l == "$$$$")
                break;
        }
        std::ofstream o(big.toStdString());
        for (int i = 0; i < 10000; ++i)
            o << first;
    }
    Batch b(big.toStdString(), 5);
    ASSERT_EQ(b.finfo->get_numstr(), 10000);
    b.options(false, false, true, false);
    b.run();
    EXPECT_EQ(b.compute->get_batch_done(), 10000);
    EXPECT_GE(b.watch.yields, 10000);
    int records = 0;
    for (const auto& l : lines_of(b.out))
        if (l.rfind("@<TRIPOS>MOLECULE", 0) == 0)
            ++records;
    EXPECT_EQ(records, 10000);
    for (const auto& p : b.prompts.asked)
        EXPECT_NE(p.kind, "message") << p.text.toStdString();
}

}  // namespace
