// The names of the structures of multi-structure files, read as far as they
// are asked for: a part at a time they are those of one pass over the whole
// file (each format's rule as the picker has always listed it), and a
// picker over a long file reads names, and notes record starts, no further
// than the rows it shows and the structure chosen.
#include "formats/hub_fixture.h"
#include "formats/structurenames.h"
#include "support/long_sdf.h"

#include <limits>

namespace {

constexpr int kAll = std::numeric_limits<int>::max();

std::vector<std::string> items_of(const StructureNames& names)
{
    std::vector<std::string> out;
    for (int i = 0; i < names.rows(); ++i)
        out.push_back(names.item(i).toStdString());
    return out;
}

// A picker that takes the rows a window would show first, goes to `go`
// (from 1; 0: stays on the first row) and takes it.
struct Picker : RecordingPrompt, prompt::SourceHandler {
    int go = 0;
    int listed = 0;  // the rows found when the picker was shown
    bool completeWhenShown = true;
    int chooseFrom(const QString& title, const QString& label, prompt::ItemSource& source,
                   int current) override
    {
        asked.push_back({"choose", title, label});
        listed = source.fetch(100, nullptr);
        completeWhenShown = source.complete();
        if (go > 0)
            return source.fetch(go, nullptr) >= go ? go - 1 : -1;
        return current;
    }
};

}  // namespace

TEST(StructureNames, FoundAPartAtATimeAsInOnePass)
{
    struct Case {
        int type;
        const char* text;
        std::vector<std::string> names;  // as the picker lists them, padded to the count
        int count;
    };
    const Case cases[] = {
        {ftype::ZNT, "{ZNT a\nx\n}\n{ZNT\tb c\ny\n}\n\n{ZNT  d\n}\n", {"a", "b c", " d"}, 3},
        // The name field, the title line, a record of blank lines (a
        // structure the reader lands on, in its own row), no title (a
        // generated name), a last record without "$$$$".
        {ftype::SDF,
         "one\n\n\n  0  0\nM  END\n> <NAME>\n  first name \n\n$$$$\ntwo\r\n\r\n\r\nM  END\r\n"
         "$$$$\r\n\n$$$$\n\nno title\nM  END\n$$$$\nfive\nM  END\n",
         {"first name", "two", "Struct_2", "Struct_3", "five"},
         5},
        // Blank lines after the last "$$$$" are no record; "$$$$" right
        // after "$$$$" ends an empty one.
        {ftype::SDF, "a\nM  END\n$$$$\n$$$$\nc\nM  END\n$$$$\n\n  \n", {"a", "Struct_1", "c"}, 3},
        // Titles of one character or none are generated; a line that is no
        // count ends the list.
        {ftype::XYZ,
         "2\nwater-ish\nH 0 0 0\nH 0 0 0.74\n\n1\nX\nHe 0 0 0\n\n\n3\r\n  second  \r\nO 0 0 0\r\n"
         "H 0 0 1\r\nH 1 0 0\r\n1\n\nNe 0 0 0\nnot a count\n1\nafter\nAr 0 0 0\n",
         {"water-ish", "Struct_0", "second", "Struct_1"},
         4},
        // The line after a molecule record is its name, whatever it holds.
        {ftype::MOL2,
         "# header\n@<TRIPOS>MOLECULE\naspirin\n@<TRIPOS>ATOM\n@<TRIPOS>MOLECULE\n   \n"
         "@<TRIPOS>MOLECULE\n@<TRIPOS>MOLECULE\nd\n@<TRIPOS>MOLECULE\n",
         {"aspirin", "Struct_1", "@<TRIPOS>MOLECULE", "Struct_3"},
         4},
        // Every line is a structure: one without a name (or with an empty
        // one) is named in its own row.
        {ftype::SMILES, "CCO ethanol\nc1ccccc1\nCC(=O)C\tacetone x\nCC#N \n",
         {"ethanol", "Struct_1", "acetone x", "Struct_3"}, 4},
        {ftype::MOPAC_AUX,
         " Input data\n TITLE=first job\n x\n Input data\n TITLE=\n COMMENT=continued\n",
         {"first job", "continued"},
         2},
        {ftype::TURBOMOLE, "$coord\n$grad\n  cycle =      1\n  cycle =      2\n",
         {"Struct_1", "Struct_2"}, 2},
        {ftype::LAMMPS_DUMP, "ITEM: TIMESTEP\n0\nITEM: NUMBER OF ATOMS\n1\nITEM: TIMESTEP\n10\n",
         {"Struct_0", "Struct_1"}, 2},
        // A force job's force-constant table is no geometry.
        {ftype::MOPAC_OUTPUT,
         "  CARTESIAN COORDINATES\n x\n  CARTESIAN COORDINATES\n"
         "   FORCE CONSTANT IN CARTESIAN COORDINATES (Millidynes/A)\n",
         {"Struct_0", "Struct_1"}, 2},
        {ftype::ADF_OUTPUT,
         " Coordinates (Cartesian)\n Coordinates (Cartesian)\n Coordinates (Internal)\n",
         {"Struct_0", "Struct_1"}, 2},
        // Read whole: input orientations when there is no standard one.
        {ftype::GAUSS_OUTPUT, " Input orientation:\n x\n Input orientation:\n",
         {"Struct_0", "Struct_1"}, 2},
    };
    Hub h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string path = h.out("names_" + std::to_string(c.type));
        Hub::spit(path, c.text);
        StructureNames whole(path, c.type, nullptr);
        whole.fetch(kAll, nullptr);
        EXPECT_TRUE(whole.complete());
        EXPECT_EQ(items_of(whole), c.names);
        EXPECT_EQ(whole.count(), c.count);
        StructureNames counter(path, c.type, nullptr, false);
        counter.fetch(1, nullptr);
        EXPECT_TRUE(counter.complete());
        EXPECT_EQ(counter.count(), c.count);
        for (int step : {1, 2, 3}) {
            SCOPED_TRACE(step);
            StructureNames parts(path, c.type, nullptr);
            for (int upto = step; !parts.complete(); upto += step) {
                ASSERT_LT(upto, 100);
                const int rows = parts.fetch(upto, nullptr);
                EXPECT_EQ(rows, parts.rows());
                if (!parts.complete()) {
                    EXPECT_EQ(rows, upto);
                }
            }
            EXPECT_EQ(items_of(parts), c.names);
            EXPECT_EQ(parts.count(), c.count);
        }
    }
}

