// The Gaussian output reader and the batch output reader, on the hand-made
// logs of tests/data/qm (see make_gaussian.py), checked against cclib.
#include "qm/qmfiles.h"
#include "qm_fixture.h"

#include "cclib_check.h"

#include <algorithm>
#include <cmath>

// Runs Gaussian logs through two readers and compares the results with known numbers and with
// cclib. GaussLogTest reads into the fixture's atom store, its vibration data and the hub's
// property flags; BatchTest has energies, modes and shieldings put into one conformer of a job
// record. The fixture's state lasts through a test, so loops over several files clear the store,
// and the vibration data where it matters, before the next read. Tests that leave out the clearing
// do so to see what a second read keeps or replaces. Truncated and damaged logs check that no
// partial or oversized result is stored.
struct GaussLogTest : QmHub {
    // n picks the orientation block, counted from 1; the default is the first.
    bool read_log(const char* name, int n = 1) { return read(qmdata(name), ftype::GAUSS_OUTPUT, n); }
    // Coordinates of the store relative to atom 0 (the reader centres).
    double rel(int i, int c) const
    {
        // c is 0, 1 or 2 for x, y or z. Taking the difference to atom 0 removes the shift made by
        // centring, so the values can be compared with those printed in the log.
        auto v = [&](int a) { return c == 0 ? atom->get_x(a) : c == 1 ? atom->get_y(a) : atom->get_z(a); };
        return v(i) - v(0);
    }
};

TEST_F(GaussLogTest, ChoosingTheOrientationBlock)
{
    // The blocks of one file differ in the coordinate checked: block 1 of water_input.log has the
    // hydrogen at y 0.7598, block 2 at x 0.9553.
    struct Row {
        const char* file;
        int n;
        int axis;      // coordinate of atom 2 relative to atom 1 ...
        double value;  // ... in the block wanted
    } rows[] = {
        {"water_opt.log", 7, 1, 0.7598},   {"water_opt.log", 1, 1, 0.757017},  // last and first
        {"water_opt.log", 4, 1, 0.758409},                                     // five-field rows
        {"water_input.log", 2, 0, 0.9553}, {"water_input.log", 1, 1, 0.7598},  // input orientations
        {"water_both.log", 2, 0, 0.9553},  {"water_both.log", 1, 1, 0.7598},   // standard ones only
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + std::to_string(r.n));
        clear();
        ASSERT_TRUE(read_log(r.file, r.n));
        ASSERT_EQ(atom->get_natom(), 3);
        EXPECT_NEAR(rel(1, r.axis), r.value, 1e-6);
    }
}

TEST_F(GaussLogTest, WaterFrequenciesShieldingsAndExcitations)
{
    ASSERT_TRUE(read_log("water_freq.log"));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(count_bonds(), 2);
    EXPECT_EQ(atom->get_struct_title(), "water_freq.log");
    // The arrays have a slot per coordinate, 3 x 3 = 9, although water has only 3 x 3 - 6 = 3
    // vibrations; slots 3 to 8 must stay exactly zero.
    ASSERT_EQ(vib.get_nvib(), 9);
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), 1394.93);
    EXPECT_DOUBLE_EQ(vib.get_frequency(2), 2856.15);
    for (int m = 3; m < 9; ++m) {
        EXPECT_EQ(vib.get_frequency(m), 0.0);
        EXPECT_EQ(vib.get_normal_mode(m, 0), 0.0);
    }
    EXPECT_DOUBLE_EQ(vib.get_intensity(1), 50.44);
    EXPECT_DOUBLE_EQ(vib.get_rot_strength(0), -0.25);
    // Row of atom 2 (H), fields 5, 6, 7: mode 1 at coordinates 3, 4, 5.
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(1, 3), 0.68);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(1, 4), 0.0);
    // Coordinates run atom by atom, so index 7 is 3 x 2 + 1: the y of the third atom.
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(2, 7), 0.62);
    EXPECT_TRUE(hub->qmProps.ir);
    EXPECT_TRUE(hub->qmProps.vcd);
    ASSERT_EQ(vib.get_num_nmr(), 3);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(1), 31.6);
    EXPECT_TRUE(hub->qmProps.nmr);
    // The nine-field excited state stores nothing.
    ASSERT_EQ(vib.get_nuvFreq(), 2);
    EXPECT_DOUBLE_EQ(vib.get_uvFreq(0), 167.14);
    EXPECT_DOUBLE_EQ(vib.get_osc_strength(0), 0.0201);
    EXPECT_TRUE(hub->qmProps.uv);
    // Centred.
    for (int c = 0; c < 3; ++c) {
        // The plain sum over atoms is zero, so the centre is the geometric one; centring on the
        // mass would leave a remainder, as oxygen is far heavier than hydrogen.
        double s = 0;
        for (int i = 0; i < 3; ++i)
            s += c == 0 ? atom->get_x(i) : c == 1 ? atom->get_y(i) : atom->get_z(i);
        EXPECT_NEAR(s, 0.0, 1e-9);
    }
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(GaussLogTest, LinearMoleculeLastGroupOfOneMode)
{
    ASSERT_TRUE(read_log("co2_freq.log"));
    // CO2 is linear and has 3 x 3 - 5 = 4 vibrations. The log prints them in groups of three, so
    // mode 3 stands alone in the last group and slots 4 to 8 stay empty.
    ASSERT_EQ(vib.get_nvib(), 9);
    EXPECT_DOUBLE_EQ(vib.get_frequency(3), 2345.13);
    EXPECT_EQ(vib.get_frequency(4), 0.0);
    double moved = 0.0, rest = 0.0;
    // Absolute values are summed because atoms moving in opposite directions would otherwise
    // cancel to zero.
    for (int c = 0; c < 9; ++c) {
        moved += std::fabs(vib.get_normal_mode(3, c));
        rest += std::fabs(vib.get_normal_mode(4, c));
    }
    EXPECT_GT(moved, 0.5);
    EXPECT_EQ(rest, 0.0);
    // This log sets no vcd flag, whereas water_freq.log with its rotational strengths does.
    EXPECT_FALSE(hub->qmProps.vcd);
}

