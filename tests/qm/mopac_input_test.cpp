// MOPAC input files and archives: the writer's layouts, MOPAC's own runs of
// what is written, the readers on MOPAC's and Open Babel's files, bad input.
#include "qm/qm_input_fixture.h"

#include "formats/records.h"
#include "geometry/zmatrix.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Staggered ethane: the carbons are atoms 0 and 1, hydrogens 2 to 4 sit on atom 0 and 5 to 7 on
// atom 1. The expected Cartesian rows in the writer test repeat these coordinates in this order,
// so a change here must be made there too.
void ethane(Atom& a)
{
    a.increment_molecule();
    const double xyz[8][3] = {{0, 0, 0},          {1.54, 0, 0},          {-0.363, 1.027, 0},
                              {-0.363, -0.513, 0.889}, {-0.363, -0.513, -0.889}, {1.903, -1.027, 0},
                              {1.903, 0.513, 0.889},   {1.903, 0.513, -0.889}};
    for (int i = 0; i < 8; ++i)
        a.make_atom(i < 2 ? "C" : "H", xyz[i][0], xyz[i][1], xyz[i][2]);
    a.mopaco(0, 8);
}

// What one MOPAC run left behind. A run that fails is not thrown or returned as an error: ended
// stays false and final stays empty, so callers have to check them.
struct MopacRun {
    bool ended = false;
    std::vector<Point> final;  // the last CARTESIAN COORDINATES table
    std::string arc;           // the archive's path
    std::string out;
};

// Runs MOPAC on a copy of `input` in a private folder, with an argument list.
MopacRun run_mopac(const QTemporaryDir& dir, const std::string& input, const std::string& stem)
{
    // The steps must keep this order: copy the input, run to the end, then read the output, whose
    // name MOPAC derives from the input's stem. Two runs sharing a folder therefore need different
    // stems.
    MopacRun r;
    const QString mop = dir.path() + "/" + QString::fromStdString(stem) + ".mop";
    // QFile::copy does not overwrite, so a file left under the same stem would make the copy fail.
    QFile::remove(mop);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. After a failure the function carries on and returns whatever it finds.
    EXPECT_TRUE(QFile::copy(QString::fromStdString(input), mop));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("mopac"), {mop});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString base = dir.path() + "/" + QString::fromStdString(stem);
    r.out = Hub::slurp((base + ".out").toStdString());
    r.arc = (base + ".arc").toStdString();
    // Success is judged by the text of the output, not by the exit status of the process.
    r.ended = r.out.find("JOB ENDED NORMALLY") != std::string::npos;
    // Searching from the end picks the last table, since an output can print coordinates more than
    // once.
    const size_t at = r.out.rfind("CARTESIAN COORDINATES");
    if (at == std::string::npos)
        return r;
    std::istringstream in(r.out.substr(at));
    std::string line;
    std::getline(in, line);
    // Becomes true at the first atom row. Until then lines that are no atom row, such as column
    // headings and blanks, are passed over; afterwards the first such line ends the table.
    bool started = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> w = qm_split(line);
        int n = 0;
        double x, y, z;
        // An atom row is a number, an element symbol and three coordinates, as in "1 C 0.0 0.0
        // 0.0". Headings fail the numeric conversions.
        if (w.size() >= 5 && textfile::to_int(w[0], n) && textfile::to_double(w[2], x) &&
            textfile::to_double(w[3], y) && textfile::to_double(w[4], z)) {
            // Only the atomic number is kept; weight and type are there because the call fills
            // them as well.
            int an = 0, type = 0;
            double weight = 0;
            get_element_data(w[1], an, weight, type);
            r.final.push_back({an, x, y, z});
            started = true;
        } else if (started) {
            break;
        }
    }
    return r;
}

