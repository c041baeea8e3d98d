// Batch processing of Gaussian outputs without a window: the control file of
// a five-conformer batch of 2-butanol read back, each conformer's output read
// into its record, the conformer with an imaginary mode and the later
// duplicate dropped, unreadable outputs left out with one message, and the
// result saved as a new control file.

#include "qm/batch_process.h"
#include "cclib_check.h"
#include "qm/qmfiles.h"
#include "qm_fixture.h"

#include "confsearch/ctkf.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace {

// Builds the answer a user would give by picking `path` in a file dialog. Tests queue these
// answers in `prompts.files`, and the dialogs take them in the order they were queued.
prompt::FileChoice chosen(const QString& path, const QString& filter = QString())
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString batchdata(const QString& name) { return QString(ZIN_TEST_DATA) + "/qm/batch/" + name; }

// The last SCF energy of a canned output as cclib reads it, in hartree.
double scf_energy(const QString& path)
{
    // cclib gives SCF energies in eV, one for each SCF it found, so the last belongs to the final
    // geometry; dividing by 27.211386 gives hartree. The result is 0.0 when cclib gives no data or
    // no energy.
    const CclibData d = cclib_read(path.toStdString());
    return d.ok && !d.scf_ev.empty() ? d.scf_ev.back() / 27.211386 : 0.0;
}

}  // namespace

// Fixture for the batch run. `make_batch` lays out a control file and its outputs in a temporary
// folder, `process` queues the dialog answers and runs the batch, and `count` and `checkpoints`
// inspect the messages and the result. `search` may take `atom` in its initializer because the
// base class is built before the members of this class.
class BatchProcess : public QmHub {
protected:
    Ctkf search{atom.get()};
    QString dir;
    QTemporaryDir settingsDir;

    void SetUp() override
    {
        // The file dialogs keep their folders in the settings: the test's
        // own, never the user's.
        ASSERT_TRUE(settingsDir.isValid());
        // The path is static and reaches only QSettings objects made later, so it has to be set
        // before any dialog opens its settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        dir = tmp.path() + "/run";
        ASSERT_TRUE(QDir().mkpath(dir));
    }

    // The batch job of the search result's structures at `positions`, each
    // with the checkpoint its position gives (or `checkpoint` for all),
    // saved as run/job.gctrl; the canned outputs of `outputs` beside it.
    QString make_batch(const std::vector<int>& positions, const std::vector<int>& outputs,
                       const QString& ext = ".out", const std::string& checkpoint = std::string())
    {
        const std::string sdf = batchdata("butanol_search.sdf").toStdString();
        // Positions count from 0 and structures in the file from 1. The first structure gives the
        // job its atom count and atoms before the conformers are filled in.
        EXPECT_TRUE(read(sdf, 2, 1));
        gjob.init();
        gjob.set_natom(atom->get_natom());
        gjob.copyAtom();
        gjob.set_gauss_job_file("job.gjf");
        gjob.set_gaussian_data("# B3LYP/6-31G(d) freq NMR");
        gjob.set_nconformer(static_cast<int>(positions.size()));
        for (std::size_t m = 0; m < positions.size(); ++m) {
            // Each conformer is read into an emptied store, so that its structure is the only one
            // there when it is copied into the job.
            atom->init();
            EXPECT_TRUE(read(sdf, 2, positions[m] + 1));
            gjob.set_conformer_structure(static_cast<int>(m), atom.get());
            // The MM energy marks the conformer with its search position: position 3 gets 4.0.
            // After conformers are dropped, a test can tell from it which ones are left.
            gjob.set_mm_energy(static_cast<int>(m), 1.0 + positions[m]);
            // The default folder is not the one that holds the outputs, so a batch succeeds only
            // if the outputs are looked for beside the control file by name.
            gjob.set_conformer_checkpoint(
                static_cast<int>(m), checkpoint.empty()
                                         ? "/elsewhere/job_c" + std::to_string(positions[m]) + ".chk"
                                         : checkpoint);
        }
        // An empty screen keeps the later run from asking whether the structure there may be
        // replaced.
        atom->init();
        const QString control = dir + "/job.gctrl";
        EXPECT_TRUE(qmfiles::write_gaussjob(*hub, control.toStdString(), &gjob));
        // The copies keep the name job_cN and take `ext` as their ending; the content is the same
        // for .out and .log. An index left out of `outputs` makes a missing file.
        for (int i : outputs)
            EXPECT_TRUE(QFile::copy(batchdata(QString("job_c%1.out").arg(i)),
                                    dir + QString("/job_c%1").arg(i) + ext));
        // The job is emptied, so whatever a test finds in it after the run came from the control
        // file and the outputs.
        gjob.init();
        return control;
    }

