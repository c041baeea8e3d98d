// Quantum-chemistry results cut short inside a table the reader needs: the
// read fails, the structure store, the orbitals, the grid and the modes are
// exactly as before, the message names the file and its last line, and the
// whole file read after it reads.
#include "qm/qmfiles.h"
#include "qm_fixture.h"

#include <sstream>

namespace {

// Everything a result reader may change, as text.
std::string state(const QmHub& h)
{
    std::ostringstream s;
    s.precision(10);
    const Atom& a = *h.atom;
    s << a.get_natom() << " atoms, title " << a.get_struct_title() << "\n";
    for (int i = 0; i < a.get_natom(); ++i) {
        s << a.get_atomnum(i) << ' ' << a.get_x(i) << ' ' << a.get_y(i) << ' ' << a.get_z(i) << ' '
          << a.get_charge(i) << " |";
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (a.get_iat(i, k) >= 0)
                s << ' ' << a.get_iat(i, k) << ':' << a.get_bo(i, k);
        s << "\n";
    }
    const OrbData& o = h.orb;
    s << "orbitals " << o.get_nbasis() << ' ' << o.get_norb() << ' ' << o.get_nelec() << ' '
      << o.get_nshell_records() << ' ' << o.get_nslater() << ' ' << o.get_abinitio() << ' '
      << o.get_Density() << "\n";
    for (int i = 0; i < o.get_nbasis(); ++i) {
        s << o.get_energy(i);
        for (int j = 0; j < o.get_nbasis(); ++j)
            s << ' ' << o.get_coef(i, j);
        s << "\n";
    }
    int ix = 0, iy = 0, iz = 0;
    o.get_limits(&ix, &iy, &iz);
    s << "grid " << ix << ' ' << iy << ' ' << iz << ' ' << o.get_xori() << ' ' << o.get_xinc()
      << "\n";
    s << "modes " << h.vib.get_nvib() << "\n";
    for (int m = 0; m < h.vib.get_nvib(); ++m)
        s << h.vib.get_frequency(m) << ' ';
    s << "\n";
    return s.str();
}

int lines_of(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

struct Cut {
    const char* file;  // under tests/data
    int type;
    const char* marker;  // the file is cut `after` lines past the first line holding it
    int after;
    const char* inside;  // what the message says the file ends inside
};

const Cut kCuts[] = {
    {"qm/water_freq.log", ftype::GAUSS_OUTPUT, "Standard orientation:", 5, "orientation table"},
    {"qm/water_freq.log", ftype::GAUSS_OUTPUT, "Atom  AN", 1, "normal modes"},
    {"qm/water_freq.log", ftype::GAUSS_OUTPUT, "SCF GIAO", 3, "NMR shieldings"},
    {"qm/water_sto3g.fchk", ftype::GAUSS_FCHK, "Alpha MO coefficients", 2, "Alpha MO coefficients"},
    {"qm/water_sto3g.fchk", ftype::GAUSS_FCHK, "Current cartesian", 1, "Current cartesian"},
    {"qm/mopac/hcho.aux", ftype::MOPAC_AUX, "EIGENVECTORS", 3, "EIGENVECTORS"},
    {"qm/mopac/hcho.aux", ftype::MOPAC_AUX, "ATOM_X_OPT", 2, "ATOM_X_OPT"},
    {"qm/mopac6_formaldehyde.out", ftype::MOPAC_OUTPUT, "EIGENVECTORS", 10, "EIGENVECTORS"},
    {"qm/mopac6_formaldehyde.out", ftype::MOPAC_OUTPUT, "CARTESIAN COORDINATES", 5,
     "cartesian coordinates"},
    {"qm/mopac6_formaldehyde.out", ftype::MOPAC_OUTPUT, "NET ATOMIC CHARGES", 3,
     "net atomic charges"},
    {"qm/gamess_water.log", ftype::GAMESS_OUTPUT, "COORDINATES OF ALL ATOMS ARE (ANGS)", 3,
     "coordinates"},
    {"qm/gamess_water.log", ftype::GAMESS_OUTPUT, "EIGENVECTORS", 8, "orbital set"},
    {"qm/gamess_water.log", ftype::GAMESS_OUTPUT, "IR INTENSITY:", 4, "normal modes"},
    {"qm/tm_gradient", ftype::TURBOMOLE, "cycle", 1, "coordinates"},
    {"qm/tm_water.test", ftype::TURBOMOLE_VIB, "atomic coordinates", 2, "atomic coordinates"},
    {"qm/tm_water.test", ftype::TURBOMOLE_VIB, "intensity (  %   )", 4, "normal modes"},
    {"qm/adf_water_opt.out", ftype::ADF_OUTPUT, "Coordinates (Cartesian)", 6, "coordinates"},
    {"qm/water.vib", ftype::VIBRATION, "Current Structure", 1, "structure"},
    {"qm/water.vib", ftype::VIBRATION, "Int:", 2, "mode rows"},
    {"orbitals/cube_golden_density.cube", ftype::GAUSS_CUBE, "", 0, ""},
};

// The hub of the quantum-chemistry tests, made inside a test.
struct Results : QmHub {
    void TestBody() override {}
};

std::string cut_text(const Cut& c, const std::string& whole)
{
    if (!*c.marker)  // the middle line
        return whole.substr(0, whole.find('\n', whole.size() / 2) + 1);
    std::size_t at = whole.find(c.marker);
    EXPECT_NE(at, std::string::npos) << c.file << ": " << c.marker;
    at = whole.find('\n', at);
    for (int k = 0; k < c.after; ++k)
        at = whole.find('\n', at + 1);
    return whole.substr(0, at + 1);
}

// Reads an output with orbitals and one with normal modes: the state a bad
// file must not touch.
void read_good_results(Results& h)
{
    ASSERT_TRUE(h.read(QmHub::qmdata("water_sto3g.fchk"), ftype::GAUSS_FCHK));
    ASSERT_GT(h.orb.get_nbasis(), 0);
    h.hub->set_append(true);
    ASSERT_TRUE(h.read(QmHub::qmdata("water_freq.log"), ftype::GAUSS_OUTPUT));
    ASSERT_GT(h.vib.get_nvib(), 0);
}

TEST(TruncatedOutput, LeavesStoreOrbitalsAndModesAndNamesFileAndLine)
{
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(std::string(c.file) + " cut after " + c.marker);
        Results h;
        read_good_results(h);
        const std::string before = state(h);

        const std::string whole = QmHub::slurp(std::string(ZIN_TEST_DATA) + "/" + c.file);
        ASSERT_FALSE(whole.empty());
        const std::string text = cut_text(c, whole);
        ASSERT_LT(text.size(), whole.size());
        const std::string path = h.file("cut_output", text);
        h.prompts.asked.clear();
        EXPECT_FALSE(h.read(path, c.type));
        EXPECT_EQ(state(h), before);

        // One message, naming the file and its last line.
        ASSERT_FALSE(h.prompts.asked.empty());
        const QString said = h.prompts.asked.back().text;
        EXPECT_TRUE(said.contains(QString::fromStdString(path))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("line %1:").arg(lines_of(text))))
            << lines_of(text) << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.inside))) << said.toStdString();

        // The whole file reads after it.
        h.prompts.asked.clear();
        h.clear();
        EXPECT_TRUE(h.read(h.file("whole_output", whole), c.type));
        EXPECT_GT(h.atom->get_natom(), 0);
    }
}