// The atoms' positions in the order of their z-matrix rows, which can differ from the order in the
// store. A geometry read back from a z-matrix input follows the rows, so it has to be compared
// with this list.
std::vector<Point> in_row_order(const Atom& a)
{
    const records::Numbering n = records::number_atoms(a, false);
    std::vector<zmatrix::Row> rows;
    QString why;
    EXPECT_TRUE(zmatrix::build(a, n.atoms, n.number, true, rows, &why));
    std::vector<Point> p;
    for (const auto& r : rows)
        p.push_back({a.get_atomnum(r.atom), a.get_x(r.atom), a.get_y(r.atom), a.get_z(r.atom)});
    return p;
}

}  // namespace

// Compares whole files with literal text, so spacing and blank lines count. The one file is
// rewritten by each call until append is switched on, and the store is compared with a snapshot to
// show that writing does not alter it.
TEST(MopacWriter, CartesianEthaneFollowUpAndAppend)
{
    Hub h;
    ethane(*h.atom);
    // A ninth entry labelled LP. The expected files hold eight atom rows, so this one must be left
    // out of both layouts.
    h.atom->make_typed_atom(20, 1, 3, 3, 3, "LP");
    const Atom::Snapshot before = h.atom->take_snapshot();
    const std::string f = h.out("e.mop");
    // The fifth argument is the keyword line of the follow-up job, the sixth the title, and the
    // last chooses Cartesian rows (true) or a z-matrix (false).
    ASSERT_TRUE(qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7 1SCF", "PM7 oldgeo FORCE  AUX",
                                     "ethane", true));
    const std::string cart =
        "PM7 1SCF\nethane\n\n"
        " C    0.000000  1    0.000000  1    0.000000  1  99  0  0 \n"
        " C    1.540000  1    0.000000  1    0.000000  1   0  0  0 \n"
        " H   -0.363000  1    1.027000  1    0.000000  1   0  0  0 \n"
        " H   -0.363000  1   -0.513000  1    0.889000  1   0  0  0 \n"
        " H   -0.363000  1   -0.513000  1   -0.889000  1   0  0  0 \n"
        " H    1.903000  1   -1.027000  1    0.000000  1   0  0  0 \n"
        " H    1.903000  1    0.513000  1    0.889000  1   0  0  0 \n"
        " H    1.903000  1    0.513000  1   -0.889000  1   0  0  0 \n"
        "\n";
    // The FORCE job follows Cartesian coordinates as it follows a z-matrix.
    EXPECT_EQ(Hub::slurp(f), cart + "PM7 oldgeo FORCE  AUX\nethane\n\n");
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));

    // Z-matrix: the follow-up job only when its line holds FORCE.
    ASSERT_TRUE(
        qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7", "PM7 oldgeo FORCE  AUX", "t", false));
    std::string z = Hub::slurp(f);
    // The last 27 characters are two line ends, the 21 characters of the keyword line and four for
    // the title with its line ends. This shows that a blank line closes the geometry before the
    // second job starts.
    EXPECT_EQ(z.substr(z.size() - 27), "\n\nPM7 oldgeo FORCE  AUX\nt\n\n");
    // Seven characters of header and the 57 of the first row make 64.
    EXPECT_EQ(z.substr(0, 64), "PM7\nt\n\n C    0.000000  0    0.000000  0    0.000000  0  0  0  0\n");
    ASSERT_TRUE(qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7", "PM7 oldgeo AUX", "t", false));
    z = Hub::slurp(f);
    // Three header lines, eight atom rows and one closing blank line: nothing was added for the
    // keyword line without FORCE.
    EXPECT_EQ(std::count(z.begin(), z.end(), '\n'), 3 + 8 + 1) << z;
    EXPECT_EQ(z.substr(z.size() - 2), "\n\n");
    EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));

    // Append: the new job follows the last line of the file.
    h.hub->set_append(true);
    // An empty follow-up line adds no second job, so just the one Cartesian job is expected after
    // the old content, which z still holds.
    ASSERT_TRUE(qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7 1SCF", "", "ethane", true));
    EXPECT_EQ(Hub::slurp(f), z + cart);
}

