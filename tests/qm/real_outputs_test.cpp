// Real outputs of the quantum-chemistry programs (tests/data/qm/real, a
// subset of each program's regression files; README there) against cclib's
// reading of the same files, kept in tests/data/qm/real/cclib_reference.txt
// (made by tools/qmreference/cclib_table.py): atoms and final coordinates,
// energies, vibrations with their IR intensities, orbital counts and
// occupations, and the orbitals' normalisation on a grid.
#include "qm_fixture.h"

#include "formats/structurenames.h"

#include <QStringList>

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

struct Reference {
    std::vector<int> atoms;
    std::vector<double> coords;  // Å, the last geometry
    std::optional<double> energy;  // hartree
    std::vector<double> freqs, irs;
    int nbasis = -1, nmo = -1;
    std::vector<int> homos;
};

std::map<std::string, Reference> load_references()
{
    std::map<std::string, Reference> refs;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/qm/real/cclib_reference.txt");
    std::string line, file;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "file") {
            w >> file;
            continue;
        }
        Reference& r = refs[file];
        auto nums = [&](auto& v) {
            typename std::decay_t<decltype(v)>::value_type x;
            while (w >> x)
                v.push_back(x);
        };
        if (key == "atoms")
            nums(r.atoms);
        else if (key == "coords")
            nums(r.coords);
        else if (key == "energy") {
            double e = 0;
            w >> e;
            r.energy = e;
        } else if (key == "freqs")
            nums(r.freqs);
        else if (key == "irs")
            nums(r.irs);
        else if (key == "nbasis")
            w >> r.nbasis;
        else if (key == "nmo")
            w >> r.nmo;
        else if (key == "homos")
            nums(r.homos);
    }
    return refs;
}

// What each file's reader stores as its energy.
enum class Energy { None, Total, Heat };

struct Case {
    const char* file;
    int type;
    int structure;  // the geometry cclib keeps: the last one of the file
    Energy energy;
    bool orbitals;  // the reader stores the file's orbitals
    const char* refusal = nullptr;  // the message of a kind of file no reader takes
};

const Case kCases[] = {
    {"gaussian/g09_dvb_ir.out", ftype::GAUSS_OUTPUT, 1, Energy::None, false},
    {"gaussian/g09_dvb_raman.out", ftype::GAUSS_OUTPUT, 1, Energy::None, false},
    {"gaussian/g09_dvb_td.out", ftype::GAUSS_OUTPUT, 1, Energy::None, false},
    {"gaussian/g09_water_mp2.log", ftype::GAUSS_OUTPUT, 1, Energy::None, false},
    {"gamess/gamess2017_dvb_sp.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/gamess2017_dvb_un_sp.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/gamess2017_dvb_gopt_a.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/gamess2017_dvb_ir.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    // An AM1 run: its Slater basis gives no Gaussian orbitals (refused with a message).
    {"gamess/gamess2017_nh3_ts_ir.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, false},
    {"gamess/gamess2017_water_mp2.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/firefly8_dvb_sp.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/firefly8_dvb_un_sp.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/firefly8_dvb_ir.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"gamess/firefly8_water_mp2.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    // Raman activities and depolarisations between the intensities and the modes.
    {"gamess/firefly8_dvb_raman.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    // Coefficients that fill their column and run into the one before.
    {"gamess/firefly8_C_bigbasis.out", ftype::GAMESS_OUTPUT, 1, Energy::Total, true},
    {"adf/adf2007_NH3.adfout", ftype::ADF_OUTPUT, 1, Energy::Total, false},
    {"adf/adf2007_dvb_sp.adfout", ftype::ADF_OUTPUT, 1, Energy::Total, false},
    {"adf/adf2007_dvb_gopt.adfout", ftype::ADF_OUTPUT, 0, Energy::Total, false},
    {"adf/adf2007_dvb_ir.adfout", ftype::ADF_OUTPUT, 0, Energy::Total, false},
    {"mopac/benzene.out", ftype::MOPAC_OUTPUT, 0, Energy::Heat, false},
    {"mopac/co-.out", ftype::MOPAC_OUTPUT, 0, Energy::Heat, false},
    {"mopac/mopac2016_dvb_gopt.out", ftype::MOPAC_OUTPUT, 0, Energy::Heat, false},
    {"nwchem/nwchem65_water_mp2.out", ftype::NWCHEM_OUTPUT, 1, Energy::None, false,
     "NWChem output files are not read"},
    {"nwchem/nwchem65_dvb_sp_ks.out", ftype::NWCHEM_OUTPUT, 1, Energy::None, false,
     "NWChem output files are not read"},
};

// The number of lines of a file that contain a text.
int count_lines(const std::string& path, const char* text)
{
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find(text) != std::string::npos;
    return n;
}

// The numbers of block `key` of job `job` (0 the first) of a MOPAC AUX
// file: those after the '=' of its line and on the lines that follow it, up
// to the next block; Fortran D exponents read as E.
std::vector<double> aux_block(const std::string& path, const std::string& key, int job)
{
    std::ifstream in(path);
    std::string line;
    std::vector<double> v;
    int seen = -1;
    bool on = false;
    while (std::getline(in, line)) {
        const size_t b = line.find_first_not_of(' ');
        if (b == std::string::npos)
            continue;
        if (line[b] == '#' || std::isalpha(static_cast<unsigned char>(line[b]))) {
            if (on)
                break;
            const size_t e = b + key.size();
            if (line.compare(b, key.size(), key) != 0 || e >= line.size() ||
                !std::strchr("[:=", line[e]) || ++seen != job)
                continue;
            on = true;
            line = line.substr(line.find('=') + 1);
        } else if (!on) {
            continue;
        }
        std::replace(line.begin(), line.end(), 'D', 'E');
        std::istringstream w(line);
        double x;
        while (w >> x)
            v.push_back(x);
    }
    return v;
}

// The number after the marker on the last line of a file that holds it.
std::optional<double> last_value(const std::string& path, const char* marker)
{
    std::ifstream in(path);
    std::string line;
    std::optional<double> v;
    while (std::getline(in, line)) {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            v = std::stod(line.substr(at + std::strlen(marker)));
    }
    return v;
}

struct RealOutputs : QmHub {
    static std::string real(const std::string& name) { return qmdata("real/" + name); }
    std::string said() const
    {
        std::string s;
        for (const auto& a : prompts.asked)
            s += a.title.toStdString() + ": " + a.text.toStdString() + "\n";
        return s;
    }
    void reset()
    {
        clear();
        orb.clear();
        vib.clear_uv();
        hub->qmProps = QmProperties();
        prompts.asked.clear();
    }
    // The integral of the square of orbital mo over a grid 4.5 Å beyond the
    // atoms with spacing h (Å).
    double norm_on_grid(int mo, double h)
    {
        const int n = atom->get_natom();
        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (int i = 0; i < n; ++i) {
            const double p[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a] - 4.5);
                hi[a] = std::max(hi[a], p[a] + 4.5);
            }
        }
        const int ix = static_cast<int>((hi[0] - lo[0]) / h) + 1;
        const int iy = static_cast<int>((hi[1] - lo[1]) / h) + 1;
        const int iz = static_cast<int>((hi[2] - lo[2]) / h) + 1;
        orb.set_xori(lo[0]);
        orb.set_yori(lo[1]);
        orb.set_zori(lo[2]);
        orb.set_xinc(h);
        orb.set_yinc(h);
        orb.set_zinc(h);
        orb.set_limits(ix, iy, iz);
        if (!orb.allocate_array())
            return -1.0;
        orb.set_Density(false);
        orb.set_MO(mo);
        if (!orb.calculate())
            return -1.0;
        double sum = 0.0;
        for (int i = 0; i < ix; ++i)
            for (int j = 0; j < iy; ++j)
                for (int k = 0; k < iz; ++k)
                    sum += orb.get_array(i, j, k) * orb.get_array(i, j, k);
        // The orbital's values are per bohr^3/2; the volume element in bohr^3.
        const double hb = h / 0.529177210903;
        return sum * hb * hb * hb;
    }
};

TEST_F(RealOutputs, EveryFileReadsAsCclibReadsIt)
{
    const auto refs = load_references();
    ASSERT_FALSE(refs.empty());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        reset();
        auto it = refs.find(c.file);
        ASSERT_TRUE(it != refs.end()) << "no cclib reference";
        const Reference& r = it->second;
        const std::string path = real(c.file);
        int n = c.structure;
        if (n == 0)
            n = std::max(1, count_lines(path, c.type == ftype::ADF_OUTPUT ? "Coordinates (Cartesian)"
                                                                          : "CARTESIAN COORDINATES"));
        if (c.refusal) {
            EXPECT_FALSE(read(path, c.type, n));
            EXPECT_TRUE(messages_mention(c.refusal));
            EXPECT_EQ(atom->get_natom(), 0);
            continue;
        }
        ASSERT_TRUE(read(path, c.type, n));
        EXPECT_FALSE(messages_mention("nothing is read"));

        // Atoms and the final geometry (the readers move the molecule as a
        // whole, so positions are compared relative to the first atom).
        ASSERT_EQ(atom->get_natom(), static_cast<int>(r.atoms.size()));
        for (int i = 0; i < atom->get_natom(); ++i) {
            EXPECT_EQ(atom->get_atomnum(i), r.atoms[i]) << "atom " << i;
            const double p[3] = {atom->get_x(i) - atom->get_x(0), atom->get_y(i) - atom->get_y(0),
                                 atom->get_z(i) - atom->get_z(0)};
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(p[a], r.coords[3 * i + a] - r.coords[a], 1e-5) << "atom " << i;
        }

        // GAMESS: the run's last total energy (after MP2, the MP2 one), as
        // the file prints it; else cclib's SCF energy.
        if (c.energy == Energy::Total) {
            std::optional<double> e = c.type == ftype::GAMESS_OUTPUT ? last_value(path, "TOTAL ENERGY =")
                                                                     : std::nullopt;
            if (!e)
                e = r.energy;
            if (e) {
                ASSERT_TRUE(hub->qmProps.qmEnergy.has_value());
                EXPECT_NEAR(*hub->qmProps.qmEnergy, *e, 1e-6);
            }
        }
        if (c.energy == Energy::Heat && r.energy) {
            ASSERT_TRUE(hub->qmProps.heatFormation.has_value());
            EXPECT_NEAR(*hub->qmProps.heatFormation, *r.energy * 627.509474, 2e-3);
        }

        // Vibrations: the real ones first, in the file's order, imaginary
        // ones negative; the rest of the 3N slots empty.
        if (!r.freqs.empty()) {
            ASSERT_TRUE(hub->qmProps.ir);
            ASSERT_EQ(vib.get_nvib(), 3 * atom->get_natom());
            for (size_t m = 0; m < r.freqs.size(); ++m) {
                EXPECT_NEAR(vib.get_frequency(static_cast<int>(m)), r.freqs[m],
                            1e-3 + 1e-5 * std::fabs(r.freqs[m]))
                    << "mode " << m;
                if (m < r.irs.size()) {
                    EXPECT_NEAR(vib.get_intensity(static_cast<int>(m)), r.irs[m],
                                2e-3 + 2e-4 * std::fabs(r.irs[m]))
                        << "mode " << m;
                }
            }
            for (int m = static_cast<int>(r.freqs.size()); m < vib.get_nvib(); ++m)
                EXPECT_EQ(vib.get_frequency(m), 0.0) << "mode " << m;
        }

        // Orbitals: the counts, the occupations, and the frontier orbitals
        // normalised on a grid.
        if (c.orbitals) {
            ASSERT_TRUE(hub->qmProps.mo) << said();
            EXPECT_EQ(orb.get_nbasis(), r.nbasis);
            // The orbitals printed (an optimisation's last set may leave out
            // the highest virtual ones).
            EXPECT_LE(orb.get_norb(), r.nmo);
            EXPECT_GT(orb.get_norb(), r.homos[0] + 1);
            ASSERT_FALSE(r.homos.empty());
            if (r.homos.size() == 2) {
                EXPECT_TRUE(orb.get_bspin());
                EXPECT_EQ(orb.get_naelec(), r.homos[0] + 1);
                EXPECT_EQ(orb.get_nbelec(), r.homos[1] + 1);
            } else {
                EXPECT_EQ(orb.get_nelec(), 2 * (r.homos[0] + 1));
                EXPECT_EQ(orb.homo(), r.homos[0]);
            }
        }
    }
}

// The frontier orbitals of a closed-shell, an open-shell and a symmetric
// run (whose basis the file lists for the symmetry-unique atoms only), of
// GAMESS-US and Firefly, each integrate to 1.
TEST_F(RealOutputs, OrbitalsIntegrateToOne)
{
    const struct {
        const char* file;
        double h;
    } rows[] = {
        {"gamess/gamess2017_water_mp2.out", 0.08},
        {"gamess/firefly8_water_mp2.out", 0.08},
        {"gamess/gamess2017_dvb_sp.out", 0.15},
        {"gamess/firefly8_dvb_un_sp.out", 0.15},
        // A carbon atom in a basis with f functions.
        {"gamess/firefly8_C_bigbasis.out", 0.06},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        reset();
        ASSERT_TRUE(read(real(row.file), ftype::GAMESS_OUTPUT));
        ASSERT_TRUE(hub->qmProps.mo) << said();
        const int homo = orb.get_bspin() ? orb.get_naelec() - 1 : orb.homo();
        for (int mo : {homo, homo + 1})
            EXPECT_NEAR(norm_on_grid(mo, row.h), 1.0, 0.02) << "orbital " << mo;
    }
}

// A triplet's highest occupied orbital is its highest alpha one, above half
// its electrons: methylene, UHF/6-31G* with Cartesian d functions, written by
// Psi4 1.3 as a formatted checkpoint (5 alpha and 3 beta electrons). Its
// frontier orbitals integrate to 1.
TEST_F(RealOutputs, TripletHomoIsTheHighestAlphaOrbital)
{
    ASSERT_TRUE(read(real("psi4/psi4_ch2_triplet_uhf_6d.fchk"), ftype::GAUSS_FCHK)) << said();
    ASSERT_TRUE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nelec(), 8);
    EXPECT_EQ(orb.get_naelec(), 5);
    EXPECT_EQ(orb.homo(), 4);
    for (int mo : {3, 4, 5})
        EXPECT_NEAR(norm_on_grid(mo, 0.08), 1.0, 0.02) << "orbital " << mo;
}

