// LAMMPS data files run by LAMMPS itself, with its term counts and energies
// against the program's; LAMMPS's own dumps read back as structures and as
// trajectories; bad dumps.
#include "formats/hub_fixture.h"
#include "formats/programs.h"

#include "compute/lammps_data.h"
#include "formats/textfile.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/testmol.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/derivs.h"
#include "terms/torsions.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <functional>
#include <random>
#include <sstream>

namespace {

bool have_lammps() { return have_program(QStringLiteral("lmp")); }

// A hub whose parameter tables are the program's own files.
struct FieldHub : Hub {
    // The folder is given as ".", so the tables are found relative to the working directory the
    // tests run in. A hub built elsewhere would have no parameters to type or export with.
    FieldHub() { load_startup_parameters(ff.get(), params.get(), "."); }
    // Adds a molecule after those already in the store and then runs the typer, because the
    // exports and setup() below need atom types as well as coordinates.
    void add(const testmol::Mol& m)
    {
        testmol::add_to_store(*atom, m);
        atom->typer->type();
    }
    // Moves every atom by up to `by` A, so that every term has some energy.
    void jiggle(double by = 0.04)
    {
        // The generator is made afresh with a fixed seed on each call, so a molecule gets the same
        // displacements on every run and a failure can be repeated. The bound holds for each axis,
        // so with 0.04 an atom can move by up to about 0.069 A in space.
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> d(-by, by);
        for (int i = 0; i < atom->get_natom(); ++i) {
            atom->set_x(i, atom->get_x(i) + d(gen));
            atom->set_y(i, atom->get_y(i) + d(gen));
            atom->set_z(i, atom->get_z(i) + d(gen));
        }
    }
    // Sets up a calculation with `field` as the driver does.
    bool setup(int field)
    {
        // The order is parameters, then field, then setup. A caller that gets true reads its terms
        // and energies first and calls compute.end_calculation() afterwards.
        params->get_parameters(field);
        ff->set_field(field);
        return compute.setup_calculation();
    }
};

// What one LAMMPS run reports, or what the program expects it to report. The counts start at -1,
// which no real system has, so a run whose thermo line was never found cannot compare equal to an
// expected value.
struct Counts {
    int atoms = -1, bonds = -1, angles = -1, dihedrals = -1, impropers = -1;
    double ebond = 0, eangle = 0, edihed = 0, eimp = 0;
    // Only the integer counts take part. The energies come from two programs and printed text, so
    // the tests compare them separately, with tolerances.
    bool operator==(const Counts& o) const
    {
        return atoms == o.atoms && bonds == o.bonds && angles == o.angles &&
               dihedrals == o.dihedrals && impropers == o.impropers;
    }
};
// Lets GoogleTest print readable counts when EXPECT_EQ on two Counts fails, instead of a dump of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c)
{
    return os << c.atoms << " atoms " << c.bonds << " bonds " << c.angles << " angles "
              << c.dihedrals << " dihedrals " << c.impropers << " impropers";
}

// The input of a LAMMPS run of 0 steps on data.lammp in the folder, dumping
// the atoms with their masses every step; `steps` steps of plain dynamics
// after it.
QString lammps_input(int mode, int steps)
{
    // Real units give kcal/mol and Angstrom, and the fixed boundaries keep periodic images out of
    // the energies.
    QString s = QStringLiteral("units real\nboundary f f f\n");
    // Mode 0 files hold atoms and charges but no force field, so the pair style computes nothing
    // and merely satisfies LAMMPS. Its pair_coeff has to follow read_data, because the atom types
    // do not exist before the file is read.
    if (mode == 0) {
        s += "atom_style charge\npair_style zero 8.0\nread_data data.lammp\npair_coeff * *\n";
    } else {
        // The styles must be set before read_data, since LAMMPS parses the coefficient sections of
        // the file according to them. The special_bonds line drops 1-2 and 1-3 pairs and halves
        // 1-4 pairs. The pair style has no Coulomb part, so the charges do not enter the energies.
        s += "atom_style full\nbond_style harmonic\nangle_style harmonic\n"
             "dihedral_style multi/harmonic\nimproper_style cvff\npair_style lj/cut 8.0\n"
             "read_data data.lammp\nspecial_bonds lj/coul 0.0 0.0 0.5\n";
    }
    // run_lammps picks its values by position in this list: atoms is column 1, pe column 6 and
    // ebond column 7. A column added or moved here must be followed there. The mass column of the
    // dump is what lets the reader tell the elements.
    s += "thermo_style custom step atoms bonds angles dihedrals impropers pe ebond eangle edihed eimp\n"
         "thermo_modify format float %.10g\n"
         "dump d all custom 1 dump.lammps id type mass x y z\n"
         "dump_modify d format float %.8g\n";
    // The velocity seed is fixed and the step is a short 0.2 fs, so the trajectory frames stay
    // close to the exported geometry.
    if (steps > 0)
        s += "velocity all create 300.0 4928459 mom yes rot yes\nfix 1 all nve\ntimestep 0.2\n";
    // A run of 0 steps still evaluates the forces once and prints and dumps step 0. A run of n
    // steps therefore dumps n + 1 frames.
    s += QStringLiteral("run %1\n").arg(steps);
    return s;
}

// Runs LAMMPS on the data file; the counts and energies of its first thermo
// line. `ok` false (with the output in *log) when LAMMPS failed.
Counts run_lammps(const QString& dir, int mode, int steps, bool& ok, QString* log)
{
    Counts c;
    // The input names the data file and the dump without a path, so LAMMPS has to run inside the
    // folder that holds data.lammp. That is why `dir` is handed to run_program as well.
    QFile in(dir + "/in.lmp");
    in.open(QIODevice::WriteOnly);
    in.write(lammps_input(mode, steps).toUtf8());
    in.close();
    const ProgramRun r = run_program("lmp", {"-in", "in.lmp", "-log", "none", "-nocite"}, dir);
    // The exit state alone is not relied on: an ERROR in the printed output also counts as
    // failure.
    ok = r.ok && !r.out.contains("ERROR");
    if (log)
        *log = r.out + r.err;
    const QStringList lines = r.out.split('\n');
    // The loop stops one line early, so that lines[k + 1], the values under the "Step" heading,
    // exists whenever it is read.
    for (int k = 0; k + 1 < lines.size(); ++k) {
        if (!lines[k].trimmed().startsWith("Step"))
            continue;
        const QStringList w = lines[k + 1].split(' ', Qt::SkipEmptyParts);
        // Eleven columns are needed, up to index 10 for the improper energy. A shorter line leaves
        // the counts at -1. Column 6, the total potential energy, is skipped because it also holds
        // the pair part.
        if (w.size() < 11)
            break;
        c.atoms = w[1].toInt();
        c.bonds = w[2].toInt();
        c.angles = w[3].toInt();
        c.dihedrals = w[4].toInt();
        c.impropers = w[5].toInt();
        c.ebond = w[7].toDouble();
        c.eangle = w[8].toDouble();
        c.edihed = w[9].toDouble();
        c.eimp = w[10].toDouble();
        // The first thermo line is step 0, whose energies belong to the coordinates exactly as
        // written in the file. Later lines would describe moved atoms.
        break;
    }
    return c;
}

// The x y z of the Atoms section of a written data file (the last three
// numbers of each line), in order.
std::vector<std::array<double, 3>> data_coordinates(const std::string& text)
{
    std::vector<std::array<double, 3>> v;
    std::istringstream in(text);
    std::string line;
    bool atoms = false;
    while (std::getline(in, line)) {
        const std::string t = textfile::trim(line);
        // The heading is compared after trimming, as the file writes it with blanks around it.
        if (t == "Atoms") {
            atoms = true;
            // Steps over the blank line under the heading. Otherwise the test for an empty line
            // below would end the section before its first atom.
            std::getline(in, line);
            continue;
        }
        if (!atoms)
            continue;
        // A blank line closes the section, so a Bonds section after it is not taken for
        // coordinates. If Atoms is the last section, the end of the file closes it.
        if (t.empty())
            break;
        std::istringstream w(t);
        std::vector<double> f;
        for (double x; w >> x;)
            f.push_back(x);
        // Counting from the end makes one reader serve both layouts: "id type charge x y z" in
        // mode 0 and "id molecule type charge x y z" in modes 1 and 2. A line with fewer than
        // three numbers would index before the start of the vector.
        v.push_back({f[f.size() - 3], f[f.size() - 2], f[f.size() - 1]});
    }
    return v;
}

// A named way to fill a hub. The function lets one table mix built-in test molecules with records
// of an SD file. An ASSERT inside such a function records a failure but leaves only that function,
// so the test calling it goes on.
struct Molecule {
    const char* name;
    std::function<void(FieldHub&)> add;
};
const Molecule kMolecules[] = {
    {"water", [](FieldHub& h) { h.add(testmol::load_mol("water")); }},
    {"ethane", [](FieldHub& h) { h.add(testmol::load_mol("ethane")); }},
    {"caffeine", [](FieldHub& h) { ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 6)); }},
};