// The same readers called directly, not through the hub's read pipeline.
TEST(TruncatedOutput, ReadersCalledDirectlyLeaveEverythingAsItWas)
{
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(std::string(c.file) + " cut after " + c.marker);
        Results h;
        read_good_results(h);
        const std::string before = state(h);
        const std::string text =
            cut_text(c, QmHub::slurp(std::string(ZIN_TEST_DATA) + "/" + c.file));
        const std::string path = h.file("cut_output", text);
        Finfo& hub = *h.hub;
        bool ok = true;
        switch (c.type) {
        case ftype::GAUSS_OUTPUT: ok = qmfiles::read_gauslog(hub, path, 1); break;
        case ftype::GAUSS_FCHK: ok = qmfiles::read_gausfchk(hub, path, 1); break;
        case ftype::MOPAC_AUX: ok = qmfiles::read_auxfile(hub, path, 1); break;
        case ftype::MOPAC_OUTPUT: ok = qmfiles::read_mopac_log(hub, path, 1); break;
        case ftype::GAMESS_OUTPUT: ok = qmfiles::read_gamess(hub, path, 1); break;
        case ftype::TURBOMOLE: ok = qmfiles::read_turbomole(hub, path, 1); break;
        case ftype::TURBOMOLE_VIB: ok = qmfiles::read_tm_vib(hub, path); break;
        case ftype::ADF_OUTPUT: ok = qmfiles::read_adf(hub, path, 1); break;
        case ftype::VIBRATION: ok = qmfiles::read_vib(hub, path); break;
        case ftype::GAUSS_CUBE: ok = qmfiles::read_gauss_cube(hub, path); break;
        default: FAIL() << c.type;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(state(h), before);
    }
}

