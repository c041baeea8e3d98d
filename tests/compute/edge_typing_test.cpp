// Molecules at the edges of typing (salts and ions, molecules without
// hydrogens, nitro compounds, ethers, small hydrides, elements a field has
// no type for, sulfoximines and thiosulfinate anions) under the five fields,
// read through the file hub as the program reads them: each is typed under a
// field, or that field refuses it with one message naming the atoms, for
// every job. The records are in
// tests/data/compute/edge_set.sdf, with RDKit's MMFF94 types and energies in
// edge_set.ref (make_edge_set.py).

#include "compute/compute.h"
#include "compute/dynam.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSet = std::string(ZIN_TEST_DATA) + "/compute/edge_set.sdf";

struct Field {
    int id;
    const char* name;
};
const Field kFields[] = {{ffid::TKF, "TKF"},
                         {ffid::MM3, "MM3"},
                         {ffid::MMFF94, "MMFF94"},
                         {ffid::OPLSAA, "OPLSAA"},
                         {ffid::OPLSUA, "OPLSUA"}};

// RDKit's MMFF94 types and energy of one record.
struct RdkitRow {
    std::vector<int> types;
    double energy = NAN;
};

std::vector<std::pair<std::string, RdkitRow>> reference()
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/compute/edge_set.ref");
    std::vector<std::pair<std::string, RdkitRow>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        std::string name, types, energy;
        std::getline(f, name, '\t');
        std::getline(f, types, '\t');
        std::getline(f, energy, '\t');
        RdkitRow r;
        if (types != "-") {
            std::istringstream t(types);
            std::string v;
            while (std::getline(t, v, ','))
                r.types.push_back(std::stoi(v));
            r.energy = std::stod(energy);
        }
        out.emplace_back(name, r);
    }
    return out;
}

struct EdgeSet : ::testing::Test {
    RecordingPrompt prompts;
    CalcFixture s;

    void SetUp() override { load_startup_parameters(s.ff.get(), s.params.get(), "."); }

    void read(int record) { ASSERT_TRUE(s.read_record(kSet, record)); }
    void use_field(int id) { s.switch_field(id); }
    // The text of the refusal of the last set-up, "" when it went on.
    QString refusal(std::size_t before) const
    {
        for (std::size_t k = before; k < prompts.asked.size(); ++k)
            if (prompts.asked[k].title == QStringLiteral("Atoms not Typed"))
                return prompts.asked[k].text;
        return QString();
    }
};

// The atoms a field cannot give parameters to, by record and field, as the
// refusal names them; every other record and field is typed.
struct Refusal {
    const char* molecule;
    int field;
    const char* atoms;
};

const Refusal kRefused[] = {
    // The TKF and MM3 files have no van der Waals rows for most ions.
    {"sodium acetate", ffid::TKF, "Na5"},
    {"sodium acetate", ffid::MM3, "Na5"},
    {"lithium chloride", ffid::TKF, "Li1"},
    {"potassium bromide", ffid::TKF, "K1"},
    {"potassium bromide", ffid::MM3, "K1"},
    {"sodium iodide", ffid::TKF, "Na1"},
    {"sodium iodide", ffid::MM3, "Na1"},
    {"calcium acetate", ffid::TKF, "Ca9"},
    {"sodium methanesulfonate", ffid::TKF, "Na6"},
    {"sodium methanesulfonate", ffid::MM3, "Na6"},
    // No OPLS type for an sp carbon between two double bonds.
    {"carbon dioxide", ffid::OPLSAA, "C2"},
    {"carbon dioxide", ffid::OPLSUA, "C2"},
    {"carbon disulfide", ffid::OPLSAA, "C2"},
    {"carbon disulfide", ffid::OPLSUA, "C2"},
    // A nitrite nitrogen has no OPLS-AA type of the program.
    {"methyl nitrite", ffid::OPLSAA, "N3"},
    // No OPLS-AA type for a sulfoximine nitrogen, however it is written.
    {"dimethyl sulfoximine", ffid::OPLSAA, "N5"},
    {"dimethyl sulfoximine, charges separated", ffid::OPLSAA, "N5"},
    {"N-methyl dimethyl sulfoximine", ffid::OPLSAA, "N5"},
    {"N-methyl dimethyl sulfoximine, charges separated", ffid::OPLSAA, "N5"},
    // Elements a field has no type for.
    {"dimethyl telluride", ffid::MMFF94, "Te2"},
    {"dimethyl telluride", ffid::OPLSAA, "Te2"},
    {"dimethyl telluride", ffid::OPLSUA, "Te2"},
    {"tetramethyllead", ffid::MMFF94, "Pb2"},
    {"tetramethyllead", ffid::OPLSAA, "Pb2"},
    {"tetramethyllead", ffid::OPLSUA, "Pb2"},
};

