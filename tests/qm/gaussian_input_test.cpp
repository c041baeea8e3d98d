// Gaussian input files: the writer's layouts, round trips through the
// reader, Open Babel's files and bad z-matrices.
#include "qm/qm_input_fixture.h"

#include "formats/records.h"
#include "geometry/zmatrix.h"
#include "qm/qmfiles.h"

namespace {

// Appends to whatever the store holds: o is the index of the new oxygen, and the bonds are counted
// from there. The oxygen comes first, so in an empty store it is atom 0 and row 1.
void water(Atom& a)
{
    a.increment_molecule();
    const int o = a.get_natom();
    a.make_atom("O", 0, 0, 0.117);
    a.make_atom("H", 0, 0.757, -0.467);
    a.make_atom("H", 0, -0.757, -0.467);
    a.make_bond(o, o + 1, 1);
    a.make_bond(o, o + 2, 1);
}

// The element symbol and then three fields of 12 columns with six decimals, as the writer lays
// them out for the molecule above.
const char* const kWaterAtoms = "O    0.000000    0.000000    0.117000\n"
                                "H    0.000000    0.757000   -0.467000\n"
                                "H    0.000000   -0.757000   -0.467000\n";

// What the reader needs before the atom rows: a route, a title and the charge with multiplicity,
// the first two each closed by an empty line.
const char* const kHeader = "#\n\ntitle\n\n0 1\n";

}  // namespace

TEST(GaussianWriter, ResetSettingsAppendAndLonePairs)
{
    Hub h;
    water(*h.atom);
    // A fourth entry in the store that the file must leave out, so the expected text still has the
    // three rows of water.
    h.atom->make_typed_atom(20, 1, 0, 0.3, 0.5, "LP");
    h.hub->set_chkpt(true);
    h.hub->set_keywords("# junk");
    // Comes after the two settings above to show that it drops them: the expected file has no
    // checkpoint line and an empty route.
    h.hub->initialize_gaussian_data();
    const Atom::Snapshot before = h.atom->take_snapshot();
    const std::string f = h.out("w.gjf");
    ASSERT_TRUE(qmfiles::write_gauss(*h.hub, f, h.atom.get()));
    EXPECT_EQ(Hub::slurp(f), std::string("\n\nuntitled \n\n  0  1\n") + kWaterAtoms + "\n");
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot())) << "the lone pair stays, nothing retyped";

    // From here the same path is written again. The second expectation is the first text
    // unchanged, followed by the new job, which has its own title and charge line.
    h.hub->set_append(true);
    h.hub->set_gaussTitle("second");
    h.hub->set_Charge(-1);
    h.hub->set_Mult(2);
    ASSERT_TRUE(qmfiles::write_gauss(*h.hub, f, h.atom.get()));
    EXPECT_EQ(Hub::slurp(f), std::string("\n\nuntitled \n\n  0  1\n") + kWaterAtoms + "\n" +
                                 "second\n\n -1  2\n" + kWaterAtoms + "\n");
    // Back to a plain write, so the failure below comes from the missing folder and has nothing to
    // do with appending.
    h.hub->set_append(false);

    // A file that cannot be written is said, and the store stays as it was.
    RecordingPrompt p;
    EXPECT_FALSE(qmfiles::write_gauss(*h.hub, h.out("no/such/folder/w.gjf"), h.atom.get()));
    EXPECT_EQ(p.asked.size(), 1u);
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));
}

