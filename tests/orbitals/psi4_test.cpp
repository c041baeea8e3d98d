// Orbitals and densities of formatted checkpoints written by Psi4, read
// through the file hub and evaluated on the points of the cube files Psi4
// writes for the same wavefunction.
#include "cube_reference.h"
#include "qm/qm_fixture.h"

#include "model/atom.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// One Psi4 run; the name also becomes part of the test's name.
struct Psi4Case {
    const char* name;
    const char* molecule;  // Psi4 molecule block body
    const char* basis;
    const char* reference;  // rhf or uhf
    bool spins;             // also compare Da, Db and Ds
};

const char* kWater =
    "0 1\nO 0.000000 0.000000 0.117300\nH 0.000000 0.757200 -0.469200\n"
    "H 0.000000 -0.757200 -0.469200\nsymmetry c1\n";
// Multiplicity 2 leaves one unpaired electron, so the alpha and beta densities differ and the spin
// density is not zero everywhere.
const char* kOH = "0 2\nO 0.0 0.0 0.0\nH 0.0 0.0 0.97\nsymmetry c1\n";

// Together the cases cover Cartesian d, spherical d and spherical f functions, and separate alpha
// and beta orbitals.
const Psi4Case kCases[] = {
    {"water_631gs_cartesian_d", kWater, "6-31G*", "rhf", false},
    {"water_ccpvdz_pure_d", kWater, "cc-pVDZ", "rhf", false},
    {"water_ccpvtz_pure_f", kWater, "cc-pVTZ", "rhf", false},
    {"oh_uhf", kOH, "6-31G*", "uhf", true},
};

}  // namespace

struct Psi4Orbitals : QmHub, ::testing::WithParamInterface<Psi4Case> {
    // Runs Psi4 on the case in the private folder: w.fchk and the cubes.
    bool run_psi4(const Psi4Case& c)
    {
        // The molecule text must end in a newline, as the closing brace follows it directly.
        std::string in = std::string("molecule {\n") + c.molecule + "}\n";
        in += std::string("set basis ") + c.basis + "\nset reference " + c.reference + "\n";
        in += "set cubeprop_tasks ['orbitals', 'density']\n";
        in += "set cubic_grid_spacing [0.3, 0.3, 0.3]\n";
        in += "E, wfn = energy('scf', return_wfn=True)\n";
        in += "fchk(wfn, 'w.fchk')\ncubeprop(wfn)\n";
        file("in.dat", in);
        // Success needs both a good run and the checkpoint on disk. The cubes are not looked for
        // here; the test finds out when it opens them.
        return run(QStringLiteral("psi4"), {QStringLiteral("-n"), QStringLiteral("1"),
                                            QStringLiteral("in.dat"), QStringLiteral("out.dat")},
                   300000) &&
               QFileInfo::exists(QString::fromStdString(out("w.fchk")));
    }
    // The shift the hub gave the atoms: store position minus the cube's.
    void shift_of(const RefCube& cube, double* s)
    {
        // Cube positions are in bohr and the store's in Å, hence the factor. The first atom alone
        // gives the shift, which holds only while both structures have the same orientation and
        // atom order.
        const double b = 1.0 / ANGSTROM_TO_BOHR;
        s[0] = atom->get_x(0) - cube.ax[0] * b;
        s[1] = atom->get_y(0) - cube.ay[0] * b;
        s[2] = atom->get_z(0) - cube.az[0] * b;
    }
};