// A snapshot to show that an export leaves the store alone. It holds types, classes, elements,
// charges, x coordinates and the current field; y and z are not part of it.
struct StoreRecord {
    std::vector<int> type, tclass, z;
    std::vector<double> charge, x;
    int field;
    bool operator==(const StoreRecord& o) const
    {
        // The doubles are compared exactly on purpose: values that were never touched, or were
        // restored from a copy, are bit for bit the same.
        return type == o.type && tclass == o.tclass && z == o.z && charge == o.charge && x == o.x &&
               field == o.field;
    }
};
StoreRecord record(const FieldHub& h)
{
    StoreRecord r;
    for (int i = 0; i < h.atom->get_natom(); ++i) {
        r.type.push_back(h.atom->get_type(i));
        r.tclass.push_back(h.atom->get_tclass(i));
        r.z.push_back(h.atom->get_atomnum(i));
        r.charge.push_back(h.atom->get_charge(i));
        r.x.push_back(h.atom->get_x(i));
    }
    r.field = h.ff->get_type();
    return r;
}

}  // namespace

// Checks each molecule in each export mode. LAMMPS must count the same terms as the program, and
// for mode 1 the bonded energies must agree too.
TEST(Lammps, DataFilesRunInLammpsWithTheProgramsTerms)
{
    if (!have_lammps())
        GTEST_SKIP() << "lmp is not installed (scripts/setup.sh installs the test tools)";
    for (const Molecule& m : kMolecules) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(m.name) + " mode " + std::to_string(mode));
            FieldHub h;
            m.add(h);
            h.jiggle();
            // Taken after the jiggle and before the export, so that a difference can come only
            // from write_lammps_data.
            const StoreRecord before = record(h);
            QTemporaryDir dir;
            const std::string data = (dir.path() + "/data.lammp").toStdString();
            ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, data, mode));
            EXPECT_TRUE(record(h) == before) << "store, field and types as they were";

            // The program's lists and energies on the coordinates as written.
            const int field = mode == 2 ? ffid::OPLSUA : ffid::OPLSAA;
            Counts expected;
            double ebond = 0, eangle = 0, etor = 0;
            if (mode == 0) {
                // A mode 0 file has no bonded terms at all, so LAMMPS must report zeros whatever
                // the molecule is.
                expected = {h.atom->get_natom(), 0, 0, 0, 0};
            } else {
                ASSERT_TRUE(h.setup(field));
                // The file holds rounded coordinates. Putting them back into the store makes both
                // programs evaluate the same geometry, so that rounding does not show up as an
                // energy difference.
                const auto xyz = data_coordinates(Hub::slurp(data));
                // Guards the indexing below: xyz[i] is read for each atom of the store.
                ASSERT_EQ(static_cast<int>(xyz.size()), h.atom->get_natom());
                for (int i = 0; i < h.atom->get_natom(); ++i) {
                    h.atom->set_x(i, xyz[i][0]);
                    h.atom->set_y(i, xyz[i][1]);
                    h.atom->set_z(i, xyz[i][2]);
                }
                h.compute.energy();
                ebond = h.compute.get_derivs()->estr;
                eangle = h.compute.get_derivs()->ebend;
                etor = h.compute.get_derivs()->etor;
                expected = {h.atom->get_natom(), h.compute.get_bonds()->get_nbnd(),
                            h.compute.get_angles()->get_nang(),
                            h.compute.get_torsions()->get_ntor(),
                            h.compute.get_angles()->get_nimptors()};
                // The energies and list sizes have been copied into locals by now, and nothing of
                // the calculation is read after this call.
                h.compute.end_calculation();
            }
            bool ok = false;
            QString log;
            const Counts got = run_lammps(dir.path(), mode, 0, ok, &log);
            ASSERT_TRUE(ok) << log.toStdString() << "\n" << Hub::slurp(data);
            EXPECT_EQ(got, expected);
            if (mode == 1) {
                // The tolerance is half a percent of the program's value plus a small constant.
                // For an energy of 2.0 that is 0.010001. The constant matters where the energy is
                // 0, as for the torsions of water, since a purely relative tolerance would then be
                // 0.
                EXPECT_NEAR(got.ebond, ebond, 0.005 * std::fabs(ebond) + 1e-6);
                EXPECT_NEAR(got.eangle, eangle, 0.005 * std::fabs(eangle) + 1e-6);
                EXPECT_NEAR(got.edihed, etor, 0.005 * std::fabs(etor) + 1e-6);
            }
        }
    }
}

