// The Gaussian formatted checkpoint reader, on the hand-made fixtures of
// tests/data/qm (see make_fchk.py for how they were made).
#include "qm_fixture.h"

#include <cmath>
#include <functional>

namespace {

constexpr double kBohr = 0.529177210903;

// The integral over all space of a function (bohr) on a spherical grid.
double integrate(const std::function<double(double, double, double)>& f)
{
    const int nt = 8, nphi = 8, nr = 400;
    // Gauss-Legendre in cos(theta) by Newton iteration.
    std::vector<double> ct(nt), wt(nt);
    for (int i = 0; i < nt; ++i) {
        double z = std::cos(M_PI * (i + 0.75) / (nt + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= nt; ++k) {
                const double p2 = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = nt * (z * p1 - p0) / (z * z - 1);
            z -= p1 / dp;
        }
        ct[i] = z;
        wt[i] = 2 / ((1 - z * z) * dp * dp);
    }
    const double s0 = std::log(1e-6), s1 = std::log(25.0), ds = (s1 - s0) / nr;
    double sum = 0;
    for (int ir = 0; ir <= nr; ++ir) {
        const double r = std::exp(s0 + ir * ds);
        const double wr = (ir == 0 || ir == nr ? 0.5 : 1.0) * ds * r * r * r;
        for (int it = 0; it < nt; ++it) {
            const double st = std::sqrt(1 - ct[it] * ct[it]);
            for (int ip = 0; ip < nphi; ++ip) {
                const double ph = 2 * M_PI * ip / nphi;
                sum += wr * wt[it] * (2 * M_PI / nphi) *
                       f(r * st * std::cos(ph), r * st * std::sin(ph), r * ct[it]);
            }
        }
    }
    return sum;
}

}  // namespace

struct FchkTest : QmHub {
    bool read_fchk(const char* name) { return read(qmdata(name), ftype::GAUSS_FCHK); }
};

TEST_F(FchkTest, WaterAtomsChargesEnergyDipole)
{
    ASSERT_TRUE(read_fchk("water_sto3g.fchk"));
    ASSERT_EQ(atom->get_natom(), 3);
    EXPECT_EQ(atom->get_atomnum(0), 8);
    EXPECT_EQ(atom->get_atomnum(2), 1);
    // Bohr in the file, Å in the store: O-H 0.9572 Å.
    const double dy = atom->get_y(1) - atom->get_y(0), dz = atom->get_z(1) - atom->get_z(0);
    EXPECT_NEAR(std::sqrt(dy * dy + dz * dz), 0.9572, 1e-5);
    EXPECT_EQ(count_bonds(), 2);
    EXPECT_DOUBLE_EQ(atom->get_charge(0), -0.3676);
    EXPECT_DOUBLE_EQ(atom->get_charge(1), 0.1838);
    EXPECT_DOUBLE_EQ(*hub->qmProps.qmEnergy, -74.9629849);
    // Debye on the panel; the y component below 1e-4 a.u. becomes 0.
    EXPECT_EQ(*hub->qmProps.dipY, 0.0);
    EXPECT_NEAR(*hub->qmProps.dipZ, 0.6791 * 2.541746, 1e-9);
    EXPECT_TRUE(hub->qmProps.mo);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FchkTest, WaterOrbitalStore)
{
    ASSERT_TRUE(read_fchk("water_sto3g.fchk"));
    EXPECT_EQ(orb.get_nbasis(), 7);
    EXPECT_EQ(orb.get_norb(), 7);
    EXPECT_EQ(orb.get_nelec(), 10);
    EXPECT_EQ(orb.get_naelec(), 5);
    EXPECT_TRUE(orb.get_abinitio());
    EXPECT_FALSE(orb.get_BspinData());
    EXPECT_NEAR(orb.get_energy(6), -0.4, 1e-12);
    EXPECT_EQ(orb.get_coef(3, 3), 1.0);
    EXPECT_EQ(orb.get_coef(3, 4), 0.0);
    ASSERT_EQ(orb.get_nshell_records(), 7);
    const int atoms[7] = {0, 0, 0, 0, 0, 1, 2};
    for (int p = 0; p < 7; ++p) {
        const auto& r = orb.get_shell(p);
        EXPECT_EQ(r.iatom, atoms[p]);
        EXPECT_EQ(r.mocoeff, p);
        // STO-3G contractions are normalised: every function integrates to 1.
        EXPECT_NEAR(integrate([&](double x, double y, double z) {
                        const double v = OrbData::shell_value(r, x, y, z);
                        return v * v;
                    }),
                    1.0, 2e-4)
            << "record " << p;
    }
    // The P(S=P) line feeds only the p records of the sp shell.
    EXPECT_DOUBLE_EQ(orb.get_shell(1).coeff[0], -0.09996723);
    EXPECT_DOUBLE_EQ(orb.get_shell(2).coeff[0], 0.15591627);
}

TEST_F(FchkTest, SevenShellsAndCartesianD)
{
    ASSERT_TRUE(read_fchk("water_6d.fchk"));
    ASSERT_EQ(orb.get_nbasis(), 19);
    ASSERT_EQ(orb.get_nshell_records(), 19);
    // Shell 7 (of the second line of the integer block) is the p on H2.
    const auto& last = orb.get_shell(18);
    EXPECT_EQ(last.iatom, 2);
    EXPECT_EQ(last.iz, 1);
    const auto& xx = orb.get_shell(5);
    EXPECT_EQ(xx.ix, 2);
    EXPECT_NEAR(xx.nGTO[0], 1.645922781 * std::pow(0.8, 1.75), 1e-9);
    EXPECT_NEAR(orb.get_shell(8).nGTO[0], 2.850821881 * std::pow(0.8, 1.75), 1e-9);
}

TEST_F(FchkTest, OpenShellWithSphericalShells)
{
    ASSERT_TRUE(read_fchk("oh_spherical.fchk"));
    ASSERT_EQ(atom->get_natom(), 2);
    ASSERT_EQ(orb.get_nbasis(), 18);
    EXPECT_TRUE(orb.get_BspinData());
    EXPECT_EQ(orb.get_nbelec(), 4);
    EXPECT_EQ(orb.get_bcoef(17, 17), 0.5);
    EXPECT_EQ(orb.get_bcoef(16, 17), 0.0);
    EXPECT_EQ(orb.get_acoef(17, 17), 1.0);
    ASSERT_EQ(orb.get_nshell_records(), 18);
    // The hydrogen s function after the spherical d and f keeps its row.
    EXPECT_EQ(orb.get_shell(17).iatom, 1);
    EXPECT_EQ(orb.get_shell(17).mocoeff, 17);
    EXPECT_EQ(orb.get_shell(5).nterm, 3);  // d0 = 2z^2 - x^2 - y^2
}

TEST_F(FchkTest, GShellRefusesTheOrbitalsOnly)
{
    orb.set_nbasis(3);
    ASSERT_TRUE(read_fchk("oh_gshell.fchk"));
    EXPECT_EQ(atom->get_natom(), 2);
    EXPECT_DOUBLE_EQ(atom->get_charge(1), 0.3);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), 3);
    EXPECT_TRUE(messages_mention("g or higher"));
}