    // Answers the control-file dialog and the save dialog.
    batch_process::Outcome process(const QString& control, const QString& save)
    {
        // The order matters: the control file is asked for first and the save name last. A run
        // that stops early leaves the second answer unused, and one that has to ask for outputs
        // needs their answers in between.
        prompts.files.push_back(chosen(control, "Gauss Control File (*.gctrl)"));
        prompts.files.push_back(chosen(save, "Gauss Control (*.gctrl)"));
        return batch_process::run(*hub, gjob, search);
    }

    // Counts the prompts whose title is exactly `title` and whose text contains `text`. The empty
    // default matches every text, so a count of 0 then means no prompt with that title at all.
    int count(const char* title, const char* text = "") const
    {
        int n = 0;
        for (const auto& a : prompts.asked)
            n += a.title == title && a.text.contains(QString::fromLatin1(text)) ? 1 : 0;
        return n;
    }
    std::vector<std::string> checkpoints(const gControl& g) const
    {
        std::vector<std::string> c;
        for (int i = 0; i < g.get_nconformer(); ++i)
            c.push_back(g.get_conformer_checkpoint(i));
        return c;
    }
};

TEST(BatchOutputNames, CheckpointToOutput)
{
    struct Case {
        const char* checkpoint;
        const char* ext;
        const char* output;
    };
    // The name is cut where ".chk" begins, not at the first or last dot: "a.chk.bak" gives
    // "a.out", while "run.d.chk" keeps its inner dot and gives "run.d.log". A name without ".chk"
    // just gets the ending added.
    const Case cases[] = {
        {"job_c0.chk", ".out", "job_c0.out"},
        {"job_c1.chk", ".log", "job_c1.log"},
        {"job_c0", ".out", "job_c0.out"},
        {"a.chk.bak", ".out", "a.out"},
        {"run.d.chk", ".log", "run.d.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batch_process::output_name(c.checkpoint, c.ext), QString(c.output)) << c.checkpoint;
}

TEST(BatchOutputs, CannedOutputsAsCclibReadsThem)
{
    // The five outputs hold 2-butanol in the search result's atom order, 39
    // modes each; c1 has a mode of -1.5 cm-1 and c2 one of -0.5 cm-1; c4 lies
    // 3e-5 hartree above c0 and c3 within 1e-4 hartree of c2.
    const int elements[] = {6, 6, 8, 6, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // A negative entry is the exact lowest mode expected; 0.0 means that the output has no
    // imaginary mode, and its first frequency must then lie above 30 cm-1.
    const double lowest[] = {0.0, -1.5, -0.5, 0.0, 0.0};
    std::vector<double> ev;
    for (int i = 0; i < 5; ++i) {
        const CclibData d = cclib_read(batchdata(QString("job_c%1.out").arg(i)).toStdString());
        if (!d.ok)
            GTEST_SKIP() << "cclib (python3-cclib) is not installed";
        SCOPED_TRACE(i);
        ASSERT_EQ(d.atomnos, std::vector<int>(std::begin(elements), std::end(elements)));
        // 15 atoms have 3 * 15 - 6 = 39 vibrations.
        ASSERT_EQ(d.freqs.size(), 39u);
        if (lowest[i] < 0.0)
            EXPECT_DOUBLE_EQ(d.freqs[0], lowest[i]);
        else
            EXPECT_GT(d.freqs[0], 30.0);
        ev.push_back(d.scf_ev.back());
    }
    // These two gaps are what the duplicate tests rest on: both pairs lie close enough in energy
    // to be compared, so only the geometry can tell a copy (c4 of c0) from another conformer (c3
    // beside c2).
    EXPECT_NEAR((ev[4] - ev[0]) / 27.211386, 3.0e-5, 1e-7);
    EXPECT_LT(std::fabs(ev[3] - ev[2]) / 27.211386, 1.0e-4);
}

TEST_F(BatchProcess, ImaginaryModeAndLaterDuplicateAreDropped)
{
    const QString control = make_batch({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4});
    const QString saved = dir + "/processed.gctrl";
    const batch_process::Outcome r = process(control, saved);
    ASSERT_TRUE(r.finished);
    // -1.5 cm-1 dropped, -0.5 cm-1 kept, the turned copy of c0 dropped; c2
    // and c3 lie within 1e-4 hartree but are other conformers.
    EXPECT_EQ(r.keep, (std::deque<bool>{true, false, true, true, false}));
    EXPECT_TRUE(r.unreadable.isEmpty());
    EXPECT_EQ(count("Batch Process Gaussian", "Duplicate Conformers found  and will be deleted"), 1);
    EXPECT_EQ(count("Read GaussLog"), 0);
    EXPECT_EQ(r.written, saved);

    ASSERT_EQ(gjob.get_nconformer(), 3);
    // The checkpoints come back without the folder that `make_batch` gave them.
    EXPECT_EQ(checkpoints(gjob), (std::vector<std::string>{"job_c0.chk", "job_c2.chk", "job_c3.chk"}));
    // Maps each place in the narrowed job to the number of its output: place 1 now holds c2, place
    // 2 holds c3.
    const int kept[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        const QString out = batchdata(QString("job_c%1.out").arg(kept[k]));
        EXPECT_NEAR(gjob.get_qm_energy(k), scf_energy(out), 1e-5) << k;
        EXPECT_DOUBLE_EQ(gjob.get_mm_energy(k), 1.0 + kept[k]);
    }
    // c2 has moved to place 1 and brought its small imaginary mode along, which shows that the
    // frequencies move with their conformer.
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(1, 0), -0.5);
    for (int k = 0; k < 3; ++k) {
        const CclibData d = cclib_read(batchdata(QString("job_c%1.out").arg(kept[k])).toStdString());
        // Without cclib `d.ok` is false and the loop compares nothing.
        for (std::size_t m = 0; d.ok && m < d.freqs.size(); ++m)
            EXPECT_NEAR(gjob.get_conformer_frequency(k, static_cast<int>(m)), d.freqs[m], 1e-6);
    }
    EXPECT_GT(gjob.get_conformer_nmrShift(0, 2), 300.0);      // the oxygen
    EXPECT_NEAR(gjob.get_zpc(0), 0.124177, 1e-9);
    // The structure on screen is the job's own.
    EXPECT_EQ(atom->get_natom(), 15);

    // The new control file reads back with the kept conformers.
    gControl back(atom.get());
    // Reading into a second object proves that the values are in the file, not just left in
    // `gjob`.
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, saved.toStdString(), &back));
    ASSERT_EQ(back.get_nconformer(), 3);
    EXPECT_EQ(checkpoints(back), checkpoints(gjob));
    EXPECT_EQ(back.get_qm_method(), "B3LYP");
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(back.get_qm_energy(k), gjob.get_qm_energy(k), 1e-8);
        EXPECT_NEAR(back.get_tc_gibbs(k), gjob.get_tc_gibbs(k), 1e-6);
        EXPECT_NEAR(back.get_conformer_rot_strength(k, 5), gjob.get_conformer_rot_strength(k, 5), 1e-4);
    }
}