TEST(StructureNames, TheHubListsItsFilesAsBefore)
{
    // The names and the count of one pass (list_strnames), and the picker's
    // list for a handler that takes whole lists: padded to the count.
    Hub h;
    const std::string smi = h.out("three.smi");
    Hub::spit(smi, "CCO ethanol\nc1ccccc1\nCC(=O)C acetone\n");
    h.hub->set_read_file("three.smi", QString::fromStdString(smi), ftype::SMILES);
    QStringList names;
    int count = 0;
    h.hub->list_strnames(names, count);
    EXPECT_EQ(names, QStringList({"ethanol", "Struct_1", "acetone"}));
    EXPECT_EQ(count, 3);
    RecordingPrompt p;
    p.items.push_back(2);
    EXPECT_EQ(h.hub->SelectStr(), 3);
    ASSERT_EQ(p.lists.size(), 1u);
    EXPECT_EQ(p.lists[0], QStringList({"ethanol", "Struct_1", "acetone"}));
    EXPECT_EQ(p.asked.back().text, "Structures in three.smi");
    p.items.push_back(3);  // beyond the list: no structure
    EXPECT_EQ(h.hub->SelectStr(), -1);
    EXPECT_EQ(h.hub->get_selectedstr(), 0);
    h.hub->check_numstr();
    EXPECT_EQ(h.hub->get_numstr(), 3);

    // A file that names fewer structures than it holds (a LAMMPS dump names
    // none): a row for every one, as the picker lists them.
    const std::string dump = h.out("three.lammpstrj");
    Hub::spit(dump, "ITEM: TIMESTEP\n0\nITEM: TIMESTEP\n10\nITEM: TIMESTEP\n20\n");
    h.hub->set_read_file("three.lammpstrj", QString::fromStdString(dump), ftype::LAMMPS_DUMP);
    names.clear();
    h.hub->list_strnames(names, count);
    EXPECT_LT(names.size(), count);
    EXPECT_EQ(h.hub->structure_rows(), QStringList({"Struct_0", "Struct_1", "Struct_2"}));
}

