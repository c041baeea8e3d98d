// XYZ, Mol2 and CML: real files of other programs, layouts, round trips,
// multi-structure files and bad input.
#include "formats/hub_fixture.h"
#include "formats/programs.h"

#include "model/coordbonds.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

void water(Atom& a, double dx = 0)
{
    a.increment_molecule();
    const int o = a.get_natom();
    a.make_atom("O", dx, 0, 0.117);
    a.make_atom("H", dx, 0.757, -0.467);
    a.make_atom("H", dx, -0.757, -0.467);
    a.make_bond(o, o + 1, 1);
    a.make_bond(o, o + 2, 1);
}

}  // namespace

TEST(Xyz, LayoutAndRoundTrip)
{
    Hub h;
    water(*h.atom);
    h.atom->set_struct_title("water");
    h.atom->set_x(1, -0.00004);
    h.atom->set_x(2, 123.45678);
    h.atom->make_typed_atom(20, 1, 0, -0.3, 0.4, "LP");
    const std::string f = h.out("w.xyz");
    ASSERT_TRUE(h.hub->write_xyz(f));
    EXPECT_EQ(Hub::slurp(f), "         3\nwater\n"
                             "    O     0.000     0.000     0.117\n"
                             "    H    -0.000     0.757    -0.467\n"
                             "    H   123.457    -0.757    -0.467\n");
    EXPECT_EQ(h.atom->get_natom(), 4) << "the lone pair stays in the store";
}

TEST(Xyz, QuantumChemistryAndOpenBabelFiles)
{
    struct Case {
        const char* file;
        const char* formula;
        int bonds;
    };
    for (const Case& c : {Case{"nwchem_water.xyz", "H2O", 2}, Case{"obabel_paracetamol.xyz", "C8H9NO2", 20}}) {
        Hub h;
        ASSERT_TRUE(h.read(Hub::data(c.file), 3)) << c.file;
        EXPECT_EQ(h.formula(), c.formula) << c.file;
        EXPECT_EQ(h.count_bonds(), c.bonds) << c.file;
    }
}

TEST(Xyz, CountingNamingAndReadingAgree)
{
    Hub h;
    const std::string f = h.out("multi.xyz");
    Hub::spit(f, "3\nwater\nO 0 0 0.117\nH 0 0.757 -0.467\nH 0 -0.757 -0.467\n\n"
                 "2\n\nH 0 0 0\nF 0.92 0 0\n  \n"
                 "2\nx\nCL 0 0 0\nCL 0 0 2.0\n");
    h.hub->set_read_file("multi.xyz", QString::fromStdString(f), 3);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 3);
    QStringList names;
    h.hub->list_strnames(names);
    EXPECT_EQ(names, (QStringList{"water", "Struct_0", "Struct_1"}));
    ASSERT_TRUE(h.read(f, 3, 3));
    EXPECT_EQ(h.formula(), "Cl2");
    h.clear();
    ASSERT_TRUE(h.read(f, 3, 2));
    EXPECT_EQ(h.formula(), "FH");
    EXPECT_EQ(h.count_bonds(), 1);
    // Bonds are perceived among the new atoms only.
    ASSERT_TRUE(h.read(f, 3, 1));
    EXPECT_EQ(h.count_bonds(), 3);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
}

TEST(Xyz, BadInput)
{
    struct Case {
        const char* name;
        const char* text;
        int atoms;
    };
    for (const Case& c : {Case{"empty file", "", 0}, Case{"no count", "water\nO 0 0 0\n", 0},
                          Case{"truncated", "3\nw\nO 0 0 0\nH 0 0.757", 0},
                          Case{"non-numeric coordinates", "2\nw\nO 0 0 0\nH a b c\n", 0},
                          Case{"unknown element", "2\nw\nO 0 0 0\nQq 0 0 1\n", 0}}) {
        RecordingPrompt p;
        Hub h;
        const std::string f = h.out("bad.xyz");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.read(f, 3)) << c.name;
        EXPECT_EQ(h.atom->get_natom(), c.atoms) << c.name;
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
}

