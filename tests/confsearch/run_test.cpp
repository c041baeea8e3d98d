// Runs of the searches as the dialogs start them: refused set-ups, existing
// files, Stop Job and Process Job from the progress panel, repeatability,
// the grid search and the second cycle over a conformer file, and the
// default parameters told once for a search.

#include "search_fixture.h"

#include "model/progress.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the bytes as they are, which the comparison of two result files relies on. A
// file that cannot be opened reads as an empty string.
std::string slurp(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A panel that presses one of its buttons after a number of refreshes.
struct Panel : CtkfMonitor {
    // Has to be set before the run, since the button press goes through it.
    Ctkf* ctkf = nullptr;
    // The counter is raised before it is compared and so starts at 1; -1 therefore means that no
    // button is pressed.
    int press_after = -1;
    // 99 stops the job without results, 97 stops it and processes what was found so far.
    int code = 99;
    int refreshes = 0;
    int shown = 0;
    void show_panel() override { ++shown; }
    void update_abort() override
    {
        // Equality makes the press happen once: with press_after = 12 it comes at the twelfth
        // refresh and is not repeated.
        if (++refreshes == press_after)
            ctkf->set_ctkf_abort(code);
    }
};

void butane_job(SearchFixture& s, const std::string& stem)
{
    s.load(SearchFixture::data("butane_start.sdf"));
    s.ctkf->initialize_ctkf();
    // The stem shows up in the file names: "again" leads to again1.sdf and again.tmpf.
    s.name_job(stem);
    s.ctkf->method = 1;
    s.ctkf->bond_data = {{1, 2, 120}};
}

TEST(CtkfRun, RefusedSetUpsStartNothing)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // spoils a single point of a job that is otherwise complete.
        void (*spoil)(SearchFixture&);
        const char* says;
    };
    const Case cases[] = {
        {"empty store", [](SearchFixture& s) { s.atom->init(); }, "no structure"},
        {"no job files", [](SearchFixture& s) { s.ctkf->jobfile.clear(); }, "job files"},
        {"bond beyond the atoms", [](SearchFixture& s) { s.ctkf->bond_data = {{1, 40, 120}}; },
         "beyond"},
        {"bond without an outer neighbour",
         [](SearchFixture& s) { s.ctkf->bond_data = {{0, 4, 120}}; }, "further neighbour"},
        {"five rings",
         [](SearchFixture& s) { s.ctkf->ring_atoms.assign(5, std::vector<int>{0, 1, 2}); },
         "At most 4"},
        {"51 comparison atoms", [](SearchFixture& s) { s.ctkf->ncompatoms = 51; }, "At most 50"},
        {"mode 5 without atoms",
         [](SearchFixture& s) {
             // Mode 5 compares by selected atoms, so a count of zero leaves it nothing to compare.
             s.ctkf->comp = 5;
             s.ctkf->ncompatoms = 0;
         },
         "at least one atom"},
        {"query beyond the atoms", [](SearchFixture& s) { s.ctkf->dist_atoms = {{0, 99}}; },
         "beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchFixture s;
        butane_job(s, "refused");
        c.spoil(s);
        s.ctkf->run_ctkf();
        // run_ctkf returns no status, so a refusal is read from the single prompt. The assertion
        // also guards the asked[0] below.
        ASSERT_EQ(s.prompts.asked.size(), 1u);
        EXPECT_TRUE(s.prompts.asked[0].text.contains(QString::fromLatin1(c.says)))
            << s.prompts.asked[0].text.toStdString();
        // The refusal must come before any work: nothing minimised, no result file and no working
        // file.
        EXPECT_EQ(s.ctkf->neminim, 0);
        EXPECT_FALSE(SearchFixture::exists(s.ctkf->foname));
        EXPECT_FALSE(SearchFixture::exists(Ctkf::replace_extension(s.ctkf->jobfile, ".tmp")));
    }
}

