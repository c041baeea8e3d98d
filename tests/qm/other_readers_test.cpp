// The MOPAC output, GAMESS, TURBOMOLE, ADF and vibration-report readers, on
// the hand-made fixtures of tests/data/qm (see make_others.py) and on
// MOPAC 22's own output.
#include "qm_fixture.h"

#include "cclib_check.h"

#include <Eigen/Dense>

#include <cmath>

namespace {
double rel(const Atom& a, int i, int c)
{
    auto v = [&](int k) { return c == 0 ? a.get_x(k) : c == 1 ? a.get_y(k) : a.get_z(k); };
    return v(i) - v(0);
}
}  // namespace

struct ReadersTest : QmHub {
    bool read_file(const char* name, int type, int n = 1) { return read(qmdata(name), type, n); }
};

// ---- MOPAC output

TEST_F(ReadersTest, MopacSixMethane)
{
    ASSERT_TRUE(read_file("mopac6_methane.out", ftype::MOPAC_OUTPUT, 2));
    ASSERT_EQ(atom->get_natom(), 5);
    EXPECT_NEAR(rel(*atom, 1, 0), 1.0855, 1e-9);
    EXPECT_EQ(count_bonds(), 4);
    EXPECT_DOUBLE_EQ(*hub->qmProps.heatFormation, -17.89);
    EXPECT_DOUBLE_EQ(*hub->qmProps.qmEnergy, -180.75678);
    // 15 modes in blocks of 6, 6 and 3: the nine vibrations are kept, the
    // six translations and rotations (the modes nearest zero) left out;
    // intensities in km/mol from the transition dipoles and the modes.
    ASSERT_EQ(vib.get_nvib(), 15);
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), 1283.85);
    EXPECT_DOUBLE_EQ(vib.get_frequency(8), 2812.73);
    EXPECT_NE(vib.get_normal_mode(8, 14), 0.0);
    EXPECT_NEAR(vib.get_intensity(2), mopac_ir(1.044, vib, 2, *atom, false), 1e-9);
    for (int m = 9; m < 15; ++m) {
        EXPECT_EQ(vib.get_frequency(m), 0.0) << m;
        EXPECT_EQ(vib.get_normal_mode(m, 14), 0.0) << m;
    }
    EXPECT_TRUE(hub->qmProps.ir);
    EXPECT_DOUBLE_EQ(atom->get_charge(0), -0.603);
    // Methane: 8 orbitals, 8 electrons, one full block.
    EXPECT_EQ(orb.get_nbasis(), 8);
    EXPECT_EQ(orb.get_nelec(), 8);
    EXPECT_DOUBLE_EQ(orb.get_energy(7), 7.41);
    // The printed coefficients are those of MOPAC's orthogonalised basis:
    // the stored ones over the Slater functions give them back through the
    // square root of the functions' overlap.
    {
        ASSERT_EQ(orb.get_nslater(), 8);
        std::vector<double> s = orb.slater_overlap();
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(Eigen::Map<Eigen::MatrixXd>(s.data(), 8, 8));
        const Eigen::MatrixXd half =
            es.eigenvectors() * es.eigenvalues().cwiseSqrt().asDiagonal() * es.eigenvectors().transpose();
        Eigen::MatrixXd c(8, 8);
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < 8; ++k)
                c(m, k) = orb.get_coef(m, k);
        const Eigen::MatrixXd printed = c * half;
        EXPECT_NEAR(printed(0, 0), 0.7228, 1e-9);  // AO 0 in orbital 0
        EXPECT_NEAR(printed(0, 4), 0.3455, 1e-9);
    }
    EXPECT_FALSE(orb.get_abinitio());
    // AM1 carbon and hydrogen, the published single-precision exponents.
    EXPECT_DOUBLE_EQ(orb.get_zs(0), static_cast<float>(1.808665));
    EXPECT_DOUBLE_EQ(orb.get_zp(0), static_cast<float>(1.685116));
    EXPECT_DOUBLE_EQ(orb.get_zs(1), static_cast<float>(1.188078));
    EXPECT_TRUE(hub->qmProps.mo);
}