TEST(GaussianWriter, CheckpointAndLinkedJob)
{
    Hub h;
    water(*h.atom);
    Finfo& g = *h.hub;
    g.initialize_gaussian_data();
    g.set_chkpt(true);
    g.set_chkfile("%Chk=water.chk");
    g.set_pmem(true);
    g.set_memText("%Mem=4GB");
    g.set_keywords("# HF/6-31G* Opt");
    g.set_gaussTitle("water opt");
    g.set_useLink1(true);
    g.set_link1_buffer("--Link1--");
    // Each call adds one line to the linked job. This checkpoint line is replaced on writing by
    // the one of the first job, water.chk, because Geom=allcheck takes the geometry from the
    // checkpoint that the first job leaves.
    g.set_link1_buffer("%Chk=old.chk");
    g.set_link1_buffer("# B3LYP/6-31G* Geom=allcheck Guess=tcheck Freq");
    const std::string f = h.out("c.gjf");
    ASSERT_TRUE(qmfiles::write_gauss(g, f, h.atom.get()));
    EXPECT_EQ(Hub::slurp(f), std::string("%Chk=water.chk\n%Mem=4GB\n# HF/6-31G* Opt\n\nwater opt\n\n"
                                         "  0  1\n") +
                                 kWaterAtoms +
                                 "\n--Link1--\n%Chk=water.chk\n"
                                 "# B3LYP/6-31G* Geom=allcheck Guess=tcheck Freq\n\n");

    // Lines other than the separator and the checkpoint line are all kept.
    g.initialize_gaussian_data();
    // The second link is used without the first. No separator is put in its buffer, yet the writer
    // places --Link1-- before it.
    g.set_useLink2(true);
    g.set_link2_buffer("# Freq Geom=allcheck");
    // An empty line counts as content. The expected text therefore ends with the route line, this
    // empty line and the closing empty line.
    g.set_link2_buffer("");
    // Adds the parameter file line, which belongs to the first job and so stands after its atoms
    // and before the separator.
    g.set_use_dftb(true);
    ASSERT_TRUE(qmfiles::write_gauss(g, f, h.atom.get()));
    EXPECT_EQ(Hub::slurp(f), std::string("\n\nuntitled \n\n  0  1\n") + kWaterAtoms +
                                 "\n@GAUSS_EXEDIR:dftba.prm\n--Link1--\n# Freq Geom=allcheck\n\n\n");
}

TEST(GaussianWriter, ZmatrixLayoutAndLinkedJob)
{
    Hub h;
    water(*h.atom);
    Finfo& g = *h.hub;
    g.initialize_gaussian_data();
    g.set_zmat(true);
    g.set_keywords("# HF");
    g.set_gaussTitle("w");
    g.set_useLink1(true);
    g.set_link1_buffer("--Link1--");
    g.set_link1_buffer("# Freq Geom=allcheck");
    const std::string f = h.out("z.gjf");
    ASSERT_TRUE(qmfiles::write_gauss(g, f, h.atom.get()));
    // Variables carry the number of their row, and references count rows from 1 while the store
    // counts atoms from 0. Row 3 is atom 2, so R3 is the distance 2-0 and A3 the angle 2-0-1. Row
    // 2 has no angle and row 3 no dihedral, as too few rows precede them.
    EXPECT_EQ(Hub::slurp(f), "# HF\n\nw\n\n  0  1\n"
                             "  O\n"
                             "  H  1   R2\n"
                             "  H  1   R3  2   A3\n"
                             "  Variables\n"
                             "R2 = " + textfile::general6(h.atom->distjm(1, 0)) + "\n"
                             "R3 = " + textfile::general6(h.atom->distjm(2, 0)) + "\n"
                             "A3 = " + textfile::general6(h.atom->angljm(2, 0, 1)) + "\n"
                             "\n--Link1--\n# Freq Geom=allcheck\n\n");
    // The text above is built with the same functions as the file, so these two lines fix the
    // numbers themselves. The bond is the root of 0.757 squared plus 0.584 squared, 0.956088; six
    // significant digits leave three decimals for the angle.
    EXPECT_EQ(textfile::general6(h.atom->distjm(1, 0)), "0.956088");
    EXPECT_EQ(textfile::general6(h.atom->angljm(2, 0, 1)), "104.702");

    // A hydrogen in row 4 referring to rows 1, 2 and 3; the block appended
    // by gaus_zmat alone.
    h.atom->make_atom("H", 0.9, 0.1, 0.5);
    // Bonded to the oxygen, the new atom takes row 1 as its distance reference, and the two
    // hydrogens supply the angle and the dihedral.
    h.atom->make_bond(0, 3, 1);
    const std::string b = h.out("block.txt");
    ASSERT_TRUE(qmfiles::gaus_zmat(g, b, h.atom.get()));
    const std::string text = Hub::slurp(b);
    EXPECT_NE(text.find("\n  H  1   R4  2   A4  3   D4\n"), std::string::npos) << text;
    // The dihedral runs from the atom itself through its references in the order of the row: atom
    // 3, then 0, 1 and 2 for rows 1, 2 and 3.
    EXPECT_NE(text.find("\nD4 = " + textfile::general6(h.atom->dihdrl(3, 0, 1, 2)) + "\n\n"),
              std::string::npos);
}

