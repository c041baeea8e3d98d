// Boltzmann-weighted spectra of a Gaussian batch job: the weights, the
// averaged NMR sticks and IR bands of the chosen conformers, one conformer's
// spectrum, and the PRN files with their names and sums, on hand-made jobs
// with known answers and on four PM7 conformers of (R)-2-butanol.

#include "qm/conformer_spectra.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm/spectrum.h"
#include "qm_input_fixture.h"

#include <QDir>

#include <cmath>
#include <fstream>

namespace cs = conformer_spectra;

namespace {

const double kRT = 300.0 * 0.001988 / 627.5095;  // hartree

// A job of `symbols` with one conformer per energy, every value 0.
void job(gControl& g, const std::vector<std::string>& symbols, const std::vector<double>& energies)
{
    g.init();
    g.set_natom(static_cast<int>(symbols.size()));
    for (std::size_t i = 0; i < symbols.size(); ++i)
        g.set_atom_information(static_cast<int>(i), symbols[i], 0, 0, 0.0, 0.0, 1.5 * i);
    g.set_nconformer(static_cast<int>(energies.size()));
    for (std::size_t c = 0; c < energies.size(); ++c)
        g.set_qm_energy(static_cast<int>(c), energies[c]);
}

std::vector<std::vector<double>> columns(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<double> r;
        for (const std::string& w : qm_split(line))
            r.push_back(std::stod(w));
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(ConformerSpectra, BoltzmannWeights)
{
    // 0.001 hartree above the lowest at 300 K.
    EXPECT_NEAR(cs::weight(-100.999, -101.0), 0.3492, 5e-5);
    EXPECT_NEAR(cs::weight(-100.998, -101.0), std::pow(cs::weight(-100.999, -101.0), 2), 1e-9);
    EXPECT_DOUBLE_EQ(cs::weight(-5.0, -5.0), 1.0);

    gControl g;
    job(g, {"C", "H", "H", "H", "H"}, {-40.001, -40.002, -40.000});
    // The lowest flagged conformer is the reference; unflagged ones weigh 0.
    std::vector<double> w = cs::weights(g, {true, true, true});
    EXPECT_NEAR(w[0], 0.3492, 5e-5);
    EXPECT_DOUBLE_EQ(w[1], 1.0);
    EXPECT_NEAR(w[2], 0.3492 * 0.3492, 5e-5);
    w = cs::weights(g, {true, false, true});
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], 0.0);
    EXPECT_NEAR(w[2], 0.3492, 5e-5);
    // Missing flags count as clear; no flagged conformer weighs anything.
    w = cs::weights(g, {false});
    EXPECT_EQ(w, std::vector<double>(3, 0.0));
    EXPECT_EQ(cs::lowest_energy(g), 1);
    gControl empty;
    EXPECT_EQ(cs::lowest_energy(empty), -1);
}