TEST(CtkfRun, ExistingFilesAreOverwrittenOnlyWhenTheUserAgrees)
{
    SearchFixture s;
    butane_job(s, "again");
    // Only the first result file and the working file are laid out; again2.sdf is left out on
    // purpose, so that the question can be checked to name just the files that exist.
    std::ofstream(s.ctkf->foname) << "old results\n";
    std::ofstream(s.out("again.tmpf")) << "old work\n";
    // The scripted answer to the question; with No, the old file keeps its content and no
    // structure is minimised.
    s.prompts.buttons = {prompt::No};
    s.ctkf->run_ctkf();
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_EQ(s.prompts.asked[0].kind, "question");
    EXPECT_TRUE(s.prompts.asked[0].text.contains("again1.sdf"));
    EXPECT_TRUE(s.prompts.asked[0].text.contains("again.tmpf"));
    EXPECT_FALSE(s.prompts.asked[0].text.contains("again2.sdf"));
    EXPECT_EQ(slurp(s.ctkf->foname), "old results\n");
    EXPECT_EQ(s.ctkf->neminim, 0);
    // Cleared so that the second run starts with an empty list of prompts and its own answer.
    s.prompts.asked.clear();
    s.prompts.buttons = {prompt::Yes};
    s.ctkf->run_ctkf();
    // Butane has two distinct shapes, anti and gauche; the two gauche forms are mirror images and
    // count as one result.
    EXPECT_EQ(SearchFixture::results(s.ctkf->foname2).size(), 2u);
}

TEST(CtkfRun, StopJobLeavesNoResultsProcessJobKeepsThem)
{
    // Both codes go through the same run and the same press, so the differences checked below come
    // from the code alone.
    for (int code : {99, 97}) {
        SCOPED_TRACE(code);
        SearchFixture s;
        s.load(SearchFixture::data("pentane_start.sdf"));
        s.ctkf->initialize_ctkf();
        s.name_job("stop");
        s.ctkf->method = 1;
        s.add_chain_bonds(120);
        Panel panel;
        panel.ctkf = s.ctkf.get();
        panel.press_after = 12;
        panel.code = code;
        s.ctkf->abort_dlg = &panel;
        // The log is searched for the results heading below, so it must hold nothing from the
        // set-up.
        s.clear_log();
        s.ctkf->run_ctkf();
        EXPECT_GE(panel.shown, 1);
        EXPECT_FALSE(s.ctkf->is_running());
        if (code == 99) {
            // The press comes at refresh 12; the bound leaves room for one more structure before
            // the loop ends.
            EXPECT_LE(s.ctkf->neminim, 13);
            EXPECT_FALSE(SearchFixture::exists(s.ctkf->foname));
            EXPECT_FALSE(SearchFixture::exists(s.ctkf->foname2));
            EXPECT_EQ(s.log().find("CTKF Search Results"), std::string::npos);
            EXPECT_TRUE(s.prompts.asked.empty());
        } else {
            // Process Job still runs the second stage on the structures collected so far, so both
            // result files exist and the heading is in the log.
            EXPECT_TRUE(SearchFixture::exists(s.ctkf->foname));
            EXPECT_GE(SearchFixture::results(s.ctkf->foname2).size(), 1u);
            EXPECT_NE(s.log().find("CTKF Search Results"), std::string::npos);
        }
    }
}

// Records the energy of every minimised structure.
struct Energies : CtkfMonitor {
    // Has to be set before the run, because each refresh reads the current energy through it.
    Ctkf* ctkf = nullptr;
    std::vector<double> e;
    void update_abort() override { e.push_back(ctkf->ecurrent); }
};