// Pins the text of the file for water. Mode 0 is compared from the first character; for mode 1
// each piece must occur somewhere, so the order of the sections is not tested there.
TEST(Lammps, LayoutOfWater)
{
    FieldHub h;
    h.add(testmol::load_mol("water"));
    QTemporaryDir dir;
    const std::string f = (dir.path() + "/w.lammp").toStdString();
    ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, f, 0));
    const std::string text = Hub::slurp(f);
    std::ostringstream expected;
    expected << "     Lammps Descriptionn \n\n     3 atoms \n\n     2 atom types \n\n";
    EXPECT_EQ(text.substr(0, expected.str().size()), expected.str());
    EXPECT_NE(text.find("\n Masses \n\n  1    15.999\n  2    1.0079\n\n Atoms \n\n  1    1    0.0000    "),
              std::string::npos)
        << text;

    // Water has two O-H bonds of one type and one angle, hence 2 bonds but 1 bond type. The oxygen
    // is atom 1, so the angle is listed as 2 1 3 with the centre in the middle.
    ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, f, 1));
    const std::string opls = Hub::slurp(f);
    for (const char* line : {"     3 atoms \n     2 bonds \n     1 angles \n     0 dihedrals \n\n",
                             "     2 atom types \n     1 bond types \n     1 angle types \n"
                             "     0 dihedral types \n\n",
                             "\n Masses \n\n", "\n Pair Coeffs \n\n", "\n Bond Coeffs \n\n",
                             "\n Angle Coeffs \n\n", "\n Atoms \n\n  1   1    1    ",
                             "\n  Bonds \n\n  1     1      1     2\n  2     1      1     3\n",
                             "\n  Angles \n\n  1     1     2     1     3\n"})
        EXPECT_NE(opls.find(line), std::string::npos) << line << "\n" << opls;
    // The search is case sensitive: "Dihedral" must be absent because there is no coefficient or
    // term section, while the lower-case "0 dihedrals" and "0 dihedral types" of the header are
    // required above.
    for (const char* absent : {"impropers", "Dihedral", "Improper"})
        EXPECT_EQ(opls.find(absent), std::string::npos) << absent;
    // The export leaves nothing behind that changes the next one.
    ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, f, 1));
    EXPECT_EQ(Hub::slurp(f), opls);
}