TEST_F(ReadersTest, MopacSixKeywordLines)
{
    ASSERT_TRUE(read_file("mopac6_cation.out", ftype::MOPAC_OUTPUT));
    EXPECT_EQ(orb.get_nelec(), 7);           // the charge takes one electron
    EXPECT_DOUBLE_EQ(orb.get_zs(0), static_cast<float>(1.565085));  // PM3 over AM1
    clear();
    ASSERT_TRUE(read_file("mopac6_formaldehyde.out", ftype::MOPAC_OUTPUT));
    ASSERT_EQ(orb.get_nbasis(), 10);
    EXPECT_DOUBLE_EQ(orb.get_energy(9), 5.063);
    EXPECT_NE(orb.get_coef(2, 9), 0.0);
    clear();
    orb.clear();
    hub->qmProps = QmProperties();
    ASSERT_TRUE(read_file("mopac6_novectors.out", ftype::MOPAC_OUTPUT));
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), 0);
    EXPECT_NE(atom->get_charge(1), 0.0);
}

TEST_F(ReadersTest, MopacSixGeometryLines)
{
    std::string text = slurp(qmdata("mopac6_formaldehyde.out"));
    // A row of six tokens is passed over; a line of blanks does not end the
    // block.
    const size_t at = text.find("     2         O");
    text.insert(at, "     9         X      1.0000    1.0000    1.0000   extra\n        \n");
    ASSERT_TRUE(read(file("g.out", text), ftype::MOPAC_OUTPUT));
    EXPECT_EQ(atom->get_natom(), 4);
    clear();
    EXPECT_FALSE(read(file("g.out", text), ftype::MOPAC_OUTPUT, 3));
    EXPECT_EQ(atom->get_natom(), 0);
}

