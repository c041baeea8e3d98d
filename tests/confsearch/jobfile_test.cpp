// Search job files: a set-up written and read back, and files that must be
// refused with a message while the store and the settings stay as they were.

#include "search_fixture.h"

#include <fstream>
#include <sstream>

namespace {

// Reads in text mode, so line ends compare as "\n". A file that cannot be opened gives an empty
// string and no error.
std::string slurp(const std::string& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Butane with a full set-up.
void butane_setup(SearchFixture& s)
{
    s.load(SearchFixture::data("butane_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.ctkf->ewindow = 5.0;
    s.ctkf->max_search = 1234;
    s.ctkf->knew = 321;
    s.ctkf->comp = 5;
    // The count stands apart from the array, so it has to match the entries filled below.
    s.ctkf->ncompatoms = 3;
    s.ctkf->comp_atoms[0] = 0;
    s.ctkf->comp_atoms[1] = 1;
    s.ctkf->comp_atoms[2] = 3;
    s.ctkf->method = 1;
    // Atom indices are zero-based here. The file writes this bond one-based, as "Bond: 2 3 60",
    // and the comparison atoms 0, 1, 3 as "1 2 4", but query atoms go out unchanged: {0, 3}
    // becomes "DistAtoms: 0 3".
    s.ctkf->bond_data = {{1, 2, 60}};
    s.ctkf->qdist = true;
    s.ctkf->dist_atoms = {{0, 1}, {0, 3}};
    s.ctkf->qang = true;
    s.ctkf->ang_atoms = {{0, 1, 2}};
    s.ctkf->qdihed = true;
    s.ctkf->dihed_atoms = {{0, 1, 2, 3}};
    s.ctkf->qpmr = true;
    s.ctkf->pmr_atoms = {{4, 7}};
}

TEST(CtkfJobFile, RoundTrip)
{
    SearchFixture s;
    butane_setup(s);
    const int n = s.atom->get_natom();
    std::vector<double> x(n);
    // Kept as the yardstick for the coordinates that come back from the file.
    for (int i = 0; i < n; ++i)
        x[i] = s.atom->get_x(i);
    const std::string path = s.out("job.ctkf");
    QString why;
    ASSERT_TRUE(s.ctkf->write_version2_input(path, &why)) << why.toStdString();
    const std::string text = slurp(path);
    EXPECT_NE(text.find("  0  0  0  0               1 V2000\n"), std::string::npos);
    // The whole block is matched as one string, so a missing, extra or reordered line fails the
    // test.
    EXPECT_NE(text.find("<CTKF Control>\nVersion: 2\nForceField: MMFF94\nMethod: Ctkf\n"
                        "EnergyWindow: 5.0000\nMaxSearch: 1234\nNoLowerEnergyIn: 321\n"
                        "CompareBy: SelectedAtoms \n"
                        "CompareAtoms: 1 2 4 \nSearchMethod: Bonds\nCheckEpimers:  1\n"
                        "CheckDoubleBond: 1\nNumBonds: 1\nBond: 2 3 60\nQPmr: 1\n"
                        "PmrAtoms: 4 7\nQDist: 2\nDistAtoms: 0 1\nDistAtoms: 0 3\nQAng: 1\n"
                        "AngAtoms: 0 1 2\nQDihed: 1\nDihedAtoms: 0 1 2 3\n$$$$\n"),
              std::string::npos)
        << text;

    SearchFixture r;
    r.ctkf->initialize_ctkf();
    int emitted = 0;
    QObject::connect(r.ctkf.get(), &Ctkf::updateForceField, [&] { ++emitted; });
    // A field other than the one in the file, so that the change to 7 (MMFF94) must come from
    // reading.
    r.ff->set_field(3);
    ASSERT_TRUE(r.ctkf->read_version2_input(path, &why, true)) << why.toStdString();
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(r.ff->get_type(), 7);
    ASSERT_EQ(r.atom->get_natom(), n);
    // The file carries four decimals, so rounding may shift a coordinate by up to half a unit of
    // the last place, 0.00005.
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(r.atom->get_x(i), x[i], 5e-5);
    EXPECT_EQ(r.ctkf->ewindow, 5.0);
    EXPECT_EQ(r.ctkf->ewindow2, 4.5);
    EXPECT_EQ(r.ctkf->max_search, 1234);
    EXPECT_EQ(r.ctkf->knew, 321);
    EXPECT_EQ(r.ctkf->comp, 5);
    EXPECT_EQ(r.ctkf->ncompatoms, 3);
    EXPECT_EQ(r.ctkf->comp_atoms[2], 3);
    EXPECT_EQ(r.ctkf->method, 1);
    ASSERT_EQ(r.ctkf->bond_data.size(), 1u);
    // "Bond: 2 3 60" has to come back as atoms 1 and 2; an index left one-based would show here.
    EXPECT_EQ(r.ctkf->bond_data[0].ia, 1);
    EXPECT_EQ(r.ctkf->bond_data[0].ic, 60);
    EXPECT_EQ(r.ctkf->dist_atoms.size(), 2u);
    EXPECT_EQ(r.ctkf->dist_atoms[1].ib, 3);
    EXPECT_EQ(r.ctkf->dihed_atoms[0].id, 3);
    EXPECT_EQ(r.ctkf->pmr_atoms[0].ib, 7);
    EXPECT_TRUE(r.ctkf->qpmr && r.ctkf->qang);
    EXPECT_EQ(r.ctkf->jobfile, path);
    EXPECT_EQ(r.ctkf->jobname, s.out("job"));
    // The control block compared above has no line for these two values.
    EXPECT_EQ(r.ctkf->kmin, 20);
    EXPECT_EQ(r.ctkf->kdup, 10);
}

TEST(CtkfJobFile, RingsAndClosureBonds)
{
    SearchFixture s;
    s.load(SearchFixture::data("cyclohexane_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.ctkf->ring_atoms = {{0, 1, 2, 3, 4, 5}};
    // The first index is the place in the run of four atoms around the closure, the second the
    // ring slot. Just the two middle places are set, the closure bond itself.
    s.ctkf->clo_bond[1][0] = 0;
    s.ctkf->clo_bond[2][0] = 1;
    const std::string path = s.out("ring.ctkf");
    ASSERT_TRUE(s.ctkf->write_version2_input(path));
    EXPECT_NE(slurp(path).find("NumRings: 1\nRingSize: 6\n1 2 3 4 5 6 \nClosureBond: 1 2\n"),
              std::string::npos);
    SearchFixture r;
    ASSERT_TRUE(r.ctkf->read_version2_input(path, nullptr, true));
    ASSERT_EQ(r.ctkf->ring_atoms.size(), 1u);
    // The reader completes the run from the ring order: the file names bond 0-1, atom 5 comes
    // before 0 and atom 2 after 1, which gives 5, 0, 1, 2.
    EXPECT_EQ(r.ctkf->clo_bond[0][0], 5);
    EXPECT_EQ(r.ctkf->clo_bond[3][0], 2);
    EXPECT_EQ(r.ctkf->clo_distance[0], 1.5);
    const auto& t = r.ctkf->ring_bond_data[0];
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].ia, 5);
    EXPECT_EQ(t[0].id, 2);
    EXPECT_EQ(t[3].ia, 2);
    EXPECT_EQ(t[3].id, 5);
}

TEST(CtkfJobFile, BadFilesChangeNothing)
{
    SearchFixture s;
    butane_setup(s);
    const std::string good = s.out("good.ctkf");
    ASSERT_TRUE(s.ctkf->write_version2_input(good));
    const std::string text = slurp(good);
    // Swaps the first match in a copy of the good text. If the pattern is absent, replace throws
    // on the npos position, so a case cannot silently test an unedited file. The deduced return
    // type is std::string, so the result is copied out of the local t.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t p = t.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        return t.replace(p, from.size(), to);
    };
    // Each ring is well formed and uses existing atoms, which leaves the number of rings as the
    // one thing to refuse.
    std::string fiveRings = "NumRings: 5\n";
    for (int r = 0; r < 5; ++r)
        fiveRings += "RingSize: 3\n1 2 3 \nClosureBond: 1 2\n";
    std::string many = "CompareAtoms: ";
    // 1 + i % 14 stays within butane's atoms 1 to 14 (i = 13 gives 14, i = 14 gives 1 again), so
    // only the count of 51 is wrong.
    for (int i = 0; i < 51; ++i)
        many += std::to_string(1 + i % 14) + " ";
    struct Case {
        const char* what;
        std::string file;
        const char* says;
    };
    // The two index cases follow the two numberings: bond atoms are one-based, while query atoms
    // are zero-based, so 14 is the first index past butane's 0 to 13.
    const std::vector<Case> cases = {
        {"five rings", edited("NumBonds:", fiveRings + "NumBonds:"), "at most 4"},
        {"51 comparison atoms", edited("CompareAtoms: 1 2 4 ", many), "at most 50"},
        {"index beyond the atoms", edited("Bond: 2 3 60", "Bond: 2 30 60"), "beyond"},
        {"query beyond the atoms", edited("DistAtoms: 0 3", "DistAtoms: 0 14"), "beyond"},
        {"version 3", edited("Version: 2", "Version: 3"), "version 2"},
        {"unknown field", edited("ForceField: MMFF94", "ForceField: UFF"),
         "Force Field type not recognized: UFF"},
        {"SelectedAtoms without atoms", edited("CompareAtoms: 1 2 4 \n", ""),
         "Missing CompareAtoms:"},
        {"truncated in the atoms", text.substr(0, text.find("C   0  0") + 3), "ends inside"},
        {"truncated in a group", text.substr(0, text.find("DistAtoms: 0 3")), "ends inside"},
        {"no end line", text.substr(0, text.find("$$$$")), "$$$$"},
        {"no control block", text.substr(0, text.find("<CTKF Control>")), "<CTKF Control>"},
        {"empty", "", "counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = s.out("bad.ctkf");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the reader opens it.
        std::ofstream(p, std::ios::trunc) << c.file;
        SearchFixture r;
        // Pentane has 17 atoms and the file's butane 14, so a store that was overwritten shows in
        // the atom count. The settings below also differ from those in the file.
        r.load(SearchFixture::data("pentane_start.sdf"));
        r.ctkf->ewindow = 2.25;
        r.ctkf->jobfile = "kept.ctkf";
        r.ff->set_field(3);
        const int before = r.atom->get_natom();
        QString why;
        EXPECT_FALSE(r.ctkf->read_version2_input(p, &why, true));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
        EXPECT_EQ(r.atom->get_natom(), before);
        EXPECT_EQ(r.ctkf->ewindow, 2.25);
        EXPECT_EQ(r.ctkf->jobfile, "kept.ctkf");
        EXPECT_EQ(r.ff->get_type(), 3);
        // Some cases fail only after the Bond line, such as the one without an end line; what was
        // read by then must not reach the engine.
        EXPECT_TRUE(r.ctkf->bond_data.empty());
    }
}

TEST(CtkfJobFile, WriterRefusesWithoutTouchingAGoodFile)
{
    SearchFixture s;
    butane_setup(s);
    const std::string path = s.out("keep.ctkf");
    ASSERT_TRUE(s.ctkf->write_version2_input(path));
    const std::string before = slurp(path);
    QString why;
    // The path already holds a good job, so a refused field must leave its text as it was.
    s.ff->set_field(9);
    EXPECT_FALSE(s.ctkf->write_version2_input(path, &why));
    EXPECT_EQ(why, QStringLiteral("Field 9 is not supported in version2"));
    EXPECT_EQ(slurp(path), before);
    // Back to the field that was written before, so that the folder is the only cause of the
    // second refusal.
    s.ff->set_field(7);
    EXPECT_FALSE(s.ctkf->write_version2_input(s.out("no/such/folder/x.ctkf"), &why));
    EXPECT_TRUE(why.contains("cannot be written")) << why.toStdString();
}

}  // namespace