TEST(Lammps, DihedralCoefficientsKeepTheProgramsTerms)
{
    // Ethane's H-C-C-H torsion under OPLS-AA: V3 = 0.3 (oplsaa.prm), torsion
    // unit 0.5: 0.15 (1 + cos 3phi) = 0.15 - 0.45 c + 0.6 c^3.
    FieldHub h;
    h.add(testmol::load_mol("ethane"));
    QTemporaryDir dir;
    const std::string f = (dir.path() + "/e.lammp").toStdString();
    ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, f, 1));
    const std::string text = Hub::slurp(f);
    // The five numbers multiply the powers 0 to 4 of c = cos phi. As cos 3phi = 4c^3 - 3c, the
    // factor 0.15 gives -3 x 0.15 = -0.45 for c and 4 x 0.15 = 0.6 for c^3. The spacing and the
    // digits are part of the comparison.
    EXPECT_NE(text.find("\n Dihedral Coeffs # multi/harmonic\n\n"
                        "  1     0.15000     -0.45000     0.0000     0.60000     0.0000\n"),
              std::string::npos)
        << text;
}

// Molecules whose OPLS-AA torsions have two or three terms, and the glycine
// zwitterion: LAMMPS's bond, angle and dihedral energies of the written file
// are the program's.
TEST(Lammps, MultiTermTorsionsGiveTheProgramsEnergies)
{
    if (!have_lammps())
        GTEST_SKIP() << "lmp is not installed (scripts/setup.sh installs the test tools)";
    const Molecule molecules[] = {
        {"n-butane", [](FieldHub& h) { h.add(testmol::load_mol("n_butane")); }},
        {"isopropanol", [](FieldHub& h) { h.add(testmol::load_mol("isopropanol")); }},
        {"methyl acetate", [](FieldHub& h) { h.add(testmol::load_mol("methyl_acetate")); }},
        {"N-methylacetamide", [](FieldHub& h) { h.add(testmol::load_mol("n_methylacetamide")); }},
        {"ethanol", [](FieldHub& h) { ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 1)); }},
        {"glycine zwitterion",
         [](FieldHub& h) { ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 9)); }},
    };
    // Counts the molecules that really have a torsion with several terms, so that the test cannot
    // pass on single-term torsions alone.
    int multiTermMolecules = 0;
    for (const Molecule& m : molecules) {
        SCOPED_TRACE(m.name);
        FieldHub h;
        m.add(h);
        QTemporaryDir dir;
        const std::string data = (dir.path() + "/data.lammp").toStdString();
        ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, data, 1));
        // Set up again after the export, so that the lists and energies read below come from the
        // program's own calculation under the field of mode 1.
        ASSERT_TRUE(h.setup(ffid::OPLSAA));
        const auto xyz = data_coordinates(Hub::slurp(data));
        ASSERT_EQ(static_cast<int>(xyz.size()), h.atom->get_natom());
        for (int i = 0; i < h.atom->get_natom(); ++i) {
            h.atom->set_x(i, xyz[i][0]);
            h.atom->set_y(i, xyz[i][1]);
            h.atom->set_z(i, xyz[i][2]);
        }
        bool multiTerm = false;
        const Torsions& t = *h.compute.get_torsions();
        for (int k = 0; k < t.get_ntor(); ++k)
            multiTerm = multiTerm || (t.get_v1(k) != 0) + (t.get_v2(k) != 0) + (t.get_v3(k) != 0) >= 2;
        // The three comparisons above add up as 0 or 1 each, so a torsion with V1 and V3 set and
        // V2 zero gives 2 and marks the molecule. A marked molecule adds one here, however many
        // such torsions it has.
        multiTermMolecules += multiTerm;
        h.compute.energy();
        const Derivs& d = *h.compute.get_derivs();
        // `d` refers to data owned by the calculation, so the three numbers are copied out before
        // end_calculation().
        const double ebond = d.estr, eangle = d.ebend, etor = d.etor;
        h.compute.end_calculation();
        bool ok = false;
        QString log;
        const Counts got = run_lammps(dir.path(), 1, 0, ok, &log);
        ASSERT_TRUE(ok) << log.toStdString();
        // An absolute tolerance of 0.01 kcal/mol, which does not grow with the size of the energy.
        EXPECT_NEAR(got.ebond, ebond, 0.01);
        EXPECT_NEAR(got.eangle, eangle, 0.01);
        EXPECT_NEAR(got.edihed, etor, 0.01);
        std::cout << m.name << ": torsions " << etor << " (LAMMPS " << got.edihed << "), bonds "
                  << ebond << " (" << got.ebond << "), angles " << eangle << " (" << got.eangle
                  << ")" << std::endl;
    }
    // Five of the six molecules must have a torsion of two or more terms. A change in typing or
    // parameters that simplified the torsions would fail here instead of quietly weakening the
    // test.
    EXPECT_EQ(multiTermMolecules, 5);
}