// The Cartesian d and f functions of a Firefly run are those its orbital
// tables name on every row ("XXY", "YYX", ...), in the file's own order.
TEST_F(RealOutputs, GamessCartesianFunctionsFollowTheFilesLabels)
{
    const std::string file = real("gamess/firefly8_C_bigbasis.out");
    ASSERT_TRUE(read(file, ftype::GAMESS_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.mo) << said();
    // The labels of the first orbital table: "  40  C    XXY   0.000000 ...".
    std::map<int, std::array<int, 3>> labelled;
    std::ifstream in(file);
    std::string line;
    bool table = false;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        int ao = 0;
        std::string element, label;
        if (!(w >> ao >> element))
            continue;
        w >> label;
        if (std::isdigit(static_cast<unsigned char>(label[0])))
            w >> label;  // an atom number between the element and the label
        if (label.size() < 2 || label.find_first_not_of("XYZ") != std::string::npos) {
            if (table && !labelled.empty())
                break;
            continue;
        }
        table = true;
        std::array<int, 3> p{};
        for (char c : label)
            ++p[c - 'X'];
        labelled[ao - 1] = p;
    }
    int fs = 0;
    for (const auto& [ao, p] : labelled) {
        if (p[0] + p[1] + p[2] < 2)
            continue;
        fs += p[0] + p[1] + p[2] == 3;
        bool found = false;
        for (int k = 0; k < orb.get_nshell_records(); ++k) {
            const OrbData::SHELL& r = orb.get_shell(k);
            if (r.iatom >= 0 && r.mocoeff == ao) {
                found = true;
                EXPECT_EQ((std::array<int, 3>{r.ix, r.iy, r.iz}), p) << "AO " << ao + 1;
            }
        }
        EXPECT_TRUE(found) << "AO " << ao + 1;
    }
    EXPECT_GE(fs, 10);
}

// An output opened as a Gaussian log (its extension, "All Structure Files")
// is read by the reader of the program that wrote it.
TEST_F(RealOutputs, OutputsAreTakenForTheProgramThatWroteThem)
{
    const std::pair<const char*, int> rows[] = {
        {"gaussian/g09_water_mp2.log", ftype::GAUSS_OUTPUT},
        {"gamess/firefly8_water_mp2.out", ftype::GAMESS_OUTPUT},
        {"gamess/gamess2017_water_mp2.out", ftype::GAMESS_OUTPUT},
        {"adf/adf2007_NH3.adfout", ftype::ADF_OUTPUT},
        {"mopac/mopac22_acrolein_am1.out", ftype::MOPAC_OUTPUT},
        {"mopac/benzene.out", ftype::MOPAC_OUTPUT},
        {"mopac/mopac2016_dvb_gopt.out", ftype::MOPAC_OUTPUT},
    };
    for (const auto& [file, type] : rows)
        EXPECT_EQ(hub->checkFileFormat(QString::fromStdString(real(file))), type) << file;
}