TEST(CtkfRun, TwoFreshEnginesGiveByteIdenticalResults)
{
    // These carry the results of run 0 over to run 1, where they are compared.
    std::string first;
    std::vector<double> energies;
    for (int run = 0; run < 2; ++run) {
        // A new fixture for each run, so that no state of the first engine can reach the second.
        SearchFixture s;
        Energies rec;
        rec.ctkf = s.ctkf.get();
        s.ctkf->abort_dlg = &rec;
        s.load(SearchFixture::data("pentane_start.sdf"));
        // Other commands draw from, and re-seed, the C library's generator.
        std::srand(run + 7);
        // Run 0 draws nothing and run 1 draws three numbers, on top of the different seeds 7 and
        // 8. An engine that used std::rand would therefore take another path in the second run.
        for (int i = 0; i < 3 * run; ++i)
            std::rand();
        s.ctkf->initialize_ctkf();
        s.name_job("same");
        s.ctkf->method = 3;
        s.ctkf->ewindow = 5.0;
        s.add_chain_bonds(120);
        s.ctkf->run_ctkf();
        const std::string text = slurp(s.ctkf->foname2);
        // Two empty texts would compare equal, so a run without results has to fail here.
        ASSERT_FALSE(text.empty());
        ASSERT_GT(rec.e.size(), 20u);
        if (run == 0) {
            first = text;
            energies = rec.e;
        } else {
            EXPECT_EQ(text, first);
            // The energies are compared exactly, without a tolerance: the same draws and the same
            // arithmetic must give the same doubles.
            EXPECT_EQ(rec.e, energies);
        }
    }
}

TEST(CtkfGrid, ButaneCentralBondAtSixtyDegrees)
{
    SearchFixture s;
    s.load(SearchFixture::data("butane_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.ctkf->jobfile = s.out("grid.grid");
    s.ctkf->foname = s.out("grid1.sdf");
    s.ctkf->grid_dihed = {{0, 1, 2, 3}};
    // A dihedral query on the same atoms is reported, not driven twice.
    s.ctkf->qdihed = true;
    s.ctkf->dihed_atoms = {{0, 1, 2, 3}};
    s.ctkf->ewindow = 3.5;
    s.clear_log();
    s.ctkf->grid_search(60);
    // Steps of 60 degrees give 360 / 60 = 6 settings of the single dihedral; the expected count is
    // one minimisation more than that.
    EXPECT_EQ(s.ctkf->neminim, 7);
    const auto got = SearchFixture::results(s.ctkf->foname);
    const auto ref = SearchFixture::reference("butane");
    // Sizes are asserted first because the loop indexes both lists. Energies are then taken
    // relative to the first result, which matches how the reference values are given.
    ASSERT_EQ(got.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i)
        EXPECT_NEAR(got[i].energy - got[0].energy, ref[i], 0.05);
    // Only the results stay: the working files are gone.
    EXPECT_TRUE(SearchFixture::exists(s.ctkf->foname));
    for (const char* work : {"grid.tmpd", "grid.tmpd1", "grid.rmsd"})
        EXPECT_FALSE(SearchFixture::exists(s.out(work))) << work;
    EXPECT_NE(s.log().find(" Dihedral ( 0 - 1 - 2 -  3) = "), std::string::npos);
    ASSERT_FALSE(s.prompts.asked.empty());
    EXPECT_EQ(s.prompts.asked.back().title, "Grid Search");
    // After the search the store holds the first result and not the last structure that was
    // minimised.
    EXPECT_NEAR(s.atom->get_struct_energy(), got[0].energy, 1e-3);
}

TEST(CtkfRun, SecondCycleOverAConformerFile)
{
    SearchFixture s;
    // The RDKit set of pentane as the conformer file.
    const std::string file = SearchFixture::data("pentane_ref.sdf");
    const QString q = QString::fromStdString(file);
    s.finfo->set_read_file(QFileInfo(q).fileName(), q, 2);
    s.ctkf->initialize_ctkf();
    s.ctkf->finame = file;
    // The names are set one by one because the input lies in the data folder while the output must
    // go to the test's own folder.
    s.ctkf->jobname = "pentane_ref";
    s.ctkf->jobfile = s.out("p2.sdf");
    s.ctkf->foname = s.out("p21.sdf");
    s.ctkf->foname2 = s.out("p22.sdf");
    s.ctkf->tmpname = s.out("p2.tmp");
    s.ctkf->rmsname = s.out("p2.rms");
    s.ctkf->ewindow = 5.0;
    s.ctkf->ewindow2 = 4.5;
    s.clear_log();
    s.ctkf->run_ctkf2_external(file);
    // One minimisation for each of the four conformers of pentane.
    EXPECT_EQ(s.ctkf->neminim, 4);
    const auto got = SearchFixture::results(s.ctkf->foname2);
    const auto ref = SearchFixture::reference("pentane");
    ASSERT_EQ(got.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i)
        EXPECT_NEAR(got[i].energy - got[0].energy, ref[i], 0.05);
    EXPECT_NE(s.log().find("Pop Conf: 4 = "), std::string::npos);
    // The working file must be gone once the cycle has ended.
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname));
    ASSERT_FALSE(s.prompts.asked.empty());
    EXPECT_TRUE(s.prompts.asked.back().text.startsWith("Ctkf job is done."));
}

}  // namespace

