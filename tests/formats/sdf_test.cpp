// SDF/MOL: real molecules written by RDKit and Open Babel, Kekulé structures
// for aromatic bonds, the system's data items, round trips, multi-record
// files and bad input.
#include "formats/hub_fixture.h"

#include "model/coordbonds.h"

#include <QTextStream>

namespace {

struct Molecule {
    const char* name;
    int atoms, bonds, doubles;
    const char* formula;
};

// The molecules of rdkit_molecules.sdf and rdkit_aromatic.sdf, in file order.
const Molecule kRdkit[] = {
    {"ethanol", 9, 8, 0, "C2H6O"},      {"acetic acid", 8, 7, 1, "C2H4O2"},
    {"benzene", 12, 12, 3, "C6H6"},     {"pyridine", 11, 11, 3, "C5H5N"},
    {"pyrrole", 10, 10, 2, "C4H5N"},    {"caffeine", 24, 25, 4, "C8H10N4O2"},
    {"naphthalene", 18, 19, 5, "C10H8"}, {"acetate", 7, 6, 1, "C2H3O2"},
    {"glycine zwitterion", 10, 9, 1, "C2H5NO2"}, {"chloroform", 5, 4, 0, "CHCl3"},
};

std::string methane_record(int k)
{
    return "methane " + std::to_string(k) +
           "\n\n\n  5  4  0  0  0  0              1 V2000\n"
           "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
           "    0.6290    0.6290    0.6290 H   0  0  0  0  0  0\n"
           "   -0.6290   -0.6290    0.6290 H   0  0  0  0  0  0\n"
           "   -0.6290    0.6290   -0.6290 H   0  0  0  0  0  0\n"
           "    0.6290   -0.6290   -0.6290 H   0  0  0  0  0  0\n"
           "  1  2  1  0\n  1  3  1  0\n  1  4  1  0\n  1  5  1  0\nM  END\n$$$$\n";
}

}  // namespace

class SdfReal : public ::testing::TestWithParam<const char*> {};

TEST_P(SdfReal, RdkitMoleculesComeInWithTheirAtomsBondsAndFormulas)
{
    Hub h;
    const std::string file = Hub::data(GetParam());
    h.hub->set_read_file("", QString::fromStdString(file), 2);
    h.hub->check_numstr();
    ASSERT_EQ(h.hub->get_numstr(), 10);
    QStringList names;
    h.hub->list_strnames(names);
    ASSERT_EQ(names.size(), 10);
    for (int k = 0; k < 10; ++k) {
        const Molecule& m = kRdkit[k];
        EXPECT_EQ(names[k], m.name);
        h.clear();
        ASSERT_TRUE(h.read(file, 2, k + 1)) << m.name;
        EXPECT_EQ(h.atom->get_natom(), m.atoms) << m.name;
        EXPECT_EQ(h.count_bonds(), m.bonds) << m.name;
        EXPECT_EQ(h.count_bonds(2), m.doubles) << m.name;
        EXPECT_EQ(h.formula(), m.formula) << m.name;
        EXPECT_EQ(h.atom->get_struct_title(), m.name);
        EXPECT_TRUE(h.consistent()) << m.name;
    }
}

INSTANTIATE_TEST_SUITE_P(KekuleAndAromatic, SdfReal,
                         ::testing::Values("rdkit_molecules.sdf", "rdkit_aromatic.sdf"));

TEST(Sdf, KekuleStructuresAlternateAroundTheRings)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("rdkit_aromatic.sdf"), 2, 7));  // naphthalene
    // Every ring carbon has exactly one double bond.
    for (int i = 0; i < h.atom->get_natom(); ++i) {
        if (h.atom->get_atomnum(i) != 6)
            continue;
        int doubles = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (h.atom->get_iat(i, s) >= 0 && h.atom->get_bo(i, s) == 2)
                ++doubles;
        EXPECT_EQ(doubles, 1) << "atom " << i;
    }
}

TEST(Sdf, OpenBabelParacetamol)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), 2));
    EXPECT_EQ(h.formula(), "C8H9NO2");
    EXPECT_EQ(h.count_bonds(), 20);
    EXPECT_EQ(h.count_bonds(2), 4);
    EXPECT_EQ(h.atom->get_struct_title(), "paracetamol");
}