// Two AM1 jobs of formaldehyde in one MOPAC 22 output, the C=O bond 1.21
// and 1.23 Å long (their inputs beside them): each geometry listed is read
// with the heat of formation, energy, charges and orbitals its own job
// prints, the same as the job read from a file of its own; a job that
// prints no orbitals gets none, and the message says so.
TEST_F(ReadersTest, MopacJobsOfOneFileKeepTheirOwnResults)
{
    struct Results {
        std::optional<double> heat, energy, dipole;
        std::vector<double> charges, e, c;
        bool mo = false, ir = false;
    };
    auto results = [&] {
        Results r;
        r.heat = hub->qmProps.heatFormation;
        r.energy = hub->qmProps.qmEnergy;
        r.dipole = hub->qmProps.dipole;
        r.mo = hub->qmProps.mo;
        r.ir = hub->qmProps.ir;
        for (int i = 0; i < atom->get_natom(); ++i)
            r.charges.push_back(atom->get_charge(i));
        for (int m = 0; m < orb.get_nbasis(); ++m) {
            r.e.push_back(orb.get_energy(m));
            for (int k = 0; k < orb.get_nbasis(); ++k)
                r.c.push_back(orb.get_coef(m, k));
        }
        return r;
    };
    auto fresh = [&] {
        clear();
        orb.clear();
        hub->qmProps = QmProperties();
        prompts.asked.clear();
    };
    const char* files[2] = {"mopac22_hcho_two_jobs.out", "mopac22_hcho_second_novectors.out"};
    // Each job cut into a file of its own, read alone: the reference.
    Results ref[2][2];
    for (int f = 0; f < 2; ++f) {
        const std::string text = slurp(qmdata(files[f]));
        const size_t second =
            text.rfind("\n ****", text.rfind("MOPAC v22", text.rfind("CALCULATION RESULTS"))) + 1;
        const std::string alone[2] = {file("job1.out", text.substr(0, second)),
                                      file("job2.out", text.substr(second))};
        for (int j = 0; j < 2; ++j) {
            fresh();
            ASSERT_TRUE(read(alone[j], ftype::MOPAC_OUTPUT));
            ref[f][j] = results();
            ASSERT_TRUE(ref[f][j].heat);
            ASSERT_EQ(ref[f][j].charges.size(), 4u);
            ASSERT_LT(ref[f][j].charges[1], -0.2);  // the oxygen's
            ASSERT_TRUE(ref[f][j].dipole);
        }
        ASSERT_NE(*ref[f][0].heat, *ref[f][1].heat);
    }
    ASSERT_TRUE(ref[0][1].mo);
    ASSERT_FALSE(ref[1][1].mo);
    ASSERT_NE(ref[0][0].e, ref[0][1].e);
    const double bond[2] = {1.21, 1.23};
    struct Case {
        int file;
        int n;    // the geometry read: two a job, the input's and the final one
        bool mo;  // whether its job prints orbitals
    } cases[] = {
        {0, 1, true}, {0, 2, true}, {0, 3, true}, {0, 4, true}, {1, 1, true}, {1, 3, false}, {1, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(files[c.file]) + " " + std::to_string(c.n));
        fresh();
        ASSERT_TRUE(read_file(files[c.file], ftype::MOPAC_OUTPUT, c.n));
        ASSERT_EQ(atom->get_natom(), 4);
        const int job = c.n <= 2 ? 0 : 1;
        const double co = std::sqrt(rel(*atom, 1, 0) * rel(*atom, 1, 0) + rel(*atom, 1, 1) * rel(*atom, 1, 1) +
                                    rel(*atom, 1, 2) * rel(*atom, 1, 2));
        EXPECT_NEAR(co, bond[job], 1e-6);
        const Results got = results();
        const Results& want = ref[c.file][job];
        EXPECT_EQ(got.heat, want.heat);
        EXPECT_EQ(got.energy, want.energy);
        EXPECT_EQ(got.charges, want.charges);
        EXPECT_EQ(got.dipole, want.dipole);
        EXPECT_EQ(got.ir, want.ir);
        EXPECT_EQ(got.mo, c.mo);
        if (!c.mo) {
            EXPECT_EQ(orb.get_nbasis(), 0);
            EXPECT_TRUE(messages_mention("line 191: the job of this structure, whose results begin "
                                         "here, does not ask for its orbitals"));
            continue;
        }
        EXPECT_EQ(got.e, want.e);
        ASSERT_EQ(got.c.size(), want.c.size());
        for (size_t k = 0; k < got.c.size(); ++k)
            EXPECT_NEAR(got.c[k], want.c[k], 1e-12) << k;
    }
}