// A GAMESS-US TD-DFT run prints, after the basis' 70 electrons, the
// 70.0049871 its grid integrates: the electrons are 70, the HOMO orbital 35
// (cclib: homos [34], nbasis 110).
TEST_F(RealOutputs, GamessTddftKeepsItsElectrons)
{
    ASSERT_TRUE(read(real("gamess/gamess2017_dvb_td.out"), ftype::GAMESS_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.mo) << said();
    EXPECT_EQ(orb.get_nbasis(), 110);
    EXPECT_EQ(orb.get_nelec(), 70);
    EXPECT_EQ(orb.homo(), 34);
}

// The excitations of a TD-DFT run as each program prints them: Firefly's
// table of wavelengths (nm) and oscillator strengths (firefly8_dvb_td_cut.out
// is cut from cclib's Firefly 8 dvb_td run: its header, geometry and basis,
// the ground state's energy, the excitation table and the end of the run).
// An optimisation prints a table at each step: the last one is kept.
TEST_F(RealOutputs, TddftExcitationsAreThoseOfTheLastTable)
{
    const std::string path = real("gamess/firefly8_dvb_td_cut.out");
    ASSERT_TRUE(read(path, ftype::GAMESS_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.uv);
    const double nm[] = {220.81, 218.16, 188.04, 174.93, 160.37};
    const double osc[] = {0.0740928, 0.7631668, 0.0, 0.1874340, 0.0};
    ASSERT_EQ(vib.get_nuvFreq(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(vib.get_uvFreq(i), nm[i]) << i;
        EXPECT_DOUBLE_EQ(vib.get_osc_strength(i), osc[i]) << i;
    }

    // The same table printed twice, the first time with other values and
    // one state more, as at an earlier step of an optimisation.
    const std::string text = slurp(path);
    const size_t at = text.find("                             TDDFT EXCITATION ENERGIES");
    const size_t end = text.find("\n\n", at);
    ASSERT_NE(at, std::string::npos);
    std::string earlier = text.substr(at, end - at);
    earlier.replace(earlier.find("220.81"), 6, "230.00");
    earlier += "\n  2AG     0.3000000000    8.1633    188.2502     65842.59     151.88  0.0100000";
    const std::string twice = text.substr(0, at) + earlier + "\n\n" + text.substr(at);
    reset();
    ASSERT_TRUE(read(file("twice.out", twice), ftype::GAMESS_OUTPUT)) << said();
    ASSERT_EQ(vib.get_nuvFreq(), 5);
    EXPECT_DOUBLE_EQ(vib.get_uvFreq(0), 220.81);
}

// A file of two jobs (a TD-DFT single point and then a frequency run, as
// Gaussian writes the steps of a multi-step job one after the other): each
// geometry gets the results printed for it, and a section of the other
// geometry is told, not stored with it.
TEST_F(RealOutputs, GaussianResultsGoWithTheirOwnGeometry)
{
    const std::string td = slurp(real("gaussian/g09_dvb_td.out"));
    const std::string ir = slurp(real("gaussian/g09_dvb_ir.out"));
    const std::string path = file("two_jobs.log", td + ir);

    ASSERT_TRUE(read(path, ftype::GAUSS_OUTPUT, 1)) << said();
    EXPECT_TRUE(hub->qmProps.uv);
    EXPECT_EQ(vib.get_nuvFreq(), 5);
    EXPECT_FALSE(hub->qmProps.ir);
    EXPECT_TRUE(messages_mention("vibrations here belong to another geometry"));

    reset();
    ASSERT_TRUE(read(path, ftype::GAUSS_OUTPUT, 2)) << said();
    EXPECT_TRUE(hub->qmProps.ir);
    EXPECT_DOUBLE_EQ(vib.get_frequency(0), 52.7882);  // the frequency run's lowest mode
    EXPECT_FALSE(hub->qmProps.uv);
    EXPECT_TRUE(messages_mention("excited states here belong to another geometry"));

    // Each job alone reads as before, without a word.
    for (const std::string& text : {td, ir}) {
        reset();
        ASSERT_TRUE(read(file("one_job.log", text), ftype::GAUSS_OUTPUT, 1));
        EXPECT_TRUE(prompts.asked.empty()) << said();
    }
}

// The shieldings of a NICS job: a ghost centre (atomic number 0, "Bq") in
// the orientation table and in the shielding block is left out, and each
// atom gets the shielding of its own centre number. g09_dvb_nmr_cut.log is
// cut from cclib's Gaussian 09 dvb_nmr run (its head, its orientation and
// its shielding block); the ghost is put in front of its centres here.
TEST_F(RealOutputs, GaussianShieldingsFollowTheirCentres)
{
    const std::string path = real("gaussian/g09_dvb_nmr_cut.log");
    ASSERT_TRUE(read(path, ftype::GAUSS_OUTPUT)) << said();
    ASSERT_EQ(vib.get_num_nmr(), 20);
    const std::vector<double> plain = {vib.get_nmr_shift(0), vib.get_nmr_shift(2),
                                       vib.get_nmr_shift(19)};
    EXPECT_DOUBLE_EQ(plain[0], 114.0880);  // the file's centre 1
    EXPECT_DOUBLE_EQ(plain[1], 117.7630);  // centre 3
    EXPECT_DOUBLE_EQ(plain[2], 27.0980);   // centre 20

    // Centre 1 a ghost, the atoms moved to centres 2 to 21.
    std::istringstream in(slurp(path));
    std::string line, text;
    bool table = false;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        int c = 0;
        std::string second;
        const bool numbered = static_cast<bool>(w >> c >> second);
        if (line.find("Standard orientation:") != std::string::npos)
            table = true;
        const bool row = table && numbered && std::isdigit(static_cast<unsigned char>(second[0]));
        const bool shielding = numbered && line.find("Isotropic") != std::string::npos;
        if (row && c == 1)
            text += "      1          0           0        0.000000    0.000000    1.500000\n";
        if (shielding && c == 1)
            text += "      1  Bq   Isotropic =    -9.5000   Anisotropy =    30.0000\n";
        if (row || shielding) {
            const size_t at = line.find(std::to_string(c));
            line.replace(at, std::to_string(c).size(), std::to_string(c + 1));
        }
        if (table && line.find("Rotational constants") != std::string::npos)
            table = false;
        text += line + "\n";
    }
    reset();
    ASSERT_TRUE(read(file("nics.log", text), ftype::GAUSS_OUTPUT)) << said();
    ASSERT_EQ(atom->get_natom(), 20);
    ASSERT_EQ(vib.get_num_nmr(), 20);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(0), plain[0]);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(2), plain[1]);
    EXPECT_DOUBLE_EQ(vib.get_nmr_shift(19), plain[2]);
}

// ADF prints an optimisation's bonding energy once, after its last geometry,
// and a frequency run's modes after its displaced geometries, its own one
// restored last: an earlier geometry gets neither.
TEST_F(RealOutputs, AdfResultsGoWithTheirOwnGeometry)
{
    const struct {
        const char* file;
        int structure;
        bool energy, modes;
    } rows[] = {
        {"adf/adf2007_dvb_gopt.adfout", 1, false, false},
        {"adf/adf2007_dvb_gopt.adfout", 6, true, false},
        {"adf/adf2007_dvb_ir.adfout", 1, false, false},
        {"adf/adf2007_dvb_ir.adfout", 61, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + std::to_string(r.structure));
        reset();
        ASSERT_TRUE(read(real(r.file), ftype::ADF_OUTPUT, r.structure)) << said();
        EXPECT_EQ(hub->qmProps.qmEnergy.has_value(), r.energy);
        if (r.energy) {
            EXPECT_DOUBLE_EQ(*hub->qmProps.qmEnergy, *last_value(real(r.file), "Total Bonding Energy:"));
        }
        EXPECT_EQ(hub->qmProps.ir, r.modes);
        if (r.structure == 1 && std::string(r.file).find("_ir") != std::string::npos) {
            EXPECT_TRUE(messages_mention("the vibrations belong to the file's last geometry"));
        }
    }
}

// GAMESS-US and Firefly results carry the run's title.
TEST_F(RealOutputs, GamessResultsCarryTheRunTitle)
{
    for (const char* file : {"gamess/gamess2017_dvb_sp.out", "gamess/firefly8_dvb_sp.out"}) {
        reset();
        ASSERT_TRUE(read(real(file), ftype::GAMESS_OUTPUT)) << said();
        EXPECT_EQ(atom->get_struct_title(), "divinylbenzene") << file;
    }
}