TEST_F(BatchProcess, MissingOutputIsDroppedWithOneMessage)
{
    const QString control = make_batch({0, 1, 2, 3, 4}, {0, 1, 2, 4});
    const batch_process::Outcome r = process(control, dir + "/processed.gctrl");
    ASSERT_TRUE(r.finished);
    // Three reasons meet here: c1 has the imaginary mode, c3 has no output, and c4 repeats c0.
    // Only c3 is listed as unreadable.
    EXPECT_EQ(r.keep, (std::deque<bool>{true, false, true, false, false}));
    EXPECT_EQ(r.unreadable, QStringList{dir + "/job_c3.out"});
    EXPECT_EQ(count("Batch Process", "job_c3.out"), 1);
    EXPECT_EQ(count("Read GaussLog"), 0);
    EXPECT_EQ(checkpoints(gjob), (std::vector<std::string>{"job_c0.chk", "job_c2.chk"}));
}

TEST_F(BatchProcess, OutputWithoutAnEnergyCountsAsUnreadable)
{
    // `keep` follows the conformers of the batch, not the output numbers: with positions 0, 2 and
    // 3, the entry at index 1 is for c2.
    const QString control = make_batch({0, 2, 3}, {0, 3});
    // The file exists and starts like a Gaussian output but holds no energy, so finding and
    // opening it is not enough for it to count as read.
    spit((dir + "/job_c2.out").toStdString(), " Entering Gaussian System, Link 0=g16\n Error termination\n");
    const batch_process::Outcome r = process(control, dir + "/processed.gctrl");
    EXPECT_EQ(r.keep, (std::deque<bool>{true, false, true}));
    EXPECT_EQ(r.unreadable, QStringList{dir + "/job_c2.out"});
    EXPECT_EQ(gjob.get_nconformer(), 2);
}