TEST_F(FchkTest, StructureOnScreenKeepsTheOrbitals)
{
    ASSERT_TRUE(read_fchk("water_sto3g.fchk"));
    const int records = orb.get_nshell_records();
    ASSERT_TRUE(read_fchk("oh_spherical.fchk"));
    EXPECT_EQ(atom->get_natom(), 5);
    EXPECT_DOUBLE_EQ(atom->get_charge(3), -0.31);
    EXPECT_DOUBLE_EQ(atom->get_charge(0), -0.3676);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_EQ(orb.get_nbasis(), 7);
    EXPECT_EQ(orb.get_nshell_records(), records);
    EXPECT_FALSE(orb.get_BspinData());
    EXPECT_DOUBLE_EQ(*hub->qmProps.qmEnergy, -74.36);
}

// Two checkpoints run together give the atom count twice: the arrays of
// one would be read with the count of the other.
TEST_F(FchkTest, TwoFilesRunTogetherAreRefused)
{
    const std::string oh = slurp(qmdata("oh_spherical.fchk"));
    const std::string water = slurp(qmdata("water_sto3g.fchk"));
    const std::string head = oh.substr(0, oh.find("Number of contracted shells"));
    prompts.asked.clear();
    EXPECT_FALSE(read(file("joined.fchk", head + water), ftype::GAUSS_FCHK));
    EXPECT_EQ(atom->get_natom(), 0);
    EXPECT_TRUE(messages_mention("number of atoms twice (2 and 3)"));
    // The same count given twice is no conflict.
    clear();
    const size_t at = water.find("Number of atoms");
    const size_t end = water.find('\n', at) + 1;
    const std::string twice = water.substr(0, end) + water.substr(at, end - at) + water.substr(end);
    EXPECT_TRUE(read(file("again.fchk", twice), ftype::GAUSS_FCHK));
    EXPECT_EQ(atom->get_natom(), 3);
}

TEST_F(FchkTest, EveryTruncationAndAMissingFile)
{
    const std::string whole = slurp(qmdata("oh_spherical.fchk"));
    size_t cut = 0;
    while ((cut = whole.find('\n', cut + 1)) != std::string::npos) {
        clear();
        orb.clear();
        hub->qmProps = QmProperties();
        read(file("cut.fchk", whole.substr(0, cut + 1)), ftype::GAUSS_FCHK);
        EXPECT_TRUE(atom->get_natom() == 0 || atom->get_natom() == 2);
        if (hub->qmProps.mo) {
            EXPECT_EQ(orb.get_nshell_records(), 18);
        }
    }
    prompts.asked.clear();
    EXPECT_FALSE(read(out("none.fchk"), ftype::GAUSS_FCHK));
    EXPECT_TRUE(messages_mention("Error opening FCH file"));
}