TEST(GaussianWriter, FieldsKeepABlankFromRow100)
{
    Hub h;
    // An alkane chain of 334 carbons has 3 * 334 + 2 = 1004 atoms, just enough to reach row
    // numbers of four digits.
    alkane(*h.atom, 334);
    ASSERT_GT(h.atom->get_natom(), 1000);
    h.atom->set_x(h.atom->get_natom() - 1, -1234.5);  // a value that fills its 12 columns
    h.hub->initialize_gaussian_data();
    const std::string f = h.out("big.gjf");
    ASSERT_TRUE(qmfiles::write_gauss(*h.hub, f, h.atom.get()));
    // Without a separate blank the line would start with H-1234.500000, and the symbol and x would
    // read as one word.
    EXPECT_NE(Hub::slurp(f).find("\nH -1234.500000"), std::string::npos);
    h.hub->set_zmat(true);
    ASSERT_TRUE(qmfiles::write_gauss(*h.hub, f, h.atom.get()));
    // Every row splits into its symbol and pairs of a row number and a
    // variable name of its own row, also from row 100 and from row 1000 on.
    std::istringstream in(Hub::slurp(f));
    std::string line;
    // Skips the empty route, its empty line, the title, its empty line and the charge line, so the
    // next line is row 1.
    for (int k = 0; k < 5; ++k)
        std::getline(in, line);
    int row = 0;
    while (std::getline(in, line) && line != "  Variables") {
        ++row;
        const std::vector<std::string> w = qm_split(line);
        // Row 1 has the symbol alone, row 2 has 3 words, row 3 has 5 and all later rows have 7.
        // Two fields that run together lower the count.
        ASSERT_EQ(w.size(), static_cast<size_t>(1 + 2 * std::min(row - 1, 3))) << line;
        for (size_t t = 1; t < w.size(); t += 2) {
            int ref = 0;
            // A row may refer only to rows above it, because the reader places atoms from top to
            // bottom.
            EXPECT_TRUE(textfile::to_int(w[t], ref) && ref >= 1 && ref < row) << line;
            // Dropping the letter leaves the row number: R100, A100 and D100 all belong to row
            // 100.
            EXPECT_EQ(w[t + 1].substr(1), std::to_string(row)) << line;
        }
    }
    EXPECT_EQ(row, h.atom->get_natom());
}

