// GAMESS and NWChem input files: the writers' layouts, NWChem's own runs of
// what is written (read by cclib), the readers and bad input.
#include "qm/qm_input_fixture.h"
#include "qm/qmfiles.h"
#include "support/mpi_programs.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <regex>

namespace {

// Checks the GAMESS and NWChem input code in both directions. A test fills the atom store of a
// Hub, has qmfiles write it, and compares the file with the exact text expected or reads it into a
// second Hub and compares atoms and bonds. Hand-written texts and real inputs go through the
// readers alone, where the return value, the formula and the number of recorded messages together
// tell acceptance from refusal. If nwchem is installed, it also runs the written files. Each test
// builds its own Hub, and the table loops build a new one per case, so nothing carries over.
void water(Atom& a)
{
    a.increment_molecule();
    // Taken before the atoms are made, so it is the index the oxygen will get even when the store
    // already holds atoms; the bonds then run from o to o + 1 and o + 2.
    const int o = a.get_natom();
    a.make_atom("O", 0, 0, 0.117);
    a.make_atom("H", 0, 0.757, -0.467);
    a.make_atom("H", 0, -0.757, -0.467);
    a.make_bond(o, o + 1, 1);
    a.make_bond(o, o + 2, 1);
}

}  // namespace

TEST(GamessWriter, Layouts)
{
    Hub h;
    water(*h.atom);
    // Nine decimals go in and 0.123457 is expected in the file, while 0.117 must come out without
    // trailing zeros.
    h.atom->set_x(1, 0.123456789);
    // The expected text has no fourth atom line, so the writer must skip this atom. The snapshot
    // taken next shows that it is skipped and not deleted from the store.
    h.atom->make_typed_atom(20, 1, 0, 0.3, 0.5, "LP");
    const Atom::Snapshot before = h.atom->take_snapshot();
    const std::string f = h.out("w.inp");
    ASSERT_TRUE(qmfiles::write_gamess(*h.hub, f, h.atom.get(), "SCFTYP=RHF RUNTYP=ENERGY", "", "",
                                      "", "", "", "water"));
    const std::string atoms = "O 8 0 0 0.117\nH 1 0.123457 0.757 -0.467\nH 1 0 -0.757 -0.467\n";
    // With the optional arguments empty, $SYSTEM falls back to mwords=200, $BASIS is written with
    // nothing in it, and the $GUESS, $PCM and $DFT groups are left out.
    EXPECT_EQ(Hub::slurp(f), " $CONTRL SCFTYP=RHF RUNTYP=ENERGY COORD=UNIQUE $END\n"
                             " $SYSTEM mwords=200  $END\n"
                             " $BASIS  $END\n"
                             " $DATA \nwater\n Cn 1 \n\n" +
                                 atoms + "$END \n");
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));

    // Now every group has text. It is passed through with its own blanks, hence the double spaces
    // around mwords=125, and the last option string supplies its group name itself: "DFT
    // METHOD=GRID " becomes " $DFT METHOD=GRID  $END".
    ASSERT_TRUE(qmfiles::write_gamess(*h.hub, f, h.atom.get(), "RUNTYP=OPTIMIZE", " mwords=125 ",
                                      "GBASIS=N31 NGAUSS=6", "GUESS=HUCKEL", "SOLVNT=WATER",
                                      "DFT METHOD=GRID ", "t"));
    const std::string second = " $CONTRL RUNTYP=OPTIMIZE COORD=UNIQUE $END\n"
                               " $SYSTEM  mwords=125  $END\n"
                               " $BASIS GBASIS=N31 NGAUSS=6 $END\n"
                               " $GUESS GUESS=HUCKEL $END\n"
                               " $PCM SOLVNT=WATER $END\n"
                               " $DFT METHOD=GRID  $END\n"
                               " $DATA \nt\n Cn 1 \n\n" +
                               atoms + "$END \n";
    // Equality with the second text alone also shows that, without append, a write replaces what
    // the file held.
    EXPECT_EQ(Hub::slurp(f), second);

    // In append mode the same call adds a complete second input after the first, so the file must
    // be the same text twice.
    h.hub->set_append(true);
    ASSERT_TRUE(qmfiles::write_gamess(*h.hub, f, h.atom.get(), "RUNTYP=OPTIMIZE", " mwords=125 ",
                                      "GBASIS=N31 NGAUSS=6", "GUESS=HUCKEL", "SOLVNT=WATER",
                                      "DFT METHOD=GRID ", "t"));
    EXPECT_EQ(Hub::slurp(f), second + second);
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));
}