TEST(MopacWriter, ZmatrixRows)
{
    // Three carbons and hydrogens placed by the conversion itself: row 4 is
    // a hydrogen on row 1 at 1.09, 109.5 and 120 degrees, row 5 at -60.
    // The store measures angles with 57.29578 degrees to the radian; the
    // positions are made so that it measures exactly these values.
    const double k = 180.0 / M_PI / 57.29578;
    std::vector<double> x, y, z;
    // Parallel arrays with one entry for each row: length, angle, dihedral, then the three
    // reference rows. References count from 1 and 0 means none; row 3, for example, is 1.54 from
    // row 2 at 112 degrees to row 1.
    z2xyz_2(5, {0, 1.54, 1.54, 1.09, 1.09}, {0, 0, 112.0 * k, 109.5 * k, 109.5 * k},
            {0, 0, 0, 120.0 * k, -60.0 * k},
            {0, 1, 2, 1, 1}, {0, 0, 1, 2, 2}, {0, 0, 0, 3, 3}, x, y, z);
    Hub h;
    for (int i = 0; i < 5; ++i)
        h.atom->make_atom(i < 3 ? "C" : "H", x[i], y[i], z[i]);
    // Bonds are set by hand, and in the expected rows the first reference is a bonded neighbour:
    // row 3 hangs on row 2, and both hydrogens on row 1.
    h.atom->make_bond(0, 1, 1);
    h.atom->make_bond(1, 2, 1);
    h.atom->make_bond(0, 3, 1);
    h.atom->make_bond(0, 4, 1);
    const std::string f = h.out("z.mop");
    ASSERT_TRUE(qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7", "", "t", false));
    // The flag after a value is 1 where MOPAC may optimise it. Row 1 has no free value, row 2 only
    // its length, row 3 length and angle, and from row 4 on all three are free.
    EXPECT_EQ(Hub::slurp(f), "PM7\nt\n\n"
                             " C    0.000000  0    0.000000  0    0.000000  0  0  0  0\n"
                             " C    1.540000  1    0.000000  0    0.000000  0  1  0  0\n"
                             " C    1.540000  1  112.000000  1    0.000000  0  2  1  0\n"
                             " H    1.090000  1  109.500000  1  120.000000  1  1  2  3\n"
                             " H    1.090000  1  109.500000  1  -60.000000  1  1  2  3\n\n");
}

// A round trip for each job: write the input, let MOPAC run it, and compare MOPAC's geometry with
// the store. Then the input and MOPAC's archive are both read back, the input being checked
// against the store and the archive against MOPAC's own table.
TEST(MopacRuns, WrittenInputsRunAndReadBack)
{
    if (!have("mopac"))
        GTEST_SKIP() << "mopac is not installed";
    // Declared outside the loop because the folder is deleted with this object, and the archives
    // in it are read after the runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Job {
        const char* name;
        int which;  // 0 caffeine, 1 caffeine from picked atoms, 2 large alkane
        bool cartesian;
    };
    for (const Job& j : {Job{"caf_cart", 0, true}, Job{"caf_z", 0, false}, Job{"caf_pick", 1, false},
                         Job{"big_cart", 2, true}, Job{"big_z", 2, false}}) {
        Hub h;
        if (j.which == 2) {
            alkane(*h.atom, 34);
            // Keeps the job meaningful: it is there to try a molecule of more than 100 atoms.
            ASSERT_GT(h.atom->get_natom(), 100);
        } else {
            load_rdkit(h, 6);
        }
        if (j.which == 1) {
            h.atom->add_selatom(4);
            h.atom->add_selatom(5);
            h.atom->add_selatom(6);
        }
        // Taken after the atoms are picked, because the picked case is compared in row order and
        // the others in store order.
        const std::vector<Point> expected = j.which == 1 ? in_row_order(*h.atom) : points(*h.atom);
        const std::string f = h.out(std::string(j.name) + ".mop");
        ASSERT_TRUE(
            qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7 1SCF", "", j.name, j.cartesian));
        const MopacRun r = run_mopac(dir, f, j.name);
        EXPECT_TRUE(r.ended) << j.name << "\n" << r.out.substr(0, 3000);
        if (j.which == 0) {
            // With its FORCE job MOPAC describes the vibrations of the same geometry.
            const std::string ff = h.out(std::string(j.name) + "_force.mop");
            ASSERT_TRUE(qmfiles::write_mopac(*h.hub, ff, h.atom.get(), "PM7 1SCF",
                                             "PM7 oldgeo FORCE LET AUX", j.name, j.cartesian));
            const MopacRun rf = run_mopac(dir, ff, std::string(j.name) + "_force");
            EXPECT_NE(rf.out.find("DESCRIPTION OF VIBRATIONS"), std::string::npos) << j.name;
        }
        // Z-matrix rows are placed from earlier rows, so rounding in the printed lengths and
        // angles carries along the molecule; Cartesian rows are rounded independently and allow
        // the tighter limit.
        const double tol = j.cartesian ? 1e-4 : 1e-3;
        EXPECT_LT(distance_error(r.final, expected), tol) << j.name;

        // The input read back.
        Hub in;
        // Created before both reads, so the check at the end covers messages from the input reader
        // and from the archive reader.
        RecordingPrompt p;
        ASSERT_TRUE(in.read(f, ftype::MOPAC_INPUT)) << j.name;
        EXPECT_LT(distance_error(points(*in.atom), expected), j.cartesian ? 1e-5 : 1e-3) << j.name;
        // MOPAC's archive read back to MOPAC's geometry.
        Hub arc;
        ASSERT_TRUE(arc.read(r.arc, ftype::MOPAC_ARCHIVE)) << j.name;
        // Compared with the table in MOPAC's output rather than with the store, so this measures
        // the archive reader alone.
        EXPECT_LT(distance_error(points(*arc.atom), r.final), 1e-4) << j.name;
        EXPECT_EQ(arc.count_bonds(), in.count_bonds()) << j.name;
        EXPECT_TRUE(p.asked.empty()) << j.name;
    }
}

// Both files must give the same caffeine as the structure loaded from the RDKit set, in geometry
// and bond count, and without any message.
TEST(MopacReader, OpenBabelFiles)
{
    Hub src;
    load_rdkit(src, 6);
    const std::vector<Point> caffeine = points(*src.atom);
    for (const char* f : {"obabel_caffeine.mopin", "obabel_caffeine.mopcrt"}) {
        Hub h;
        RecordingPrompt p;
        ASSERT_TRUE(h.read(qm_data(f), ftype::MOPAC_INPUT)) << f;
        EXPECT_TRUE(p.asked.empty()) << f;
        EXPECT_LT(distance_error(points(*h.atom), caffeine), 2e-3) << f;
        EXPECT_EQ(h.count_bonds(), src.count_bonds()) << f;
    }
}

// Variants of one ethane z-matrix are read and compared with the fully written form. Accepted
// forms must give the expected formula silently; refused ones must leave an empty store and
// exactly one message.
TEST(MopacReader, GeometryForms)
{
    const std::string full =
        "PM7\nt\n\n"
        " C    0.000000  0    0.000000  0    0.000000  0  0  0  0\n"
        " C    1.540000  1    0.000000  0    0.000000  0  1  0  0\n"
        " H    1.090000  1  109.500000  1    0.000000  0  1  2  0\n"
        " H    1.090000  1  109.500000  1  120.000000  1  1  2  3\n"
        " H    1.090000  1  109.500000  1 -120.000000  1  1  2  3\n"
        " H    1.090000  1  109.500000  1  180.000000  1  2  1  3\n"
        " H    1.090000  1  109.500000  1   60.000000  1  2  1  3\n"
        " H    1.090000  1  109.500000  1  -60.000000  1  2  1  3\n";
    Hub ref;
    {
        const std::string f = ref.out("full.mop");
        Hub::spit(f, full + "\n");
        ASSERT_TRUE(ref.read(f, ftype::MOPAC_INPUT));
        EXPECT_EQ(ref.formula(), "C2H6");
        EXPECT_NEAR(ref.atom->distjm(0, 1), 1.54, 1e-9);
        EXPECT_NEAR(ref.atom->distjm(0, 3), 1.09, 1e-9);
    }
    const std::vector<Point> ethane = points(*ref.atom);
    struct Case {
        const char* name;
        std::string text;
        const char* formula;  // nullptr: refused with a message
    };
    // Rows 4 to 8 of the full text. Three rows of a case plus this tail make the eight atoms of
    // C2H6 again.
    const std::string tail = full.substr(full.find(" H    1.090000  1  109.500000  1  120"));
    // Two counts to follow: the zero line comes after five rows, C C H H H, so the hydrogen behind
    // it is not read and C2H3 remains. The Q row replaces row 4 and gives no atom, yet rows 6 to 8
    // still refer to the right rows, leaving C2H5.
    const Case cases[] = {
        {"short first rows",
         "PM7\nt\n\nC\nC 1.54 1 1 0 0\n H 1.09 1 109.5 1 1 2 0\n" + tail, "C2H6"},
        {"atomic numbers", "PM7\nt\n\n6\n6 1.54 1 1 0 0\n1 1.09 1 109.5 1 1 2 0\n" + tail, "C2H6"},
        {"an atomic number out of range", "PM7\nt\n\n6\n6 1.54 1 1 0 0\n104 1.09 1 109.5 1 1 2 0\n" + tail, nullptr},
        {"a ten-field zero line ends the geometry",
         full.substr(0, full.find(" H    1.090000  1  109.500000  1  180")) +
             "0 0.0 0 0.0 0 0.0 0 0 0 0\n H 1.09 1 109.5 1 180 1 2 1 3\n",
         "C2H3"},
        {"a short fourth row", "PM7\nt\n\nC\nC 1.54 1 1 0 0\nH 1.09 1 109.5 1 1 2 0\nH\n" + tail, nullptr},
        {"zero references from row 4",
         full.substr(0, full.find(" H    1.090000  1  109.500000  1  120")) +
             " H 1.09 1 109.5 1 120.0 1 0 0 0\n" + tail,
         nullptr},
        {"a value that is no number",
         full.substr(0, full.find(" H    1.090000  1  109.500000  1  120")) +
             " H 1.09 1 109.5x 1 120.0 1 1 2 3\n" + tail,
         nullptr},
        {"an unknown element keeps its row", full.substr(0, full.find(" H    1.090000  1  109.500000  1  120")) +
                                                 " Q    1.090000  1  109.500000  1  120.000000  1  1  2  3\n" +
                                                 tail.substr(tail.find('\n') + 1),
         "C2H5"},
    };
    for (const Case& c : cases) {
        Hub h;
        RecordingPrompt p;
        const std::string f = h.out("g.mop");
        Hub::spit(f, c.text + "\n");
        const bool ok = h.read(f, ftype::MOPAC_INPUT);
        if (!c.formula) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(h.atom->get_natom(), 0) << c.name;
            EXPECT_EQ(p.asked.size(), 1u) << c.name;
            continue;
        }
        EXPECT_TRUE(ok) << c.name;
        EXPECT_TRUE(p.asked.empty()) << c.name;
        EXPECT_EQ(h.formula(), c.formula) << c.name;
        // Only the complete ethanes have the same atoms as the reference; the C2H5 and C2H3 cases
        // are checked by formula alone.
        if (std::string(c.formula) == "C2H6") {
            EXPECT_LT(distance_error(points(*h.atom), ethane), 1e-6) << c.name;
        }
    }

    // A dummy atom XX in row 3 that later rows refer to.
    {
        // References count rows, including the dummy, while the store leaves the dummy out. Row 4,
        // the first hydrogen, therefore becomes atom 2. Its 90 degrees to XX with a dihedral of
        // 180 puts it opposite the other carbon, which gives the angle of 180 checked below.
        Hub h;
        const std::string f = h.out("xx.mop");
        Hub::spit(f, "PM7\nt\n\nC 0 0 0 0 0 0 0 0 0\nC 1.2 1 0 0 0 0 1 0 0\n"
                     "XX 1.0 1 90.0 1 0.0 0 2 1 0\nH 1.06 1 90.0 1 180.0 1 2 3 1\n"
                     "H 1.06 1 90.0 1 180.0 1 1 3 2\n\n");
        ASSERT_TRUE(h.read(f, ftype::MOPAC_INPUT));
        EXPECT_EQ(h.formula(), "C2H2");
        EXPECT_EQ(h.atom->get_atomnum(2), 1);
        EXPECT_NEAR(h.atom->distjm(1, 2), 1.06, 1e-9);
        EXPECT_NEAR(h.atom->angljm(2, 1, 0), 180.0, 1e-4);
    }

    // The second of two jobs.
    {
        Hub h;
        const std::string f = h.out("two.mop");
        Hub::spit(f, full + "\nPM7\nwater\n\nO\nH 0.96 1 1 0 0\nH 0.96 1 104.5 1 1 2 0\n\n");
        // The last argument selects the job, counted from 1. The blank line after the ethane rows
        // separates the two jobs.
        ASSERT_TRUE(h.read(f, ftype::MOPAC_INPUT, 2));
        EXPECT_EQ(h.formula(), "H2O");
        EXPECT_EQ(h.count_bonds(), 2);
    }
}