TEST(StructureNames, ALongFileIsReadOnlyAsFarAsThePickerGoes)
{
    Hub h;
    const int n = 3000;
    const std::string path = h.out("long.sdf");
    Hub::spit(path, long_sdf(n));
    const QString qpath = QString::fromStdString(path);

    StructureNames names(path, ftype::SDF, nullptr);
    EXPECT_EQ(names.rows(), 0);
    EXPECT_EQ(names.fetch(100, nullptr), 100);
    EXPECT_FALSE(names.complete());
    EXPECT_EQ(names.count(), 100) << "counted no further than named";
    EXPECT_EQ(names.expected(), -1);
    EXPECT_EQ(names.item(0).toStdString(), "mol1");
    EXPECT_EQ(names.item(99).toStdString(), "mol100");
    EXPECT_EQ(names.fetch(50, nullptr), 100) << "rows found stay found";
    EXPECT_EQ(names.fetch(2500, nullptr), 2500);
    EXPECT_EQ(names.item(2499).toStdString(), "mol2500");
    EXPECT_EQ(names.fetch(kAll, nullptr), n);
    EXPECT_TRUE(names.complete());
    EXPECT_EQ(names.expected(), n);
    EXPECT_EQ(names.item(n - 1).toStdString(), "mol" + std::to_string(n));

    // Through the hub: File Open with structure 1 taken, then structure 2,500.
    const int atoms[] = {9, 10, 12};
    struct Pick {
        int go, title, reach;
    };
    // The names' pass notes the starts as far as it went (to the start after
    // the last name listed), and the read of the chosen one makes no pass.
    for (const Pick& pick : {Pick{0, 1, 101}, Pick{2500, 2500, 2501}, Pick{2, 2, 2501}}) {
        SCOPED_TRACE(pick.go);
        Picker p;
        p.go = pick.go;
        h.clear();
        h.hub->set_read_file("long.sdf", qpath, ftype::SDF);
        h.hub->check_numstr();
        ASSERT_TRUE(h.hub->get_readfile_name(1));
        EXPECT_EQ(p.listed, 100);
        EXPECT_FALSE(p.completeWhenShown);
        EXPECT_EQ(h.hub->get_selectedstr(), pick.title);
        EXPECT_EQ(h.atom->get_struct_title(), "mol" + std::to_string(pick.title));
        EXPECT_EQ(h.atom->get_natom(), atoms[(pick.title - 1) % 3]);
        EXPECT_EQ(h.hub->record_starts_reach(qpath), pick.reach);
        EXPECT_FALSE(h.hub->record_starts_complete(qpath));
    }
    // A file of one structure is read without a picker.
    const std::string one = h.out("one.sdf");
    Hub::spit(one, long_sdf(1));
    Picker p;
    h.clear();
    h.hub->set_read_file("one.sdf", QString::fromStdString(one), ftype::SDF);
    ASSERT_TRUE(h.hub->get_readfile_name(1));
    EXPECT_TRUE(p.asked.empty());
    EXPECT_EQ(h.atom->get_struct_title(), "mol1");
}

