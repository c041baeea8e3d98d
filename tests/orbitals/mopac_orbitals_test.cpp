// MOPAC orbitals: the normalised Slater route of aux files against the
// semi-empirical route with the built-in exponents, and the built-in
// exponents against what MOPAC itself uses.
#include "cube_reference.h"
#include "qm/qm_fixture.h"

#include "model/atom.h"
#include "qm/qmread.h"

#include <cmath>

#include <map>

namespace {

const char* kSymbols[] = {"", "H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg",
                          "Al", "Si", "P", "S", "Cl"};

// Method names of the codes of get_mndodata.
const std::map<std::string, int> kMethodCode = {{"AM1", 1}, {"MNDO", 2}, {"PM3", 3}};

}  // namespace

struct MopacOrbitals : QmHub {
    // Runs MOPAC on a job in the private folder and gives the aux file.
    std::string mopac(const std::string& stem, const std::string& text)
    {
        file(stem + ".mop", text);
        run(QStringLiteral("mopac"), {QString::fromStdString(stem + ".mop")});
        return out(stem + ".aux");
    }
    // The AO_ZETA values of an aux file.
    static std::vector<double> ao_zeta(const std::string& aux)
    {
        const std::string t = slurp(aux);
        const size_t p = t.find("AO_ZETA[");
        std::vector<double> v;
        if (p == std::string::npos)
            return v;
        const size_t e = t.find(']', p);
        const int n = std::stoi(t.substr(p + 8, e - p - 8));
        std::istringstream in(t.substr(t.find('=', e) + 1));
        double x;
        for (int i = 0; i < n && in >> x; ++i)
            v.push_back(x);
        return v;
    }
};

TEST_F(MopacOrbitals, BuiltInExponentsAreThoseMopacUses)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed (scripts/setup.sh installs the test tools)";
    for (const auto& [method, code] : kMethodCode)
        for (int z : {1, 6, 7, 8, 9, 16, 17}) {
            SCOPED_TRACE(method + " " + kSymbols[z]);
            const std::string aux =
                mopac(method + kSymbols[z], method + " 1SCF UHF AUX GEO-OK\natom\n\n" +
                                                kSymbols[z] + " 0 0 0\n");
            const auto zeta = ao_zeta(aux);
            ASSERT_FALSE(zeta.empty());
            double zs, zp;
            OrbData::get_mndodata(code, z, &zs, &zp);
            EXPECT_NEAR(zs, zeta[0], 6e-5);
            EXPECT_NEAR(zp, zeta.size() > 1 ? zeta[1] : 0.0, 6e-5);
        }
}

// The tables against MOPAC's single-atom runs of tools/orbitals/mopac_zeta.py:
// every element of every table agrees except where the tables follow the
// methods' publications and MOPAC 22 departs from them.
TEST(MopacExponents, TablesAgreeWithRecordedMopacRunsButForKnownDepartures)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/orbitals/mopac_zeta.txt");
    ASSERT_TRUE(in.good());
    std::vector<std::string> differ;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string method, s1, s2;
        int z;
        if (!(w >> method >> z >> s1))
            continue;
        ++rows;
        double zs, zp;
        OrbData::get_mndodata(kMethodCode.at(method), z, &zs, &zp);
        EXPECT_GT(zs, 0.0) << method << " " << z << " missing from the tables";
        if (s1 == "absent") {
            differ.push_back(method + " " + std::to_string(z));
            continue;
        }
        w >> s2;
        if (std::fabs(zs - std::stod(s1)) > 6e-5 || std::fabs(zp - std::stod(s2)) > 6e-5)
            differ.push_back(method + " " + std::to_string(z));
    }
    EXPECT_EQ(rows, 67);
    // MNDO Li (0.70238 published; MOPAC 22 has a later set), AM1 Li and Be
    // (MNDO's values, as distributed with MOPAC 6), MNDO Cr (absent from
    // MOPAC 22).
    const std::vector<std::string> expected = {"MNDO 3", "MNDO 24", "AM1 3", "AM1 4"};
    EXPECT_EQ(differ, expected);
}