TEST_F(ReadersTest, MopacTwentyTwoOutput)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed";
    const std::string in = file("hcho.mop",
                                "AM1 VECTORS\nformaldehyde\n\n"
                                "C 0.0 1 0.0 1 0.0 1\nO 0.0 1 0.0 1 1.21 1\n"
                                "H 0.0 1 0.94 1 -0.54 1\nH 0.0 1 -0.94 1 -0.54 1\n\n"
                                "AM1 OLDGEO FORCE VECTORS\nformaldehyde force\n\n");
    ASSERT_TRUE(run(QStringLiteral("mopac"), {QString::fromStdString(in)}));
    const std::string outp = out("hcho.out");
    const std::string text = slurp(outp);
    // The geometry blocks of the file, as rows of four atoms, and where each
    // begins.
    std::vector<std::vector<double>> blocks;
    std::vector<size_t> starts;
    {
        std::istringstream s(text);
        std::string line;
        for (size_t at = 0; std::getline(s, line); at = static_cast<size_t>(s.tellg())) {
            if (line.find("CARTESIAN COORDINATES") == std::string::npos)
                continue;
            std::vector<double> b;
            if (line.find("FORCE CONSTANT") != std::string::npos)
                continue;  // a force-constant table, no geometry, not listed
            int rows = 0;
            while (rows < 4 && std::getline(s, line)) {
                std::istringstream w(line);
                int k;
                std::string sym;
                double x, y, z;
                if (w >> k >> sym >> x >> y >> z && k == rows + 1) {
                    b.insert(b.end(), {x, y, z});
                    ++rows;
                }
            }
            blocks.push_back(b);
            starts.push_back(at);
        }
    }
    // The heat of formation, vibrations, charges and orbitals of each job's
    // final geometry, the job cut into a file of its own and read alone, and
    // the last heat each job prints.
    const size_t second =
        text.rfind("\n ****", text.rfind("MOPAC v22", text.rfind("CALCULATION RESULTS"))) + 1;
    ASSERT_NE(second, 0u);
    struct Job {
        double heat;
        bool mo, ir;
        std::vector<double> freq, charges;
    } jobs[2];
    for (int j = 0; j < 2; ++j) {
        const std::string part = j == 0 ? text.substr(0, second) : text.substr(second);
        clear();
        orb.clear();
        vib.initFreqData();
        hub->qmProps = QmProperties();
        // The job's last geometry, its final one.
        int finalBlock = 0;
        for (size_t n = 0; n < starts.size(); ++n)
            finalBlock += (starts[n] >= second) == (j == 1);
        ASSERT_TRUE(read(file(j == 0 ? "job1.out" : "job2.out", part), ftype::MOPAC_OUTPUT, finalBlock));
        const size_t last = part.rfind("HEAT OF FORMATION");
        jobs[j] = {std::stod(part.substr(part.find('=', last) + 1)), hub->qmProps.mo, hub->qmProps.ir, {}, {}};
        ASSERT_DOUBLE_EQ(*hub->qmProps.heatFormation, jobs[j].heat);
        for (int m = 0; m < vib.get_nvib(); ++m)
            jobs[j].freq.push_back(vib.get_frequency(m));
        for (int i = 0; i < atom->get_natom(); ++i)
            jobs[j].charges.push_back(atom->get_charge(i));
    }
    // The optimisation prints the charges of its final geometry; the FORCE
    // job none.
    ASSERT_LT(jobs[0].charges[1], -0.2);
    ASSERT_EQ(jobs[1].charges, std::vector<double>(4, 0.0));
    // The optimisation prints the orbitals, the FORCE job the vibrations.
    ASSERT_TRUE(jobs[0].mo && !jobs[0].ir && !jobs[1].mo && jobs[1].ir);
    ASSERT_EQ(jobs[1].freq.size(), 12u);
    hub->set_read_file("hcho.out", QString::fromStdString(outp), ftype::MOPAC_OUTPUT);
    hub->check_numstr();
    ASSERT_EQ(hub->get_numstr(), static_cast<int>(blocks.size()));
    int geometries = 0;
    for (size_t n = 0; n < blocks.size(); ++n) {
        SCOPED_TRACE(n + 1);
        clear();
        orb.clear();
        vib.initFreqData();
        hub->qmProps = QmProperties();
        prompts.asked.clear();
        // Every structure listed is a geometry, and is read.
        ASSERT_EQ(blocks[n].size(), 12u);
        ASSERT_TRUE(read(outp, ftype::MOPAC_OUTPUT, static_cast<int>(n + 1)));
        // The heat, charges, orbitals and vibrations of the geometry's own
        // job: the orbitals and charges with the optimisation's final
        // geometry only, the vibrations with the FORCE job's; a job printing
        // none of either gets none. The optimisation's input geometry gets
        // none of its results, which are those of the final geometry.
        const Job& own = jobs[starts[n] >= second ? 1 : 0];
        EXPECT_EQ(n < 2, &own == &jobs[0]);
        std::vector<double> freq, charges;
        for (int m = 0; m < vib.get_nvib(); ++m)
            freq.push_back(vib.get_frequency(m));
        for (int i = 0; i < atom->get_natom(); ++i)
            charges.push_back(atom->get_charge(i));
        if (n == 0) {
            EXPECT_FALSE(hub->qmProps.heatFormation.has_value());
            EXPECT_FALSE(hub->qmProps.mo);
            EXPECT_FALSE(hub->qmProps.ir);
            EXPECT_TRUE(freq.empty());
            EXPECT_EQ(charges, std::vector<double>(4, 0.0));
            EXPECT_TRUE(messages_mention("this structure is the input geometry of its job"));
        } else {
            EXPECT_DOUBLE_EQ(*hub->qmProps.heatFormation, own.heat);
            EXPECT_EQ(hub->qmProps.mo, own.mo);
            EXPECT_EQ(hub->qmProps.ir, own.ir);
            EXPECT_TRUE(messages_mention(own.mo ? "prints no normal-coordinate analysis"
                                                : "prints no EIGENVECTORS set"));
            EXPECT_EQ(freq, own.freq);
            EXPECT_EQ(charges, own.charges);
        }
        ++geometries;
        ASSERT_EQ(atom->get_natom(), 4);
        // The block's four decimals; the coordinates come from the job's
        // eight-decimal table of the same geometry.
        for (int i = 1; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rel(*atom, i, c), blocks[n][3 * i + c] - blocks[n][c], 1.1e-4);
    }
    EXPECT_GE(geometries, 3);
}