const char* refused_atoms(const std::string& molecule, int field)
{
    for (const Refusal& r : kRefused)
        if (molecule == r.molecule && field == r.field)
            return r.atoms;
    return nullptr;
}

TEST_F(EdgeSet, EveryRecordIsTypedUnderEachFieldOrRefusedNamingItsAtoms)
{
    const auto ref = reference();
    ASSERT_EQ(ref.size(), 42u);
    for (std::size_t k = 0; k < ref.size(); ++k) {
        for (const Field& f : kFields) {
            const std::string& name = ref[k].first;
            SCOPED_TRACE(name + " under " + f.name);
            read(static_cast<int>(k) + 1);
            use_field(f.id);
            const std::size_t before = prompts.asked.size();
            const bool ok = s.compute->setup_calculation();
            const QString text = refusal(before);
            if (const char* atoms = refused_atoms(name, f.id)) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(prompts.asked.size(), before + 1);
                EXPECT_TRUE(text.contains(QStringLiteral(": %1.").arg(QLatin1String(atoms))))
                    << text.toStdString();
            } else if (!ok) {
                ADD_FAILURE() << "refused: " << text.toStdString();
            } else {
                EXPECT_TRUE(text.isEmpty());
                const Atom& a = *s.atom;
                for (int i = 0; i < a.get_natom(); ++i) {
                    const int t = a.get_type(i);
                    EXPECT_GT(t, 0) << "atom " << i + 1;
                    EXPECT_EQ(s.params->atom_k->get_number(t), a.get_atomnum(i)) << "atom " << i + 1;
                }
                EXPECT_TRUE(std::isfinite(s.compute->energy()));
            }
            s.compute->end_calculation();
        }
    }
}

// Types that the edge molecules must get, by what the field's own atom-type
// table says of them.
struct Expected {
    const char* molecule;
    int field;
    int atom;  // 1-based, in the order of the record
    const char* description;
};

