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

}  // namespace
