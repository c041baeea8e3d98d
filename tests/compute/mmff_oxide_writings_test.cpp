// Sulfoxides, sulfones, sulfonamides, phosphine oxides, amine oxides and
// nitrones read from SMILES, each written with double bonds and with
// separated charges: every atom gets RDKit's MMFF94 type and partial charge
// for that writing (the table is printed by
// tests/data/compute/make_oxide_writings.py). RDKit types the oxygen of a
// sulfoxide written S+ O- as a single-bonded terminal oxygen (32), and S=O
// as O=S (7); the other classes are typed alike in both writings.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Feeds a table of SMILES strings through the program's own file reader, force field set-up and
// energy evaluation, then compares each atom's type and charge with the stored row. The whole
// table is first written to one temporary file, one row per line, and the second walk over the
// table reads line n for row n, so both loops must keep the same order. One fixture serves every
// row, which is why each pass refills the atom store, sets the calculation up and ends it again
// before the next. Expected values are matched by atom index alone.
struct Writing {
    const char* name;
    const char* smiles;
    // In RDKit's atom order: the written atoms, then the hydrogens of each
    // in turn.
    std::vector<int> types;
    // Parallel to types: one index runs through both, and only the size of types is checked
    // against the atom count, so a new row needs equally many entries here. Each row sums to zero.
    // For dimethyl sulfoxide, 2 * 0.1935 + 0.1130 - 0.5000 = 0 with S=O and 2 * 0.1935 + 0.1540 -
    // 0.5410 = 0 with S+ O-: the second writing moves 0.0410 from sulfur to oxygen.
    std::vector<double> charges;
};