// Molecules with OPLS-AA improper torsions, each atom moved a little so that
// every improper has energy: LAMMPS's improper, bond, angle and dihedral
// energies of the written file are the program's.
TEST(Lammps, ImpropersGiveTheProgramsEnergies)
{
    if (!have_lammps())
        GTEST_SKIP() << "lmp is not installed (scripts/setup.sh installs the test tools)";
    for (const char* name :
         {"acetaldehyde", "acetone", "acetamide", "benzene", "methyl_vinyl_ketone", "methyl_acetate"}) {
        SCOPED_TRACE(name);
        FieldHub h;
        h.add(testmol::load_mol(name));
        // A larger move than the default, which pushes the planar centres out of their planes. In
        // a flat molecule the improper energy would be close to 0 and the comparison would show
        // nothing.
        h.jiggle(0.15);
        QTemporaryDir dir;
        const std::string data = (dir.path() + "/data.lammp").toStdString();
        ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, data, 1));
        ASSERT_TRUE(h.setup(ffid::OPLSAA));
        const auto xyz = data_coordinates(Hub::slurp(data));
        ASSERT_EQ(static_cast<int>(xyz.size()), h.atom->get_natom());
        for (int i = 0; i < h.atom->get_natom(); ++i) {
            h.atom->set_x(i, xyz[i][0]);
            h.atom->set_y(i, xyz[i][1]);
            h.atom->set_z(i, xyz[i][2]);
        }
        EXPECT_GT(h.compute.get_angles()->get_nimptors(), 0);
        h.compute.energy();
        // The whole record is copied by value, unlike the reference in the torsion test, so it can
        // still be read after end_calculation().
        const Derivs d = *h.compute.get_derivs();
        h.compute.end_calculation();
        // Makes sure there is an energy to compare. At this lower limit the tolerance below is
        // about 1.01e-4, a tenth of the value, so a LAMMPS result of 0 would still fail.
        EXPECT_GT(d.eimptors, 1e-3);
        bool ok = false;
        QString log;
        const Counts got = run_lammps(dir.path(), 1, 0, ok, &log);
        ASSERT_TRUE(ok) << log.toStdString();
        EXPECT_NEAR(got.eimp, d.eimptors, 1e-4 + 1e-3 * d.eimptors) << Hub::slurp(data);
        EXPECT_NEAR(got.ebond, d.estr, 0.01);
        EXPECT_NEAR(got.eangle, d.ebend, 0.01);
        EXPECT_NEAR(got.edihed, d.etor, 0.01);
    }
}

TEST(Lammps, UnitedAtomsWeighAsTheirGroups)
{
    // Butane under OPLS-UA: two CH3 and two CH2 united atoms; isopropanol's
    // centre is a CH, and its hydroxyl keeps its hydrogen.
    struct Case {
        const char* mol;
        std::vector<std::string> masses;
    };
    // The expected masses are sums of carbon and its hydrogens: 12.011 + 3 x 1.008 = 15.035 for
    // CH3, 14.027 for CH2 and 13.019 for CH. Butane's four united atoms share two types, so two
    // masses are listed.
    const Case cases[] = {{"n_butane", {"15.035", "14.027"}}, {"isopropanol", {"15.999", "15.035", "13.019", "1.0079"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mol);
        FieldHub h;
        h.add(testmol::load_mol(c.mol));
        QTemporaryDir dir;
        const std::string f = (dir.path() + "/ua.lammp").toStdString();
        ASSERT_TRUE(write_lammps_data(h.compute, *h.hub, f, 2));
        const std::string text = Hub::slurp(f);
        const std::string head = "\n Masses \n\n";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        std::istringstream in(text.substr(at + head.size()));
        std::vector<std::string> masses;
        std::string line;
        while (std::getline(in, line) && !textfile::trim(line).empty()) {
            std::istringstream w(line);
            // The mass is kept as text, so its printed digits are checked along with its value.
            std::string k, mass;
            w >> k >> mass;
            masses.push_back(mass);
        }
        // Sorting makes the check independent of how the types are numbered. The order is that of
        // strings, not numbers: "13.019" comes before "1.0079" because '3' is greater than '.'.
        std::sort(masses.begin(), masses.end(), std::greater<>());
        EXPECT_EQ(masses, c.masses) << text;
    }
}

TEST(Lammps, NothingToWriteGivesAMessage)
{
    FieldHub h;
    // Collects the messages the program would show, so that the test can count them.
    RecordingPrompt prompts;
    QTemporaryDir dir;
    for (int mode : {0, 1, 2}) {
        const std::string f = (dir.path() + "/none.lammp").toStdString();
        EXPECT_FALSE(write_lammps_data(h.compute, *h.hub, f, mode));
        // An export that is refused must not leave an empty or partial file behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(f)));
    }
    // One message for each of the three modes.
    EXPECT_EQ(prompts.asked.size(), 3u);
    // An unwritable file.
    h.add(testmol::load_mol("water"));
    prompts.asked.clear();
    EXPECT_FALSE(write_lammps_data(h.compute, *h.hub,
                                   (dir.path() + "/no/such/dir/w.lammp").toStdString(), 0));
    EXPECT_EQ(prompts.asked.size(), 1u);
}

// Takes a full round: export, a short LAMMPS run, and its dump read back both as a structure and
// frame by frame as a trajectory.
TEST(LammpsDump, LammpsDumpsReadBackAsTheExportedStructures)
{
    if (!have_lammps())
        GTEST_SKIP() << "lmp is not installed";
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        FieldHub h;
        h.add(testmol::load_mol("ethane"));
        testmol::Mol w = testmol::load_mol("water");
        // Moves the water 6 A along x. The dump carries no bonds, so they have to be found from
        // the positions, and molecules that overlapped would be joined.
        for (auto& a : w.atoms)
            a.x += 6.0;
        h.add(w);
        QTemporaryDir dir;
        ASSERT_TRUE(write_lammps_data(h.compute, *h.hub,
                                      (dir.path() + "/data.lammp").toStdString(), mode));
        bool ok = false;
        QString log;
        // Two steps give three frames, for steps 0, 1 and 2. This is the number expected from
        // check_numstr and from the frame loop below.
        run_lammps(dir.path(), mode, 2, ok, &log);
        ASSERT_TRUE(ok) << log.toStdString();
        const std::string dump = (dir.path() + "/dump.lammps").toStdString();
        const auto xyz = data_coordinates(Hub::slurp((dir.path() + "/data.lammp").toStdString()));

        FieldHub r;
        r.hub->set_read_file("dump.lammps", QString::fromStdString(dump), 28);
        r.hub->check_numstr();
        EXPECT_EQ(r.hub->get_numstr(), 3);
        ASSERT_TRUE(r.read(dump, 28));
        // Under united atoms the methyl groups are single carbons.
        EXPECT_EQ(r.formula(), mode == 1 ? "C2H8O" : "C2H2O");
        ASSERT_EQ(r.atom->get_natom(), static_cast<int>(xyz.size()));
        // The hub centres what it reads: positions relative to the first atom.
        auto same_shape = [&](const char* what) {
            for (int i = 1; i < r.atom->get_natom(); ++i) {
                EXPECT_NEAR(r.atom->get_x(i) - r.atom->get_x(0), xyz[i][0] - xyz[0][0], 1e-4) << what;
                EXPECT_NEAR(r.atom->get_y(i) - r.atom->get_y(0), xyz[i][1] - xyz[0][1], 1e-4) << what;
                EXPECT_NEAR(r.atom->get_z(i) - r.atom->get_z(0), xyz[i][2] - xyz[0][2], 1e-4) << what;
            }
        };
        same_shape("structure");
        // Ethane has 7 bonds and water 2, which makes 9. With united atoms only the C-C bond and
        // the two O-H bonds remain.
        EXPECT_EQ(r.count_bonds(), mode == 1 ? 9 : 3);

        // Frame by frame: three frames, then the end; again from the first.
        QString message;
        // The second argument selects the action: -1 opens the file, 0 reads the next frame and 1
        // closes. Opening moves no frame into the store, so the loop below still finds all three.
        ASSERT_EQ(r.hub->read_lammp_movie(dump, -1, &message), 1);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(r.hub->read_lammp_movie(dump, 0, &message), 1) << frame;
        // Reading past the last frame returns 0 and also closes the file, which is why the next
        // call reports that no file is open. Closing again is allowed and returns 1.
        EXPECT_EQ(r.hub->read_lammp_movie(dump, 0, &message), 0);
        EXPECT_EQ(message, "niatom = 0");
        EXPECT_EQ(r.hub->read_lammp_movie(dump, 0, &message), 0);
        EXPECT_EQ(message, "file not open ");
        EXPECT_EQ(r.hub->read_lammp_movie(dump, 1), 1);
        ASSERT_EQ(r.hub->read_lammp_movie(dump, -1), 1);
        ASSERT_EQ(r.hub->read_lammp_movie(dump, 0), 1);
        same_shape("the first frame again");
        // A structure read shifts the atoms, but a trajectory frame keeps the coordinates of the
        // file, so here the absolute x is compared.
        for (int i = 0; i < r.atom->get_natom(); ++i)
            EXPECT_NEAR(r.atom->get_x(i), xyz[i][0], 1e-4) << "frames are not centred";
        EXPECT_EQ(r.count_bonds(), mode == 1 ? 9 : 3);
        r.hub->read_lammp_movie(dump, 1);
    }
}