TEST(MopacReader, ArchiveChargesAndCartesianArchive)
{
    Hub h;
    const std::string f = h.out("w.arc");
    // Archive rows carry signed flags and, after the three references, a charge in the last
    // column. The charges must arrive unchanged in the store, and the line holding a single 0
    // closes the geometry.
    Hub::spit(f, "  SUMMARY\n\n          FINAL GEOMETRY OBTAINED\n PM7\n water\n\n"
                 "  O     0.00000000 +0    0.0000000 +0    0.0000000 +0     0     0     0  -0.6200\n"
                 "  H     0.96000000 +1    0.0000000 +0    0.0000000 +0     1     0     0   0.3100\n"
                 "  H     0.96000000 +1  104.5000000 +1    0.0000000 +0     1     2     0   0.3100\n"
                 "0\n");
    ASSERT_TRUE(h.read(f, ftype::MOPAC_ARCHIVE));
    ASSERT_EQ(h.formula(), "H2O");
    EXPECT_DOUBLE_EQ(h.atom->get_charge(0), -0.62);
    EXPECT_DOUBLE_EQ(h.atom->get_charge(1), 0.31);
    EXPECT_DOUBLE_EQ(h.atom->get_charge(2), 0.31);
    EXPECT_NEAR(h.atom->angljm(1, 0, 2), 104.5, 1e-6);
}