TEST_F(GaussLogTest, TwelveShieldings)
{
    ASSERT_TRUE(read_log("benzene_nmr.log"));
    ASSERT_EQ(atom->get_natom(), 12);
    ASSERT_EQ(vib.get_num_nmr(), 12);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(0), 60.0);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(11), 31.5 + 1.1);
    // A second file replaces the shieldings of the first.
    ASSERT_TRUE(read_log("water_freq.log"));
    // Three and not 12 + 3 = 15, even though the store was not cleared between the two reads.
    EXPECT_EQ(vib.get_num_nmr(), 3);
}

TEST_F(GaussLogTest, ModesOfAMoleculeBesideAKeptOne)
{
    ASSERT_TRUE(read_log("benzene_nmr.log"));
    // Counted before the second read, so the sum below shows that benzene keeps its bonds and
    // water adds its own two.
    const int bonds = count_bonds();
    ASSERT_TRUE(read_log("water_freq.log"));
    EXPECT_EQ(atom->get_natom(), 15);
    EXPECT_EQ(count_bonds(), bonds + 2);
    // The modes belong to atoms 12 to 14, the ones just read. Their number is 9, for water alone,
    // and not 45 for all fifteen atoms in the store.
    EXPECT_EQ(vib.get_first_atom(), 12);
    EXPECT_EQ(vib.get_nvib(), 9);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(GaussLogTest, SameAsCclib)
{
    for (const char* f : {"water_freq.log", "co2_freq.log", "methane_vcd.log", "water_opt.log"}) {
        SCOPED_TRACE(f);
        const CclibData d = cclib_read(qmdata(f));
        if (!d.ok)
            GTEST_SKIP() << "cclib (python3-cclib) is not installed";
        clear();
        vib.initFreqData();
        // The geometry is compared with the last orientation block, which is the 7th in
        // water_opt.log and the 12th in methane_vcd.log; the others are read with their first.
        const int n = std::string(f) == "water_opt.log" ? 7 : std::string(f) == "methane_vcd.log" ? 12 : 1;
        ASSERT_TRUE(read_log(f, n));
        ASSERT_EQ(atom->get_natom(), static_cast<int>(d.atomnos.size()));
        // cclib's coordinates are a flat list, three per atom. Both sides are taken relative to
        // atom 0, because the store is centred and the list is not.
        for (int i = 0; i < atom->get_natom(); ++i) {
            EXPECT_EQ(atom->get_atomnum(i), d.atomnos[i]);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rel(i, c), d.coords[3 * i + c] - d.coords[c], 1e-6);
        }
        for (size_t m = 0; m < d.freqs.size(); ++m)
            EXPECT_NEAR(vib.get_frequency(static_cast<int>(m)), d.freqs[m], 1e-6);
        // The batch reader's energy is the last SCF energy cclib finds.
        gjob.init();
        // The record gets its atom and conformer counts before the batch read, which then fills
        // conformer 0.
        gjob.set_natom(atom->get_natom());
        gjob.set_nconformer(1);
        qmfiles::read_gausslog_batch(*hub, qmdata(f), &gjob, 0);
        // The record holds hartrees and cclib gives electronvolts, hence the factor 27.211386.
        EXPECT_NEAR(gjob.get_qm_energy(0) * 27.211386, d.scf_ev.back(), 1e-3);
    }
}