TEST(ConformerSpectra, ProtonNmrOfThreeConformers)
{
    // One hydrogen: 31.2 in the lowest conformer, 31.7 in one of the same
    // energy, 29.9 in one of weight 0.5.
    gControl g;
    job(g, {"H", "C", "Cl", "He"}, {-10.0, -10.0, -10.0 + std::log(2.0) * kRT});
    const double h[] = {31.2, 31.7, 29.9};
    for (int c = 0; c < 3; ++c) {
        g.set_conformer_nmrShift(c, 0, h[c]);
        g.set_conformer_nmrShift(c, 1, 120.4 + c);
        g.set_conformer_nmrShift(c, 2, 150.0);  // Cl counts as no carbon
        g.set_conformer_nmrShift(c, 3, 40.0);   // nor He as hydrogen
    }
    std::vector<double> s = cs::averaged(g, {true, true, true}, cs::ProtonNMR);
    ASSERT_EQ(s.size(), 50u);
    EXPECT_NEAR(s[31], 2.0, 1e-12);
    EXPECT_NEAR(s[29], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(s[40], 0.0);
    spectrum::normalise(s, spectrum::IR);
    EXPECT_NEAR(s[31], 1.0, 1e-12);
    EXPECT_NEAR(s[29], 0.25, 1e-12);

    s = cs::averaged(g, {true, true, true}, cs::CarbonNMR);
    ASSERT_EQ(s.size(), 200u);
    EXPECT_NEAR(s[120], 1.0, 1e-12);
    EXPECT_NEAR(s[121], 1.0, 1e-12);
    EXPECT_NEAR(s[122], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(s[150], 0.0);
    // Values past the grid are left out.
    g.set_conformer_nmrShift(0, 0, 55.0);
    g.set_conformer_nmrShift(1, 0, -0.5);
    s = cs::averaged(g, {true, true, false}, cs::ProtonNMR);
    for (double v : s)
        EXPECT_DOUBLE_EQ(v, 0.0);
    // No flag set: nothing at all.
    s = cs::averaged(g, {false, false, false}, cs::CarbonNMR);
    for (double v : s)
        EXPECT_DOUBLE_EQ(v, 0.0);
}

TEST(ConformerSpectra, IrBandsCountByPopulation)
{
    // Two conformers with one band each, the second 0.001 hartree higher:
    // its band at 2000 cm-1 has height 0.3492 against 1 (heights follow
    // the intensities).
    gControl g;
    job(g, {"C", "O", "H", "H"}, {-114.5, -114.499});
    g.set_conformer_frequency(0, 0, 1000.3);
    g.set_conformer_ir_intensity(0, 0, 1.0);
    g.set_conformer_frequency(1, 0, 2000.7);
    g.set_conformer_ir_intensity(1, 0, 1.0);
    // Past the 3N - 6 modes: never a band.
    g.set_conformer_frequency(0, 6, 3000.0);
    g.set_conformer_ir_intensity(0, 6, 50.0);
    std::vector<double> s = cs::averaged(g, {true, true}, cs::IR);
    ASSERT_EQ(s.size(), 4000u);
    EXPECT_NEAR(s[2000] / s[1000], 0.3492, 2e-4);
    EXPECT_LT(s[3000], 1e-3 * s[1000]);
    // The same lines as one single-job spectrum.
    const std::vector<double> direct = spectrum::prepare_ir_spectrum({1000.3, 2000.7},
                                                                     {1.0, cs::weight(-114.499, -114.5)});
    for (int i = 0; i < 4000; i += 97)
        EXPECT_NEAR(s[i], direct[i], 1e-12 * direct[1000]);

    // One conformer: weight 1 whatever its energy.
    const std::vector<double> one = cs::weighted(g, 1, cs::IR);
    const std::vector<double> alone = cs::averaged(g, {false, true}, cs::IR);
    EXPECT_NEAR(one[2000] / alone[2000], 0.3492, 5e-5);
    // A conformer the job does not hold, and a job without modes.
    EXPECT_TRUE(cs::weighted(g, 2, cs::VCD).empty());
    EXPECT_TRUE(cs::weighted(g, -1, cs::IR).empty());
    gControl two;
    job(two, {"H", "H"}, {-1.0});
    EXPECT_TRUE(cs::weighted(two, 0, cs::VCD).empty());
    for (double v : cs::averaged(two, {true}, cs::IR))
        EXPECT_DOUBLE_EQ(v, 0.0);
}

TEST(ConformerSpectra, PrnNames)
{
    struct Case {
        const char* chosen;
        const char* c0;
        const char* c1;
        const char* ir;
        const char* vcd;
    } cases[] = {
        {"/w/butanol.prn", "/w/butanol_c0.prn", "/w/butanol_c1.prn", "/w/butanol_ir_ave.prn",
         "/w/butanol_vcd_ave.prn"},
        {"/w/butanol.txt", "/w/butanol_c0.txt", "/w/butanol_c1.txt", "/w/butanol_ir_ave.prn",
         "/w/butanol_vcd_ave.prn"},
        {"/w/butanol", "/w/butanol_c0.prn", "/w/butanol_c1.prn", "/w/butanol_ir_ave.prn",
         "/w/butanol_vcd_ave.prn"},
        {"/w/a.b.prn", "/w/a_c0.b.prn", "/w/a_c1.b.prn", "/w/a_ir_ave.prn", "/w/a_vcd_ave.prn"},
        // A dot in a folder name is no extension.
        {"/w.d/butanol", "/w.d/butanol_c0.prn", "/w.d/butanol_c1.prn", "/w.d/butanol_ir_ave.prn",
         "/w.d/butanol_vcd_ave.prn"},
        {"butanol.prn", "butanol_c0.prn", "butanol_c1.prn", "butanol_ir_ave.prn",
         "butanol_vcd_ave.prn"},
    };
    for (const Case& c : cases) {
        const cs::PrnNames n = cs::prn_names(c.chosen);
        EXPECT_EQ(n.conformer(0), c.c0) << c.chosen;
        EXPECT_EQ(n.conformer(1), c.c1) << c.chosen;
        EXPECT_EQ(n.ir_ave(), c.ir) << c.chosen;
        EXPECT_EQ(n.vcd_ave(), c.vcd) << c.chosen;
    }
}

struct PrnFiles : ::testing::Test, Hub {
    RecordingPrompt prompts;
};

TEST_F(PrnFiles, ButanolConformersAndTheirSums)
{
    gControl g(atom.get());
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, qm_data("control/butanol4.gctrl"), &g));
    ASSERT_EQ(g.get_nconformer(), 4);
    const std::string chosen = out("butanol.prn");
    const cs::PrnOutcome o = cs::write_prn_files(g, chosen);
    EXPECT_TRUE(o.failed.empty());
    ASSERT_EQ(o.written.size(), 6u);

    // Each conformer's file: line n for point n - 1, its own IR and VCD
    // spectra scaled to 100.
    for (int c = 0; c < 4; ++c) {
        const auto rows = columns(out("butanol_c" + std::to_string(c) + ".prn"));
        ASSERT_EQ(rows.size(), 4000u);
        std::vector<double> ir = cs::weighted(g, c, cs::IR);
        std::vector<double> vcd = cs::weighted(g, c, cs::VCD);
        spectrum::normalise(ir, spectrum::IR);
        spectrum::normalise(vcd, spectrum::VCD);
        double top = 0, lo = 0, hi = 0;
        for (int i = 0; i < 4000; ++i) {
            ASSERT_EQ(rows[i].size(), 3u);
            EXPECT_EQ(rows[i][0], i + 1);
            EXPECT_NEAR(rows[i][1], 100.0 * ir[i], 5e-5);
            EXPECT_NEAR(rows[i][2], 100.0 * vcd[i], 5e-5);
            top = std::max(top, rows[i][1]);
            lo = std::min(lo, rows[i][2]);
            hi = std::max(hi, rows[i][2]);
        }
        EXPECT_NEAR(top, 100.0, 1e-4);
        EXPECT_NEAR(hi - lo, 100.0, 2e-4);
    }

    // The sums: every conformer weighted by its population, normalised once;
    // the IR sum is the spectrum of all conformers the plot shows.
    std::vector<double> all = cs::averaged(g, {true, true, true, true}, cs::IR);
    spectrum::normalise(all, spectrum::IR);
    const auto ir = columns(out("butanol_ir_ave.prn"));
    ASSERT_EQ(ir.size(), 4000u);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(ir[i].size(), 2u);
        EXPECT_EQ(ir[i][0], i + 1);
        EXPECT_NEAR(ir[i][1], 100.0 * all[i], 5e-5);
    }
    std::vector<double> vcdAll = cs::averaged(g, {true, true, true, true}, cs::VCD);
    spectrum::normalise(vcdAll, spectrum::VCD);
    const auto vcd = columns(out("butanol_vcd_ave.prn"));
    ASSERT_EQ(vcd.size(), 4000u);
    for (int i = 0; i < 4000; i += 7)
        EXPECT_NEAR(vcd[i][1], 100.0 * vcdAll[i], 5e-5);
}