// The store is filled with ethane first, so that each failed read can be shown to leave the
// earlier structure untouched and to give one message.
TEST(MopacReader, MissingAndTruncatedFiles)
{
    Hub h;
    ethane(*h.atom);
    const Atom::Snapshot before = h.atom->take_snapshot();
    for (const auto& [type, text] : {std::pair<int, const char*>{ftype::MOPAC_INPUT, "Error opening Mopac file"},
                                     {ftype::MOPAC_ARCHIVE, "Error reading Arc file "}}) {
        RecordingPrompt p;
        EXPECT_FALSE(h.read(h.out("none.mop"), type));
        // Fatal, because the next line takes element 0 of the list.
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_TRUE(p.asked[0].text.startsWith(text)) << p.asked[0].text.toStdString();
    }
    const std::string full = "PM7\nt\n\nC\nC 1.54 1 1 0 0\nH 1.09 1 109.5 1 1 2 0\n"
                             "H 1.09 1 109.5 1 120.0 1 1 2 3\nH 1.09 1 109.5 1 -120.0 1 1 2 3\n"
                             "H 1.09 1 109.5 1 180.0 1 2 1 3\n";
    const std::string f = h.out("cut.mop");
    // The cuts leave an empty file, the keyword line alone, the three header lines without atoms,
    // and a last row broken off inside its dihedral: "H 1.09 1 109.5 1 18".
    for (size_t cut : {size_t(0), size_t(4), size_t(7), full.size() - 12}) {
        RecordingPrompt p;
        Hub::spit(f, full.substr(0, cut));
        EXPECT_FALSE(h.read(f, ftype::MOPAC_INPUT)) << cut;
        EXPECT_EQ(p.asked.size(), 1u) << cut;
        EXPECT_TRUE(same_store(before, h.atom->take_snapshot())) << cut;
    }
    // An archive without its final geometry, or cut after the FINAL line.
    for (const char* text : {"  SUMMARY\n  no geometry\n", "  FINAL GEOMETRY OBTAINED\n PM7\n"}) {
        RecordingPrompt p;
        Hub::spit(f, text);
        EXPECT_FALSE(h.read(f, ftype::MOPAC_ARCHIVE));
        EXPECT_EQ(p.asked.size(), 1u);
        EXPECT_TRUE(same_store(before, h.atom->take_snapshot()));
    }
}