// RDKit 2022.09.3 MMFF94 (make_oxide_writings.py)
const Writing kWritings[] = {
    {"dimethyl sulfoxide", "CS(C)=O",
     {1, 17, 1, 7, 5, 5, 5, 5, 5, 5},
     {0.1935, 0.1130, 0.1935, -0.5000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"dimethyl sulfoxide", "C[S+](C)[O-]",
     {1, 17, 1, 32, 5, 5, 5, 5, 5, 5},
     {0.1935, 0.1540, 0.1935, -0.5410, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"methyl phenyl sulfoxide", "CS(=O)c1ccccc1",
     {1, 17, 7, 37, 37, 37, 37, 37, 37, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.1935, 0.2425, -0.5000, 0.0640, -0.1500, -0.1500, -0.1500, -0.1500, -0.1500, 0.0000, 0.0000, 0.0000, 0.1500, 0.1500, 0.1500, 0.1500, 0.1500}},
    {"methyl phenyl sulfoxide", "C[S+]([O-])c1ccccc1",
     {1, 17, 32, 37, 37, 37, 37, 37, 37, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.1935, 0.2835, -0.5410, 0.0640, -0.1500, -0.1500, -0.1500, -0.1500, -0.1500, 0.0000, 0.0000, 0.0000, 0.1500, 0.1500, 0.1500, 0.1500, 0.1500}},
    {"N-methyl methanesulfinamide", "CNS(C)=O",
     {1, 8, 17, 1, 7, 5, 5, 5, 23, 5, 5, 5},
     {0.2700, -0.6920, 0.3685, 0.1935, -0.5000, 0.0000, 0.0000, 0.0000, 0.3600, 0.0000, 0.0000, 0.0000}},
    {"N-methyl methanesulfinamide", "CN[S+](C)[O-]",
     {1, 8, 17, 1, 32, 5, 5, 5, 23, 5, 5, 5},
     {0.2700, -0.6920, 0.4095, 0.1935, -0.5410, 0.0000, 0.0000, 0.0000, 0.3600, 0.0000, 0.0000, 0.0000}},
    {"methanesulfinyl chloride", "CS(Cl)=O",
     {1, 17, 12, 7, 5, 5, 5},
     {0.1935, 0.4195, -0.1130, -0.5000, 0.0000, 0.0000, 0.0000}},
    {"methanesulfinyl chloride", "C[S+](Cl)[O-]",
     {1, 17, 12, 32, 5, 5, 5},
     {0.1935, 0.4605, -0.1130, -0.5410, 0.0000, 0.0000, 0.0000}},
    {"dimethyl sulfite", "COS(=O)OC",
     {1, 6, 17, 7, 6, 1, 5, 5, 5, 5, 5, 5},
     {0.2800, -0.3320, 0.6040, -0.5000, -0.3320, 0.2800, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"dimethyl sulfite", "CO[S+]([O-])OC",
     {1, 6, 17, 32, 6, 1, 5, 5, 5, 5, 5, 5},
     {0.2800, -0.3320, 0.6450, -0.5410, -0.3320, 0.2800, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"dimethyl sulfone", "CS(C)(=O)=O",
     {1, 18, 1, 32, 32, 5, 5, 5, 5, 5, 5},
     {0.1052, 1.0896, 0.1052, -0.6500, -0.6500, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"dimethyl sulfone", "C[S+2](C)([O-])[O-]",
     {1, 18, 1, 32, 32, 5, 5, 5, 5, 5, 5},
     {0.1052, 1.0896, 0.1052, -0.6500, -0.6500, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"methanesulfonamide", "CS(N)(=O)=O",
     {1, 18, 43, 32, 32, 5, 5, 5, 28, 28},
     {0.1052, 1.3328, -0.9780, -0.6500, -0.6500, 0.0000, 0.0000, 0.0000, 0.4200, 0.4200}},
    {"methanesulfonamide", "C[S+2](N)([O-])[O-]",
     {1, 18, 43, 32, 32, 5, 5, 5, 28, 28},
     {0.1052, 1.3328, -0.9780, -0.6500, -0.6500, 0.0000, 0.0000, 0.0000, 0.4200, 0.4200}},
    {"trimethylphosphine oxide", "CP(C)(C)=O",
     {1, 25, 1, 1, 32, 5, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.0000, 0.7000, 0.0000, 0.0000, -0.7000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"trimethylphosphine oxide", "C[P+](C)(C)[O-]",
     {1, 25, 1, 1, 32, 5, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.0000, 0.7000, 0.0000, 0.0000, -0.7000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"trimethylamine N-oxide", "CN(C)(C)=O",
     {1, 68, 1, 1, 32, 5, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.2560, -0.0180, 0.2560, 0.2560, -0.7500, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"trimethylamine N-oxide", "C[N+](C)(C)[O-]",
     {1, 68, 1, 1, 32, 5, 5, 5, 5, 5, 5, 5, 5, 5},
     {0.2560, -0.0180, 0.2560, 0.2560, -0.7500, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000}},
    {"N-methyl ethanal nitrone", "CC=N(C)=O",
     {1, 3, 67, 1, 32, 5, 5, 5, 5, 5, 5, 5},
     {0.0610, -0.1170, 0.5300, 0.0990, -0.6330, 0.0000, 0.0000, 0.0000, 0.0600, 0.0000, 0.0000, 0.0000}},
    {"N-methyl ethanal nitrone", "CC=[N+](C)[O-]",
     {1, 3, 67, 1, 32, 5, 5, 5, 5, 5, 5, 5},
     {0.0610, -0.1170, 0.5300, 0.0990, -0.6330, 0.0000, 0.0000, 0.0000, 0.0600, 0.0000, 0.0000, 0.0000}},
};

TEST(MmffOxideWritings, TypesAndChargesAreRdkitsForEachWriting)
{
    RecordingPrompt prompts;
    CalcFixture s;
    load_startup_parameters(s.ff.get(), s.params.get(), ".");
    const std::string path = s.dir.filePath("oxides.smi").toStdString();
    {
        // The enclosing block destroys the stream, which flushes and closes the file before the
        // first read.
        std::ofstream out(path);
        for (const Writing& w : kWritings)
            out << w.smiles << " " << w.name << "\n";
    }
    const QString qpath = QString::fromStdString(path);
    int line = 0;
    for (const Writing& w : kWritings) {
        // Two rows share each name, so the SMILES is what tells a failing writing from its
        // partner.
        SCOPED_TRACE(std::string(w.name) + " " + w.smiles);
        s.finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, ftype::SMILES);
        // Empties the store of the previous molecule, so that the atom count and indices below
        // belong to this row alone.
        s.atom->init();
        ASSERT_TRUE(s.finfo->readfile(++line));
        // Fatal on mismatch, because the loop below indexes the expected values by the store's
        // atom count. CS(C)=O must give 4 written atoms and 6 hydrogens, 10 in all.
        ASSERT_EQ(s.atom->get_natom(), static_cast<int>(w.types.size()));
        s.switch_field(ffid::MMFF94);
        ASSERT_TRUE(s.compute->setup_calculation());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front().text.toStdString();
        s.compute->energy();
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            EXPECT_EQ(s.atom->get_mmff_type(i), w.types[i]) << "atom " << i + 1;
            // The table has four decimals, so rounding accounts for at most 0.00005. The two
            // sulfoxide writings differ by 0.0410 on sulfur and oxygen, far beyond the tolerance,
            // so one cannot pass for the other.
            EXPECT_NEAR(s.atom->get_charge(i), w.charges[i], 1e-4) << "atom " << i + 1;
        }
        s.compute->end_calculation();
    }
}

}  // namespace