namespace {

// Points the engine at a conformer file and derives the output names from the stem: "bd" gives
// bd.inp, bd1.sdf, bd2.sdf, bd.tmp and bd.rms. A different stem for each search keeps their files
// apart.
void second_cycle_names(SearchFixture& s, const std::string& file, const std::string& stem)
{
    const QString q = QString::fromStdString(file);
    s.finfo->set_read_file(QFileInfo(q).fileName(), q, 2);
    s.ctkf->initialize_ctkf();
    s.ctkf->finame = file;
    s.ctkf->jobfile = s.out(stem + ".inp");
    s.ctkf->foname = s.out(stem + "1.sdf");
    s.ctkf->foname2 = s.out(stem + "2.sdf");
    s.ctkf->tmpname = s.out(stem + ".tmp");
    s.ctkf->rmsname = s.out(stem + ".rms");
    s.ctkf->ewindow2 = 4.5;
}

TEST(CtkfRun, SecondCycleOverAFileStopsAfterTheCurrentStructure)
{
    SearchFixture s;
    const std::string file = SearchFixture::data("pentane_ref.sdf");
    second_cycle_names(s, file, "stop2");
    Panel panel;
    panel.ctkf = s.ctkf.get();
    // The press comes at the second refresh, before the file is used up.
    panel.press_after = 2;
    panel.code = 99;
    s.ctkf->abort_dlg = &panel;
    s.ctkf->run_ctkf2_external(file);
    EXPECT_EQ(s.ctkf->neminim, 2);
    // Unlike Stop Job in a full search, code 99 here keeps the structures already minimised: two
    // were done and two are written.
    EXPECT_EQ(SearchFixture::results(s.ctkf->foname2).size(), 2u);
}

TEST(CtkfRun, SecondCycleOverAnEmptyFileSaysSo)
{
    SearchFixture s;
    const std::string file = s.out("empty.sdf");
    // Creates the file with no content, so this tests an empty file and not a missing one.
    std::ofstream(file).close();
    second_cycle_names(s, file, "empty");
    s.ctkf->run_ctkf2_external(file);
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_TRUE(s.prompts.asked[0].text.contains("holds no structure"));
    // The closing message of a normal run must not appear for a file without structures.
    EXPECT_FALSE(s.prompts.asked[0].text.contains("Ctkf job is done"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->foname2));
}

}  // namespace

namespace {

TEST(CtkfRun, UnwritableWorkingFilesStopWithAMessage)
{
    // The first cycle, the grid search: a folder that does not exist.
    SearchFixture s;
    // The stem contains folders that are not there, so opening the first working file fails.
    butane_job(s, "nowhere/deeper/job");
    s.ctkf->run_ctkf();
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_TRUE(s.prompts.asked[0].text.contains("job.tmpf")) << s.prompts.asked[0].text.toStdString();
    EXPECT_TRUE(s.prompts.asked[0].text.contains("cannot be written"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->foname2));
    EXPECT_FALSE(s.ctkf->is_running());

    // Without this the prompt of the first search would be counted with that of the grid search.
    s.prompts.asked.clear();
    s.ctkf->grid_dihed = {{0, 1, 2, 3}};
    s.ctkf->jobfile = s.out("nowhere/grid.grid");
    s.ctkf->foname = s.out("nowhere/grid1.sdf");
    s.ctkf->grid_search(120);
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_TRUE(s.prompts.asked[0].text.contains("grid.tmpd"));
    // The grid search has to give up before its first minimisation, not after the work is done.
    EXPECT_EQ(s.ctkf->neminim, 0);
}

}  // namespace