// With 1SCF the energy is that of the geometry as given, without optimisation, so equal heats show
// that the z-matrix describes the same structure as the Cartesian rows.
TEST(MopacRuns, ZmatrixOfMoleculesOnALineHasTheCartesianHeat)
{
    // MOPAC's heat of formation of the z-matrix input is that of the
    // Cartesian input: nitriles, alkynes, allenes, polyynes, a cyanide
    // bridge and a drug or two, several starting with three atoms on a line.
    if (!have("mopac"))
        GTEST_SKIP() << "mopac is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::string> titles = sdf_titles(zmatrix_set());
    // The label is 25 characters long, so the number is read from just behind it. Without the
    // label the result is NaN, which fails the comparison below instead of passing as two equal
    // zeros.
    auto heat = [](const std::string& out) {
        const size_t at = out.find("FINAL HEAT OF FORMATION =");
        return at == std::string::npos ? std::nan("") : qmread::number(out.substr(at + 25));
    };
    // Numbers the molecules for the file names, giving m0z and m0c for the first, so that no run
    // picks up another's files.
    int k = 0;
    for (const char* smiles :
         {"CC#N", "N#CC#N", "C#CC#C", "CC#CC", "CC#CC#CC", "N#CC#CC", "C#CC#CC#C", "CC(C)=C=C(C)C",
          "C=C=C=C", "FC(F)=C=C(F)F", "CC=C=CC", "ClC#CCl", "CN=C=S", "C[N+]#[C-]", "N#CCCC#N",
          "c1ccccc1C#N", "c1ccccc1C#Cc1ccccc1", "C(#N)C(C#N)C#N", "C#CCN(C)Cc1ccccc1",
          "N#CC(C)(C)N=NC(C)(C)C#N", "N#Cc1ccc(cc1)C(c1ccc(cc1)C#N)n1cncn1"}) {
        const auto at = std::find(titles.begin(), titles.end(), smiles);
        ASSERT_NE(at, titles.end()) << smiles;
        Hub h;
        // The position found in the titles counts from 0, the reader's structure number from 1.
        ASSERT_TRUE(h.read(zmatrix_set(), ftype::SDF, static_cast<int>(at - titles.begin()) + 1));
        double hof[2] = {0, 0};
        // Index 0 holds the heat of the z-matrix input, index 1 that of the Cartesian one.
        for (int cartesian = 0; cartesian < 2; ++cartesian) {
            const std::string stem = "m" + std::to_string(k) + (cartesian ? "c" : "z");
            const std::string f = h.out(stem + ".mop");
            ASSERT_TRUE(qmfiles::write_mopac(*h.hub, f, h.atom.get(), "PM7 1SCF", "", smiles,
                                             cartesian != 0));
            const MopacRun r = run_mopac(dir, f, stem);
            EXPECT_TRUE(r.ended) << smiles << "\n" << Hub::slurp(f) << r.out.substr(0, 4000);
            hof[cartesian] = heat(r.out);
        }
        EXPECT_NEAR(hof[0], hof[1], 0.01) << smiles;
        ++k;
    }
}