TEST(StructureNames, EveryRowReadsTheStructureItNames)
{
    // Heavy-atom blocks as RDKit writes them (MolToMolBlock); hydrogen
    // counts of the SMILES lines from RDKit's AddHs.
    const std::string ethanol =
        "ethanol\n     RDKit          2D\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
        "   -1.2990   -0.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000    0.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.2990   -0.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n  2  3  1  0\nM  END\n";
    const std::string acetone =
        "acetone\n     RDKit          2D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
        "   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000    1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n  2  3  2  0\n  2  4  1  0\nM  END\n";
    const std::string benzene =
        "benzene\n     RDKit          2D\n\n  6  6  0  0  0  0  0  0  0  0999 V2000\n"
        "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  2  0\n  2  3  1  0\n  3  4  2  0\n  4  5  1  0\n  5  6  2  0\n  6  1  1  0\n"
        "M  END\n";
    struct Row {
        std::string name;  // as the picker lists it
        int atoms;         // 0: the row is an empty record, which is told
        const char* title; // the title read (nullptr: none to check)
    };
    struct Case {
        const char* file;
        int type;
        std::string text;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"gap.smi", ftype::SMILES, "CCO ethanol\nc1ccccc1\nCC(=O)C acetone\nCC#N\nC methane\n",
         {{"ethanol", 9, "ethanol"},
          {"Struct_1", 12, nullptr},
          {"acetone", 10, "acetone"},
          {"Struct_3", 6, nullptr},
          {"methane", 5, "methane"}}},
        // An empty record of blank lines, one of no lines, and blank lines at the end.
        {"gap.sdf", ftype::SDF,
         ethanol + "$$$$\n\n\n$$$$\n" + acetone + "$$$$\n$$$$\n" + benzene + "$$$$\n\n",
         {{"ethanol", 3, "ethanol"},
          {"Struct_1", 0, nullptr},
          {"acetone", 4, "acetone"},
          {"Struct_3", 0, nullptr},
          {"benzene", 6, "benzene"}}},
    };
    Hub h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = h.out(c.file);
        Hub::spit(path, c.text);
        const QString qpath = QString::fromStdString(path);
        const int n = static_cast<int>(c.rows.size());
        StructureNames names(path, c.type, nullptr);
        names.fetch(kAll, nullptr);
        std::vector<std::string> want;
        for (const Row& r : c.rows)
            want.push_back(r.name);
        EXPECT_EQ(items_of(names), want);
        EXPECT_EQ(names.count(), n);
        // Rows picked from the last to the first, so that each pick reads
        // from record starts noted by a pick further on.
        for (int k = n; k >= 1; --k) {
            const Row& r = c.rows[static_cast<size_t>(k - 1)];
            SCOPED_TRACE(r.name);
            Picker p;
            p.go = k;
            h.clear();
            h.hub->set_read_file(QString::fromStdString(c.file), qpath, c.type);
            EXPECT_EQ(h.hub->get_numstr(), n);
            EXPECT_EQ(h.hub->get_readfile_name(1), r.atoms > 0);
            EXPECT_EQ(h.hub->get_selectedstr(), k);
            EXPECT_EQ(h.atom->get_natom(), r.atoms);
            if (r.title) {
                EXPECT_EQ(h.atom->get_struct_title(), r.title);
            }
            if (r.atoms == 0) {
                ASSERT_FALSE(p.asked.empty());
                EXPECT_NE(p.asked.back().text.indexOf("the record is empty"), -1)
                    << p.asked.back().text.toStdString();
            }
        }
    }
}

TEST(StructureNames, TheCountIsThatOfTheFileLastNamed)
{
    Hub h;
    const std::string two = h.out("two.smi"), four = h.out("four.smi");
    Hub::spit(two, "CCO a\nCC b\n");
    Hub::spit(four, "C a\nCC b\nCCC c\nCCCC d\n");
    // Named, never counted, and named in turn without check_numstr.
    for (const auto& [path, count] : {std::pair{two, 2}, std::pair{four, 4}, std::pair{two, 2}}) {
        SCOPED_TRACE(path);
        h.hub->set_read_file("f.smi", QString::fromStdString(path), ftype::SMILES);
        EXPECT_EQ(h.hub->get_numstr(), count);
    }
}