TEST_F(PrnFiles, BandsLandOnTheirLineAndWeightsDoNotCancel)
{
    gControl g(atom.get());
    job(g, {"C", "O", "H", "H"}, {-114.5, -114.499});
    g.set_conformer_frequency(0, 0, 1000.3);
    g.set_conformer_ir_intensity(0, 0, 5.0);
    g.set_conformer_rot_strength(0, 0, 2.0);
    g.set_conformer_frequency(1, 0, 2000.7);
    g.set_conformer_ir_intensity(1, 0, 5.0);
    g.set_conformer_rot_strength(1, 0, -1.0);
    // An imaginary mode and one past the grid are left out.
    g.set_conformer_frequency(1, 1, -150.0);
    g.set_conformer_ir_intensity(1, 1, 80.0);
    g.set_conformer_frequency(1, 2, 4100.0);
    g.set_conformer_ir_intensity(1, 2, 80.0);
    ASSERT_TRUE(cs::write_prn_files(g, out("job")).failed.empty());
    const auto c0 = columns(out("job_c0.prn"));
    EXPECT_NEAR(c0[1000][1], 100.0, 1e-4);  // line 1001: point 1000
    EXPECT_NEAR(c0[1004][1], 50.0, 1e-2);
    const auto c1 = columns(out("job_c1.prn"));
    EXPECT_NEAR(c1[2000][1], 100.0, 1e-4);
    const auto ir = columns(out("job_ir_ave.prn"));
    EXPECT_NEAR(ir[1000][1], 100.0, 1e-3);
    EXPECT_NEAR(ir[2000][1], 100.0 * 0.3492, 1e-2);
    // VCD sum: +2 * 1000 against -1 * 2000 * 0.3492, over their spread.
    const auto vcd = columns(out("job_vcd_ave.prn"));
    const double up = 2.0 * 1000, down = 2000 * 0.3492;
    EXPECT_NEAR(vcd[1000][1], 100.0 * up / (up + down), 1e-2);
    EXPECT_NEAR(vcd[2000][1], -100.0 * down / (up + down), 1e-2);
}