// A coefficient that fills its whole column runs into the one before it
// ("-1.140494-137.375314"): each is read from its own column. A basis with g
// shells keeps the atoms and says why the orbitals are not stored.
TEST_F(RealOutputs, WideCoefficientsAndBasesBeyondF)
{
    ASSERT_TRUE(read(real("gamess/firefly8_C_bigbasis.out"), ftype::GAMESS_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.mo) << said();
    EXPECT_EQ(orb.get_coef(3, 25), 0.0);
    EXPECT_EQ(orb.get_coef(3, 26), -1.140494);
    EXPECT_EQ(orb.get_coef(3, 27), -137.375314);
    EXPECT_EQ(orb.get_coef(3, 28), 0.0);

    reset();
    ASSERT_TRUE(read(real("gamess/gamess2017_C_bigbasis_head.out"), ftype::GAMESS_OUTPUT));
    ASSERT_EQ(atom->get_natom(), 1);
    EXPECT_EQ(atom->get_atomnum(0), 6);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_TRUE(messages_mention("angular momentum g or higher")) << said();
}

// MOPAC 22 runs (cclib reads neither layout): the printed output and the
// AUX file of the same run give the same atoms, vibrations (the 3N - 6 of
// them, no translations or rotations) with the same intensities, and the
// same orbital energies.
TEST_F(RealOutputs, MopacOutputsAgreeWithTheirAuxFiles)
{
    struct Run {
        std::vector<double> xyz, freq, inten, energy;
        int nbasis = 0;
    };
    auto take = [&](const std::string& name, int type, int structure) {
        reset();
        Run r;
        EXPECT_TRUE(read(real(name), type, structure)) << name << "\n" << said();
        for (int i = 0; i < atom->get_natom(); ++i)
            r.xyz.insert(r.xyz.end(), {atom->get_x(i) - atom->get_x(0), atom->get_y(i) - atom->get_y(0),
                                       atom->get_z(i) - atom->get_z(0)});
        for (int m = 0; m < vib.get_nvib(); ++m) {
            r.freq.push_back(vib.get_frequency(m));
            r.inten.push_back(vib.get_intensity(m));
        }
        if (hub->qmProps.mo)
            for (int j = 0; j < orb.get_nbasis(); ++j)
                r.energy.push_back(orb.get_energy(j));
        r.nbasis = orb.get_nbasis();
        return r;
    };
    // The force job prints one geometry (its force-constant table, headed
    // "... IN CARTESIAN COORDINATES", is none); the optimisation two.
    for (const auto& [name, count] : {std::pair<const char*, int>{"mopac22_hcho_am1_force.out", 1},
                                      {"mopac22_hcho_am1_opt.out", 2}}) {
        StructureNames names(real(std::string("mopac/") + name), ftype::MOPAC_OUTPUT, nullptr, false);
        names.fetch(100, nullptr);
        EXPECT_EQ(names.count(), count) << name;
    }
    const Run fo = take("mopac/mopac22_hcho_am1_force.out", ftype::MOPAC_OUTPUT, 1);
    const Run fa = take("mopac/mopac22_hcho_am1_force.aux", ftype::MOPAC_AUX, 1);
    ASSERT_EQ(fo.xyz.size(), 12u);
    ASSERT_EQ(fa.xyz.size(), 12u);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(fo.xyz[k], fa.xyz[k], 1e-4) << k;  // the AUX file's four decimals
    ASSERT_EQ(fo.freq.size(), 12u);
    ASSERT_EQ(fa.freq.size(), 12u);
    for (size_t m = 0; m < 12; ++m) {
        EXPECT_NEAR(fo.freq[m], fa.freq[m], 0.06) << m;
        EXPECT_NEAR(fo.inten[m], fa.inten[m], 0.02 * fa.inten[m] + 0.05) << m;
        EXPECT_EQ(fa.freq[m] == 0.0, m >= 6) << m;
    }
    EXPECT_NEAR(fa.inten[3], mopac_ir(3.053, vib, 3, *atom, true), 1e-6);  // the C=O stretch

    // The AM1 orbitals of the printed output (MOPAC 22's keyword line and
    // tables) with those of the AUX file.
    const Run oo = take("mopac/mopac22_hcho_am1_opt.out", ftype::MOPAC_OUTPUT, 2);
    EXPECT_FALSE(messages_mention("no orbitals")) << said();
    const Run oa = take("mopac/mopac22_hcho_am1_opt.aux", ftype::MOPAC_AUX, 1);
    ASSERT_EQ(oo.nbasis, 10);
    ASSERT_EQ(oo.energy.size(), 10u);
    ASSERT_EQ(oa.energy.size(), 10u);
    for (size_t j = 0; j < 10; ++j)
        EXPECT_NEAR(oo.energy[j], oa.energy[j], 1e-3) << j;
}

// The overlap of the Slater functions of an AUX file is MOPAC's own, the
// lower triangle of its OVERLAP_MATRIX (13 decimals): s and p functions of
// AM1 (acrolein), and PM7's d functions on titanium, sulfur and chlorine
// (TiCl4; SO2Cl2 bent out of symmetry, with a hydrogen 3.4 Å from a
// chlorine), every pair of a d function with an s, p or d one along bonds
// in every direction. MOPAC's own values stray from the closed forms by up
// to 4e-8 (its p functions of sulfur and chlorine).
TEST_F(RealOutputs, SlaterOverlapIsMopacsOwn)
{
    for (const char* name : {"mopac22_acrolein_am1.aux", "mopac22_ticl4_pm7.aux", "mopac22_so2cl2_pm7.aux"}) {
        SCOPED_TRACE(name);
        reset();
        ASSERT_TRUE(read(real(std::string("mopac/") + name), ftype::MOPAC_AUX)) << said();
        const int n = orb.get_nslater();
        ASSERT_GT(n, 0);
        std::ifstream in(real(std::string("mopac/") + name));
        std::string line;
        while (std::getline(in, line) && line.find("OVERLAP_MATRIX") == std::string::npos) {
        }
        std::getline(in, line);  // "#  Lower half triangle only"
        std::vector<double> file;
        double v;
        while (file.size() < static_cast<size_t>(n * (n + 1) / 2) && in >> v)
            file.push_back(v);
        ASSERT_EQ(file.size(), static_cast<size_t>(n * (n + 1) / 2));
        const std::vector<double> s = orb.slater_overlap();
        ASSERT_EQ(s.size(), static_cast<size_t>(n) * n);
        double worst = 0.0;
        for (int i = 0, k = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j, ++k) {
                worst = std::max(worst, std::fabs(s[i * n + j] - file[k]));
                EXPECT_EQ(s[i * n + j], s[j * n + i]);
            }
        EXPECT_LT(worst, 1e-7);
    }
}

// A MOPAC 22 AM1 run of acrolein with VECTORS and AUX: the orbitals of the
// printed output are those of the AUX file at every point of a grid, and the
// occupied ones hold the 22 valence electrons.
TEST_F(RealOutputs, MopacOutputOrbitalsAreThoseOfTheAuxFile)
{
    auto values = [&](const std::string& name, int type, std::vector<int>& mos) {
        reset();
        EXPECT_TRUE(read(real(name), type)) << said();
        EXPECT_TRUE(hub->qmProps.mo) << name << "\n" << said();
        std::vector<double> v;
        // The orbitals the AUX file gives (it may leave out the first).
        if (mos.empty())
            for (int m = 0; m < orb.get_nbasis(); ++m) {
                bool given = false;
                for (int k = 0; k < orb.get_nbasis(); ++k)
                    given = given || orb.get_coef(m, k) != 0.0;
                if (given)
                    mos.push_back(m);
            }
        // A grid over the molecule and points near each atom, where the
        // orbitals take their largest values.
        std::vector<std::array<double, 3>> at;
        for (double x = -3.0; x <= 3.0; x += 0.5)
            for (double y = -3.0; y <= 3.0; y += 0.5)
                for (double z = -2.0; z <= 2.0; z += 0.5)
                    at.push_back({x, y, z});
        for (int i = 0; i < atom->get_natom(); ++i)
            for (double d : {-0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6})
                for (int a = 0; a < 3; ++a) {
                    std::array<double, 3> p = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
                    p[a] += d;
                    at.push_back(p);
                }
        for (int m : mos) {
            orb.set_MO(m);
            for (const auto& p : at)
                v.push_back(orb.orbital_value(p[0], p[1], p[2]));
        }
        return v;
    };
    std::vector<int> mos;
    const std::vector<double> aux = values("mopac/mopac22_acrolein_am1.aux", ftype::MOPAC_AUX, mos);
    ASSERT_GE(mos.size(), 19u);
    const std::vector<double> out = values("mopac/mopac22_acrolein_am1.out", ftype::MOPAC_OUTPUT, mos);
    ASSERT_EQ(out.size(), aux.size());
    const size_t per = aux.size() / mos.size();
    for (size_t k = 0; k < mos.size(); ++k) {
        double largest = 0.0, worst = 0.0;
        for (size_t p = k * per; p < (k + 1) * per; ++p) {
            largest = std::max(largest, std::fabs(aux[p]));
            // An orbital's sign is free.
            worst = std::max(worst, std::min(std::fabs(out[p] - aux[p]), std::fabs(out[p] + aux[p])));
        }
        // The output prints coefficients and coordinates with four
        // decimals (the AUX file here thirteen): that rounding alone moves
        // a coefficient by up to 1e-4 after the transformation.
        EXPECT_LT(worst, 3e-4 * largest) << "orbital " << mos[k] + 1;
    }
    // The density of the output's orbitals integrates to the valence electrons.
    ASSERT_EQ(orb.get_nelec(), 22);
    double electrons = 0.0;
    for (int m = 0; m < 11; ++m)
        electrons += 2.0 * norm_on_grid(m, 0.08);
    EXPECT_NEAR(electrons, 22.0, 0.005 * 22.0);
}

// MOPAC 22 prints orbitals 3 to 18 of acrolein's 20 without ALLVECS (here
// with VECTORS LARGE, as the MOPAC dialog writes): those are read, the same
// as from the run that prints them all, and the set is marked incomplete.
TEST_F(RealOutputs, MopacOutputWithTheFrontierOrbitalsOnly)
{
    ASSERT_TRUE(read(real("mopac/mopac22_acrolein_am1.out"), ftype::MOPAC_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.mo);
    EXPECT_TRUE(orb.get_completeMO());
    std::vector<std::vector<double>> all(20, std::vector<double>(20));
    for (int m = 0; m < 20; ++m)
        for (int k = 0; k < 20; ++k)
            all[m][k] = orb.get_coef(m, k);
    reset();
    ASSERT_TRUE(read(real("mopac/mopac22_acrolein_am1_frontier.out"), ftype::MOPAC_OUTPUT)) << said();
    ASSERT_TRUE(hub->qmProps.mo) << said();
    EXPECT_TRUE(prompts.asked.empty()) << said();
    EXPECT_FALSE(orb.get_completeMO());
    for (int m = 0; m < 20; ++m)
        for (int k = 0; k < 20; ++k)
            EXPECT_NEAR(orb.get_coef(m, k), m >= 2 && m < 18 ? all[m][k] : 0.0, 1e-12) << m << " " << k;
}

// A MOPAC 22 AM1 UHF run of the methyl radical with VECTORS ALLVECS and
// AUX prints an ALPHA and a BETA set: both are read, their energies those of
// the AUX file (printed with three decimals), their coefficients, brought
// back to MOPAC's orthogonalised basis through the square root of the Slater
// functions' overlap, those of the AUX file (printed with four; an orbital's
// sign is free), and the electrons split as the AUX file's occupancies do.
// Without its BETA set the job stores no orbitals and says so.
TEST_F(RealOutputs, MopacUhfOutputReadsTheAlphaAndBetaSetsOfTheAuxFile)
{
    const std::string base = real("mopac/mopac22_ch3_am1_uhf_vectors");
    reset();
    ASSERT_TRUE(read(base + ".out", ftype::MOPAC_OUTPUT, 2)) << said();
    ASSERT_TRUE(hub->qmProps.mo) << said();
    EXPECT_TRUE(prompts.asked.empty()) << said();
    const int n = 7;
    ASSERT_EQ(orb.get_nbasis(), n);
    ASSERT_EQ(orb.get_nslater(), n);
    EXPECT_TRUE(orb.get_completeMO());
    std::vector<double> s = orb.slater_overlap();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(Eigen::Map<Eigen::MatrixXd>(s.data(), n, n));
    const Eigen::MatrixXd half =
        es.eigenvectors() * es.eigenvalues().cwiseSqrt().asDiagonal() * es.eigenvectors().transpose();
    const struct Spin {
        const char* name;
        bool alpha;
    } spins[] = {{"ALPHA", true}, {"BETA", false}};
    int electrons[2] = {0, 0};
    for (const Spin& sp : spins) {
        SCOPED_TRACE(sp.name);
        const std::string tag = sp.name;
        const std::vector<double> e = aux_block(base + ".aux", tag + "_EIGENVALUES", 0);
        const std::vector<double> w = aux_block(base + ".aux", tag + "_EIGENVECTORS", 0);
        const std::vector<double> occ = aux_block(base + ".aux", tag + "_MOLECULAR_ORBITAL_OCCUPANCIES", 0);
        ASSERT_EQ(e.size(), static_cast<size_t>(n));
        ASSERT_EQ(w.size(), static_cast<size_t>(n * n));
        ASSERT_EQ(occ.size(), static_cast<size_t>(n));
        for (double o : occ)
            electrons[sp.alpha ? 0 : 1] += static_cast<int>(o);
        ASSERT_EQ(orb.beta_energies().size(), static_cast<size_t>(n));
        Eigen::MatrixXd c(n, n);
        for (int m = 0; m < n; ++m) {
            EXPECT_NEAR(sp.alpha ? orb.get_energy(m) : orb.beta_energies()[m], e[m], 5.1e-4) << "orbital " << m + 1;
            for (int k = 0; k < n; ++k)
                c(m, k) = sp.alpha ? orb.get_acoef(m, k) : orb.get_bcoef(m, k);
        }
        const Eigen::MatrixXd printed = c * half;
        for (int m = 0; m < n; ++m) {
            const double sign = printed.row(m).dot(Eigen::Map<const Eigen::VectorXd>(&w[m * n], n)) < 0.0 ? -1.0 : 1.0;
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(sign * printed(m, k), w[m * n + k], 1.5e-4) << "orbital " << m + 1 << " function " << k + 1;
        }
    }
    EXPECT_EQ(orb.get_naelec(), electrons[0]);
    EXPECT_EQ(orb.get_nbelec(), electrons[1]);
    EXPECT_EQ(orb.get_nelec(), electrons[0] + electrons[1]);
    EXPECT_EQ(orb.homo(), electrons[0] - 1);
    // The one set the evaluator shows is the alpha set.
    for (int m = 0; m < n; ++m)
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(orb.get_coef(m, k), orb.get_acoef(m, k));

    // The BETA set taken out: no orbitals, and the message names the ALPHA
    // set's title line.
    std::string text = slurp(base + ".out");
    const size_t from = text.find("BETA EIGENVECTORS");
    const size_t to = text.find("NET ATOMIC CHARGES");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    text.erase(from, to - from);
    reset();
    ASSERT_TRUE(read(file("alpha_only.out", text), ftype::MOPAC_OUTPUT, 2)) << said();
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), 0);
    EXPECT_TRUE(messages_mention("line 131: the ALPHA EIGENVECTORS set of this UHF job has no BETA "
                                 "EIGENVECTORS set with it; no orbitals stored"))
        << said();
    EXPECT_TRUE(hub->qmProps.heatFormation.has_value());
}