TEST(MopacExponents, EdgeCases)
{
    struct Case {
        int method, z;
        double zs, zp;
    };
    const Case cases[] = {
        {0, 6, 0, 0},          {4, 6, 0, 0},          {2, 6, 1.787537, 1.787537},
        {1, 6, 1.808665, 1.685116}, {3, 6, 1.565085, 1.842345}, {1, 1, 1.188078, 0},
        {2, 1, 1.331967, 0},   {3, 1, 0.967807, 0},   {1, 3, 0.70238, 0.70238},
        {1, 4, 1.004210, 1.004210}, {2, 24, 1.5, 1.5}, {3, 3, 0, 0},
        {1, 24, 0, 0},         {2, 99, 0, 0},         {3, -1, 0, 0},
    };
    for (const Case& c : cases) {
        double zs = -1, zp = -1;
        OrbData::get_mndodata(c.method, c.z, &zs, &zp);
        EXPECT_NEAR(zs, c.zs, 1e-6) << c.method << " " << c.z;
        EXPECT_NEAR(zp, c.zp, 1e-6) << c.method << " " << c.z;
    }
}

TEST_F(MopacOrbitals, Pm3FormaldehydeHomoBySlaterAndSemiEmpiricalRoutesAgree)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed (scripts/setup.sh installs the test tools)";
    const std::string aux = mopac("hcho", "PM3 1SCF AUX VECTORS\nformaldehyde\n\n"
                                          "C 0.0 1 0.0 1 0.0 1\nO 0.0 1 0.0 1 1.21 1\n"
                                          "H 0.0 1 0.94 1 -0.54 1\nH 0.0 1 -0.94 1 -0.54 1\n");
    ASSERT_TRUE(read(aux, ftype::MOPAC_AUX));
    ASSERT_GT(orb.get_nslater(), 0);
    const int nb = orb.get_nbasis();
    ASSERT_EQ(nb, 10);
    // The grid the orbital display lays: centred structure, 0.5 Å.
    atom->centerMolecule();
    ASSERT_TRUE(orb.set_limits(0.3));
    ASSERT_TRUE(orb.allocate_array());
    const int homo = orb.homo();
    ASSERT_EQ(homo, 5);
    orb.set_MO(homo);
    ASSERT_TRUE(orb.calculate());
    int ni, nj, nk;
    orb.get_limits(&ni, &nj, &nk);
    std::vector<double> slater;
    for (int i = 0; i < ni; ++i)
        for (int j = 0; j < nj; ++j)
            for (int k = 0; k < nk; ++k)
                slater.push_back(orb.get_array(i, j, k));

    // The same coefficients over the built-in PM3 exponents, in the order
    // s, px, py, pz per atom; the aux file's are read orbital first.
    OrbData semi(atom.get());
    const int n = atom->get_natom();
    std::vector<int> first(n);
    for (int a = 0, f = 0; a < n; ++a) {
        first[a] = f;
        f += OrbData::semi_functions(atom->get_atomnum(a));
    }
    semi.set_abinitio(false);
    semi.set_nbasis(nb);
    semi.set_nelec(orb.get_nelec());
    semi.allocate_mopac_data(n);
    for (int a = 0; a < n; ++a) {
        double zs, zp;
        OrbData::get_mndodata(3, atom->get_atomnum(a), &zs, &zp);
        semi.set_zeta_s(a, zs);
        semi.set_zeta_p(a, zp);
    }
    for (int r = 0; r < orb.get_nslater(); ++r) {
        const OrbData::SLATTER& s = orb.get_slater(r);
        const int type = s.a == 1 ? 1 : s.b == 1 ? 2 : s.c == 1 ? 3 : 0;
        for (int m = 0; m < nb; ++m)
            semi.set_coef(first[s.iatom] + type, m, orb.get_coef(m, static_cast<int>(s.coef)));
    }
    ASSERT_TRUE(semi.set_limits(0.3));
    ASSERT_TRUE(semi.allocate_array());
    semi.set_MO(homo);
    ASSERT_TRUE(semi.calculate());
    // STO-3G fits the Slater functions least at the nuclei (the 1s cusp, the
    // node of 2s): away from them the two routes agree to 0.01, at a nucleus
    // to the fit's error there.
    double worst = 0, worst_near = 0, largest = 0;
    size_t q = 0;
    for (int i = 0; i < ni; ++i)
        for (int j = 0; j < nj; ++j)
            for (int k = 0; k < nk; ++k, ++q) {
                const double px = orb.get_xori() + i * orb.get_xinc();
                const double py = orb.get_yori() + j * orb.get_yinc();
                const double pz = orb.get_zori() + k * orb.get_zinc();
                double dmin = 1e9;
                for (int a = 0; a < n; ++a)
                    dmin = std::min(dmin, std::hypot(px - atom->get_x(a), py - atom->get_y(a),
                                                     pz - atom->get_z(a)));
                const double d = std::fabs(semi.get_array(i, j, k) - slater[q]);
                (dmin < 0.25 ? worst_near : worst) = std::max(dmin < 0.25 ? worst_near : worst, d);
                largest = std::max(largest, std::fabs(slater[q]));
            }
    EXPECT_LT(worst, 0.01) << "largest " << largest;
    EXPECT_LT(worst_near, 0.05);
    EXPECT_GT(largest, 0.3);
    // The point routines give the grid values.
    const double x = orb.get_xori() + 7 * orb.get_xinc(), y = orb.get_yori() + 9 * orb.get_yinc(),
                 z = orb.get_zori() + 11 * orb.get_zinc();
    EXPECT_NEAR(orb.compute_slater_value(x, y, z), slater[(7 * nj + 9) * nk + 11], 1e-12);
    EXPECT_NEAR(semi.mosemi_value(x, y, z), semi.get_array(7, 9, 11), 1e-12);
}