TEST_F(PrnFiles, EmptyAndSmallJobsWriteZeros)
{
    gControl g(atom.get());
    cs::PrnOutcome o = cs::write_prn_files(g, out("none.prn"));
    ASSERT_EQ(o.written.size(), 2u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out("none_c0.prn"))));
    for (const char* f : {"none_ir_ave.prn", "none_vcd_ave.prn"}) {
        const auto rows = columns(out(f));
        ASSERT_EQ(rows.size(), 4000u);
        for (const auto& r : rows)
            EXPECT_EQ(r[1], 0.0);
    }
    job(g, {"H", "H"}, {-1.1, -1.0});
    g.set_conformer_frequency(0, 0, 4400.0);
    g.set_conformer_ir_intensity(0, 0, 1.0);
    o = cs::write_prn_files(g, out("h2.prn"));
    ASSERT_EQ(o.written.size(), 4u);
    for (const char* f : {"h2_c0.prn", "h2_c1.prn"}) {
        const auto rows = columns(out(f));
        ASSERT_EQ(rows.size(), 4000u);
        for (const auto& r : rows) {
            EXPECT_EQ(r[1], 0.0);
            EXPECT_EQ(r[2], 0.0);
        }
    }
}

TEST_F(PrnFiles, UnwritableFilesAreListedAndGoodOnesKept)
{
    gControl g(atom.get());
    job(g, {"C", "O", "H", "H"}, {-114.5});
    // A folder where the sum file should be: that one file fails.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("busy_ir_ave.prn"));
    const cs::PrnOutcome o = cs::write_prn_files(g, out("busy.prn"));
    ASSERT_EQ(o.failed.size(), 1u);
    EXPECT_NE(o.failed[0].find("busy_ir_ave.prn"), std::string::npos);
    EXPECT_EQ(o.written.size(), 2u);
    // Nothing at all in a folder that does not exist.
    const cs::PrnOutcome none = cs::write_prn_files(g, out("no/such/butanol.prn"));
    EXPECT_EQ(none.failed.size(), 3u);
    EXPECT_TRUE(none.written.empty());
}