TEST(GamessReader, WrittenAndOpenBabelFiles)
{
    Hub h;
    load_rdkit(h, 6);
    const std::vector<Point> caffeine = points(*h.atom);
    const std::string f = h.out("c.inp");
    ASSERT_TRUE(qmfiles::write_gamess(*h.hub, f, h.atom.get(), "", "", "", "", "", "", "caffeine"));
    for (const std::string& file : {f, qm_data("obabel_caffeine.gamin")}) {
        Hub back;
        RecordingPrompt p;
        // Something on screen already keeps its bonds.
        water(*back.atom);
        // Bonds the two hydrogens, 1.514 apart, in addition to water's own two bonds. These are
        // the 3 in the count below, which fails if reading drops or remakes the bonds of atoms
        // already there.
        back.atom->make_bond(1, 2, 1);
        ASSERT_TRUE(back.read(file, ftype::GAMESS_INPUT)) << file;
        EXPECT_TRUE(p.asked.empty()) << file;
        // The comparison starts at atom 3, past the water, and uses distances because reading
        // through the hub moves the atoms. Our own file, with its six digits, is held to a tighter
        // limit than the Open Babel one.
        EXPECT_LT(distance_error(points(*back.atom, 3), caffeine), file == f ? 1e-5 : 2e-3) << file;
        EXPECT_EQ(back.count_bonds(), 3 + h.count_bonds()) << file;
    }
}

TEST(GamessReader, DataGroupForms)
{
    struct Case {
        const char* name;
        const char* text;
        const char* formula;  // nullptr: refused with a message
        bool uniqueOnly = false;  // read, with a note that symmetry's images are not made
    };
    // In the CNV 2 case only O and one H are listed, so the formula is HO and not H2O: the mirror
    // image is not generated. The same group under COORD=CART lists both hydrogens and gives H2O
    // without a note.
    const Case cases[] = {
        {"C1 without an empty line", " $DATA\nt\nC1\nO 8.0 0 0 0.117\nH 1.0 0 0.757 -0.467\n $END\n", "HO"},
        {"a group with its empty line", " $DATA\nt\nCNV 2\n\nO 8.0 0 0 0.117\nH 1.0 0 0.757 -0.467\n $END\n", "HO", true},
        {"every atom of a group (COORD=CART)",
         " $CONTRL coord=cart $END\n $DATA\nt\nCNV 2\n\nO 8.0 0 0 0.117\nH 1.0 0 0.757 -0.467\nH 1.0 0 -0.757 -0.467\n $END\n", "H2O"},
        {"CN 1 is C1", " $DATA\nt\n cn 1\n\nO 8.0 0 0 0.117\nH 1.0 0 0.757 -0.467\n $END\n", "HO"},
        {"labels named by their nuclear charge", " $DATA\nt\nC1\nOXY 8.0 0 0 0.117\nH1 1.0 0 0.757 -0.467\n $END\n", "HO"},
        {"basis lines among the atoms", " $DATA\nt\nC1\nO 8.0 0 0 0.117\n  N31 6\n\nH 1.0 0 0.757 -0.467\n  N31 6\n\n $END\n", "HO"},
        {"no $DATA group", " $CONTRL $END\n", nullptr},
        {"no $END (cut short)", " $DATA\nt\nC1\nO 8.0 0 0 0.117\nH 1.0 0 0.757 -0.467\n", nullptr},
        {"a coordinate that is no number", " $DATA\nt\nC1\nO 8.0 0 0 0.1x7\n $END\n", nullptr},
    };
    for (const Case& c : cases) {
        Hub h;
        RecordingPrompt p;
        const std::string f = h.out("g.inp");
        Hub::spit(f, c.text);
        const bool ok = h.read(f, ftype::GAMESS_INPUT);
        EXPECT_EQ(ok, c.formula != nullptr) << c.name;
        // One message is due in two situations: a refusal, and a successful read of
        // symmetry-unique atoms. CNV 2 without COORD=CART therefore returns true and still has one
        // message.
        EXPECT_EQ(p.asked.size(), c.formula && !c.uniqueOnly ? 0u : 1u) << c.name;
        // A refused file must leave the store empty, even when good atom lines came before the bad
        // one, as in the text cut short before $END.
        EXPECT_EQ(h.formula(), c.formula ? c.formula : "") << c.name;
        // The emptiness test keeps a failed count above from turning into an access past the end
        // of the list.
        if (c.uniqueOnly && !p.asked.empty()) {
            EXPECT_TRUE(p.asked[0].text.contains(QStringLiteral("symmetry-unique atoms of point group CNV 2")))
                << p.asked[0].text.toStdString();
        }
    }
    // Real inputs, their groups named in lower case as often as not.
    const struct {
        const char* file;
        const char* formula;
        bool uniqueOnly;
    } real[] = {
        {"gamess2017_water_mp2.inp", "H2O", false},
        {"firefly8_water_mp2.inp", nullptr, false},  // a z-matrix (COORD=ZMT): refused
        {"gamess2017_nh3_ts_ir.inp", "H3N", false},
        {"gamess2017_Trp_polar_tdhf.inp", "C11H12N2O2", false},
        {"gamess2017_MoOCl4-sp.inp", "Cl4MoO", false},
        // Divinylbenzene in C2h: the ten symmetry-unique atoms of twenty.
        {"firefly8_dvb_sp.inp", "C5H5", true},
        {"gamess2017_dvb_ir.inp", "C10H10", false},     // COORD=CART: every atom
        {"gamess2017_dvb_un_sp.inp", "C10H10", false},  // CN 1
    };
    // The same three checks as for the table: the z-matrix file must return false, add no atoms
    // and give one message, and the C2h file must load its ten atoms with one note.
    for (const auto& r : real) {
        Hub h;
        RecordingPrompt p;
        EXPECT_EQ(h.read(qm_data(std::string("real/gamess_inputs/") + r.file), ftype::GAMESS_INPUT),
                  r.formula != nullptr)
            << r.file;
        EXPECT_EQ(h.formula(), r.formula ? r.formula : "") << r.file;
        EXPECT_EQ(p.asked.size(), r.formula && !r.uniqueOnly ? 0u : 1u) << r.file;
    }
    Hub h;
    RecordingPrompt p;
    // A file that cannot be opened is refused with a single message, not silently.
    EXPECT_FALSE(h.read(h.out("none.inp"), ftype::GAMESS_INPUT));
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(p.asked[0].text.startsWith("Error opening gamess input file ")) << p.asked[0].text.toStdString();
}