const Expected kTypes[] = {
    // Hydrogen-free molecules are typed fully: halogens as halogens.
    {"carbon tetrachloride", ffid::OPLSAA, 1, "CHLORINE"},
    {"carbon tetrachloride", ffid::OPLSUA, 1, "CHLORINE"},
    {"carbon tetrafluoride", ffid::OPLSAA, 1, "FLUORINE"},
    {"carbon tetrafluoride", ffid::OPLSUA, 1, "FLUORINE"},
    {"hexafluorobenzene", ffid::OPLSAA, 2, "AROMATIC CARBON"},
    {"carbon tetrabromide", ffid::MM3, 1, "BROMIDE"},
    {"carbon tetrabromide", ffid::OPLSAA, 1, "BROMINE"},
    {"phosgene", ffid::OPLSAA, 4, "CARBONYL OXYGEN"},
    // Without a hydrogen on carbon nothing leaves for united atoms, and
    // the heavy atoms are typed all the same.
    {"urea", ffid::OPLSUA, 1, "AMIDE NITROGEN"},
    {"urea", ffid::OPLSUA, 4, "CARBONYL OXYGEN"},
    {"hydrazine", ffid::OPLSUA, 1, "AMINE NITROGEN"},
    {"ammonia", ffid::OPLSUA, 1, "AMINE NITROGEN"},
    {"hydrogen sulfide", ffid::OPLSUA, 1, "SULFUR"},
    {"oxalic acid", ffid::OPLSUA, 1, "HYDROXYL OXYGEN"},
    // The ions of the OPLS files.
    {"sodium acetate", ffid::OPLSAA, 5, "SODIUM"},
    {"sodium acetate", ffid::OPLSUA, 5, "SODIUM"},
    {"lithium chloride", ffid::OPLSAA, 1, "LITHIUM"},
    {"lithium chloride", ffid::OPLSAA, 2, "CHLORIDE ION"},
    {"lithium chloride", ffid::OPLSUA, 1, "LITHIUM"},
    {"lithium chloride", ffid::OPLSUA, 2, "CHLORIDE ION"},
    {"potassium bromide", ffid::OPLSAA, 1, "POTASSIUM"},
    {"potassium bromide", ffid::OPLSAA, 2, "BROMIDE ION"},
    {"potassium bromide", ffid::OPLSUA, 1, "POTASSIUM"},
    {"potassium bromide", ffid::OPLSUA, 2, "BROMIDE ION"},
    {"sodium iodide", ffid::OPLSAA, 2, "IODIDE ION"},
    {"sodium iodide", ffid::OPLSUA, 2, "IODIDE ION"},
    {"magnesium chloride", ffid::OPLSAA, 1, "MAGNESIUM"},
    {"magnesium chloride", ffid::OPLSUA, 1, "MAGNESIUM"},
    {"calcium acetate", ffid::OPLSAA, 9, "CALCIUM"},
    {"calcium acetate", ffid::OPLSUA, 9, "CALCIUM"},
    {"methylammonium chloride", ffid::OPLSAA, 3, "CHLORIDE ION"},
    // United-atom ethers and esters: the ether oxygen, not the alcohol's.
    {"dimethyl ether", ffid::OPLSUA, 2, "ETHER AND ESTER OXYGEN"},
    {"tetrahydrofuran", ffid::OPLSUA, 4, "ETHER AND ESTER OXYGEN"},
    {"1,4-dioxane", ffid::OPLSUA, 3, "ETHER AND ESTER OXYGEN"},
    {"12-crown-4", ffid::OPLSUA, 3, "ETHER AND ESTER OXYGEN"},
    {"methyl nitrite", ffid::OPLSUA, 2, "ETHER AND ESTER OXYGEN"},
    // The oxygen between carbon and a nitrogen of two oxygens is no nitro oxygen.
    {"methyl nitrite", ffid::TKF, 2, "-O- ALCOHOL, ETHER"},
    {"water", ffid::OPLSUA, 1, "WATER OXYGEN"},
    // Nitro groups take the published nitro rows, not a hydrogen's.
    {"nitromethane", ffid::OPLSAA, 2, "NITRO NITROGEN"},
    {"nitromethane", ffid::OPLSAA, 3, "NITRO OXYGEN"},
    {"nitromethane", ffid::OPLSAA, 4, "NITRO OXYGEN"},
    {"nitrobenzene", ffid::OPLSAA, 7, "NITRO NITROGEN"},
};

TEST_F(EdgeSet, AtomsTakeTheTypesOfTheirChemistry)
{
    const auto ref = reference();
    for (const Expected& e : kTypes) {
        SCOPED_TRACE(std::string(e.molecule) + " atom " + std::to_string(e.atom));
        std::size_t k = 0;
        while (k < ref.size() && ref[k].first != e.molecule)
            ++k;
        ASSERT_LT(k, ref.size());
        read(static_cast<int>(k) + 1);
        use_field(e.field);
        ASSERT_TRUE(s.compute->setup_calculation());
        std::string d = s.params->atom_k->get_description(s.atom->get_type(e.atom - 1));
        d.erase(d.find_last_not_of(' ') + 1);
        EXPECT_EQ(d, e.description);
        s.compute->end_calculation();
    }
}