// A whole result whose atoms lie too far away replaces no orbitals.
TEST(TruncatedOutput, ARefusedGeometryKeepsTheOrbitals)
{
    Results h;
    read_good_results(h);
    const std::string before = state(h);
    std::string text = QmHub::slurp(QmHub::qmdata("water_6d.fchk"));
    const std::size_t at = text.find('\n', text.find("Current cartesian coordinates"));
    ASSERT_NE(at, std::string::npos);
    // The first coordinate becomes 1e300 bohr.
    const std::size_t end = text.find_first_of(" \n", text.find_first_not_of(' ', at + 1));
    text.replace(at + 1, end - at - 1, "  1.00000000E+300");
    h.clear();
    h.prompts.asked.clear();
    EXPECT_FALSE(h.read(h.file("far.fchk", text), ftype::GAUSS_FCHK));
    EXPECT_FALSE(h.prompts.asked.empty());
    EXPECT_EQ(h.atom->get_natom(), 0);
    // The orbitals are those read before.
    const std::string after = state(h);
    EXPECT_EQ(after.substr(after.find("orbitals")), before.substr(before.find("orbitals")));
}

// A grid of more points than the orbital store holds is refused at its
// header, before a value is read or stored (it used to be read and then
// written past the store's grid).
TEST(TruncatedOutput, AGridBeyondTheStoreIsRefusedAtItsHeader)
{
    Results h;
    read_good_results(h);
    const std::string before = state(h);
    const long long n = OrbData::kMaxGridPoints / (400 * 400) + 1;  // just beyond
    const std::string text = " big\n grid\n    1      0.0 0.0 0.0\n"
                             "  400      0.2 0.0 0.0\n  400      0.0 0.2 0.0\n" +
                             std::to_string(n) + "      0.0 0.0 0.2\n"
                             "    8      8.0 0.0 0.0 0.0\n  1.0 2.0\n";
    h.prompts.asked.clear();
    EXPECT_FALSE(h.read(h.file("big.cube", text), ftype::GAUSS_CUBE));
    EXPECT_EQ(state(h), before);
    ASSERT_EQ(h.prompts.asked.size(), 1u);
    EXPECT_TRUE(h.prompts.asked[0].text.contains("too large")) << h.prompts.asked[0].text.toStdString();
    EXPECT_TRUE(h.prompts.asked[0].text.contains("big.cube"));
}

// An orbital table with a malformed line, whole files otherwise: a set that
// stops short is never stored in part. Where a whole set of the file is left,
// it is stored and the message names the set left out (by its title's line)
// and the line it stopped at; where none is, no orbitals are stored, those
// read before stay, and the message names the line.
struct Malformed {
    const char* file;  // under tests/data/qm
    int type;
    const char* marker;  // the line edited is `after` lines past the last line holding it
    int after;
    const char* with;    // the line put in its place
    bool kept;           // whether an earlier whole set is stored
    int n = 1;           // the structure read
};

const Malformed kMalformed[] = {
    // A coefficient that is no number, in the only set.
    {"gamess_water.log", ftype::GAMESS_OUTPUT, "EIGENVECTORS", 10,
     "    6  H   2  S   0.000000   0.000000   0.0000x0   0.000000   0.000000", false},
    // The second block's line of orbital numbers broken.
    {"gamess_water.log", ftype::GAMESS_OUTPUT, "EIGENVECTORS", 13, "                           6          x",
     false},
    // A row cut to four coefficients in the final set of an optimisation.
    {"real/gamess/gamess2017_dvb_gopt_a.out", ftype::GAMESS_OUTPUT, "MOLECULAR ORBITALS", 7,
     "    3  C  1  X   -0.000917   0.000647  -0.004146   0.004119", true},
    // The beta set of a UHF run: the alpha set alone is no pair.
    {"real/gamess/gamess2017_dvb_un_sp.out", ftype::GAMESS_OUTPUT, "EIGENVECTORS", 30,
     "   26  C  6  S   -0.008406  -0.008133   0.697380   0.655786", false},
    // MOPAC: a coefficient that is no number.
    {"mopac6_formaldehyde.out", ftype::MOPAC_OUTPUT, "EIGENVECTORS", 10,
     "  Pz  C    1   0.3126  -0.3165  -0.0000  -0.4980  -0.0000  -0.0000  -0.0000  -0.06x4", false},
    // MOPAC 22, two jobs in one output: the second's set broken, read with
    // the second job's geometry (the first job's set is not of its atoms).
    {"mopac22_hcho_two_jobs.out", ftype::MOPAC_OUTPUT, "EIGENVECTORS", 10,
     "  Py  C    1   -0.0000   -0.0000    0.6342   -0.0000    0.0000   -0.2875    0.0x00   -0.0000", false,
     3},
};