TEST(NwchemWriter, Layouts)
{
    Hub h;
    water(*h.atom);
    h.atom->make_typed_atom(20, 1, 0, 0.3, 0.5, "LP");
    const Atom::Snapshot before = h.atom->take_snapshot();
    // The start name expected below is "water", so the name is cut at its first dot: water.opt.nw
    // gives water, not water.opt.
    const std::string f = h.out("water.opt.nw");
    ASSERT_TRUE(
        qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task scf energy", "sto-3g", 0, 0, 1));
    const std::string geometry = "start water\n\ngeometry \n"
                                 "    O  0.000000  0.000000  0.117000\n"
                                 "    H  0.000000  0.757000 -0.467000\n"
                                 "    H  0.000000 -0.757000 -0.467000\n"
                                 "end \n\n";
    // Method 0, charge 0 and multiplicity 1 are the plain case: no charge line, no scf or dft
    // block and no DFT section, only geometry, basis and task.
    EXPECT_EQ(Hub::slurp(f), geometry + "basis \n *   library sto-3g\n end \n\ntask scf energy\n");
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));

    ASSERT_TRUE(
        qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task dft energy", "6-31G*", 7, -1, 2));
    // The last three arguments are method, charge and multiplicity. Multiplicity 2 gives nopen 1
    // (2 - 1) in the scf block and mult 2 in the dft block; both blocks are written although the
    // task is dft. Method 7 adds the b3lyp functional with its dispersion line.
    EXPECT_EQ(Hub::slurp(f), geometry + "charge -1\nscf\n nopen 1\n uhf\nend\ndft\n mult 2\nend\n"
                                        "basis \n *   library 6-31G*\n end \n\n"
                                        "DFT \n xc b3lyp \n DISP vdw 3 \nend \n\ntask dft energy\n");
    h.hub->set_append(true);
    ASSERT_TRUE(
        qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task scf energy", "sto-3g", 0, 0, 1));
    // The appended job begins directly after the earlier task line, with no empty line between
    // them.
    EXPECT_NE(Hub::slurp(f).find("task dft energy\nstart water\n"), std::string::npos);
}

// The memory line: asked for, it follows the start line; its default grows
// with the job's atoms (a 28-atom B3LYP job needs more than NWChem's own).
TEST(NwchemWriter, MemoryLine)
{
    Hub h;
    water(*h.atom);
    const std::string f = h.out("water.nw");
    ASSERT_TRUE(qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task scf energy", "sto-3g", 0, 0,
                                      1, 1900));
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and also fixes the order: start, memory, geometry.
    EXPECT_EQ(Hub::slurp(f).rfind("start water\n\nmemory total 1900 mb\n\ngeometry \n", 0), 0u)
        << Hub::slurp(f);
    // A memory of 0 means no memory line at all, which leaves NWChem its own default.
    ASSERT_TRUE(qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task scf energy", "sto-3g", 0, 0,
                                      1, 0));
    EXPECT_EQ(Hub::slurp(f).find("memory"), std::string::npos);
    // The values fit 500 MB plus 50 per atom, rounded up to whole hundreds and capped at 64000: 3
    // atoms give 650, so 700; 28 give 1900; 100000 reach the cap.
    const struct {
        int atoms, mb;
    } sizes[] = {{0, 500}, {3, 700}, {28, 1900}, {100, 5500}, {100000, 64000}};
    for (const auto& s : sizes)
        EXPECT_EQ(qmfiles::nwchem_default_memory(s.atoms), s.mb) << s.atoms;

    // NWChem takes the line (a small job, so the run stays short).
    if (!have("nwchem"))
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = (dir.path() + "/mem.nw").toStdString();
    ASSERT_TRUE(qmfiles::write_nwchem(*h.hub, in, h.atom.get(), "task scf energy", "sto-3g", 0, 0,
                                      1, qmfiles::nwchem_default_memory(3)));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Error output is merged in, so a startup failure shows up in the text printed when the search
    // fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("nwchem"), {QStringLiteral("mem.nw")});
    ASSERT_TRUE(p.waitForFinished(300000));
    const std::string out = p.readAll().toStdString();
    EXPECT_NE(out.find("Total SCF energy"), std::string::npos) << out.substr(0, 2000);
    // The energy alone would also appear if the memory line had no effect; this figure ties the
    // run to the 700 MB written for three atoms.
    EXPECT_NE(out.find("350.0 Mbytes (distinct from heap & stack)"), std::string::npos);  // half of 700
}