TEST(Sdf, RoundTripGivesTheSameBytesAndKeepsTheDataItems)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 6));  // caffeine
    h.atom->set_struct_energy(-12.3456);
    h.atom->set_struct_forcefield(9);
    h.fixed.set_fixed_tor_data(0, 1, 2, 3, 0, 180, 15);
    h.fixed.set_scan_dist_data(1.5, 2.25, -123.4567);
    const std::string a = h.out("a.sdf"), b = h.out("b.sdf");
    ASSERT_TRUE(h.write(a, 2));
    const std::string text = Hub::slurp(a);
    EXPECT_EQ(text.rfind("\n ZINTARY  v10.0   1.00000     0.00000\n\n 24 25  0  0  0  0              1 V2000\n", 0), 0u);
    EXPECT_NE(text.find(">  <NAME>\ncaffeine\n\n>  <forcefield>\nOPLSAA\n\n>  <energy>\n-12.3456\n"),
              std::string::npos);
    EXPECT_NE(text.find("> <DD>\n0 1 2 3 FROM 0 TO 180 BY 15\n"), std::string::npos);
    EXPECT_NE(text.find("scandist 0  1.5000  2.2500 -123.4567\n"), std::string::npos) << text;

    h.clear();
    ASSERT_TRUE(h.read(a, 2));
    EXPECT_EQ(h.atom->get_struct_title(), "caffeine");
    EXPECT_EQ(h.atom->get_struct_forcefield_id(), 9);
    EXPECT_DOUBLE_EQ(h.atom->get_struct_energy(), -12.3456);
    EXPECT_EQ(h.fixed.get_nfix_dihed(), 1);
    h.fixed.init_fixed();
    h.fixed.set_fixed_tor_data(0, 1, 2, 3, 0, 180, 15);
    ASSERT_TRUE(h.write(b, 2));
    EXPECT_EQ(Hub::slurp(b), text);
}

TEST(Sdf, ChargeCodesAndStandardChargeLines)
{
    Hub h;
    h.atom->increment_molecule();
    const int charges[] = {1, -2, 1, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 10; ++i) {
        h.atom->make_atom("N", 2.0 * i, 0, 0);
        h.atom->set_formal_charge(i, charges[i]);
        h.atom->set_charge(i, -1.5);  // a partial charge makes no formal charge
    }
    h.atom->make_typed_atom(29, 1, 0, 3, 0, "C");  // a carbon radical
    const std::string f = h.out("charged.sdf");
    ASSERT_TRUE(h.hub->write_sdf(f));
    const std::string text = Hub::slurp(f);
    // Charged atoms bonded to nothing: valence 0 (15), so that readers add
    // no hydrogens to them.
    EXPECT_NE(text.find("    0.0000    0.0000    0.0000 N   0  3  0  0  0 15 \n"), std::string::npos);
    EXPECT_NE(text.find("    2.0000    0.0000    0.0000 N   0  6  0  0  0 15 \n"), std::string::npos);
    EXPECT_NE(text.find("    0.0000    3.0000    0.0000 C   0  4  0  0  0  0 \n"), std::string::npos);
    EXPECT_NE(text.find("M  CHG  8   1   1   2  -2   3   1   4   1   5   1   6   1   7   1   8   1\n"
                        "M  CHG  1   9   1\nM  END\n"),
              std::string::npos)
        << text;

    h.clear();
    ASSERT_TRUE(h.hub->read_sdf(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 11);
    EXPECT_EQ(h.atom->get_tkf_type(10), 29) << "the radical is a carbon radical again";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.atom->get_formal_charge(i), charges[i]) << i;
    EXPECT_EQ(h.atom->get_mmff_type(10), 108);
}