TEST(Mol2, OpenBabelMoleculesWithAromaticBonds)
{
    struct Molecule {
        const char* name;
        const char* formula;
        int bonds, doubles;
    };
    const Molecule mols[] = {{"benzene", "C6H6", 12, 3}, {"toluene", "C7H8", 15, 3},
                             {"pyridine", "C5H5N", 11, 3}, {"acetate", "C2H3O2", 6, 1},
                             {"caffeine", "C8H10N4O2", 25, 4}};
    Hub h;
    const std::string f = Hub::data("obabel_molecules.mol2");
    h.hub->set_read_file("m.mol2", QString::fromStdString(f), 5);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 5);
    QStringList names;
    h.hub->list_strnames(names);
    ASSERT_EQ(names.size(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(names[k], mols[k].name);
        h.clear();
        ASSERT_TRUE(h.read(f, 5, k + 1)) << mols[k].name;
        EXPECT_EQ(h.formula(), mols[k].formula) << mols[k].name;
        EXPECT_EQ(h.count_bonds(), mols[k].bonds) << mols[k].name;
        EXPECT_EQ(h.count_bonds(2), mols[k].doubles) << mols[k].name;
        EXPECT_EQ(h.atom->get_struct_title(), mols[k].name);
    }
}

TEST(Mol2, LayoutRoundTripAndLonePairs)
{
    Hub h;
    water(*h.atom);
    h.atom->set_struct_title("water");
    h.atom->set_mmff_type(0, 6);
    h.atom->set_mmff_type(1, 21);
    h.atom->set_mmff_type(2, 75);
    h.atom->set_charge(0, -0.8);
    h.atom->make_typed_atom(20, 1, 0, -0.3, 0.4, "LP");
    h.atom->make_bond(0, 3, 1);
    const std::string a = h.out("a.mol2"), b = h.out("b.mol2");
    ASSERT_TRUE(h.hub->write_mol2(a));
    const std::string text = Hub::slurp(a);
    EXPECT_EQ(text, "@<TRIPOS>MOLECULE \nwater\n3   2 0 0 0 \nSMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM \n"
                    "     1  O    0.0000    0.0000    0.1170   O.3     1  LIG   -0.800\n"
                    "     2  H    0.0000    0.7570   -0.4670   H       1  LIG    0.000\n"
                    "     3  H    0.0000   -0.7570   -0.4670   H       1  LIG    0.000\n"
                    "@<TRIPOS>BOND\n     1     2     1     1\n     2     3     1     1\n");
    h.clear();
    ASSERT_TRUE(h.hub->read_mol2(a, 1));
    EXPECT_EQ(h.formula(), "H2O");
    h.atom->set_mmff_type(0, 6);
    h.atom->set_mmff_type(1, 21);
    h.atom->set_mmff_type(2, 75);
    h.atom->set_charge(0, -0.8);
    ASSERT_TRUE(h.hub->write_mol2(b));
    EXPECT_EQ(Hub::slurp(b), text);
}