TEST(NwchemRuns, EveryMethodAndAnOpenShell)
{
    if (!have("nwchem"))
        GTEST_SKIP() << "nwchem is not installed";
    struct Job {
        int method;
        int mult;
    };
    // Methods 0 to 10 run on closed-shell water, then methods 0 and 1 on a doublet: 13 jobs,
    // started in batches of 4, 4, 4 and 1.
    std::vector<Job> jobs;
    for (int m = 0; m <= 10; ++m)
        jobs.push_back({m, 1});
    jobs.push_back({0, 2});
    jobs.push_back({1, 2});

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MpiProgramLock lock;
    // Both vectors get their full size first and are filled by job index, so that geometry, output
    // file and cclib line k all belong to jobs[k].
    std::vector<std::vector<Point>> written(jobs.size());
    std::vector<QString> outputs(jobs.size());
    // Four at a time, each in a folder of its own as its working directory.
    for (size_t start = 0; start < jobs.size(); start += 4) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t k = start; k < std::min(jobs.size(), start + 4); ++k) {
            Hub h;
            const Job& j = jobs[k];
            if (j.mult == 1) {
                water(*h.atom);
            } else {
                // OH has 8 + 1 = 9 electrons and so one unpaired, which is what multiplicity 2
                // needs.
                h.atom->make_atom("O", 0, 0, 0);
                h.atom->make_atom("H", 0.97, 0, 0);
            }
            // Kept outside the loop body because the Hub is gone at the end of the iteration, long
            // before the geometry is compared.
            written[k] = points(*h.atom);
            const QString sub = dir.path() + QStringLiteral("/job%1").arg(k);
            ASSERT_TRUE(QDir().mkpath(sub));
            const std::string in = (sub + "/job.nw").toStdString();
            ASSERT_TRUE(qmfiles::write_nwchem(*h.hub, in, h.atom.get(),
                                              j.method == 0 ? "task scf energy" : "task dft energy",
                                              "sto-3g", j.method, 0, j.mult));
            outputs[k] = sub + "/job.out";
            // A QProcess can be neither copied nor moved, so the vector holds pointers. They also
            // keep the processes alive until the whole batch has been waited for.
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(mpi_environment());
            p->setWorkingDirectory(sub);
            p->setStandardOutputFile(outputs[k]);
            // With merged channels the error output goes to job.out as well, where the search for
            // "input error" can find it.
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QStringLiteral("nwchem"), {QStringLiteral("job.nw")});
            running.push_back(std::move(p));
        }
        // The next batch starts only when this loop is done, which keeps at most four jobs running
        // and means every output file is finished before it is read.
        for (auto& p : running)
            EXPECT_TRUE(p->waitForFinished(300000));
    }
    for (size_t k = 0; k < jobs.size(); ++k) {
        const std::string out = Hub::slurp(outputs[k].toStdString());
        const bool energy = out.find("Total SCF energy") != std::string::npos ||
                            out.find("Total DFT energy") != std::string::npos;
        // On failure the last 3000 characters are printed, since NWChem reports at the end of its
        // output why it stopped.
        EXPECT_TRUE(energy) << "method " << jobs[k].method << " mult " << jobs[k].mult << "\n"
                            << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        EXPECT_EQ(out.find("input error"), std::string::npos) << jobs[k].method;
        // Nine electrons as a doublet are five alpha and four beta. The blanks are part of the
        // match, so these strings follow NWChem's column layout exactly.
        if (jobs[k].mult == 2 && jobs[k].method == 0) {
            EXPECT_NE(out.find("alpha electrons =     5"), std::string::npos);
            EXPECT_NE(out.find("beta  electrons =     4"), std::string::npos);
        }
    }

    // cclib reads each output: the same distances, and the multiplicity.
    QStringList args{QStringLiteral(ZIN_TEST_DATA "/../qm/nwchem_cclib.py")};
    for (const QString& o : outputs)
        args << o;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), args);
    ASSERT_TRUE(py.waitForFinished(120000));
    // The script is expected to print one JSON line per output, in the order of its arguments. The
    // count is asserted first because the lines are then taken by job index.
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<int>(jobs.size())) << py.readAllStandardError().toStdString();
    for (size_t k = 0; k < jobs.size(); ++k) {
        // A line that does not parse gives an empty object without an "error" key; the check for a
        // non-empty energy list below is what then fails.
        const QJsonObject o = QJsonDocument::fromJson(lines[static_cast<int>(k)].toUtf8()).object();
        ASSERT_FALSE(o.contains("error")) << o["error"].toString().toStdString();
        const QJsonArray z = o["atomnos"].toArray(), xyz = o["coords"].toArray();
        std::vector<Point> read;
        for (int i = 0; i < z.size(); ++i) {
            const QJsonArray c = xyz[i].toArray();
            read.push_back({z[i].toInt(), c[0].toDouble(), c[1].toDouble(), c[2].toDouble()});
        }
        // Distances do not depend on the frame, so NWChem may shift or turn the molecule without
        // upsetting the comparison.
        EXPECT_LT(distance_error(read, written[k]), 1e-4) << "method " << jobs[k].method;
        EXPECT_FALSE(o["scfenergies"].toArray().isEmpty()) << jobs[k].method;
        // Multiplicity is compared for the DFT jobs only; for the open-shell SCF job the electron
        // counts above do that work.
        if (jobs[k].method > 0) {
            EXPECT_EQ(o["mult"].toInt(), jobs[k].mult) << jobs[k].method;
        }
    }
}