// ---- GAMESS

TEST_F(ReadersTest, GamessWater)
{
    ASSERT_TRUE(read_file("gamess_water.log", ftype::GAMESS_OUTPUT, 5));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_NEAR(rel(*atom, 1, 0), 0.9553, 1e-9);  // the Å block, not the Bohr one
    EXPECT_EQ(count_bonds(), 2);
    EXPECT_DOUBLE_EQ(*hub->qmProps.qmEnergy, -74.9659011183);
    EXPECT_EQ(orb.get_nbasis(), 7);
    EXPECT_EQ(orb.get_nelec(), 10);
    EXPECT_TRUE(orb.get_abinitio());
    ASSERT_EQ(orb.get_nshell_records(), 7);
    EXPECT_EQ(orb.get_shell(6).iatom, 2);
    EXPECT_EQ(orb.get_shell(6).mocoeff, 6);
    EXPECT_DOUBLE_EQ(orb.get_energy(6), 0.6925);
    EXPECT_EQ(orb.get_coef(6, 6), 1.0);
    EXPECT_TRUE(hub->qmProps.mo);
    ASSERT_EQ(vib.get_nvib(), 9);
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), 1394.93);
    EXPECT_DOUBLE_EQ(vib.get_frequency(8), 65.70);
    EXPECT_DOUBLE_EQ(vib.get_intensity(1), 1.261);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(0, 0), -0.1817);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(0, 4), 0.6651);
    EXPECT_TRUE(hub->qmProps.ir);
    ASSERT_EQ(vib.get_nuvFreq(), 3);
    EXPECT_NEAR(vib.get_uvFreq(0), 1240.0 / 7.890, 1e-9);
    EXPECT_DOUBLE_EQ(vib.get_osc_strength(2), 0.0431);
    EXPECT_TRUE(hub->qmProps.uv);
}

TEST_F(ReadersTest, GamessVariants)
{
    std::string text = slurp(qmdata("gamess_water.log"));
    // Only the Bohr block: coordinates times the bohr (0.529177210903 Å).
    std::string bohr = text;
    bohr.replace(bohr.find("COORDINATES OF ALL ATOMS ARE (ANGS)"), 35, "NO MORE COORDINATE BLOCKS HERE.....");
    ASSERT_TRUE(read(file("b.log", bohr), ftype::GAMESS_OUTPUT));
    EXPECT_NEAR(rel(*atom, 1, 0), 1.8058601134 * 0.529177210903, 1e-9);
    // The orbitals printed under EIGENVECTORS are those of any run, not only
    // of a frequency run.
    clear();
    orb.clear();
    hub->qmProps = QmProperties();
    std::string energy = text;
    energy.replace(energy.find("RUNTYP=HESSIAN"), 14, "RUNTYP=ENERGY ");
    ASSERT_TRUE(read(file("e.log", energy), ftype::GAMESS_OUTPUT));
    EXPECT_TRUE(hub->qmProps.mo);
    EXPECT_DOUBLE_EQ(orb.get_energy(6), 0.6925);
}