namespace {

// Under MM3 the second cycle marks each structure's pi atoms, so every
// structure gets its pi-SCF before it is minimised.
TEST(CtkfRun, SecondCycleUnderMm3RunsThePiScfOfEachStructure)
{
    SearchFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    // The parameters are read and the field is set with the same id, so that the cycle runs on the
    // MM3 rows.
    s.ff->set_field_type(ffid::MM3);
    s.params->get_parameters(ffid::MM3);
    s.ff->set_field(ffid::MM3);
    const std::string file = SearchFixture::data("butadiene_twice.sdf");
    second_cycle_names(s, file, "bd");
    // Cleared last, so that the headings counted below come from the cycle itself.
    s.clear_log();
    s.ctkf->run_ctkf2_external(file);
    EXPECT_EQ(s.ctkf->neminim, 2);
    const std::string log = s.log();
    // Counts the heading by searching again from one character past each hit; a plain find would
    // only tell that it occurs.
    std::size_t n = 0;
    for (std::size_t at = log.find("Pisystem Bond Orders"); at != std::string::npos;
         at = log.find("Pisystem Bond Orders", at + 1))
        ++n;
    // Both passes at each structure's set-up at least.
    EXPECT_GE(n, 4u) << log;
}

}  // namespace

namespace {

struct Lines : Progress {
    // Keeps the output page line by line, so that whole lines can be counted.
    std::vector<std::string> lines;
    void text(const QString& line) override { lines.push_back(line.toStdString()); }
};

// Counts exact matches of a whole line; a line that merely contains the text does not count.
std::size_t count_of(const std::vector<std::string>& v, const std::string& what)
{
    return static_cast<std::size_t>(std::count(v.begin(), v.end(), what));
}

}  // namespace

// The second cycle sets up every structure of the file anew; the angles
// MM3 has no row for in methyl acetate are listed once for the search, in
// the output page and in the log, and again once for the next search.
TEST(DefaultParameters, ListedOncePerConformerSearch)
{
    const std::string head = "Default parameters used where the parameter file has no row:";
    SearchFixture s;
    // The parameters are saved under 3 and the field is then set to 3, so both steps must use the
    // same number.
    ASSERT_EQ(s.params->readfile("mm3.prm"), 1);
    s.params->save_parameters(3);
    s.ff->set_field(3);
    Lines out;
    s.compute->set_output_window(&out);
    const std::string file = SearchFixture::data("methylacetate_two.sdf");
    // Both searches share one fixture. A note of what was already listed that is not reset between
    // searches would leave the second list empty.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        out.lines.clear();
        s.clear_log();
        second_cycle_names(s, file, "defaults" + std::to_string(run));
        s.ctkf->run_ctkf2_external(file);
        // Two structures have to be set up, otherwise a single listing would prove nothing.
        EXPECT_EQ(s.ctkf->neminim, 2);
        // The log is cut into lines so that it can go through the same checks as the output page.
        std::vector<std::string> logged;
        std::istringstream in(s.log());
        for (std::string line; std::getline(in, line);)
            logged.push_back(line);
        for (const std::vector<std::string>* lines : {&out.lines, &logged}) {
            EXPECT_EQ(count_of(*lines, head), 1u);
            // The angle lines after the heading, each once.
            std::vector<std::string> listed;
            // rfind with position 0 can match at the start of the line only, so it serves as a
            // prefix test.
            for (const std::string& l : *lines)
                if (l.rfind("  Angle ", 0) == 0)
                    listed.push_back(l);
            EXPECT_EQ(listed.size(), 2u);
            // The size check alone would accept the same angle listed twice; this loop demands two
            // different lines.
            for (const std::string& l : listed)
                EXPECT_EQ(count_of(listed, l), 1u) << l;
        }
    }
}