TEST_F(BatchProcess, LogOutputsWhenThereIsNoOut)
{
    const QString control = make_batch({0, 2, 3}, {0, 2, 3}, ".log");
    const batch_process::Outcome r = process(control, dir + "/processed.gctrl");
    ASSERT_TRUE(r.finished);
    // Nothing to drop: no removal, no duplicate message, all three saved.
    EXPECT_EQ(r.keep, (std::deque<bool>{true, true, true}));
    EXPECT_EQ(count("Batch Process Gaussian"), 0);
    gControl back(atom.get());
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, (dir + "/processed.gctrl").toStdString(), &back));
    EXPECT_EQ(back.get_nconformer(), 3);
    EXPECT_NEAR(back.get_qm_energy(2), scf_energy(batchdata("job_c3.out")), 1e-5);
}

TEST_F(BatchProcess, OutputsNotFoundArePickedAndCancelStops)
{
    // No output is copied, so neither a .out nor a .log is found and the user is asked for each
    // file in turn.
    const QString control = make_batch({0, 2, 3}, {});
    prompts.files.push_back(chosen(control));
    prompts.files.push_back(chosen(batchdata("job_c0.out")));
    prompts.files.push_back(chosen(batchdata("job_c2.out")));
    // Only two picks are queued after the control file, so the third dialog finds no answer and
    // counts as cancelled.
    const batch_process::Outcome r = batch_process::run(*hub, gjob, search);  // third pick cancelled
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(count("Batch Process",
                    "Looking for Gaussian output file: job_c0.chk as .out or .log. The file was not "
                    "found. Please select the files to use"),
              1);
    int picks = 0;
    for (const auto& a : prompts.asked)
        if (a.kind == "open" && a.title == "Read Gaussian Output File") {
            ++picks;
            EXPECT_EQ(a.filters, QStringList{"Gaussian Output (*.out *.log)"});
        }
    // The cancelled dialog is counted too: two accepted picks and the one that stopped the run.
    EXPECT_EQ(picks, 3);
    // What was read stays, unfiltered; nothing is saved.
    ASSERT_EQ(gjob.get_nconformer(), 3);
    // Place 1 is c2, the second file picked; its energy was stored before the cancel and is not
    // taken back.
    EXPECT_NEAR(gjob.get_qm_energy(1), scf_energy(batchdata("job_c2.out")), 1e-5);
    for (const auto& a : prompts.asked)
        EXPECT_NE(a.kind, "save");
}