namespace {

// Writes the structure of `h` with the current settings, reads it back into
// a new store and compares elements and all distances with `expected`.
void round_trip(Hub& h, const std::vector<Point>& expected, double tolerance, const char* what)
{
    const std::string f = h.out("rt.gjf");
    ASSERT_TRUE(qmfiles::write_gauss(*h.hub, f, h.atom.get())) << what;
    // A second store, so nothing of the structure in h can pass for something that was read.
    Hub back;
    RecordingPrompt p;
    ASSERT_TRUE(back.read(f, ftype::GAUSS_INPUT)) << what << "\n" << Hub::slurp(f);
    EXPECT_TRUE(p.asked.empty()) << what;
    // Distances are compared because a z-matrix says nothing about position or orientation, so the
    // atoms come back in another frame than they were written in.
    EXPECT_LT(distance_error(points(*back.atom), expected), tolerance) << what;
    // The file lists no bonds; those found here were made by the reader.
    EXPECT_GT(back.count_bonds(), 0);
}

// The atoms in the row order of the z-matrix built from the picked atoms.
std::vector<Point> in_row_order(const Atom& a, bool coordinate)
{
    // Runs the same numbering and row building as a z-matrix needs, then collects the points in
    // that order, since picked atoms can move rows away from index order. The build is checked
    // with EXPECT because an ASSERT cannot be used in a function that returns a value.
    const records::Numbering n = records::number_atoms(a, false);
    std::vector<zmatrix::Row> rows;
    QString why;
    EXPECT_TRUE(zmatrix::build(a, n.atoms, n.number, coordinate, rows, &why));
    std::vector<Point> p;
    for (const auto& r : rows)
        p.push_back({a.get_atomnum(r.atom), a.get_x(r.atom), a.get_y(r.atom), a.get_z(r.atom)});
    return p;
}

}  // namespace

TEST(GaussianRoundTrip, CartesianZmatrixPickedAndLarge)
{
    Hub h;
    load_rdkit(h, 6);  // caffeine
    h.hub->initialize_gaussian_data();
    h.hub->set_keywords("# HF/STO-3G");
    const std::vector<Point> caffeine = points(*h.atom);
    // Cartesian coordinates are written with six decimals, hence the tight tolerance. In a
    // z-matrix, angles keep about three decimals and each row builds on earlier ones, so errors
    // add up and 1e-3 is allowed.
    round_trip(h, caffeine, 1e-5, "Cartesian");
    h.hub->set_zmat(true);
    round_trip(h, caffeine, 1e-3, "z-matrix in index order");
    // Three picked atoms of the purine core.
    h.atom->add_selatom(4);
    h.atom->add_selatom(5);
    h.atom->add_selatom(6);
    // The atoms read back stand in row order, so the expected points must be taken in that order
    // and not from caffeine, which is in index order.
    round_trip(h, in_row_order(*h.atom, false), 1e-3, "z-matrix from picked atoms");

    Hub big;
    alkane(*big.atom, 34);
    big.hub->initialize_gaussian_data();
    big.hub->set_keywords("# HF/STO-3G");
    round_trip(big, points(*big.atom), 1e-5, "large Cartesian");
    big.hub->set_zmat(true);
    // The long chain is the harder case for the z-matrix, as rounding in early rows is carried
    // along to the far end, yet the tolerance stays the same.
    round_trip(big, points(*big.atom), 1e-3, "large z-matrix");
}

TEST(GaussianReader, OpenBabelFiles)
{
    Hub src;
    load_rdkit(src, 6);
    const std::vector<Point> caffeine = points(*src.atom);
    for (const char* f : {"obabel_caffeine.gzmat", "obabel_caffeine.com"}) {
        Hub h;
        RecordingPrompt p;
        ASSERT_TRUE(h.read(qm_data(f), ftype::GAUSS_INPUT)) << f;
        EXPECT_TRUE(p.asked.empty()) << f;
        EXPECT_LT(distance_error(points(*h.atom), caffeine), 2e-3) << f;
        // These files give positions only, so the reader has to arrive at the same number of bonds
        // as the RDKit structure has.
        EXPECT_EQ(h.count_bonds(), src.count_bonds()) << f;
    }
}