// RDKit and Open Babel read the Mol2 file written of a protein with the
// store's atoms and bonds, Open Babel with its residues (RDKit keeps none);
// no atom is of the unknown type "X".
TEST(Mol2, ProteinsReadByRdkitAndOpenBabelWithTheirResidues)
{
    const QString py = QStringLiteral("/usr/bin/python3");
    if (!have_program(py) || !have_program(QStringLiteral("obabel")))
        GTEST_SKIP() << "RDKit's python or Open Babel is missing";
    const QString script = QString::fromStdString(std::string(ZIN_TEST_DATA) + "/../formats/mol2_check.py");
    for (const char* pdb : {"1CRN.pdb", "2FVD.pdb"}) {
        SCOPED_TRACE(pdb);
        RecordingPrompt p;
        Hub h;
        ASSERT_TRUE(h.read(Hub::data(pdb), ftype::PDB));
        const std::string f = h.out("protein.mol2");
        ASSERT_TRUE(h.write(f, ftype::MOL2));
        const std::string text = Hub::slurp(f);
        EXPECT_EQ(text.find(" X  "), std::string::npos);
        std::vector<int> atoms;
        for (int i = 0; i < h.atom->get_natom(); ++i)
            if (h.atom->get_atomnum(i) != 0 && h.atom->get_atomnum(i) != 104)
                atoms.push_back(i);
        int bonds = 0;
        for (int i : atoms)
            for (int s = 0; s < MAXNEIGHBOURS; ++s)
                bonds += h.atom->get_iat(i, s) > i && h.atom->get_bo(i, s) != 9 ? 1 : 0;
        for (const char* reader : {"rdkit", "obabel"}) {
            SCOPED_TRACE(reader);
            const ProgramRun r = run_program(py, {script, reader, QString::fromStdString(f)});
            ASSERT_TRUE(r.ok) << r.err.toStdString();
            std::istringstream in(r.out.toStdString());
            size_t n = 0;
            int nb = 0;
            in >> n >> nb;
            ASSERT_EQ(n, atoms.size());
            EXPECT_EQ(nb, bonds);
            int wrong = 0;
            for (int i : atoms) {
                std::string el, res;
                int num = 0;
                in >> el >> res >> num;
                // RDKit keeps no residues of Mol2 files.
                const bool rdkit = std::string(reader) == "rdkit";
                wrong += el != get_element_name(h.atom->get_atomnum(i)) ||
                                 (!rdkit && (res != h.atom->get_residue_name(i) ||
                                             num != h.atom->get_residue_number(i)))
                             ? 1
                             : 0;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Proteins with bonds to metals: two chains holding the same residue
// numbers, waters of both chains with one number and a cadmium ion bonded to
// a cysteine sulfur; two chains whose hydrogens follow all their heavy atoms
// (as RDKit writes them) and a zinc ion bonded to a cysteine thiolate and,
// by a coordinate bond, to a histidine nitrogen. Every residue is one
// substructure for Open Babel, the bonds to the metal are written so that
// Open Babel and RDKit read them, and the program reads each back as the
// bond it had: a single bond the ligand has a valence for, else a
// coordinate bond.
TEST(Mol2, ResiduesPerChainAndBondsToMetals)
{
    struct Case {
        const char* pdb;
        int metal;        // atomic number
        size_t residues;  // of both chains, the waters and the ion
    };
    const Case cases[] = {{"two_chains_cd.pdb", 48, 9}, {"two_chains_zn_h.pdb", 30, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdb);
        RecordingPrompt p;
        Hub h;
        ASSERT_TRUE(h.read(Hub::data(c.pdb), ftype::PDB));
        auto metal_bonds = [&]() {
            std::vector<std::pair<int, int>> out;  // ligand's element, order
            for (int i = 0; i < h.atom->get_natom(); ++i)
                if (h.atom->get_atomnum(i) == c.metal)
                    for (int s = 0; s < MAXNEIGHBOURS; ++s)
                        if (h.atom->get_iat(i, s) >= 0)
                            out.emplace_back(h.atom->get_atomnum(h.atom->get_iat(i, s)), h.atom->get_bo(i, s));
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto metal = metal_bonds();
        ASSERT_FALSE(metal.empty());
        const int bonds = h.count_bonds();
        const std::string f = h.out("two.mol2");
        ASSERT_TRUE(h.write(f, ftype::MOL2));
        if (have_program(QStringLiteral("obabel"))) {
            const ProgramRun r = run_program(QStringLiteral("obabel"),
                                             {QStringLiteral("-imol2"), QString::fromStdString(f),
                                              QStringLiteral("-omol2")});
            ASSERT_TRUE(r.ok) << r.err.toStdString();
            std::istringstream in(r.out.toStdString());
            std::string line;
            std::set<std::string> substructures;
            int obBonds = -1;
            for (int n = 0; std::getline(in, line); ++n) {
                if (n == 2)
                    std::istringstream(line) >> obBonds >> obBonds;
                std::istringstream w(line);
                std::string id, name, x, y, z, type, subst, substName, charge;
                if (w >> id >> name >> x >> y >> z >> type >> subst >> substName >> charge)
                    substructures.insert(subst);
            }
            EXPECT_EQ(obBonds, bonds);
            EXPECT_EQ(substructures.size(), c.residues) << r.out.toStdString();
        }
        // RDKit reads the file with every bond, those to the metal among them.
        const QString py = QStringLiteral("/usr/bin/python3");
        if (have_program(py)) {
            const QString script =
                QString::fromStdString(std::string(ZIN_TEST_DATA) + "/../formats/mol2_check.py");
            const ProgramRun r = run_program(py, {script, QStringLiteral("rdkit"), QString::fromStdString(f)});
            ASSERT_TRUE(r.ok) << r.err.toStdString();
            std::istringstream in(r.out.toStdString());
            int n = 0, nb = 0;
            in >> n >> nb;
            EXPECT_EQ(n, h.atom->get_natom());
            EXPECT_EQ(nb, bonds);
        }
        h.clear();
        ASSERT_TRUE(h.read(f, ftype::MOL2));
        EXPECT_EQ(h.count_bonds(), bonds);
        EXPECT_EQ(metal_bonds(), metal);
    }
}

TEST(Mol2, BadInput)
{
    const std::string head = "@<TRIPOS>MOLECULE\nm\n2 1\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    struct Case {
        const char* name;
        std::string text;
        int atoms;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"wrong counts line", "@<TRIPOS>MOLECULE\nm\ntwo\n", 0},
        {"truncated", head + "1 C 0 0 0 C.3\n", 0},
        {"non-numeric coordinates", head + "1 C 0 0 0 C.3\n2 O x 0 0 O.3\n", 0},
        {"bond to a missing atom", head + "1 C 0 0 0 C.3\n2 O 1.4 0 0 O.3\n@<TRIPOS>BOND\n1 1 3 1\n", 0},
    };
    for (const Case& c : cases) {
        RecordingPrompt p;
        Hub h;
        const std::string f = h.out("bad.mol2");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.read(f, 5)) << c.name;
        EXPECT_EQ(h.atom->get_natom(), c.atoms) << c.name;
        EXPECT_TRUE(h.consistent()) << c.name;
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
}

TEST(Cml, OpenBabelFileAndRoundTrip)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.cml"), 7));
    EXPECT_EQ(h.formula(), "C8H9NO2");
    EXPECT_EQ(h.count_bonds(), 20);
    const std::string a = h.out("a.cml"), b = h.out("b.cml");
    ASSERT_TRUE(h.hub->write_cml(a));
    const std::string text = Hub::slurp(a);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>\n<molecule title=\" ", 0), 0u);
    EXPECT_NE(text.find("<atomArray>\n<atom id=\"0\" elementType=\"C\" x3=\""), std::string::npos);
    h.clear();
    ASSERT_TRUE(h.hub->read_cml(a, 1));
    EXPECT_EQ(h.formula(), "C8H9NO2");
    EXPECT_EQ(h.count_bonds(), 20);
    EXPECT_EQ(h.count_bonds(2), 4);
    ASSERT_TRUE(h.hub->write_cml(b));
    EXPECT_EQ(Hub::slurp(b).substr(text.find('\n')), text.substr(text.find('\n')));
}