TEST(Sdf, RadicalTypesOnlyForCarbonsAndMetalMarks)
{
    Hub h;
    h.atom->increment_molecule();
    h.atom->make_atom("C", 0, 0, 0);
    const std::string f = h.out("radical.sdf");
    Hub::spit(f, "\n\n\n  3  0  0  0  0  0              1 V2000\n"
                 "    1.0000    0.0000    0.0000 N   0  4  0  0  0  0\n"
                 "    2.0000    0.0000    0.0000 C   0  4  0  0  0  0\n"
                 "    3.0000    0.0000    0.0000 Fe  0  0  0  0  0  0\n"
                 "M  END\n> <METALDATA>\n Metal 3 Coord 6\n\n$$$$\n");
    ASSERT_TRUE(h.hub->read_sdf(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 4);
    EXPECT_NE(h.atom->get_tkf_type(1), 29) << "nitrogen";
    EXPECT_EQ(h.atom->get_tkf_type(2), 29);
    EXPECT_EQ(h.atom->get_flags(3) & 0xf8, 0x8 | 0x10 | 0x20 | 0x40) << "the third atom of the record";
    EXPECT_EQ(h.atom->get_flags(0) & 0xf8, 0);
}

TEST(Sdf, LonePairsAreLeftOutAndTheStoreIsNotChanged)
{
    Hub h;
    h.atom->increment_molecule();
    h.atom->make_typed_atom(6, 1, 0, 0, 0, "O");
    h.atom->make_typed_atom(20, 1, -0.3, -0.3, 0, "LP");
    h.atom->make_typed_atom(5, 1, 0.96, 0, 0, "H");
    h.atom->make_typed_atom(20, 1, -0.3, 0.3, 0, "LP");
    h.atom->make_typed_atom(5, 1, -0.24, 0.93, 0, "H");
    for (int j : {1, 2, 3, 4})
        h.atom->make_bond(0, j, 1);
    h.fixed.set_fixed_tor_data(4, 0, 2, 4, 0, 90, 30);
    const std::string f = h.out("water.sdf");
    ASSERT_TRUE(h.hub->write_sdf(f));
    const std::string text = Hub::slurp(f);
    EXPECT_NE(text.find("  3  2  0  0"), std::string::npos);
    EXPECT_NE(text.find("  1  2  1  0\n  1  3  1  0\n"), std::string::npos);
    EXPECT_EQ(text.find("LP"), std::string::npos);
    EXPECT_NE(text.find("> <DD>\n2 0 1 2 FROM"), std::string::npos) << "renumbered";
    EXPECT_EQ(h.atom->get_natom(), 5) << "the writer leaves the store alone";
    EXPECT_EQ(h.count_bonds(), 4);
}

TEST(Sdf, AppendedRecordsAndLargeFilesAreCounted)
{
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, 3));
    const std::string f = h.out("two.sdf");
    h.hub->set_append(true);
    ASSERT_TRUE(h.hub->write_sdf(f));
    h.atom->set_struct_title("second");
    ASSERT_TRUE(h.hub->write_sdf(f));
    h.hub->set_read_file("two.sdf", QString::fromStdString(f), 2);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 2);
    QStringList names;
    h.hub->list_strnames(names);
    EXPECT_EQ(names, (QStringList{"benzene", "second"}));
    h.clear();
    ASSERT_TRUE(h.hub->read_sdf(f, 2));
    EXPECT_EQ(h.atom->get_struct_title(), "second");
    EXPECT_FALSE(h.hub->read_sdf(f, 3));

    const std::string big = h.out("big.sdf");
    {
        QFile out(QString::fromStdString(big));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int k = 0; k < 10000; ++k)
            out.write(methane_record(k).c_str());
    }
    h.clear();
    h.hub->set_read_file("big.sdf", QString::fromStdString(big), 2);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 10000);
    EXPECT_EQ(h.atom->get_natom(), 0) << "counted without reading";
    ASSERT_TRUE(h.hub->read_sdf(big, 9999));
    EXPECT_EQ(h.atom->get_struct_title(), "methane 9998");
}