TEST_F(MopacOrbitals, OutputOfAMethodWithoutExponentsSaysSo)
{
    // MOPAC 22, "PM7 1SCF VECTORS" on formaldehyde.
    ASSERT_TRUE(read(std::string(ZIN_TEST_DATA) + "/orbitals/mopac22_pm7_vectors.out",
                     ftype::MOPAC_OUTPUT));
    EXPECT_TRUE(messages_mention("PM7"));
    EXPECT_TRUE(messages_mention("aux file"));
    EXPECT_EQ(orb.get_norb(), 0);
}

// The overlap of two Slater functions of one exponent against the closed
// forms of Mulliken, Rieke, Orloff and Orloff (J. Chem. Phys. 17, 1248,
// 1949), p = zeta R: 1s 1s, 2s 2s, and 2p along a bond in a general
// direction, whose x, y, z parts mix its sigma and pi overlaps (their sigma
// functions point at each other; here both point along +u). From near
// contact to where the overlap is below 1e-15, where it may be left out.
TEST_F(MopacOrbitals, SlaterOverlapOfOneExponentIsTheClosedForm)
{
    const double zeta = 1.3;
    const double u[3] = {1.0 / 3.0, 2.0 / 3.0, -2.0 / 3.0};
    ASSERT_TRUE(qmread::add_atom(*atom, 6, 0.0, 0.0, 0.0));
    ASSERT_TRUE(qmread::add_atom(*atom, 6, 0.0, 0.0, 0.0));
    for (double R : {0.5, 1.4, 2.8, 6.0, 15.0, 30.0, 45.0}) {
        SCOPED_TRACE(R);
        const double p = zeta * R, e = std::exp(-p);
        const double s1 = e * (1 + p + p * p / 3);
        const double s2 = e * (1 + p + 4 * p * p / 9 + p * p * p / 9 + std::pow(p, 4) / 45);
        const double sigma = -e * (-1 - p - p * p / 5 + 2 * std::pow(p, 3) / 15 + std::pow(p, 4) / 15);
        const double pi = e * (1 + p + 2 * p * p / 5 + std::pow(p, 3) / 15);
        const double b = R / ANGSTROM_TO_BOHR;
        atom->set_x(1, b * u[0]);
        atom->set_y(1, b * u[1]);
        atom->set_z(1, b * u[2]);
        OrbData o(atom.get());
        o.allocate_slater(10);
        o.addSlater(0, 0, 0, zeta, 0);  // 1s
        o.addSlater(1, 0, 0, zeta, 1);
        o.addSlater(0, 1, 0, zeta, 2);  // 2s
        o.addSlater(1, 1, 0, zeta, 3);
        for (int atomOf : {0, 1})
            for (int c = 1; c <= 3; ++c)
                o.addSlater(atomOf, 0, c, zeta, o.get_nslater());
        const std::vector<double> s = o.slater_overlap();
        auto S = [&](int i, int j) { return s[static_cast<size_t>(i) * 10 + j]; };
        auto near = [](double got, double want) {
            return std::fabs(got - want) <= 1e-12 * std::fabs(want) + 1e-15;
        };
        EXPECT_PRED2(near, S(0, 1), s1);
        EXPECT_PRED2(near, S(2, 3), s2);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double want = u[i] * u[j] * sigma + ((i == j) - u[i] * u[j]) * pi;
                EXPECT_PRED2(near, S(4 + i, 7 + j), want) << i << " " << j;
                EXPECT_EQ(S(4 + i, 7 + j), S(7 + j, 4 + i));
            }
    }
}