TEST(GaussianReader, ZmatrixForms)
{
    struct Case {
        const char* name;
        const char* body;
        const char* formula;  // nullptr: refused with a message
        // Indices in the store, from 0, not row numbers.
        int a, b;             // a distance to check
        double d;
    };
    // In most valid cases atom 2 is a hydrogen placed 0.96 from atom 1. Dummy rows take a row
    // number but no place in the store: with X in rows 2 and 3, the hydrogen of row 4 is atom 1,
    // at 1.09 from the carbon. The refused references point to row 5 from row 4, to a label that
    // does not exist, or are lacking altogether.
    const Case cases[] = {
        {"numbers in the rows", "C\nO 1 1.2\nH 2 0.96 1 105.0\n", "CHO", 1, 2, 0.96},
        {"variables name=number and name number",
         "C\nO 1 R1\nH 2 R2 1 A1\nVariables:\nR1=1.2\nR2 0.96\nA1 = 105.0\n", "CHO", 1, 2, 0.96},
        {"variables after an empty line", "C\nO 1 R1\nH 2 R2 1 A1\n\nR1=1.2\nR2=0.96\nA1=105.0\n",
         "CHO", 1, 2, 0.96},
        {"undefined variable", "C\nO 1 R1\nH 2 R2 1 A1\nVariables:\nR1=1.2\nR2 0.96\n", nullptr, 0, 0, 0},
        {"labels as references", "C1\nO2 C1 1.2\nH3 O2 0.96 C1 105.0\n", "CHO", 1, 2, 0.96},
        {"unknown label reference", "C1\nO2 C1 1.2\nH3 O7 0.96 C1 105.0\n", nullptr, 0, 0, 0},
        {"bad reference", "C\nO 1 1.2\nH 2 0.96 1 105\nH 2 0.96 5 105 3 120\n", nullptr, 0, 0, 0},
        {"no dihedral reference", "C\nO 1 1.2\nH 2 0.96 1 105\nH 1 1.1 2 105\n", nullptr, 0, 0, 0},
        {"exponent notation inline", "H\nH 1 0.74\nH 1 7.4E-1 2 60.0\n", "H3", 0, 2, 0.74},
        {"Fortran exponent inline", "H\nH 1 0.74\nH 1 7.4D-1 2 60.0\n", "H3", 0, 2, 0.74},
        {"Constants section", "C\nO 1 R1\nH 2 R2 1 A1\nVariables:\nR1=1.2\nR2=0.96\nConstants:\nA1=105.0\n",
         "CHO", 1, 2, 0.96},
        {"Constants after an empty line",
         "C\nO 1 R1\nH 2 R2 1 A1\nVariables:\nR1 1.2\n\nConstants:\nR2 0.96\nA1 105\n", "CHO", 1, 2, 0.96},
        {"two dummy rows", "C\nX 1 1.0\nX 2 1.0 1 90.0\nH 1 1.09 2 90.0 3 180.0\n", "CH", 0, 1, 1.09},
        {"a row of four entries", "C\nO 1 1.2 1\n", nullptr, 0, 0, 0},
        {"atomic numbers as labels", "6\n8 1 1.2\n", "CO", 0, 1, 1.2},
        {"atomic number out of range", "6\n120 1 1.2\n", nullptr, 0, 0, 0},
        {"bad variable line", "C\nO 1 R1\nVariables:\nR1 1.2 9\n", nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Hub h;
        RecordingPrompt p;
        const std::string f = h.out("z.com");
        Hub::spit(f, std::string(kHeader) + c.body + "\n");
        const bool ok = h.read(f, ftype::GAUSS_INPUT);
        if (!c.formula) {
            EXPECT_FALSE(ok) << c.name;
            // The store is new for each case, so a refused file must leave it empty, without the
            // rows that were still valid.
            EXPECT_EQ(h.atom->get_natom(), 0) << c.name;
            EXPECT_EQ(p.asked.size(), 1u) << c.name;
            continue;
        }
        EXPECT_TRUE(ok) << c.name;
        EXPECT_TRUE(p.asked.empty()) << c.name << ": " << (p.asked.empty() ? "" : p.asked[0].text.toStdString());
        EXPECT_EQ(h.formula(), c.formula) << c.name;
        // With too few atoms the distance would be asked for an index that does not exist; the
        // formula check has already reported that case.
        if (h.atom->get_natom() > std::max(c.a, c.b)) {
            // The distance is the number given in the file, not a rounded result, so it must come
            // back almost exactly.
            EXPECT_NEAR(h.atom->distjm(c.a, c.b), c.d, 1e-9) << c.name;
        }
    }

    // A negated dihedral variable mirrors the atom.
    const char* zm = "C\nC 1 1.5\nC 2 1.5 1 110.0\nH 3 1.1 2 110.0 1 %1D\nVariables:\nD 60.0\n";
    double dihedral[2];
    // The first pass writes D in the row and the second -D, while the variable line stays D 60.0.
    // The sign therefore has to be applied where the variable is used.
    for (int k = 0; k < 2; ++k) {
        Hub h;
        const std::string f = h.out("d.com");
        Hub::spit(f, std::string(kHeader) + QString::fromLatin1(zm).arg(k ? "-" : "").toStdString());
        ASSERT_TRUE(h.read(f, ftype::GAUSS_INPUT));
        // The order follows the references of row 4, which are rows 3, 2 and 1, or atoms 2, 1 and
        // 0.
        dihedral[k] = h.atom->dihdrl(3, 2, 1, 0);
    }
    EXPECT_NEAR(dihedral[0], 60.0, 1e-6);
    EXPECT_NEAR(dihedral[1], -60.0, 1e-6);
}

TEST(GaussianReader, CartesianForms)
{
    Hub h;
    RecordingPrompt p;
    const std::string f = h.out("c.gjf");
    // Link 0 lines, a route of two lines, a title of two lines, a freeze flag,
    // numbered labels, and the word Variables in the title only.
    Hub::spit(f, "%Chk=x.chk\n# HF/STO-3G\n# Opt\n\nVariables in the title\nsecond line\n\n0 1\n"
                 "O1  0  0.000 0.000 0.117\nH2 -1 0.000 0.757 -0.467\nH(Fragment=1) 0.000 -0.757 -0.467");
    // The 0 and -1 after the first two labels are freeze flags. Taken as coordinates, they would
    // shift x, y and z by one place.
    ASSERT_TRUE(h.read(f, ftype::GAUSS_INPUT));
    EXPECT_TRUE(p.asked.empty());
    // Shows that digits and the bracketed part are cut from the labels: O1, H2 and H(Fragment=1)
    // count as O, H and H.
    EXPECT_EQ(h.formula(), "H2O");
    EXPECT_EQ(h.count_bonds(), 2) << "bonds also when the file ends after the last atom line";
}

TEST(GaussianReader, MissingAndTruncatedFiles)
{
    const std::string full = "#\n\ntitle\n\n0 1\nC\nO 1 R1\nH 2 R2 1 A1\nVariables:\nR1=1.2\nR2=0.96\nA1=105.0\n";
    Hub h;
    // The store starts with a molecule, so a failed read that clears or replaces it is noticed by
    // the snapshot.
    water(*h.atom);
    const Atom::Snapshot before = h.atom->take_snapshot();
    {
        RecordingPrompt p;
        EXPECT_FALSE(h.read(h.out("none.gjf"), ftype::GAUSS_INPUT));
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_TRUE(p.asked[0].text.startsWith("Error Opening Gaussian Job file"));
    }
    const std::string f = h.out("cut.gjf");
    // The cuts fall in an empty file, in the title, after the charge with no multiplicity, and
    // within the third atom row. The last two leave all rows whole but variables undefined: 10
    // from the end A1 is lacking, and 20 from the end R2 as well.
    for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(28), full.size() - 10, full.size() - 20}) {
        // A recorder for each cut, so the count of one message applies to this read alone.
        RecordingPrompt p;
        Hub::spit(f, full.substr(0, cut));
        EXPECT_FALSE(h.read(f, ftype::GAUSS_INPUT)) << cut;
        EXPECT_EQ(p.asked.size(), 1u) << cut;
        EXPECT_TRUE(same_store(before, h.atom->take_snapshot())) << cut;
    }
}