TEST_P(Psi4Orbitals, GridsAgreeWithPsi4Cubes)
{
    if (!have("psi4"))
        GTEST_SKIP() << "psi4 is not installed";
    const Psi4Case& c = GetParam();
    ASSERT_TRUE(run_psi4(c));
    ASSERT_TRUE(read(out("w.fchk"), ftype::GAUSS_FCHK));
    ASSERT_TRUE(orb.get_abinitio());

    QDir dir(tmp.path());
    const QStringList cubes = dir.entryList({QStringLiteral("Psi_a_*.cube")}, QDir::Files);
    ASSERT_FALSE(cubes.isEmpty());
    // Captures the orbital number from the cube's name, the digits between Psi_a_ and the next
    // underscore.
    const QRegularExpression index(QStringLiteral("^Psi_a_(\\d+)_"));
    int checked = 0;
    for (const QString& name : cubes) {
        const RefCube cube(out(name.toStdString()));
        ASSERT_TRUE(cube.ok) << name.toStdString();
        ASSERT_EQ(cube.natoms, atom->get_natom());
        double s[3];
        shift_of(cube, s);
        // The grid is laid on the cube's points, moved by the shift, before calculate, so that
        // values are compared point by point with no interpolation.
        cube.lay_on(orb, s[0], s[1], s[2]);
        // Names count orbitals from 1 and set_MO from 0: Psi_a_5_ selects orbital 4.
        const int mo = index.match(name).captured(1).toInt() - 1;
        orb.set_Density(false);
        orb.set_MO(mo);
        ASSERT_TRUE(orb.calculate()) << name.toStdString();
        bool signs;
        EXPECT_LT(cube.deviation(orb, &signs), 1e-5) << c.name << " " << name.toStdString();
        // Checkpoint and cubes come from the same wavefunction, so even the arbitrary sign of an
        // orbital has to match.
        EXPECT_TRUE(signs) << c.name << " " << name.toStdString();
        ++checked;
    }
    // Without this, orbitals for which no cube was found would go unnoticed, since the loop runs
    // over the files present.
    EXPECT_EQ(checked, orb.get_norb());

    struct Mode {
        const char* cube;
        bool core, aspin, bspin, spinden;
    };
    // Each row turns on exactly one of the four density switches.
    const Mode modes[] = {{"Dt.cube", true, false, false, false},
                          {"Da.cube", false, true, false, false},
                          {"Db.cube", false, false, true, false},
                          {"Ds.cube", false, false, false, true}};
    for (const Mode& m : modes) {
        // Closed-shell cases compare the total density only.
        if (!c.spins && std::string(m.cube) != "Dt.cube")
            continue;
        const RefCube cube(out(m.cube));
        ASSERT_TRUE(cube.ok) << m.cube;
        double s[3];
        shift_of(cube, s);
        cube.lay_on(orb, s[0], s[1], s[2]);
        orb.set_Density(true);
        // All four switches are written on every pass; one left on from the pass before would
        // select a different density.
        orb.set_core(m.core);
        orb.set_aspin(m.aspin);
        orb.set_bspin(m.bspin);
        orb.set_spinden(m.spinden);
        ASSERT_TRUE(orb.calculate());
        bool signs;
        EXPECT_LT(cube.deviation(orb, &signs), 1e-5) << c.name << " " << m.cube;
        EXPECT_TRUE(signs) << c.name << " " << m.cube;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so a case name with a
// dash or a star would be refused.
INSTANTIATE_TEST_SUITE_P(Psi4, Psi4Orbitals, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Psi4's water checkpoint (6-31G*) on the grids of NWChem's own cubes of the
// same molecule: the HOMO (up to its arbitrary sign) and the total density.
TEST_F(QmHub, Psi4CheckpointAgreesWithNwchemCubes)
{
    if (!have("psi4") || !have("nwchem"))
        GTEST_SKIP() << "psi4 and nwchem are needed (scripts/setup.sh installs the test tools)";
    // Both programs get the same coordinates, and the options below keep them from turning or
    // centring the molecule. The comparison corrects a shift but not a rotation.
    const std::string geo = "O 0.000000 0.000000 0.117300\nH 0.000000 0.757200 -0.469200\n"
                            "H 0.000000 -0.757200 -0.469200\n";
    file("in.dat", "molecule {\n0 1\n" + geo +
                       "symmetry c1\nno_reorient\nno_com\n}\nset basis 6-31G*\n"
                       "set puream false\nE, wfn = energy('scf', return_wfn=True)\n"
                       "fchk(wfn, 'w.fchk')\n");
    ASSERT_TRUE(run(QStringLiteral("psi4"), {QStringLiteral("-n"), QStringLiteral("1"),
                                             QStringLiteral("in.dat"), QStringLiteral("out.dat")},
                    300000));
    const std::string dir = tmp.path().toStdString();
    // The NWChem basis is Cartesian, to match puream false on the Psi4 side; spherical d functions
    // would span a smaller space and give other orbitals.
    std::string nw = "start water\npermanent_dir " + dir + "\nscratch_dir " + dir +
                     "\ngeometry units angstrom noautoz nocenter noautosym\n" + geo +
                     "end\nbasis cartesian\n  * library 6-31g*\nend\nscf\n  print none\nend\n"
                     "task scf energy\n";
    for (const char* what : {"density", "homo"}) {
        // The limits give a spacing of 0.2 on each axis: 6.0 / 30, 7.0 / 35 and 6.2 / 31. Water
        // has ten electrons, so its HOMO is orbital 5 counted from 1, which is set_MO(4) below.
        nw += std::string("dplot\n  vectors water.movecs\n  LimitXYZ\n  -3.0 3.0 30\n"
                          "  -3.5 3.5 35\n  -3.2 3.0 31\n  spin total\n") +
              (std::string(what) == "homo" ? "  orbitals view; 1; 5\n" : "") + "  gaussian\n" +
              "  output " + dir + "/" + what + ".cube\nend\ntask dplot\n";
    }
    file("water.nw", nw);
    ASSERT_TRUE(run(QStringLiteral("nwchem"), {QStringLiteral("water.nw")}));
    ASSERT_TRUE(read(out("w.fchk"), ftype::GAUSS_FCHK));
    struct Grid {
        const char* cube;
        bool density;
    };
    for (const Grid& g : {Grid{"density.cube", true}, Grid{"homo.cube", false}}) {
        const RefCube cube(out(g.cube));
        ASSERT_TRUE(cube.ok) << g.cube;
        const double b = 1.0 / ANGSTROM_TO_BOHR;
        cube.lay_on(orb, atom->get_x(0) - cube.ax[0] * b, atom->get_y(0) - cube.ay[0] * b,
                    atom->get_z(0) - cube.az[0] * b);
        orb.set_Density(g.density);
        orb.set_MO(4);
        ASSERT_TRUE(orb.calculate());
        bool signs;
        double dev = cube.deviation(orb, &signs);
        // Only an orbital may be turned over. A density has no free sign, so a mismatch there
        // remains an error.
        if (!g.density && !signs) {
            // The orbital's phase is each program's own choice.
            for (int i = 0; i < cube.count[0]; ++i)
                for (int j = 0; j < cube.count[1]; ++j)
                    for (int k = 0; k < cube.count[2]; ++k)
                        orb.set_array(i, j, k, -orb.get_array(i, j, k));
            // Measured again after every grid value has changed sign, so both the deviation and
            // the sign result belong to the turned orbital.
            dev = cube.deviation(orb, &signs);
        }
        // The bound is wider than the 1e-5 used for Psi4's own cubes, as here two programs have
        // each converged their own wavefunction.
        EXPECT_LT(dev, 2e-4) << g.cube;
        EXPECT_TRUE(signs) << g.cube;
    }
}