// The head of a real Gaussian 09 freq=HPModes run (divinylbenzene, cut to
// its orientations, the first group of five modes of the high-precision
// table and the first group of three of the usual one): the group as cclib reads it, and a malformed row of the table
// named by its line and as a malformed row.
TEST_F(GaussLogTest, HighPrecisionModeRows)
{
    const std::string name = "real/gaussian/g09_dvb_ir_hpmodes_head.out";
    const std::string whole = slurp(qmdata(name));
    const CclibData d = cclib_read(qmdata(name));
    if (!d.ok)
        GTEST_SKIP() << "cclib (python3-cclib) is not installed";
    ASSERT_TRUE(read_log(name.c_str()));
    ASSERT_EQ(atom->get_natom(), 20);
    // (cclib reads the usual table's first group, cut after it.)
    ASSERT_EQ(d.freqs.size(), 3u);
    // cclib's three frequencies come from the usual table and the reader's from the high-precision
    // group of five, so this also checks that the two tables agree on the first three modes.
    for (int m = 0; m < 3; ++m)
        EXPECT_NEAR(vib.get_frequency(m), d.freqs[m], 1e-6);
    EXPECT_DOUBLE_EQ(vib.get_frequency(4), 262.8397);  // the high-precision group's last
    EXPECT_TRUE(hub->qmProps.ir);
    // The columns are axis, atom, atomic number and then one value for each of the five modes; the
    // damaged rows below each spoil one of these.
    const std::string row = "   2     1     6          0.00000   0.00000   0.00000  -0.01701  -0.04576\n";
    const size_t at = whole.find(row);
    ASSERT_NE(at, std::string::npos);
    // Newlines before the row plus one give its line number counted from 1, the form used in the
    // message.
    const int line = static_cast<int>(std::count(whole.begin(), whole.begin() + at, '\n')) + 1;
    const char* broken[] = {
        "   2     1     6          0.00000   0.00000   0.00000  -0.01701  -0.0x576\n",  // no number
        "   2     1     6          0.00000   0.00000   0.00000  -0.01701\n",             // a value short
        "   2    21     6          0.00000   0.00000   0.00000  -0.01701  -0.04576\n",  // no atom 21
        "   4     1     6          0.00000   0.00000   0.00000  -0.01701  -0.04576\n",  // no axis 4
    };
    for (const char* b : broken) {
        SCOPED_TRACE(b);
        // All four resets are needed: atoms, modes, flags or messages left from the previous row
        // could make the checks below pass or fail wrongly.
        clear();
        vib.initFreqData();
        hub->qmProps = QmProperties();
        prompts.asked.clear();
        std::string text = whole;
        // The replacement is made in a fresh copy, so the offset found in the intact text holds
        // for every row, including the one that is shorter.
        text.replace(at, row.size(), b);
        read(file("hp.log", text), ftype::GAUSS_OUTPUT);
        EXPECT_FALSE(hub->qmProps.ir);
        // One bad row discards all modes, and the usual table further down is not used in their
        // place.
        EXPECT_EQ(vib.get_nvib(), 0);
        const std::string want = "line " + std::to_string(line) + ": a row of the high-precision normal modes";
        EXPECT_TRUE(messages_mention(want.c_str()));
        // The row must be reported for what it is and not as a surplus of modes.
        EXPECT_FALSE(messages_mention("more modes than"));
    }
}

TEST_F(GaussLogTest, MissingFileAndNoOrientation)
{
    EXPECT_FALSE(read(out("none.log"), ftype::GAUSS_OUTPUT));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Read GaussLog");
    EXPECT_TRUE(prompts.asked[0].text.startsWith("Error opening Gaussian Log File: "));
    // Emptied so that the next check can be met only by a message from the second read.
    prompts.asked.clear();
    EXPECT_FALSE(read(file("empty.log", " nothing here\n"), ftype::GAUSS_OUTPUT));
    EXPECT_TRUE(messages_mention("No data found in Log file "));
    EXPECT_EQ(atom->get_natom(), 0);
}

TEST_F(GaussLogTest, EveryTruncation)
{
    const std::string whole = slurp(qmdata("water_freq.log"));
    size_t cut = 0;
    // Cuts after each newline in turn, so the file ends once behind every line. The return value
    // is not checked, because short cuts hold no geometry and long ones do.
    while ((cut = whole.find('\n', cut + 1)) != std::string::npos) {
        clear();
        vib.initFreqData();
        read(file("cut.log", whole.substr(0, cut + 1)), ftype::GAUSS_OUTPUT);
        EXPECT_LE(atom->get_natom(), 3);
        // Mode data is all or nothing: either no modes or the full nine slots for three atoms,
        // wherever the file ends.
        EXPECT_TRUE(vib.get_nvib() == 0 || vib.get_nvib() == 9);
        EXPECT_LE(vib.get_num_nmr(), 3);
    }
}