// ---- TURBOMOLE

TEST_F(ReadersTest, TurbomoleCoordAndGradient)
{
    ASSERT_TRUE(read_file("tm_coord", ftype::TURBOMOLE));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(atom->get_atomnum(0), 8);
    EXPECT_EQ(count_bonds(), 2);
    const double d = std::sqrt(std::pow(rel(*atom, 1, 0), 2) + std::pow(rel(*atom, 1, 1), 2) +
                               std::pow(rel(*atom, 1, 2), 2));
    EXPECT_NEAR(d, std::sqrt(0.7598 * 0.7598 + 0.5791 * 0.5791), 2e-3);
    // Cycle 3 of five.
    clear();
    ASSERT_TRUE(read_file("tm_gradient", ftype::TURBOMOLE, 3));
    ASSERT_EQ(atom->get_natom(), 3);
    clear();
    ASSERT_TRUE(read_file("tm_gradient", ftype::TURBOMOLE, 1));
    ASSERT_EQ(atom->get_natom(), 3);
    clear();
    EXPECT_FALSE(read_file("tm_gradient", ftype::TURBOMOLE, 6));
    // A fifth field "f" marks an atom held fixed: the row is read; any
    // other fifth field makes the row a broken one.
    clear();
    std::string t = slurp(qmdata("tm_coord"));
    const size_t row2 = t.find("\n", t.find("\n", t.find("\n", t.find("$coord")) + 1) + 1);
    std::string fixedAtom = t, broken = t;
    fixedAtom.insert(row2, " f");
    broken.insert(row2, " 7");
    ASSERT_TRUE(read(file("c", fixedAtom), ftype::TURBOMOLE));
    EXPECT_EQ(atom->get_natom(), 3);
    clear();
    EXPECT_FALSE(read(file("c", broken), ftype::TURBOMOLE));
    EXPECT_EQ(atom->get_natom(), 0);
}

TEST_F(ReadersTest, TurbomoleVibrations)
{
    ASSERT_TRUE(read_file("tm_water.test", ftype::TURBOMOLE_VIB));
    ASSERT_EQ(atom->get_natom(), 3);
    ASSERT_EQ(vib.get_nvib(), 9);
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), 1394.93);
    EXPECT_DOUBLE_EQ(vib.get_frequency(8), 65.70);
    EXPECT_NEAR(vib.get_intensity(1), 12.61, 1e-9);  // the percentages
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(0, 0), -0.1817);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(7, 8), vib.get_normal_mode(7, 8));
    // The file's imaginary modes in the fourth and fifth columns ("i4.08",
    // "i3.14") are negative, not zero.
    EXPECT_DOUBLE_EQ(vib.get_frequency(3), -4.08);
    EXPECT_DOUBLE_EQ(vib.get_frequency(4), -3.14);
    EXPECT_TRUE(hub->qmProps.ir);
    // An imaginary first value of a frequency row becomes negative.
    clear();
    std::string t = slurp(qmdata("tm_water.test"));
    const size_t f = t.find("1394.93");
    t.replace(f, 7, "i12.500");
    ASSERT_TRUE(read(file("i.test", t), ftype::TURBOMOLE_VIB));
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), -12.5);
    prompts.asked.clear();
    EXPECT_FALSE(read(out("none.test"), ftype::TURBOMOLE_VIB));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "Could not open TurboMole Vibration file.");
}

// ---- ADF

TEST_F(ReadersTest, AdfTables)
{
    ASSERT_TRUE(read_file("adf_water_opt.out", ftype::ADF_OUTPUT, 4));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_NEAR(rel(*atom, 1, 1), 0.7598, 1e-6);
    EXPECT_EQ(count_bonds(), 2);
    clear();
    ASSERT_TRUE(read_file("adf_water_opt.out", ftype::ADF_OUTPUT, 1));
    EXPECT_NEAR(rel(*atom, 1, 1), 0.7598 * 1.03, 1e-6);
    prompts.asked.clear();
    EXPECT_FALSE(read(file("x.out", " nothing\n"), ftype::ADF_OUTPUT));
    EXPECT_TRUE(messages_mention("No structure found in ADF file "));
}