TEST_F(BatchProcess, OneFileBatchIsRefusedBeforeReadingOutputs)
{
    // All three conformers get the checkpoint job.chk, so all would lead to job.out. That file is
    // put in place below, so the refusal cannot come from a missing output.
    const QString control = make_batch({0, 2, 3}, {0}, ".out", "job.chk");
    QFile::copy(batchdata("job_c0.out"), dir + "/job.out");
    const batch_process::Outcome r = process(control, dir + "/processed.gctrl");
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(count("Batch Process", "All 3 conformers of this batch name one Gaussian output"), 1);
    ASSERT_EQ(gjob.get_nconformer(), 3);
    // An energy of 0.0 shows that the run stopped before it read an output into the job.
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(gjob.get_qm_energy(k), 0.0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/processed.gctrl"));
}

TEST_F(BatchProcess, StructureOnScreenIsReplacedOnlyAfterAsking)
{
    const QString control = make_batch({0, 2, 3}, {0, 2, 3});
    // Water has to be read after `make_batch`, which empties the screen at its end.
    ASSERT_TRUE(read(std::string(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", 2, 1));
    prompts.files.push_back(chosen(control));
    // The first answer lets the run go on and Cancel meets the question about the structure on
    // screen. Water's three atoms stay, and the job stays empty.
    prompts.buttons = {prompt::Yes, prompt::Cancel};
    EXPECT_FALSE(batch_process::run(*hub, gjob, search).finished);
    EXPECT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(gjob.get_nconformer(), 0);

    prompts.buttons.clear();  // Ok: go on
    // The save dialog is accepted with an empty name: the batch still counts as finished and its
    // job is loaded, but nothing is written.
    const batch_process::Outcome r = process(control, QString());
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(atom->get_natom(), 15);
    EXPECT_EQ(gjob.get_nconformer(), 3);
    EXPECT_TRUE(r.written.isEmpty());
}

TEST_F(BatchProcess, MalformedControlFileKeepsTheScreen)
{
    ASSERT_TRUE(read(std::string(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", 2, 1));
    const std::string bad = (dir + "/bad.gctrl").toStdString();
    // The file breaks off after the atom count. It names 4 atoms, so the 3 on screen afterwards
    // can only be the water read before.
    spit(bad, "Job_Name: x\nGauss_Job: job.gjf\nNumber_Atoms: 4\n");
    prompts.files.push_back(chosen(QString::fromStdString(bad)));
    EXPECT_FALSE(batch_process::run(*hub, gjob, search).finished);
    EXPECT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(count("Read Error"), 1);
}

TEST_F(BatchProcess, ExistingControlFileIsReplacedOnlyOnYes)
{
    const QString control = make_batch({0, 2, 3}, {0, 2, 3});
    const QString saved = dir + "/old.gctrl";
    spit(saved.toStdString(), "keep me\n");
    // The last answer goes to the question about overwriting. No leaves the file as it was, and
    // `written` stays empty although the batch itself ran.
    prompts.buttons = {prompt::Yes, prompt::Yes, prompt::No};
    EXPECT_TRUE(process(control, saved).written.isEmpty());
    EXPECT_EQ(slurp(saved.toStdString()), "keep me\n");
    EXPECT_EQ(count("Write Gaussian Control File", "old.gctrl already exists."), 1);

    // The job's structure is on screen now: the question comes first.
    prompts.buttons = {prompt::Yes, prompt::Ok, prompt::Yes, prompt::Yes};
    EXPECT_EQ(process(control, saved).written, saved);
    // `rfind` with position 0 matches only at the very start, so this checks that the old text is
    // gone and a control file begins there.
    EXPECT_EQ(slurp(saved.toStdString()).rfind("Job_Name: ", 0), 0u);
}

TEST_F(BatchProcess, DuplicateTestComparesOnlyCloseEnergies)
{
    // Three copies of c0: the first stays, the others go; a copy 1.5e-4
    // hartree away is never compared.
    const QString control = make_batch({0, 4, 4, 4}, {});
    // The files are named by place in the batch: c0.out holds conformer 0, and c1.out to c3.out
    // are all copies of job_c4.out.
    for (int k : {0, 1, 2, 3})
        QFile::copy(batchdata(k == 0 ? "job_c0.out" : "job_c4.out"), dir + QString("/c%1.out").arg(k));
    gControl g(atom.get());
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, control.toStdString(), &g));
    for (int k = 0; k < 4; ++k)
        qmfiles::read_gausslog_batch(*hub, (dir + QString("/c%1.out").arg(k)).toStdString(), &g, k);
    // The shift puts the last copy outside the 1e-4 hartree window of c0. From the other two
    // copies, 3e-5 above c0, it is 1.2e-4 away, so it is outside theirs as well and stays despite
    // its equal geometry.
    g.set_qm_energy(3, g.get_qm_energy(0) + 1.5e-4);
    std::deque<bool> keep(4, true);
    batch_process::drop_duplicates(g, search, keep);
    EXPECT_EQ(keep, (std::deque<bool>{true, false, false, true}));
}

TEST_F(BatchProcess, NarrowingKeepsJobAndValues)
{
    const QString control = make_batch({0, 1, 2, 3}, {0, 1, 2, 3});
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, control.toStdString(), &gjob));
    for (int k = 0; k < 4; ++k)
        qmfiles::read_gausslog_batch(*hub, batchdata(QString("job_c%1.out").arg(k)).toStdString(),
                                     &gjob, k);
    // Gives the bond count a known value, so the check below can tell a count that was carried
    // over from one that was reset.
    gjob.set_nbond(14);
    // The copy is taken before narrowing, which changes `gjob` in place; all later comparisons are
    // made against it.
    const gControl before = gjob;

    // With every flag true the job must come out with the same conformers in the same order.
    batch_process::keep_conformers(gjob, {true, true, true, true});
    EXPECT_EQ(checkpoints(gjob), checkpoints(before));

    batch_process::keep_conformers(gjob, {false, true, false, true});
    ASSERT_EQ(gjob.get_nconformer(), 2);
    EXPECT_EQ(gjob.get_natom(), 15);
    EXPECT_EQ(gjob.get_nbond(), 14);
    EXPECT_EQ(gjob.get_gauss_job_file(), "job.gjf");
    EXPECT_EQ(gjob.get_qm_basis(), "6-31G(d)");
    for (int j = 0; j < 15; ++j) {
        EXPECT_EQ(gjob.get_atom_name(j), before.get_atom_name(j));
        for (int s = 0; s < gControl::NSLOT; ++s) {
            int a1, b1, o1, a2, b2, o2;
            gjob.get_bond_information(j, s, a1, b1, o1);
            before.get_bond_information(j, s, a2, b2, o2);
            EXPECT_EQ(b1, b2);
            EXPECT_EQ(o1, o2);
        }
    }
    // The flags keep old places 1 and 3, which become 0 and 1. Each value kept per conformer is
    // compared across this shift, so one left behind in its old place would show.
    const int from[] = {1, 3};
    for (int k = 0; k < 2; ++k) {
        const int i = from[k];
        EXPECT_EQ(gjob.get_conformer_checkpoint(k), before.get_conformer_checkpoint(i));
        EXPECT_EQ(gjob.get_qm_energy(k), before.get_qm_energy(i));
        EXPECT_EQ(gjob.get_zpc(k), before.get_zpc(i));
        EXPECT_EQ(gjob.get_tc_energy(k), before.get_tc_energy(i));
        EXPECT_EQ(gjob.get_tc_enthalpy(k), before.get_tc_enthalpy(i));
        EXPECT_EQ(gjob.get_tc_gibbs(k), before.get_tc_gibbs(i));
        EXPECT_EQ(gjob.get_sum_e_zpc(k), before.get_sum_e_zpc(i));
        EXPECT_EQ(gjob.get_sum_e_tenergy(k), before.get_sum_e_tenergy(i));
        EXPECT_EQ(gjob.get_sum_e_tenthalpy(k), before.get_sum_e_tenthalpy(i));
        EXPECT_EQ(gjob.get_sum_e_free_energy(k), before.get_sum_e_free_energy(i));
        for (int j = 0; j < 15; ++j) {
            EXPECT_EQ(gjob.get_conformer_xcoord(k, j), before.get_conformer_xcoord(i, j));
            EXPECT_EQ(gjob.get_conformer_zcoord(k, j), before.get_conformer_zcoord(i, j));
            EXPECT_EQ(gjob.get_conformer_nmrShift(k, j), before.get_conformer_nmrShift(i, j));
        }
        for (int m = 0; m < 39; ++m) {
            EXPECT_EQ(gjob.get_conformer_frequency(k, m), before.get_conformer_frequency(i, m));
            EXPECT_EQ(gjob.get_conformer_ir_intensity(k, m), before.get_conformer_ir_intensity(i, m));
            EXPECT_EQ(gjob.get_conformer_rot_strength(k, m), before.get_conformer_rot_strength(i, m));
        }
    }
}

TEST(BatchImaginary, DiatomicHasNoFrequencyTest)
{
    struct Case {
        int natom;
        double lowest;
        bool kept;
    };
    // The limit is -1.0 cm-1 and a mode exactly on it is kept: -1.0 passes, -1.0001 does not. With
    // two atoms the test is left out, so even -50 stays.
    const Case cases[] = {{2, -50.0, true}, {3, -1.0, true}, {3, -1.0001, false}, {15, -0.5, true}};
    for (const Case& c : cases) {
        // No atom store is needed: the check uses just the atom count and the frequencies held by
        // the job.
        gControl g(nullptr);
        g.set_natom(c.natom);
        g.set_nconformer(1);
        g.set_conformer_frequency(0, 0, c.lowest);
        std::deque<bool> keep(1, true);
        batch_process::drop_imaginary(g, keep);
        EXPECT_EQ(keep[0], c.kept) << c.natom << " " << c.lowest;
    }
}