// ---- the batch reader

struct BatchTest : QmHub {
    BatchTest()
    {
        // Five atoms give 15 frequency slots per conformer. The checkpoint name is set beforehand
        // to show later that reading a log leaves it alone.
        gjob.set_natom(5);
        gjob.set_nconformer(2);
        gjob.set_conformer_checkpoint(1, "methane_c1.chk");
    }
};

TEST_F(BatchTest, MethaneConformer)
{
    qmfiles::read_gausslog_batch(*hub, qmdata("methane_vcd.log"), &gjob, 1);
    // The last of twelve orientations and of twelve SCF energies.
    EXPECT_DOUBLE_EQ(gjob.get_qm_energy(1), -40.5011);
    EXPECT_DOUBLE_EQ(gjob.get_conformer_xcoord(1, 0), 0.0);
    // The carbon lies at x 0, which an unfilled record would also show; a hydrogen off zero proves
    // that coordinates were stored.
    EXPECT_NE(gjob.get_conformer_xcoord(1, 1), 0.0);
    // Nine modes in three groups; slots 9 to 14 untouched.
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(1, 0), 1283.85);
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(1, 8), 2812.73);
    EXPECT_NEAR(gjob.get_conformer_rot_strength(1, 8), 0.55, 1e-12);
    // Methane fills 15 - 6 = 9 slots, and the other six must still hold zero in all three arrays.
    for (int m = 9; m < 15; ++m) {
        EXPECT_EQ(gjob.get_conformer_frequency(1, m), 0.0);
        EXPECT_EQ(gjob.get_conformer_ir_intensity(1, m), 0.0);
        EXPECT_EQ(gjob.get_conformer_rot_strength(1, m), 0.0);
    }
    EXPECT_DOUBLE_EQ(gjob.get_zpc(1), 0.021153);
    EXPECT_DOUBLE_EQ(gjob.get_tc_energy(1), 0.023988);
    EXPECT_DOUBLE_EQ(gjob.get_tc_enthalpy(1), 0.024932);
    EXPECT_DOUBLE_EQ(gjob.get_tc_gibbs(1), 0.003555);
    // The sums use the last SCF energy: -40.5011 + 0.021153 = -40.479947, and -40.497545 with the
    // free energy correction.
    EXPECT_NEAR(gjob.get_sum_e_zpc(1), -40.5011 + 0.021153, 1e-6);
    EXPECT_NEAR(gjob.get_sum_e_free_energy(1), -40.5011 + 0.003555, 1e-6);
    EXPECT_DOUBLE_EQ(gjob.get_conformer_nmrShift(1, 2), 31.7);
    EXPECT_EQ(gjob.get_conformer_checkpoint(1), "methane_c1.chk");
    // Conformer 0 untouched.
    EXPECT_EQ(gjob.get_qm_energy(0), 0.0);
}

TEST_F(BatchTest, IrOnlyGroupsStillAdvance)
{
    // Replaces the constructor's sizes, since CO2 has three atoms and the record is to hold one
    // conformer.
    gjob.set_natom(3);
    gjob.set_nconformer(1);
    qmfiles::read_gausslog_batch(*hub, qmdata("co2_freq.log"), &gjob, 0);
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(0, 0), 520.70);
    // Mode 3 is the first of the second group. It lands in slot 3 only if the group before it
    // moved the position on by three, although that group has no rotational strengths.
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(0, 3), 2345.13);
    EXPECT_DOUBLE_EQ(gjob.get_conformer_frequency(0, 2), 1375.41);
}

TEST_F(BatchTest, MissingFileAndBadConformer)
{
    qmfiles::read_gausslog_batch(*hub, out("none.log"), &gjob, 0);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Read GaussLog");
    // With two conformers the valid indices are 0 and 1, so 7 and -1 are both outside and must
    // leave the record as it was.
    qmfiles::read_gausslog_batch(*hub, qmdata("methane_vcd.log"), &gjob, 7);
    qmfiles::read_gausslog_batch(*hub, qmdata("methane_vcd.log"), &gjob, -1);
    EXPECT_EQ(gjob.get_qm_energy(0), 0.0);
    // Every truncation: nothing outside the record.
    const std::string whole = slurp(qmdata("methane_vcd.log"));
    // Starts with an empty file and grows in steps of 997 bytes, so most cuts fall inside a line
    // or a number. There is no expectation here: the loop passes if every call returns.
    for (size_t cut = 0; cut < whole.size(); cut += 997)
        qmfiles::read_gausslog_batch(*hub, file("cut.log", whole.substr(0, cut)), &gjob, 0);
}