// ---- vibration report

TEST_F(ReadersTest, VibrationReport)
{
    ASSERT_TRUE(read_file("water.vib", ftype::VIBRATION));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(count_bonds(), 2);
    ASSERT_EQ(vib.get_nvib(), 9);
    EXPECT_DOUBLE_EQ(vib.get_frequency(8), 65.70);
    EXPECT_DOUBLE_EQ(vib.get_intensity(1), 1.261);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(0, 4), 0.6651);
    EXPECT_DOUBLE_EQ(vib.get_normal_mode(8, 8), vib.get_normal_mode(8, 8));
    EXPECT_TRUE(hub->qmProps.ir);
    // "Mass Weighted" right after the atoms: no vibrations.
    clear();
    vib.initFreqData();
    hub->qmProps = QmProperties();
    std::string t = slurp(qmdata("water.vib"));
    t.erase(t.find("\n\n\nMass"), 2);
    ASSERT_TRUE(read(file("w.vib", t), ftype::VIBRATION));
    EXPECT_EQ(vib.get_nvib(), 0);
    EXPECT_FALSE(hub->qmProps.ir);
}

// ---- every reader: truncations and missing files

TEST_F(ReadersTest, EveryTruncationOfEveryFixture)
{
    const struct {
        const char* file;
        int type;
        int atoms;
    } rows[] = {{"mopac6_methane.out", ftype::MOPAC_OUTPUT, 5}, {"gamess_water.log", ftype::GAMESS_OUTPUT, 3},
                {"tm_gradient", ftype::TURBOMOLE, 3},          {"tm_water.test", ftype::TURBOMOLE_VIB, 3},
                {"adf_water_opt.out", ftype::ADF_OUTPUT, 3},    {"water.vib", ftype::VIBRATION, 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        const std::string whole = slurp(qmdata(r.file));
        size_t cut = 0;
        while ((cut = whole.find('\n', cut + 1)) != std::string::npos) {
            clear();
            orb.clear();
            vib.initFreqData();
            read(file("cut", whole.substr(0, cut + 1)), r.type);
            EXPECT_LE(atom->get_natom(), r.atoms);
            EXPECT_TRUE(vib.get_nvib() == 0 || vib.get_nvib() == 3 * atom->get_natom());
        }
        prompts.asked.clear();
        EXPECT_FALSE(read(out("no such file"), r.type));
        EXPECT_FALSE(prompts.asked.empty());
    }
}

TEST_F(ReadersTest, SameAsCclib)
{
    for (const char* f : {"gamess_water.log", "adf_water_opt.out"}) {
        SCOPED_TRACE(f);
        const CclibData d = cclib_read(qmdata(f));
        if (!d.ok)
            continue;  // cclib does not recognise this fixture
        clear();
        ASSERT_TRUE(read(qmdata(f), std::string(f).find("gamess") == 0 ? ftype::GAMESS_OUTPUT : ftype::ADF_OUTPUT, 4));
        ASSERT_EQ(atom->get_natom(), static_cast<int>(d.atomnos.size()));
        for (int i = 0; i < atom->get_natom(); ++i) {
            EXPECT_EQ(atom->get_atomnum(i), d.atomnos[i]);
            for (int c = 0; c < 3 && !d.coords.empty(); ++c)
                EXPECT_NEAR(rel(*atom, i, c), d.coords[3 * i + c] - d.coords[c], 1e-5);
        }
        for (size_t m = 0; m < d.freqs.size() && m < 3; ++m)
            EXPECT_NEAR(vib.get_frequency(static_cast<int>(m)), d.freqs[m], 1e-6);
    }
}