namespace {

// Builds the text of one dump frame. `header` names the columns of the atom lines, and `n`
// replaces the atom count in the head, so that a frame can claim more atoms than it has; a
// negative `n` writes the true number.
std::string frame(const std::vector<std::string>& atoms, const char* header = "id type mass x y z",
                  int n = -1)
{
    std::ostringstream s;
    s << "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n" << (n < 0 ? atoms.size() : n)
      << "\nITEM: BOX BOUNDS ff ff ff\n-5 5\n-5 5\n-5 5\nITEM: ATOMS " << header << "\n";
    for (const std::string& a : atoms)
        s << a << "\n";
    return s.str();
}

}  // namespace

TEST(LammpsDump, MassesIdsAndBadFrames)
{
    struct Case {
        const char* what;
        std::string text;
        const char* formula;  // nullptr: nothing is read
        const char* message;
    };
    // The atom lines are out of order on purpose: the oxygen has id 1 but stands second, so a
    // reader that went by line order would be found out.
    const std::vector<std::string> water = {"2 2 1.008 0.757 0.0 -0.467", "1 1 15.999 0 0 0.117",
                                            "3 2 1.008 -0.757 0.0 -0.467"};
    const Case cases[] = {
        {"ids in any order", frame(water), "H2O", nullptr},
        {"united atoms", frame({"1 1 15.035 0 0 0", "2 1 14.027 1.54 0 0", "3 1 13.019 2.0 1.4 0",
                                "4 2 15.999 3.4 1.5 0"}),
         "C3O", nullptr},
        {"columns by name", frame({"1 15.999 0 0 0.117 1", "2 1.008 0.757 0 -0.467 2"},
                                  "id mass xu yu zu type"),
         "HO", nullptr},
        {"bad id", frame({"1 1 15.999 0 0 0", "3 2 1.008 1 0 0"}), nullptr, "bad index 3 1"},
        {"repeated id", frame({"1 1 15.999 0 0 0", "1 2 1.008 1 0 0"}), nullptr, "bad index 1 1"},
        {"scaled coordinates", frame({"1 1 15.999 0.5 0.5 0.5"}, "id type mass xs ys zs"), nullptr,
         "scaled"},
        {"no atoms header",
         "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n1\nITEM: BOX BOUNDS ff ff ff\n-5 5\n", nullptr,
         "no atoms header"},
        {"truncated frame", frame(water, "id type mass x y z", 4), nullptr, "ends after 3 of the 4"},
        // The count is the line under its item: a head of other lines gives
        // none to trust.
        {"no atom-count item", "ITEM: TIMESTEP\n0\n-5 y z\n1\n" + frame(water).substr(frame(water).find("ITEM: BOX")),
         nullptr, "not \"ITEM: NUMBER OF ATOMS\""},
        // A count no file of this size holds makes no room for its atoms; the
        // frame breaks where it would have.
        {"count beyond the file", frame(water, "id type mass x y z", 1733333335), nullptr,
         "ends after 3 of the 1733333335"},
        {"count beyond the file, an id repeated",
         frame({"7 1 15.999 0 0 0", "7 2 1.008 1 0 0"}, "id type mass x y z", 2000000000), nullptr,
         "bad index 7 1"},
        {"count beyond the file, the atoms header its last line",
         [&] {
             // Dropping the last newline makes the atoms header end the file without a line break,
             // with no atom line after it.
             std::string t = frame({}, "id type mass x y z", 1733333335);
             t.pop_back();
             return t;
         }(),
         nullptr, "ends after 0 of the 1733333335"},
        {"unknown mass", frame({"1 1 15.999 0 0 0", "2 2 3.5 1 0 0"}), nullptr, "mass 3.5"},
        {"no atoms", frame({}), nullptr, "no atoms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        RecordingPrompt prompts;
        h.atom->increment_molecule();
        // A sodium atom far away is already in the store. A failed read must leave exactly this
        // one atom, and a good one must add its atoms as a second molecule, which is why
        // formula(1) is asked for.
        h.atom->make_atom("Na", 20, 0, 0);
        const std::string f = h.out("dump.c");
        Hub::spit(f, c.text);
        // The return value is not looked at; the store and the recorded messages decide the
        // outcome.
        h.read(f, 28);
        if (c.formula) {
            // asked[0] is evaluated only when the expectation fails, that is, when there is a
            // message to show.
            EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
            EXPECT_EQ(h.formula(1), c.formula);
            EXPECT_TRUE(h.consistent());
        } else {
            EXPECT_EQ(h.atom->get_natom(), 1);
            // This has to be an ASSERT, because the next line indexes the first message.
            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_TRUE(prompts.asked[0].text.contains(c.message)) << prompts.asked[0].text.toStdString();
        }
    }
    // Atoms placed by id.
    Hub h;
    const std::string f = h.out("dump.w");
    Hub::spit(f, frame(water));
    ASSERT_TRUE(h.read(f, 28));
    EXPECT_EQ(h.atom->get_atomnum(0), 8);
    // The exact value survives the centring of a read, because the x coordinates of this water are
    // symmetric about 0.
    EXPECT_DOUBLE_EQ(h.atom->get_x(1), 0.757);
    EXPECT_DOUBLE_EQ(h.atom->get_x(2), -0.757);
}

// A good first frame is followed by a bad one. The bad frame must be refused as a whole, leaving
// the atoms and bonds of the store as they were.
TEST(LammpsDump, BadTrajectoryFramesChangeNothing)
{
    const std::vector<std::string> water = {"1 1 15.999 0 0 0.117", "2 2 1.008 0.757 0.0 -0.467",
                                            "3 2 1.008 -0.757 0.0 -0.467"};
    struct Case {
        const char* what;
        std::string second;
        const char* message;
    };
    const Case cases[] = {
        {"bad id", frame({"1 1 15.999 0 0 0.117", "4 2 1.008 0.757 0.0 -0.467",
                          "3 2 1.008 -0.757 0.0 -0.467"}),
         "bad index 4 1"},
        {"more atoms than the structure",
         frame({"1 1 15.999 0 0 0.117", "2 2 1.008 0.757 0.0 -0.467", "3 2 1.008 -0.757 0.0 -0.467",
                "4 2 1.008 3 0 0"}),
         "bad index 4 3"},
        {"scaled coordinates", frame(water, "id type mass xs ys zs"), "scaled"},
        {"truncated", frame(water, "id type mass x y z", 5), "ends after 3 of the 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hub h;
        const std::string f = h.out("dump.t");
        Hub::spit(f, frame(water) + c.second);
        ASSERT_TRUE(h.read(f, 28));
        const int bonds = h.count_bonds();
        ASSERT_EQ(h.hub->read_lammp_movie(f, -1), 1);
        ASSERT_EQ(h.hub->read_lammp_movie(f, 0), 1);
        // A marker value that no frame contains. In the bad id case the first atom line is valid
        // and comes before the faulty one, so a reader that stored atoms as it went would
        // overwrite 0.25 with 0.
        h.atom->set_x(0, 0.25);
        QString message;
        EXPECT_EQ(h.hub->read_lammp_movie(f, 0, &message), 0);
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        EXPECT_DOUBLE_EQ(h.atom->get_x(0), 0.25) << "nothing moved";
        EXPECT_EQ(h.count_bonds(), bonds);
        // The refused frame has closed the file, so reading cannot carry on behind it.
        EXPECT_EQ(h.hub->read_lammp_movie(f, 0, &message), 0);
        EXPECT_EQ(message, "file not open ");
    }
    Hub h;
    QString message;
    EXPECT_EQ(h.hub->read_lammp_movie(h.out("missing"), -1, &message), 0);
    EXPECT_EQ(message, "Error opening Lammps movie file");
    // An action other than -1, 0 and 1 is answered with 0.
    EXPECT_EQ(h.hub->read_lammp_movie(h.out("missing"), 7, &message), 0);
}

TEST(LammpsDump, QuickBondsByDistance)
{
    struct Case {
        const char* a;
        const char* b;
        double d;
        bool bonded;
    };
    // The C-C cases enclose the limit between 1.73 and 1.76 A. The Cs pair shows a bound at 3.0 A
    // that is itself excluded: 2.99 bonds and 3.0 does not.
    const Case cases[] = {
        {"C", "C", 1.5, true},   {"C", "C", 1.73, true}, {"C", "C", 1.76, false},
        {"Cs", "Cs", 3.0, false},  {"Cs", "Cs", 2.99, true}, {"C", "H", 1.09, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.b + " " + std::to_string(c.d));
        Hub h;
        h.atom->increment_molecule();
        h.atom->make_atom(c.a, 0, 0, 0);
        h.atom->make_atom(c.b, c.d, 0, 0);
        quick_bonds(h.atom.get(), 0, 2);
        EXPECT_EQ(h.atom->bond_order(0, 1), c.bonded ? 1 : 0);
    }
    // Every old bond of the range goes, also on atoms outside it; a carbon
    // with five old bonds keeps none of them.
    Hub h;
    h.atom->increment_molecule();
    // Seven carbons 10 A apart, so none is near enough to another to be bonded by distance until
    // atom 1 is moved.
    for (int k = 0; k < 7; ++k)
        h.atom->make_atom("C", 10.0 * k, 0, 0);
    for (int k = 1; k < 6; ++k)
        h.atom->make_bond(0, k, 1);
    h.atom->make_bond(5, 6, 1);
    h.atom->set_x(1, 1.5);
    // The range covers atoms 0 to 4. The bonds 0-1 to 0-5 go, including 0-5, which has one end
    // outside. Atom 1 at 1.5 A is then bonded again, and with the untouched 5-6 that makes 2.
    quick_bonds(h.atom.get(), 0, 5);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
    EXPECT_EQ(h.count_bonds(), 2) << "0-1 made again, 5-6 outside the range kept";
    EXPECT_TRUE(h.consistent());
}

TEST(GaussSettings, ResetValuesAndNoCarryOver)
{
    Hub h;
    Finfo& f = *h.hub;
    EXPECT_TRUE(f.get_full_read_name().isEmpty());
    EXPECT_TRUE(f.get_input_file().isEmpty());
    // The state a reset must give. It is used before any reset and after each one, so the initial
    // values and the reset values cannot drift apart. Mult and dielc are the two that rest at 1
    // and not at 0.
    auto check_reset = [&f]() {
        EXPECT_FALSE(f.chkpt);
        EXPECT_FALSE(f.p_mem);
        EXPECT_FALSE(f.p_proc);
        EXPECT_FALSE(f.zmat);
        EXPECT_TRUE(f.chk_file.empty() && f.memText.empty() && f.procText.empty());
        EXPECT_TRUE(f.keywords.empty() && f.gaussTitle.empty());
        EXPECT_EQ(f.Method, 0);
        EXPECT_EQ(f.Solv, 0);
        EXPECT_EQ(f.Charge, 0);
        EXPECT_EQ(f.Mult, 1);
        EXPECT_EQ(f.dielc, 1.0);
        EXPECT_FALSE(f.use_link1 || f.use_link2 || f.use_link3 || f.use_dftb);
        EXPECT_TRUE(f.link1Buffer.empty() && f.link2Buffer.empty() && f.link3Buffer.empty());
    };
    check_reset();  // before the first reset
    // A first dialog that switches everything on.
    f.reset_gauss_settings();
    f.set_chkpt(true);
    f.set_chkfile("%Chk=a.chk");
    f.set_pmem(true);
    f.set_memText("%Mem=4GB   --Edit--");
    f.set_pproc(true);
    f.set_procText("%NProcShared=6  --Edit--");
    f.set_zmat(true);
    f.set_keywords("#p b3lyp/6-31g* opt");
    f.set_gaussTitle("first");
    f.set_Charge(-1);
    f.set_Mult(2);
    f.set_useLink1(true);
    f.set_useLink2(true);
    f.set_useLink3(true);
    f.set_use_dftb(true);
    f.link1Buffer.push_back("#p freq");
    f.Method = 3;
    f.Solv = 2;
    f.dielc = 78.4;
    EXPECT_EQ(f.chk_file, "%Chk=a.chk");
    EXPECT_EQ(f.Charge, -1);
    EXPECT_EQ(f.Mult, 2);
    // The second dialog: only the route and title.
    f.reset_gauss_settings();
    check_reset();
    f.set_keywords("#p hf/sto-3g");
    // An empty title is a valid choice and must not bring back the "first" of the earlier dialog.
    f.set_gaussTitle(std::string());
    EXPECT_EQ(f.keywords, "#p hf/sto-3g");
    EXPECT_FALSE(f.chkpt || f.p_mem || f.p_proc || f.use_link1 || f.use_dftb);
    f.reset_gauss_settings();
    check_reset();
    // The accessors give the file last chosen for reading.
    f.set_read_file("w.xyz", "/some/dir/w.xyz", 3);
    EXPECT_EQ(f.get_input_file(), "w.xyz");
    EXPECT_EQ(f.get_full_read_name(), "/some/dir/w.xyz");
}