// TKF nitro groups take MM2's nitro rows (nitrogen 46, oxygens 7): at the
// minimum both N-O bonds are near the experimental 1.22 A.
TEST_F(EdgeSet, TkfNitroGroupsMinimiseToNitroBondLengths)
{
    struct Nitro {
        int record, n, o1, o2;  // 1-based
    };
    for (const Nitro& c : {Nitro{21, 2, 3, 4}, Nitro{22, 7, 8, 9}}) {
        SCOPED_TRACE(c.record);
        read(c.record);
        s.ff->set_field_type(ffid::TKF);
        s.ff->set_field(ffid::TKF);
        s.compute->do_minimize();
        auto desc = [this](int i) {
            std::string d = s.params->atom_k->get_description(s.atom->get_tkf_type(i - 1));
            return d.erase(d.find_last_not_of(' ') + 1);
        };
        EXPECT_EQ(desc(c.n), "N NITRO");
        EXPECT_EQ(desc(c.o1), "O NITRO");
        EXPECT_EQ(desc(c.o2), "O NITRO");
        EXPECT_NEAR(s.atom->distjm(c.n - 1, c.o1 - 1), 1.22, 0.03);
        EXPECT_NEAR(s.atom->distjm(c.n - 1, c.o2 - 1), 1.22, 0.03);
        EXPECT_TRUE(std::isfinite(s.atom->get_struct_energy()));
    }
}

// MMFF94 types and single-point energies of every record RDKit types, salts
// with their ions interacting, equal RDKit's.
TEST_F(EdgeSet, Mmff94TypesAndEnergiesEqualRdkits)
{
    const auto ref = reference();
    int compared = 0;
    for (std::size_t k = 0; k < ref.size(); ++k) {
        const RdkitRow& r = ref[k].second;
        if (r.types.empty())
            continue;
        SCOPED_TRACE(ref[k].first);
        read(static_cast<int>(k) + 1);
        use_field(ffid::MMFF94);
        ASSERT_TRUE(s.compute->setup_calculation());
        ASSERT_EQ(s.atom->get_natom(), static_cast<int>(r.types.size()));
        for (int i = 0; i < s.atom->get_natom(); ++i)
            EXPECT_EQ(s.atom->get_type(i), r.types[static_cast<std::size_t>(i)]) << "atom " << i + 1;
        EXPECT_NEAR(s.compute->energy(), r.energy, 1e-3);
        s.compute->end_calculation();
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

// A field that cannot type a structure refuses it for every job, once per
// job, and leaves the structure as it was.
TEST_F(EdgeSet, RefusedStructureIsRefusedByEveryJob)
{
    read(35);  // dimethyl telluride
    ASSERT_EQ(s.atom->get_atomnum(1), 52);
    s.ff->set_field_type(ffid::MMFF94);
    s.ff->set_field(ffid::MMFF94);
    const int n = s.atom->get_natom();
    std::vector<double> x0(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x0[static_cast<std::size_t>(i)] = s.atom->get_x(i);
    const std::string vib = s.dir.filePath("te.vib").toStdString();
    const std::vector<std::pair<const char*, std::function<void()>>> jobs = {
        {"single point", [&] { s.compute->do_singlepoint(); }},
        {"minimisation", [&] { s.compute->do_minimize(); }},
        {"vibrations", [&] { s.compute->do_normalmode(vib); }},
        {"dynamics",
         [&] {
             Dynam md(s.atom.get(), s.compute.get(), nullptr);
             md.set_runtime(10);
             md.set_timestep(1.0);
             md.set_sample_temp(300.0);
             md.set_bath_temp(300.0);
             md.run_dynam();
         }},
    };
    for (const auto& [what, run] : jobs) {
        SCOPED_TRACE(what);
        const std::size_t before = prompts.asked.size();
        run();
        ASSERT_EQ(prompts.asked.size(), before + 1);
        EXPECT_EQ(prompts.asked.back().title, QStringLiteral("Atoms not Typed"));
        EXPECT_TRUE(prompts.asked.back().text.contains(QStringLiteral("MMFF94")));
        EXPECT_TRUE(prompts.asked.back().text.contains(QStringLiteral("Te2")));
        EXPECT_EQ(s.atom->get_natom(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(s.atom->get_x(i), x0[static_cast<std::size_t>(i)]);
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(vib)));
}

}  // namespace