// The AUX files of MOPAC 22 AM1 UHF runs, the methyl radical (a doublet)
// and O2 (a triplet), with VECTORS ALLVECS: the ALPHA_ and BETA_ sets are
// both read, their energies those of the file, their coefficients, brought
// back to MOPAC's orthogonalised basis through the square root of the
// file's own OVERLAP_MATRIX, those of the file, and the electrons split as
// its occupancies do; the printed output of the same run gives the same
// orbitals (with three decimals for the energies, four for the
// coefficients; an orbital's sign is free).
TEST_F(RealOutputs, MopacUhfAuxFileReadsTheAlphaAndBetaSets)
{
    for (const char* name : {"mopac22_ch3_am1_uhf_vectors", "mopac22_o2_am1_uhf_triplet"}) {
        SCOPED_TRACE(name);
        const std::string base = real(std::string("mopac/") + name);
        reset();
        ASSERT_TRUE(read(base + ".aux", ftype::MOPAC_AUX)) << said();
        ASSERT_TRUE(hub->qmProps.mo) << said();
        EXPECT_TRUE(prompts.asked.empty()) << said();
        // The overlap's lower triangle, under a '#' comment line.
        std::vector<double> tri;
        {
            std::istringstream in(slurp(base + ".aux"));
            std::string line;
            while (std::getline(in, line) && line.find(" OVERLAP_MATRIX[") != 0) {
            }
            const size_t k = std::stoul(line.substr(line.find('[') + 1));
            while (tri.size() < k && std::getline(in, line)) {
                if (line.find('#') != std::string::npos)
                    continue;
                std::istringstream w(line);
                double x;
                while (w >> x)
                    tri.push_back(x);
            }
        }
        int n = 0;
        while (static_cast<size_t>(n * (n + 1) / 2) < tri.size())
            ++n;
        ASSERT_EQ(static_cast<size_t>(n * (n + 1) / 2), tri.size());
        ASSERT_EQ(orb.get_nbasis(), n);
        EXPECT_TRUE(orb.get_completeMO());
        Eigen::MatrixXd s(n, n);
        for (int i = 0, k = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j, ++k)
                s(i, j) = s(j, i) = tri[k];
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(s);
        const Eigen::MatrixXd half =
            es.eigenvectors() * es.eigenvalues().cwiseSqrt().asDiagonal() * es.eigenvectors().transpose();
        int electrons[2] = {0, 0};
        Eigen::MatrixXd aux[2];
        std::vector<double> auxEnergy[2];
        for (int spin = 0; spin < 2; ++spin) {
            const std::string tag = spin == 0 ? "ALPHA" : "BETA";
            SCOPED_TRACE(tag);
            const std::vector<double> e = aux_block(base + ".aux", tag + "_EIGENVALUES", 0);
            const std::vector<double> w = aux_block(base + ".aux", tag + "_EIGENVECTORS", 0);
            const std::vector<double> occ = aux_block(base + ".aux", tag + "_MOLECULAR_ORBITAL_OCCUPANCIES", 0);
            ASSERT_EQ(e.size(), static_cast<size_t>(n));
            ASSERT_EQ(w.size(), static_cast<size_t>(n * n));
            ASSERT_EQ(occ.size(), static_cast<size_t>(n));
            for (double o : occ)
                electrons[spin] += static_cast<int>(o);
            ASSERT_EQ(orb.beta_energies().size(), static_cast<size_t>(n));
            aux[spin].resize(n, n);
            for (int m = 0; m < n; ++m) {
                auxEnergy[spin].push_back(spin == 0 ? orb.get_energy(m) : orb.beta_energies()[m]);
                EXPECT_NEAR(auxEnergy[spin][m], e[m], 1e-9) << "orbital " << m + 1;
                for (int k = 0; k < n; ++k)
                    aux[spin](m, k) = spin == 0 ? orb.get_acoef(m, k) : orb.get_bcoef(m, k);
            }
            const Eigen::MatrixXd printed = aux[spin] * half;
            for (int m = 0; m < n; ++m)
                for (int k = 0; k < n; ++k)
                    EXPECT_NEAR(printed(m, k), w[m * n + k], 1e-9) << "orbital " << m + 1 << " function " << k + 1;
        }
        EXPECT_NE(electrons[0], electrons[1]);
        EXPECT_EQ(orb.get_naelec(), electrons[0]);
        EXPECT_EQ(orb.get_nbelec(), electrons[1]);
        EXPECT_EQ(orb.get_nelec(), electrons[0] + electrons[1]);
        EXPECT_EQ(orb.homo(), electrons[0] - 1);
        // The one set the evaluator shows is the alpha set.
        for (int m = 0; m < n; ++m)
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(orb.get_coef(m, k), orb.get_acoef(m, k));

        reset();
        ASSERT_TRUE(read(base + ".out", ftype::MOPAC_OUTPUT, 2)) << said();
        ASSERT_TRUE(hub->qmProps.mo) << said();
        ASSERT_EQ(orb.get_nbasis(), n);
        EXPECT_EQ(orb.get_naelec(), electrons[0]);
        EXPECT_EQ(orb.get_nbelec(), electrons[1]);
        for (int spin = 0; spin < 2; ++spin)
            for (int m = 0; m < n; ++m) {
                EXPECT_NEAR(spin == 0 ? orb.get_energy(m) : orb.beta_energies()[m], auxEnergy[spin][m], 5.1e-4)
                    << "spin " << spin << " orbital " << m + 1;
                double same = 0.0, flipped = 0.0;
                for (int k = 0; k < n; ++k) {
                    const double c = spin == 0 ? orb.get_acoef(m, k) : orb.get_bcoef(m, k);
                    same = std::max(same, std::fabs(c - aux[spin](m, k)));
                    flipped = std::max(flipped, std::fabs(c + aux[spin](m, k)));
                }
                EXPECT_LT(std::min(same, flipped), 3e-4) << "spin " << spin << " orbital " << m + 1;
            }
    }
}