TEST(Sdf, MoreThan999AtomsAreWrittenAsV3000AndReadBack)
{
    Hub h;
    h.atom->increment_molecule();
    for (int i = 0; i < 1000; ++i)
        h.atom->make_atom("Ar", 4.0 * (i % 10), 4.0 * ((i / 10) % 10), 4.0 * (i / 100));
    h.atom->make_atom("Na", -4.0, 0, 0);
    h.atom->make_atom("Cl", -8.0, 0, 0);
    h.atom->set_formal_charge(1000, 1);
    h.atom->set_formal_charge(1001, -1);
    for (int i = 0; i + 1 < 1000; i += 2)
        h.atom->make_bond(i, i + 1, 1 + (i / 2) % 2);
    h.atom->make_typed_atom(29, 1, -12.0, 0, 0, "C");  // a carbon radical
    const std::string f = h.out("big.sdf"), g = h.out("again.sdf");
    ASSERT_TRUE(h.hub->write_sdf(f));
    const std::string text = Hub::slurp(f);
    EXPECT_NE(text.find(" V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1003 500 0 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("M  V30 1001 Na -4.0000 0.0000 0.0000 0 CHG=1 VAL=-1\n"), std::string::npos);
    EXPECT_NE(text.find("M  V30 1003 C -12.0000 0.0000 0.0000 0 RAD=2\n"), std::string::npos);
    EXPECT_NE(text.find("M  V30 2 2 3 4\n"), std::string::npos);
    EXPECT_NE(text.find("M  V30 END CTAB\nM  END\n"), std::string::npos);
    h.clear();
    ASSERT_TRUE(h.hub->read_sdf(f, 1));
    ASSERT_EQ(h.atom->get_natom(), 1003);
    EXPECT_EQ(h.count_bonds(), 500);
    EXPECT_EQ(h.count_bonds(2), 250);
    EXPECT_EQ(h.atom->get_formal_charge(1000), 1);
    EXPECT_EQ(h.atom->get_formal_charge(1001), -1);
    EXPECT_EQ(h.atom->get_tkf_type(1002), 29);
    // Written again (the reader centred the structure): the same table.
    ASSERT_TRUE(h.hub->write_sdf(g));
    const std::string again = Hub::slurp(g);
    EXPECT_NE(again.find("M  V30 COUNTS 1003 500 0 0 0\n"), std::string::npos);
    EXPECT_NE(again.find(" 0 CHG=1 VAL=-1\nM  V30 1002 Cl "), std::string::npos);
    EXPECT_NE(again.find("M  V30 500 2 999 1000\nM  V30 END BOND\n"), std::string::npos);
}

TEST(Sdf, BadInputSaysWhatIsWrongAndLeavesTheStoreUntouched)
{
    const std::string head = "bad\n\n\n";
    const std::string atoms = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
                              "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"truncated atom block", head + "  2  1  0  0  0  0              1 V2000\n" + atoms.substr(0, 52)},
        {"truncated bond block", head + "  2  1  0  0  0  0              1 V2000\n" + atoms},
        {"wrong counts line", head + "two atoms\n" + atoms},
        {"non-numeric coordinates", head + "  1  0  0  0  0  0              1 V2000\n    x.0000    0.0000    0.0000 C   0  0\n"},
        {"unknown element", head + "  1  0  0  0  0  0              1 V2000\n    0.0000    0.0000    0.0000 Qq  0  0\n"},
        {"V3000", head + "  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"},
    };
    for (const Case& c : cases) {
        RecordingPrompt p;
        Hub h;
        h.atom->increment_molecule();
        h.atom->make_atom("Ne", 5, 5, 5);
        const std::string f = h.out("bad.sdf");
        Hub::spit(f, c.text);
        EXPECT_FALSE(h.read(f, 2)) << c.name;
        EXPECT_EQ(h.atom->get_natom(), 1) << c.name;
        EXPECT_DOUBLE_EQ(h.atom->get_x(0), 5.0) << c.name << ": not recentred";
        EXPECT_EQ(p.asked.size(), 1u) << c.name;
    }
    // A bond to a missing atom is reported and the record refused whole.
    RecordingPrompt p;
    Hub h;
    const std::string f = h.out("bond.sdf");
    Hub::spit(f, head + "  2  2  0  0  0  0              1 V2000\n" + atoms + "  1  2  2  0\n  1  3  1  0\nM  END\n");
    EXPECT_FALSE(h.read(f, 2));
    EXPECT_EQ(h.atom->get_natom(), 0);
    EXPECT_EQ(h.count_bonds(), 0);
    EXPECT_TRUE(h.consistent());
    EXPECT_EQ(p.asked.size(), 1u);
}

TEST(Sdf, ChargedTypesAndMetalMarksSurviveARoundTrip)
{
    struct Case {
        int record;
        const char* chargeLine;
    };
    for (const Case& c : {Case{8, "M  CHG  1   4  -1\n"}, Case{9, "M  CHG  2   1   1   5  -1\n"}}) {
        Hub h;
        ASSERT_TRUE(h.read(Hub::data("rdkit_molecules.sdf"), 2, c.record));
        const std::string a = h.out("a.sdf"), b = h.out("b.sdf");
        ASSERT_TRUE(h.write(a, 2));
        const std::string text = Hub::slurp(a);
        EXPECT_NE(text.find(c.chargeLine), std::string::npos) << text;
        h.clear();
        ASSERT_TRUE(h.read(a, 2));
        ASSERT_TRUE(h.write(b, 2));
        EXPECT_EQ(Hub::slurp(b), text) << "record " << c.record;
    }

    Hub h;
    h.atom->increment_molecule();
    h.atom->make_atom("Fe", 0, 0, 0);
    h.atom->make_atom("C", 2.0, 0, 0);
    h.atom->set_flags(0, 0x8 | 0x10 | 0x20 | 0x80);
    h.cbonds_pair(0, 1);
    const std::string f = h.out("fe.sdf");
    ASSERT_TRUE(h.hub->write_sdf(f));
    EXPECT_NE(Hub::slurp(f).find("> <METALDATA>\n Metal 1 Coord 7\n\n$$$$\n"), std::string::npos);
    // V3000's coordinate bond, from the donor to the metal.
    EXPECT_NE(Hub::slurp(f).find("M  V30 1 9 2 1\n"), std::string::npos) << Hub::slurp(f);
    h.clear();
    ASSERT_TRUE(h.hub->read_sdf(f, 1));
    EXPECT_EQ(h.atom->get_flags(0) & 0xf8, 0x8 | 0x10 | 0x20 | 0x80);
    EXPECT_EQ(h.atom->bond_order(0, 1), 9);
    EXPECT_TRUE(h.atom->cbonds->is_coord_pair(0, 1));
}
