// Molecules of unusual valence (phosphorus and sulfur of every valence,
// sulfonium and phosphonium ions, ylides, N-oxides, azides, diazo compounds,
// isocyanides, anions, cations and salts) read as the program reads them,
// then switched to each of the five fields and back: every heavy atom keeps
// the hydrogens RDKit counts on it (tests/data/compute/valence_set.ref, made
// with the records by make_valence_set.py). OPLS-UA merges the hydrogens on
// carbon into their carbons for its calculation (and refuses a hydrogen on
// phosphorus, having no type for it, with every atom kept), and TKF adds lone
// pairs, which are not hydrogens.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"


#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSet = std::string(ZIN_TEST_DATA) + "/compute/valence_set.sdf";

struct Field {
    int id;
    const char* name;
};
const Field kFields[] = {{ffid::TKF, "TKF"},
                         {ffid::MM3, "MM3"},
                         {ffid::MMFF94, "MMFF94"},
                         {ffid::OPLSAA, "OPLSAA"},
                         {ffid::OPLSUA, "OPLSUA"}};

struct Record {
    std::string name;
    // The count on each atom in atom order (RDKit's, of the heavy atoms that
    // come first in a record); -1 for a hydrogen's own row.
    std::vector<int> hydrogens;
};

std::vector<Record> reference()
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/compute/valence_set.ref");
    std::vector<Record> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        std::string name, smiles, counts;
        std::getline(f, name, '\t');
        std::getline(f, smiles, '\t');
        std::getline(f, counts, '\t');
        Record r{name, {}};
        std::istringstream c(counts);
        for (std::string v; std::getline(c, v, ',');)
            r.hydrogens.push_back(std::stoi(v));
        out.push_back(r);
    }
    return out;
}

struct ValenceSet : ::testing::Test {
    RecordingPrompt prompts;
    CalcFixture s;

    void SetUp() override { load_startup_parameters(s.ff.get(), s.params.get(), "."); }

    void read(int record) { ASSERT_TRUE(s.read_record(kSet, record)); }
    // The field chosen, then a calculation set up under it, as a job does
    // after the switch.
    void use_field(int id)
    {
        s.switch_field(id);
        s.compute->setup_calculation();
    }
    int hydrogens_on(int i) const
    {
        int n = 0;
        for (int k = 0; k < MAXNEIGHBOURS; ++k) {
            const int j = s.atom->get_iat(i, k);
            if (j >= 0 && s.atom->get_atomnum(j) == 1)
                ++n;
        }
        return n;
    }
    // Each heavy atom's hydrogens against RDKit's; under united atoms those
    // on carbon are left out.
    void expect_counts(const Record& r, bool united)
    {
        const Atom& a = *s.atom;
        for (std::size_t i = 0; i < r.hydrogens.size(); ++i) {
            const int ia = static_cast<int>(i);
            if (r.hydrogens[i] < 0)
                continue;  // a hydrogen's own row
            ASSERT_LT(ia, a.get_natom());
            ASSERT_GT(a.get_atomnum(ia), 1) << "atom " << ia + 1;
            if (united && a.get_atomnum(ia) == 6)
                continue;
            EXPECT_EQ(hydrogens_on(ia), r.hydrogens[i])
                << get_element_name(a.get_atomnum(ia)) << ia + 1;
        }
    }
};

TEST_F(ValenceSet, SwitchingToEachFieldAndBackKeepsEveryHeavyAtomsHydrogens)
{
    const auto ref = reference();
    ASSERT_GT(ref.size(), 70u);
    for (std::size_t k = 0; k < ref.size(); ++k) {
        for (const Field& f : kFields) {
            SCOPED_TRACE(ref[k].name + " under " + f.name);
            read(static_cast<int>(k) + 1);
            use_field(f.id);
            expect_counts(ref[k], f.id == ffid::OPLSUA);
            s.compute->end_calculation();
            expect_counts(ref[k], false);
            use_field(ffid::MMFF94);
            expect_counts(ref[k], false);
            s.compute->end_calculation();
        }
    }
}

// Metal complexes with coordination bonds (tests/data/fields): switched to
// each field and back, every heavy atom keeps the hydrogens of the file.
TEST_F(ValenceSet, MetalComplexesKeepTheirHydrogensSwitchedToEachFieldAndBack)
{
    for (const char* name : {"ferrocene", "zinc_tetraammine"}) {
        const std::string path = std::string(ZIN_TEST_DATA) + "/fields/" + name + ".mol";
        Record r{name, {}};
        ASSERT_TRUE(s.read_record(path, 1)) << name;  // one MDL record
        for (int i = 0; i < s.atom->get_natom(); ++i)
            r.hydrogens.push_back(s.atom->get_atomnum(i) > 1 ? hydrogens_on(i) : -1);
        for (const Field& f : kFields) {
            SCOPED_TRACE(std::string(name) + " under " + f.name);
            s.atom->init();
            ASSERT_TRUE(s.finfo->readfile(1));
            use_field(f.id);
            // The united atoms are numbered anew (the hydrogens stand
            // between the heavy atoms here); they are counted once back.
            if (f.id != ffid::OPLSUA)
                expect_counts(r, false);
            s.compute->end_calculation();
            expect_counts(r, false);
            use_field(ffid::MMFF94);
            expect_counts(r, false);
            s.compute->end_calculation();
        }
    }
}

// The types of the atoms that once gained hydrogens under TKF, by the
// description the field's own atom-type table gives them.
struct Expected {
    const char* molecule;
    int field;
    int atom;  // 1-based, in the order of the record
    const char* description;
};

const Expected kTypes[] = {
    // A terminal sulfur double-bonded to phosphorus: the thione sulfur.
    {"trimethylphosphine sulfide", ffid::TKF, 5, "S=C THIONE"},
    {"trimethyl thiophosphate", ffid::TKF, 4, "S=C THIONE"},
    {"trimethylphosphine selenide", ffid::TKF, 5, "SE=C SELENONE"},
    // Phosphorus double-bonded to carbon.
    {"phosphaethene", ffid::TKF, 2, "P=C PHOSPHAALKENE"},
    // An ylide's phosphorus is tetracoordinate, as RDKit types it.
    {"methylenetrimethylphosphorane", ffid::MMFF94, 2, "P PO4/PHOSPHODIESTER"},
    // Three single bonds to sulfur: a sulfonium ion, an ylide's too.
    {"trimethylsulfonium", ffid::TKF, 2, ">S+ SULFONIUM"},
    {"trimethylsulfonium", ffid::MM3, 2, ">S+ SULFONIUM"},
    {"dimethylsulfonium methylide", ffid::TKF, 2, ">S+ SULFONIUM"},
    // Written S+ - O-, a sulfoxide all the same.
    {"dimethyl sulfoxide, charges separated", ffid::TKF, 2, ">S=O SULFOXIDE"},
};

TEST_F(ValenceSet, AtomsTakeTheTypesOfTheirChemistry)
{
    const auto ref = reference();
    for (const Expected& e : kTypes) {
        SCOPED_TRACE(std::string(e.molecule) + " atom " + std::to_string(e.atom));
        std::size_t k = 0;
        while (k < ref.size() && ref[k].name != e.molecule)
            ++k;
        ASSERT_LT(k, ref.size());
        read(static_cast<int>(k) + 1);
        use_field(e.field);
        std::string d = s.params->atom_k->get_description(s.atom->get_type(e.atom - 1));
        d.erase(d.find_last_not_of(' ') + 1);
        EXPECT_EQ(d, e.description);
        s.compute->end_calculation();
    }
}

}  // namespace