TEST(NwchemReader, WrittenFileAndBlockForms)
{
    Hub h;
    load_rdkit(h, 6);
    const std::vector<Point> caffeine = points(*h.atom);
    const std::string f = h.out("c.nw");
    ASSERT_TRUE(
        qmfiles::write_nwchem(*h.hub, f, h.atom.get(), "task scf energy", "sto-3g", 1, 0, 1));
    {
        Hub back;
        RecordingPrompt p;
        water(*back.atom);
        back.atom->make_bond(1, 2, 1);
        ASSERT_TRUE(back.read(f, ftype::NWCHEM_INPUT));
        EXPECT_TRUE(p.asked.empty());
        // Skips the water's three atoms, so only what the file added is compared with the molecule
        // written.
        EXPECT_LT(distance_error(points(*back.atom, 3), caffeine), 1e-5);
        EXPECT_EQ(back.count_bonds(), 3 + h.count_bonds()) << "bonds among the new atoms only";
    }
    struct Case {
        const char* name;
        const char* text;
        const char* formula;  // nullptr: refused with a message
        double x1;            // x of the first atom read
        const char* why = nullptr;  // what the refusal says
    };
    // In atomic units 1.0 must become 0.529177210903 angstroms. In the dummy case Bq, X and X1 are
    // dropped but Xe is kept, so a leading X alone must not decide; Xe is then atom 0, with x 1.0.
    // C1, c, Cl and CL must give C2Cl2, so case does not separate carbon from chlorine.
    const Case cases[] = {
        {"atomic units", "geometry units au\n H 1.0 0 0\n H 2.4 0 0\nend\n", "H2", 0.529177210903},
        {"atomic units by name", "geometry units atomic noautosym\n H 1.0 0 0\n H 2.4 0 0\nend\n", "H2", 0.529177210903},
        {"angstroms", "geometry units angstroms\n H 1.0 0 0\n H 1.74 0 0\nend\n", "H2", 1.0},
        {"dummy and ghost atoms", "geometry\n Bq 0 0 0\n X 0 0 1\n X1 0 1 0\n Xe 1 0 0\nend\n", "Xe", 1.0},
        // The element of a tag is its leading letters, in either case, as
        // NWChem takes it.
        {"tags and case", "geometry\n C1 0 0 0\n c 0 0 2\n Cl 1 0 0\n CL 3 0 0\nend\n", "C2Cl2", 0.0},
        {"tagged hydrogens, a mass", "geometry\n O 0 0 0.117\n H1 0 0.757 -0.467 mass 2.014\n h2 0 -0.757 -0.467\nend\n", "H2O", 0.0},
        {"lines of three fields", "geometry\n symmetry c1\n H 1 0 0\n H 1.74 0 0\nend  \n", "H2", 1.0},
        {"a word after the coordinates", "geometry\n H 1 0 0 extra\n H 1.74 0 0\nend\n", nullptr, 0, "no atom line"},
        {"a tag of no element", "geometry\n Qq1 1 0 0\n H 1.74 0 0\nend\n", nullptr, 0, "names no element"},
        {"the second block is ignored",
         "start x\ngeometry\n H 1 0 0\n H 1.74 0 0\nend\ngeometry second\n O 5 5 5\nend\n", "H2", 1.0},
        {"no geometry block", "start x\ntask scf\n", nullptr, 0},
        {"no end line (cut short)", "geometry\n H 1 0 0\n H 1.74 0 0\n", nullptr, 0},
        // NWChem 6.5's own water input: a z-matrix block inside the geometry.
        {"a z-matrix",
         "  start water\n  title \"water\"\n\n  geometry units angstroms\n   zmatrix \n     O\n"
         "     H1 O 0.99\n     H2 O 0.99 H1 106.0\n   end\n  end\n  task mp2\n",
         nullptr, 0, "z-matrix"},
    };
    for (const Case& c : cases) {
        Hub back;
        RecordingPrompt p;
        const std::string g = back.out("g.nw");
        Hub::spit(g, c.text);
        // Read without the hub's placement, which moves the atoms.
        const bool ok = qmfiles::read_nwchem_input(*back.hub, g);
        EXPECT_EQ(ok, c.formula != nullptr) << c.name;
        // Unlike the GAMESS table there is no note on success here: an accepted text gives no
        // message and a refused one exactly one.
        EXPECT_EQ(p.asked.size(), c.formula ? 0u : 1u) << c.name;
        EXPECT_EQ(back.formula(), c.formula ? c.formula : "") << c.name;
        // Only an accepted text has an atom 0 to look at; after a refusal the store is empty.
        if (c.formula) {
            EXPECT_NEAR(back.atom->get_x(0), c.x1, 1e-12) << c.name;
        }
        if (c.why && !p.asked.empty()) {
            EXPECT_TRUE(p.asked[0].text.contains(QString::fromLatin1(c.why))) << c.name;
        }
    }
    Hub none;
    RecordingPrompt p;
    EXPECT_FALSE(none.read(none.out("none.nw"), ftype::NWCHEM_INPUT));
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(p.asked[0].text.startsWith("Error opening nwchem file "));
    // NWChem output files are not read: said, and nothing added.
    const std::string o = none.out("x.out");
    Hub::spit(o, "anything\n");
    EXPECT_FALSE(none.read(o, ftype::NWCHEM_OUTPUT));
    // The count covers both reads: one message for the missing file and one for the output file,
    // which exists but is of a kind that is refused.
    EXPECT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(none.atom->get_natom(), 0);
}