TEST(TruncatedOutput, AMalformedOrbitalSetIsNeverStoredInPart)
{
    for (const Malformed& c : kMalformed) {
        SCOPED_TRACE(std::string(c.file) + " at " + c.marker);
        Results h;
        read_good_results(h);
        const std::string before = state(h);
        const std::string whole = QmHub::slurp(QmHub::qmdata(c.file));
        std::size_t at = whole.rfind(c.marker);
        ASSERT_NE(at, std::string::npos);
        const int titleLine = lines_of(whole.substr(0, at)) + 1;
        at = whole.find('\n', at);
        for (int k = 0; k < c.after; ++k)
            at = whole.find('\n', at + 1);
        const std::size_t end = whole.find('\n', at + 1);
        const int badLine = lines_of(whole.substr(0, at + 1)) + 1;
        std::string text = whole;
        text.replace(at + 1, end - at - 1, c.with);
        const std::string path = h.file("bad_orbitals", text);
        h.prompts.asked.clear();
        h.hub->set_append(false);
        EXPECT_TRUE(h.read(path, c.type, c.n));
        EXPECT_GT(h.atom->get_natom(), 0);
        ASSERT_FALSE(h.prompts.asked.empty());
        const QString said = h.prompts.asked.back().text;
        EXPECT_TRUE(said.contains(QString::fromStdString(path))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("line %1: the ").arg(badLine)) &&
                    said.contains(QStringLiteral(" set of line %1 stops short").arg(titleLine)))
            << badLine << " " << titleLine << "\n" << said.toStdString();
        const std::string after = state(h);
        if (!c.kept) {
            EXPECT_TRUE(said.contains(QStringLiteral("no orbitals stored"))) << said.toStdString();
            EXPECT_FALSE(h.hub->qmProps.mo);
            EXPECT_EQ(after.substr(after.find("orbitals"), after.find("grid") - after.find("orbitals")),
                      before.substr(before.find("orbitals"), before.find("grid") - before.find("orbitals")));
            continue;
        }
        // The set kept is the one before, as read from the file without the
        // broken one.
        const std::string marker = c.marker;
        std::string without = text;
        without.replace(without.rfind(marker), marker.size(), std::string(marker.size(), '='));
        Results ref;
        ASSERT_TRUE(ref.read(ref.file("without", without), c.type));
        ASSERT_TRUE(ref.hub->qmProps.mo);
        ASSERT_TRUE(h.hub->qmProps.mo);
        // (Their energies and coefficients: the header's count of Gaussian
        // shell records is what the store held before.)
        const std::string want = state(ref);
        auto table = [](const std::string& t) {
            const std::size_t from = t.find('\n', t.find("orbitals"));
            return t.substr(from, t.find("grid") - from);
        };
        EXPECT_EQ(table(after), table(want));
        EXPECT_TRUE(said.contains(QStringLiteral("the orbitals stored are those of the whole set "
                                                 "before it")))
            << said.toStdString();
    }
}

// A Gaussian log whose normal-mode table has a row cut short: no mode is
// stored with that atom's displacements left at zero; the message names the
// row's line, and the modes read before stay.
TEST(TruncatedOutput, AMalformedModeRowStoresNoModes)
{
    Results h;
    read_good_results(h);
    const std::string before = state(h);
    std::string text = QmHub::slurp(QmHub::qmdata("water_freq.log"));
    const std::string row = "     2   1     0.11   0.67  -0.00     0.68   0.00  -0.00     0.68  -0.15  -0.00";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, row.size(), "     2   1     0.11   0.67  -0.00     0.68   0.00  -0.00     0.68  -0.15");
    const std::string path = h.file("bad_modes.log", text);
    h.prompts.asked.clear();
    h.hub->set_append(false);
    EXPECT_TRUE(h.read(path, ftype::GAUSS_OUTPUT));
    ASSERT_FALSE(h.prompts.asked.empty());
    const QString said = h.prompts.asked.back().text;
    EXPECT_TRUE(said.contains(QStringLiteral("line %1: a row of the normal modes")
                                  .arg(lines_of(text.substr(0, at)) + 1)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("no vibrations stored"))) << said.toStdString();
    const std::string after = state(h);
    EXPECT_EQ(after.substr(after.find("\nmodes ")), before.substr(before.find("\nmodes ")));
}

}  // namespace