// A UHF AUX file with one of its two sets taken out stores no orbitals and
// names the line of the set left, the atoms and heat still read.
TEST_F(RealOutputs, MopacUhfAuxSetWithoutItsPartnerStoresNoOrbitals)
{
    const std::string all = slurp(real("mopac/mopac22_ch3_am1_uhf_vectors.aux"));
    const struct Case {
        const char* cutFrom;
        const char* cutTo;
        const char* left;
        const char* missing;
    } cases[] = {
        {" SET_OF_BETA_MOS", " ALPHA_DENSITY_MATRIX", "ALPHA_EIGENVECTORS", "BETA_EIGENVECTORS"},
        {" SET_OF_ALPHA_MOS", " SET_OF_BETA_MOS", "BETA_EIGENVECTORS", "ALPHA_EIGENVECTORS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::string text = all;
        const size_t from = text.find(c.cutFrom), to = text.find(c.cutTo);
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        ASSERT_LT(from, to);
        text.erase(from, to - from);
        const size_t at = text.find(std::string(" ") + c.left + "[");
        ASSERT_NE(at, std::string::npos);
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
        reset();
        ASSERT_TRUE(read(file("one_set.aux", text), ftype::MOPAC_AUX)) << said();
        EXPECT_FALSE(hub->qmProps.mo);
        EXPECT_EQ(orb.get_nbasis(), 0);
        EXPECT_EQ(atom->get_natom(), 4);
        EXPECT_TRUE(hub->qmProps.heatFormation.has_value());
        const std::string want = "line " + std::to_string(line) + ": the " + c.left +
                                 " block of this UHF job has no " + c.missing +
                                 " block with it; no orbitals stored";
        EXPECT_TRUE(messages_mention(want.c_str())) << said();
    }
}

// MOPAC 22 runs of ions, an open shell, d functions and a molecule in no
// particular frame, and a MOPAC 2014 optimisation: the net atomic charges,
// dipole and heat of formation read from the printed output are MOPAC's
// own of the AUX file of the same run (the charges printed to six decimals
// and the heat to five, the AUX file to more; the 2014 AUX file's charges
// to five decimals and its heat to four), and the charges add up to the
// molecule's charge.
TEST_F(RealOutputs, MopacOutputChargesAndDipoleAreThoseOfTheAuxFile)
{
    const struct Case {
        const char* file;  // under mopac/, its AUX file beside it
        int structure;
        int job;           // of the AUX file
        double charge;     // the molecule's
        double within;     // of the AUX file's charges
        double heatWithin; // of its heat of formation
    } cases[] = {
        {"mopac22_nh4_pm7_cation", 2, 0, 1.0, 5.1e-7, 5.1e-6},
        {"mopac22_oh_pm6_anion", 2, 0, -1.0, 5.1e-7, 5.1e-6},
        {"mopac22_ch3_am1_uhf", 2, 0, 0.0, 5.1e-7, 5.1e-6},
        {"mopac22_ticl4_pm7_1scf", 2, 0, 0.0, 5.1e-7, 5.1e-6},
        {"mopac22_hcho_am1_turned_opt_force", 2, 0, 0.0, 5.1e-7, 5.1e-6},
        {"h2o", 2, 0, 0.0, 5.1e-6, 5.1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset();
        const std::string base = real(std::string("mopac/") + c.file);
        ASSERT_TRUE(read(base + ".out", ftype::MOPAC_OUTPUT, c.structure)) << said();
        EXPECT_FALSE(messages_mention("charges")) << said();
        const std::vector<double> q = aux_block(base + ".aux", "ATOM_CHARGES", c.job);
        ASSERT_EQ(static_cast<int>(q.size()), atom->get_natom());
        double sum = 0.0;
        for (int i = 0; i < atom->get_natom(); ++i) {
            EXPECT_NEAR(atom->get_charge(i), q[i], c.within) << "atom " << i + 1;
            sum += atom->get_charge(i);
        }
        EXPECT_NEAR(sum, c.charge, 1e-5);
        const std::vector<double> heat = aux_block(base + ".aux", "HEAT_OF_FORMATION", c.job);
        ASSERT_EQ(heat.size(), 1u);
        ASSERT_TRUE(hub->qmProps.heatFormation.has_value());
        EXPECT_NEAR(*hub->qmProps.heatFormation, heat[0], c.heatWithin);
        const std::vector<double> dip = aux_block(base + ".aux", "DIP_VEC", c.job);
        const std::vector<double> total = aux_block(base + ".aux", "DIPOLE", c.job);
        ASSERT_EQ(dip.size(), 3u);
        ASSERT_EQ(total.size(), 1u);
        ASSERT_TRUE(hub->qmProps.dipole && hub->qmProps.dipX && hub->qmProps.dipY && hub->qmProps.dipZ);
        EXPECT_NEAR(*hub->qmProps.dipole, total[0], 5.1e-4);
        EXPECT_NEAR(*hub->qmProps.dipX, dip[0], 5.1e-4);
        EXPECT_NEAR(*hub->qmProps.dipY, dip[1], 5.1e-4);
        EXPECT_NEAR(*hub->qmProps.dipZ, dip[2], 5.1e-4);
    }
}

// A job prints its results for its final geometry. Of an optimisation (of
// NH4+, of water by MOPAC 2014, of formaldehyde followed by a FORCE job in
// the same file) the input geometry gets no heat of formation, charges,
// dipole or vibrations, and the message names the structure that has them;
// of a 1SCF job (OH-) the input geometry is the final one and gets them.
TEST_F(RealOutputs, MopacResultsGoWithTheirJobsFinalGeometry)
{
    const struct Case {
        const char* file;  // under mopac/
        int structure;
        bool results;      // heat of formation, dipole and charges
        bool ir;
        const char* said;  // a message that must be given, or ""
    } cases[] = {
        {"mopac22_nh4_pm7_cation.out", 1, false, false, "line 40: this structure is the input geometry of its job"},
        {"mopac22_nh4_pm7_cation.out", 2, true, false, ""},
        {"mopac22_oh_pm6_anion.out", 1, true, false, ""},
        {"mopac22_oh_pm6_anion.out", 2, true, false, ""},
        {"h2o.out", 1, false, false, "its final geometry, structure 2 (line 162)"},
        {"h2o.out", 2, true, false, ""},
        {"mopac22_hcho_am1_turned_opt_force.out", 1, false, false, "structure 2 (line 124)"},
        {"mopac22_hcho_am1_turned_opt_force.out", 2, true, false, "prints no normal-coordinate analysis"},
        {"mopac22_hcho_am1_turned_opt_force.out", 3, false, true, "prints no net atomic charges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.structure));
        reset();
        vib.initFreqData();
        ASSERT_TRUE(read(real(std::string("mopac/") + c.file), ftype::MOPAC_OUTPUT, c.structure)) << said();
        EXPECT_EQ(hub->qmProps.dipole.has_value(), c.results);
        EXPECT_EQ(hub->qmProps.heatFormation.has_value(), c.results || c.ir);
        EXPECT_EQ(hub->qmProps.ir, c.ir);
        EXPECT_EQ(vib.get_nvib() > 0, c.ir);
        bool charged = false;
        for (int i = 0; i < atom->get_natom(); ++i)
            charged = charged || atom->get_charge(i) != 0.0;
        EXPECT_EQ(charged, c.results);
        if (*c.said)
            EXPECT_TRUE(messages_mention(c.said)) << said();
        else
            EXPECT_TRUE(prompts.asked.empty()) << said();
    }
}

// A FORCE job prints its normal modes in the frame of its "ORIENTATION OF
// MOLECULE IN FORCE CALCULATION" (formaldehyde turned to its axes of
// inertia), not in that of the geometry it lists: read with that geometry,
// the modes are turned onto it. Measured in the molecule's own frame (along
// C=O, in the plane, out of it), each mode's unit displacements are those
// of the AUX file's mass-weighted NORMAL_MODES over its ORIENTATION_ATOM_X.
// An orientation table that does not hold the geometry's atoms gives no
// vibrations and says so.
TEST_F(RealOutputs, MopacForceModesAreTurnedOntoTheGeometry)
{
    using V = Eigen::Vector3d;
    // The unit displacements of a mode over the molecule's own axes.
    auto own_frame = [](const std::vector<V>& at, std::vector<V> d) {
        const V u1 = (at[1] - at[0]).normalized();
        const V u3 = u1.cross(at[2] - at[0]).normalized();
        const V u2 = u3.cross(u1);
        double norm = 0.0;
        for (const V& x : d)
            norm += x.squaredNorm();
        for (V& x : d)
            x = V(u1.dot(x), u2.dot(x), u3.dot(x)) / std::sqrt(norm);
        return d;
    };
    const std::string base = real("mopac/mopac22_hcho_am1_turned_opt_force");
    const std::vector<double> ox = aux_block(base + ".aux", "ORIENTATION_ATOM_X", 0);
    const std::vector<double> mass = aux_block(base + ".aux", "ISOTOPIC_MASSES", 0);
    const std::vector<double> modes = aux_block(base + ".aux", "NORMAL_MODES", 0);
    ASSERT_EQ(ox.size(), 12u);
    ASSERT_EQ(mass.size(), 4u);
    ASSERT_EQ(modes.size(), 144u);
    std::vector<V> oriented;
    for (int i = 0; i < 4; ++i)
        oriented.emplace_back(ox[3 * i], ox[3 * i + 1], ox[3 * i + 2]);

    reset();
    vib.initFreqData();
    ASSERT_TRUE(read(base + ".out", ftype::MOPAC_OUTPUT, 3)) << said();
    ASSERT_TRUE(hub->qmProps.ir);
    std::vector<V> at;
    for (int i = 0; i < 4; ++i)
        at.emplace_back(atom->get_x(i), atom->get_y(i), atom->get_z(i));
    // The geometry read is not in the orientation's frame.
    ASSERT_GT(std::fabs((at[1] - at[0]).normalized().x()), 0.0);
    ASSERT_LT(std::fabs((at[1] - at[0]).normalized().x()), 0.5);
    for (int m = 0; m < 6; ++m) {
        SCOPED_TRACE("mode " + std::to_string(m + 1));
        std::vector<V> read, aux;
        for (int i = 0; i < 4; ++i) {
            read.emplace_back(vib.get_normal_mode(m, 3 * i), vib.get_normal_mode(m, 3 * i + 1),
                              vib.get_normal_mode(m, 3 * i + 2));
            aux.push_back(V(modes[12 * m + 3 * i], modes[12 * m + 3 * i + 1], modes[12 * m + 3 * i + 2]) /
                          std::sqrt(mass[i]));
        }
        read = own_frame(at, read);
        aux = own_frame(oriented, aux);
        // A mode's sign is the program's choice.
        const double sign = read[0].dot(aux[0]) + read[1].dot(aux[1]) < 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(read[i][c], sign * aux[i][c], 2e-3) << "atom " << i + 1 << " axis " << c;
    }

    // The orientation's second atom moved: the table is no longer the
    // geometry's, and no vibrations are stored.
    std::string text = slurp(base + ".out");
    const size_t table = text.find("ORIENTATION OF MOLECULE IN FORCE CALCULATION");
    ASSERT_NE(table, std::string::npos);
    const size_t row = text.find("0.6131", table);
    ASSERT_NE(row, std::string::npos);
    text.replace(row, 6, "0.7131");
    reset();
    vib.initFreqData();
    ASSERT_TRUE(read(file("moved.out", text), ftype::MOPAC_OUTPUT, 3)) << said();
    EXPECT_FALSE(hub->qmProps.ir);
    EXPECT_EQ(vib.get_nvib(), 0);
    EXPECT_TRUE(messages_mention("line 256: the orientation of the force calculation does not hold")) << said();
    EXPECT_TRUE(hub->qmProps.heatFormation.has_value());
}

// A FORCE job with LARGE prints the eigenvectors of its force matrix under
// the title of a set of orbitals ("EIGENVECTORS"): they are no orbitals,
// and the job (which asks for VECTORS but prints none) gets its vibrations
// and no orbitals, without a message about a set of orbitals cut short.
TEST_F(RealOutputs, MopacForceMatrixEigenvectorsAreNoOrbitals)
{
    reset();
    vib.initFreqData();
    ASSERT_TRUE(read(real("mopac/mopac22_hcho_am1_vectors_force_large.out"), ftype::MOPAC_OUTPUT)) << said();
    EXPECT_TRUE(hub->qmProps.ir);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), 0);
    EXPECT_FALSE(messages_mention("EIGENVECTORS")) << said();
    EXPECT_NEAR(vib.get_frequency(3), 2052.5003, 0.06);  // the C=O stretch, the file's FREQ(I) row
}

// A net-charge table that is not one row of each atom (a row's charge lost,
// a row of another element, a row missing, the column heading gone) gives
// no charges, none of them zero in their place, and no dipole; the message
// names the line and the row. The rest of the job is read.
TEST_F(RealOutputs, MopacChargeTableThatCannotBeRead)
{
    const std::string whole = slurp(real("mopac/mopac22_ticl4_pm7_1scf.out"));
    const size_t table = whole.find("NET ATOMIC CHARGES");
    ASSERT_NE(table, std::string::npos);
    const struct Case {
        const char* from;  // the first text after the table's title made into `to`
        const char* to;
        const char* said;
    } cases[] = {
        {"0.261530", "   ",
         "line 140: row 1 of the net atomic charges is not the number, symbol and charge of atom 1 (Ti)"},
        {"    3         Cl", "    3         Br", "line 142: row 3 of the net atomic charges"},
        {"    5         Cl          -0.065382        7.0654     1.98444     5.08009     0.00085\n", "",
         "line 144: row 5 of the net atomic charges"},
        {"ATOM NO.", "ATOM", "line 139: the net atomic charges have no column heading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string text = whole;
        const size_t at = text.find(c.from, table);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        reset();
        ASSERT_TRUE(read(file("bad.out", text), ftype::MOPAC_OUTPUT, 2)) << said();
        ASSERT_EQ(atom->get_natom(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(atom->get_charge(i), 0.0) << i;
        EXPECT_FALSE(hub->qmProps.dipole.has_value());
        EXPECT_TRUE(messages_mention(c.said)) << said();
        EXPECT_TRUE(messages_mention("no charges stored")) << said();
        EXPECT_TRUE(hub->qmProps.heatFormation.has_value());
    }
}

// Five MOPAC 22 PM7 frequency runs: the IR intensities of the printed
// output and of the AUX file equal those from MOPAC's own dipoles along each
// normal coordinate (ir_reference.txt, see make_ir_reference.py); so do
// those of the printed output of the same job without LARGE.
TEST_F(RealOutputs, MopacIntensitiesAreThoseOfMopacsDipoles)
{
    std::map<std::string, std::vector<std::pair<double, double>>> ref;  // frequency, intensity
    std::ifstream in(real("mopac/ir/ir_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream w(line);
        std::string name;
        int mode;
        double f, i;
        ASSERT_TRUE(static_cast<bool>(w >> name >> mode >> f >> i)) << line;
        ref[name].push_back({f, i});
    }
    ASSERT_EQ(ref.size(), 5u);
    for (const auto& [name, modes] : ref) {
        for (const auto& [suffix, type] : {std::pair<const char*, int>{".out", ftype::MOPAC_OUTPUT},
                                          {".aux", ftype::MOPAC_AUX}}) {
            SCOPED_TRACE(name + suffix);
            reset();
            ASSERT_TRUE(read(real("mopac/ir/" + name + suffix), type)) << said();
            ASSERT_TRUE(hub->qmProps.ir);
            for (size_t m = 0; m < modes.size(); ++m) {
                EXPECT_NEAR(vib.get_frequency(static_cast<int>(m)), modes[m].first, 0.06) << m;
                // Two per cent, and the last printed digit of a small dipole.
                EXPECT_NEAR(vib.get_intensity(static_cast<int>(m)), modes[m].second,
                            0.02 * modes[m].second + 0.05)
                    << "mode " << m + 1;
            }
        }
    }
    // The same FORCE jobs of ammonia and acetonitrile without LARGE, which
    // describe one mode of each degenerate (E) pair only: the other mode of
    // the pair has the same intensity, not none.
    for (const char* name : {"ammonia", "acetonitrile"}) {
        SCOPED_TRACE(std::string(name) + " without LARGE");
        const auto& modes = ref[name];
        reset();
        vib.initFreqData();
        ASSERT_TRUE(read(real("mopac/ir/" + std::string(name) + "_without_large.out"), ftype::MOPAC_OUTPUT))
            << said();
        ASSERT_TRUE(hub->qmProps.ir);
        for (size_t m = 0; m < modes.size(); ++m) {
            EXPECT_NEAR(vib.get_frequency(static_cast<int>(m)), modes[m].first, 0.06) << m;
            EXPECT_NEAR(vib.get_intensity(static_cast<int>(m)), modes[m].second, 0.02 * modes[m].second + 0.05)
                << "mode " << m + 1;
        }
    }
}

// A transition-dipole line that lost its value (the label run into other
// text) gives that mode no intensity and leaves the other modes as they are.
TEST_F(RealOutputs, MopacDipoleLineWithoutItsValue)
{
    const std::string text = slurp(real("mopac/mopac22_hcho_am1_force.out"));
    auto modes = [&](const std::string& name, const std::string& body) {
        reset();
        EXPECT_TRUE(read(file(name, body), ftype::MOPAC_OUTPUT, 1)) << said();
        std::vector<std::pair<double, double>> m;
        for (int k = 0; k < vib.get_nvib(); ++k)
            m.emplace_back(vib.get_frequency(k), vib.get_intensity(k));
        return m;
    };
    const auto whole = modes("whole.out", text);
    ASSERT_EQ(whole.size(), 12u);
    for (const char* label : {"TRANSITION DIPOLE", "TRANSITION DIPOLE0000"}) {
        SCOPED_TRACE(label);
        std::string cut = text;
        const size_t at = cut.find("TRANSITION DIPOLE   3.0531");
        ASSERT_NE(at, std::string::npos);
        cut.replace(at, cut.find('\n', at) - at, label);
        const auto m = modes("cut.out", cut);
        ASSERT_EQ(m.size(), whole.size());
        int zeroed = 0;
        for (size_t k = 0; k < m.size(); ++k) {
            EXPECT_EQ(m[k].first, whole[k].first) << k;
            if (m[k].second != whole[k].second) {
                EXPECT_EQ(m[k].second, 0.0) << k;
                ++zeroed;
            }
        }
        EXPECT_EQ(zeroed, 1);
    }
}

// Divinylbenzene from a real GAMESS run (C2h, its basis listed for the
// symmetry-unique atoms) with its last pair of H made ghosts (nuclear charge
// 0): the structure holds the 18 other atoms, and every orbital keeps the
// ghosts' basis functions at their places, so it has the values of the run
// as printed at points around all 20 centres, also after the atoms move.
TEST_F(RealOutputs, GamessGhostAtomsKeepTheirBasisFunctions)
{
    const std::string name = "gamess/gamess2017_dvb_sp.out";
    std::string ghosted = slurp(real(name));
    for (const char* row : {" H           1.0    -9.3199827904", " H           1.0     9.3199827904"}) {
        const size_t at = ghosted.find(row);
        ASSERT_NE(at, std::string::npos) << row;
        ghosted.replace(at + 13, 3, "0.0");
    }
    ASSERT_TRUE(read(real(name), ftype::GAMESS_OUTPUT)) << said();
    ASSERT_EQ(atom->get_natom(), 20);
    ASSERT_TRUE(hub->qmProps.mo);
    const int nbasis = orb.get_nbasis(), nmo = orb.get_norb();
    std::vector<std::array<double, 3>> at, points;
    for (int i = 0; i < 20; ++i)
        at.push_back({atom->get_x(i), atom->get_y(i), atom->get_z(i)});
    for (const auto& c : at)
        for (const std::array<double, 3> d : {std::array<double, 3>{0.0, 0.0, 0.0}, {0.3, -0.2, 0.1},
                                              {-0.5, 0.4, 0.6}})
            points.push_back({c[0] + d[0], c[1] + d[1], c[2] + d[2]});
    auto values = [&](const std::array<double, 3>& shift) {
        std::vector<double> v;
        for (int m = 0; m < nmo; ++m) {
            orb.set_MO(m);
            for (const auto& p : points)
                v.push_back(orb.compute_gauss_value(p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]));
        }
        return v;
    };
    const std::vector<double> whole = values({0.0, 0.0, 0.0});
    double largest = 0.0;
    for (double v : whole)
        largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.1);

    reset();
    ASSERT_TRUE(read(file("ghost.out", ghosted), ftype::GAMESS_OUTPUT)) << said();
    EXPECT_TRUE(messages_mention("ghost"));
    EXPECT_FALSE(messages_mention("no orbitals")) << said();
    ASSERT_EQ(atom->get_natom(), 18);
    ASSERT_TRUE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), nbasis);
    ASSERT_EQ(orb.get_norb(), nmo);
    // The reading moves the atoms as one (its centring).
    const std::array<double, 3> shift = {atom->get_x(0) - at[0][0], atom->get_y(0) - at[0][1],
                                         atom->get_z(0) - at[0][2]};
    for (int i = 1; i < 18; ++i) {
        EXPECT_NEAR(atom->get_x(i) - at[i][0], shift[0], 1e-9);
        EXPECT_NEAR(atom->get_y(i) - at[i][1], shift[1], 1e-9);
        EXPECT_NEAR(atom->get_z(i) - at[i][2], shift[2], 1e-9);
    }
    const std::vector<double> ghost = values(shift);
    ASSERT_EQ(ghost.size(), whole.size());
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_NEAR(ghost[k], whole[k], 1e-9 * largest) << k;
    // The ghosts' functions go with the atoms they were read with.
    for (int i = 0; i < 18; ++i)
        atom->set_x(i, atom->get_x(i) + 1.5);
    const std::vector<double> moved = values({shift[0] + 1.5, shift[1], shift[2]});
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_NEAR(moved[k], whole[k], 1e-9 * largest) << k;
}

// The reasons a job brought back less are named for what they are: a real
// semi-empirical GAMESS run (AM1, the NH3 transition state) has no Gaussian
// basis for its orbitals; a MOPAC 22 FORCE job away from a stationary point
// (a real run of acetonitrile) was stopped by MOPAC, which says why in both
// its files.
TEST_F(RealOutputs, MessagesNameWhyResultsAreMissing)
{
    EXPECT_TRUE(read(real("gamess/gamess2017_nh3_ts_ir.out"), ftype::GAMESS_OUTPUT)) << said();
    EXPECT_EQ(atom->get_natom(), 4);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_TRUE(messages_mention("semi-empirical (AM1)")) << said();
    EXPECT_FALSE(messages_mention("basis functions the file announces")) << said();

    for (const auto& [name, type] : {std::pair<const char*, int>{"mopac/mopac22_acn_am1_force_stopped.out",
                                                                 ftype::MOPAC_OUTPUT},
                                     {"mopac/mopac22_acn_am1_force_stopped.aux", ftype::MOPAC_AUX}}) {
        SCOPED_TRACE(name);
        reset();
        EXPECT_TRUE(read(real(name), type)) << said();
        EXPECT_EQ(atom->get_natom(), 6);
        EXPECT_FALSE(hub->qmProps.ir);
        EXPECT_TRUE(messages_mention("MOPAC stopped")) << said();
        EXPECT_TRUE(messages_mention("Gradient in FORCE is too large")) << said();
    }
}

// A file a reader cannot use is refused with a message naming why, and the
// stores keep what they held.
TEST_F(RealOutputs, UnreadableFilesLeaveTheStoresAlone)
{
    ASSERT_TRUE(read(real("gamess/gamess2017_water_mp2.out"), ftype::GAMESS_OUTPUT));
    const int natom = atom->get_natom();
    const double e0 = orb.get_energy(0);
    const int nbasis = orb.get_nbasis();
    const std::string text = slurp(real("gamess/gamess2017_nh3_ts_ir.out"));
    const struct {
        const char* name;
        std::string text;
        int type;
        const char* why;
    } rows[] = {
        // Cut inside the normal modes.
        {"cut.out", text.substr(0, text.find("IR INTENSITY:") + 200), ftype::GAMESS_OUTPUT, "cut short"},
        {"empty.out", "no program wrote this\n", ftype::GAMESS_OUTPUT, "no geometry"},
        {"none.adfout", "not an ADF output\n", ftype::ADF_OUTPUT, "No structure found"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prompts.asked.clear();
        EXPECT_FALSE(read(file(row.name, row.text), row.type));
        EXPECT_TRUE(messages_mention(row.why));
        EXPECT_EQ(atom->get_natom(), natom);
        EXPECT_EQ(orb.get_nbasis(), nbasis);
        EXPECT_EQ(orb.get_energy(0), e0);
    }
}

}  // namespace