TEST(Cml, AppendedMoleculesSelfClosingElementsAndIdsOfAtomsMade)
{
    Hub h;
    water(*h.atom);
    const std::string f = h.out("two.cml");
    h.hub->set_append(true);
    ASSERT_TRUE(h.hub->write_cml(f));
    ASSERT_TRUE(h.hub->write_cml(f));
    const std::string text = Hub::slurp(f);
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos) << "one declaration";
    h.clear();
    ASSERT_TRUE(h.hub->read_cml(f, 2));
    EXPECT_EQ(h.atom->get_natom(), 3);
    EXPECT_FALSE(h.hub->read_cml(f, 3));

    RecordingPrompt p;
    h.clear();
    Hub::spit(f, "<?xml version=\"1.0\"?>\n<molecule>\n<atomArray>\n"
                 "<atom id=\"a1\" elementType=\"C\" x3=\"0\" y3=\"0\" z3=\"0\"/>\n"
                 "<atom id=\"a2\" elementType=\"Xx\" x3=\"1\" y3=\"0\" z3=\"0\"/>\n"
                 "<atom id = \"a3\" elementType=\"O\" x3=\"1.2\" y3=\"0\" z3=\"0\"/>\n"
                 "</atomArray>\n<bondArray>\n<bond atomRefs2=\"a1 a3\" order=\"D\"/>\n"
                 "<bond atomRefs2=\"a1 a2\" order=\"1\"/>\n</bondArray>\n</molecule>\n");
    EXPECT_FALSE(h.hub->read_cml(f, 1)) << "an element that is none, a bond to it";
    EXPECT_EQ(h.atom->get_natom(), 0) << "a refused molecule leaves the store as it was";
    EXPECT_EQ(p.asked.size(), 1u);

    h.clear();
    Hub::spit(f, "<molecule>\n</molecule>\n");
    EXPECT_FALSE(h.hub->read_cml(f, 1));
    EXPECT_EQ(h.atom->get_natom(), 0);
}
