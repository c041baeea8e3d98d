// The Gaussian control file: every member of a batch job comes back from the
// file to its written precision, the mode lines are laid out by the number
// of modes, and a malformed file is refused with a message and leaves the
// job as it was.

#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm_input_fixture.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// A batch job of n atoms (a chain of carbons with hydrogens at the ends) and
// nc conformers, every value distinct and with more digits than are written.
void fill(gControl& g, int n, int nc)
{
    g.init();
    g.set_job_name("a job with blanks");
    g.set_gauss_job_file("my conformers.sdf");
    g.set_natom(n);
    // Atom indices here count from 0. The y offset of 0.000049 disappears at four decimals, so
    // atom 0 is written as 0.0000, and x of atom 1 goes from 1.23456789 to 1.2346.
    for (int i = 0; i < n; ++i)
        g.set_atom_information(i, i == 0 || i == n - 1 ? "H" : "C", i + 1, i == 0 || i == n - 1 ? 1 : 6,
                               1.23456789 * i, -0.5 * i + 0.000049, 100.0 + 0.25 * i);
    // Bonds name their atoms from 1, unlike the setters above. The orders alternate from 2, so n =
    // 3 gives 1-2 double and 2-3 single.
    for (int i = 1; i < n; ++i)
        g.set_bond_information(i, i + 1, i % 2 + 1);
    g.set_nbond(n - 1);
    // The conformer arrays take their size from the atom count in force at this call, so set_natom
    // has to come before it and the per-conformer setters after it.
    g.set_nconformer(nc);
    g.set_qm_method("B3LYP");
    g.set_qm_basis("6-31G(d)");
    // The number of vibrations of a nonlinear molecule: 0 for n = 2, 3 for n = 3, 9 for n = 5 and
    // 15 for n = 7. With 0 the mode loop below does not run at all.
    const int m = 3 * n - 6;
    for (int k = 0; k < nc; ++k) {
        // The folder, with a blank in its name, is there to be dropped: the round trip expects
        // just job_c0.chk and job_c1.chk.
        g.set_conformer_checkpoint(k, "/w/run dir/job_c" + std::to_string(k) + ".chk");
        g.set_mm_energy(k, 12.3456789123 + k);
        g.set_qm_energy(k, -1234.567891234 - 0.0001 * k);
        g.set_zpc(k, 0.0512345678);
        g.set_tc_energy(k, 0.0623456789);
        g.set_tc_enthalpy(k, 0.0734567891);
        g.set_tc_gibbs(k, 0.0245678912);
        g.set_sum_e_zpc(k, -1234.5123456789);
        g.set_sum_e_tenergy(k, -1234.5012345678);
        g.set_sum_e_tenthalpy(k, -1234.4901234567);
        // One digit longer than the three sums above: with six decimals it takes 13 characters,
        // -12345.539012, where they take 12. It shows that a longer value still reads back whole.
        g.set_sum_e_free_energy(k, -12345.5390123456);
        for (int i = 0; i < n; ++i) {
            // Atom 0 gets x = -1234.56789, which four decimals turn into the ten characters of
            // -1234.5679. FullWidthValuesStaySeparated searches for exactly that text, so a change
            // here must be made there too.
            g.set_conformer_coordinates(k, i, -1234.56789 + i, 0.11113 * i + k, -3.3333333);
            g.set_conformer_nmrShift(k, i, 31.987654 - i);
        }
        for (int j = 0; j < m; ++j) {
            g.set_conformer_frequency(k, j, 1000.123456 + 37.5 * j + k);
            g.set_conformer_ir_intensity(k, j, 0.5 * j + 0.00004);
            // Odd modes are negative, so signs are covered as well: 0.123456, -1.123456, 2.123456
            // and so on.
            g.set_conformer_rot_strength(k, j, (j % 2 ? -1.0 : 1.0) * (j + 0.123456));
        }
    }
}

// The value as written with that many decimals and read back.
double r(double v, int decimals)
{
    // Going through text gives the very double that parsing the written digits gives. Rounding by
    // arithmetic could differ in the last bit, and the tests use this value where they compare a
    // value read back with the one that was set.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return std::strtod(text, nullptr);
}

// Joins the test base with Hub, which supplies the stores and the output files. The prompt
// recorder lives as long as the fixture, so messages add up over a whole test unless it clears
// them.
struct ControlFile : ::testing::Test, Hub {
    RecordingPrompt prompts;
    std::vector<std::string> lines(const std::string& path)
    {
        std::vector<std::string> out;
        std::istringstream in(slurp(path));
        std::string l;
        // getline yields no extra empty line after a final newline, which the line count in
        // NoConformersEndsAfterTheCount relies on.
        while (std::getline(in, l))
            out.push_back(l);
        return out;
    }
};

}  // namespace

TEST_F(ControlFile, RoundTripToTheWrittenPrecision)
{
    // These sizes give 3, 9 and 15 modes. At eight per line that is one short line, a full line
    // with one value over, and a full line with seven over.
    for (int n : {3, 5, 7}) {
        SCOPED_TRACE(n);
        gControl g(atom.get());
        fill(g, n, 2);
        const std::string path = out("job.gctrl");
        ASSERT_TRUE(qmfiles::write_gaussjob(*hub, path, &g));
        gControl back(atom.get());
        // Both jobs share this atom store. Emptying it before the read means that the atoms and
        // bonds counted at the end can come only from the read.
        atom->init();
        ASSERT_TRUE(qmfiles::read_gaussjob(*hub, path, &back));
        EXPECT_EQ(back.get_job_name(), "a job with blanks");
        EXPECT_EQ(back.get_gauss_job_file(), "my conformers.sdf");
        EXPECT_EQ(back.get_qm_method(), "B3LYP");
        EXPECT_EQ(back.get_qm_basis(), "6-31G(d)");
        ASSERT_EQ(back.get_natom(), n);
        ASSERT_EQ(back.get_nconformer(), 2);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(back.get_atom_name(i), g.get_atom_name(i));
            EXPECT_EQ(back.get_atom_type(i), g.get_atom_type(i));
            EXPECT_EQ(back.get_atomnum(i), g.get_atomnum(i));
            EXPECT_DOUBLE_EQ(back.get_atom_x(i), r(g.get_atom_x(i), 4));
            EXPECT_DOUBLE_EQ(back.get_atom_y(i), r(g.get_atom_y(i), 4));
            EXPECT_DOUBLE_EQ(back.get_atom_z(i), r(g.get_atom_z(i), 4));
            // Each atom has NSLOT places for bonds, and the unused ones are compared too, so a
            // bond that the read invents or puts in another slot fails.
            for (int s = 0; s < gControl::NSLOT; ++s) {
                int a1, b1, o1, a2, b2, o2;
                g.get_bond_information(i, s, a1, b1, o1);
                back.get_bond_information(i, s, a2, b2, o2);
                EXPECT_EQ(b1, b2);
                // A partner number above 0 marks a slot in use; an empty slot holds -1, and its
                // order is not compared.
                if (b1 > 0) {
                    EXPECT_EQ(o1, o2);
                }
            }
        }
        const int m = 3 * n - 6;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(back.get_conformer_checkpoint(k), "job_c" + std::to_string(k) + ".chk");
            // The file keeps three precisions: eight decimals for these two energies, six for the
            // thermochemistry, and four for coordinates, shifts and mode data. A change of the
            // writer's formats must be matched in the second argument of r.
            EXPECT_DOUBLE_EQ(back.get_mm_energy(k), r(g.get_mm_energy(k), 8));
            EXPECT_DOUBLE_EQ(back.get_qm_energy(k), r(g.get_qm_energy(k), 8));
            EXPECT_DOUBLE_EQ(back.get_zpc(k), r(g.get_zpc(k), 6));
            EXPECT_DOUBLE_EQ(back.get_tc_energy(k), r(g.get_tc_energy(k), 6));
            EXPECT_DOUBLE_EQ(back.get_tc_enthalpy(k), r(g.get_tc_enthalpy(k), 6));
            EXPECT_DOUBLE_EQ(back.get_tc_gibbs(k), r(g.get_tc_gibbs(k), 6));
            EXPECT_DOUBLE_EQ(back.get_sum_e_zpc(k), r(g.get_sum_e_zpc(k), 6));
            EXPECT_DOUBLE_EQ(back.get_sum_e_tenergy(k), r(g.get_sum_e_tenergy(k), 6));
            EXPECT_DOUBLE_EQ(back.get_sum_e_tenthalpy(k), r(g.get_sum_e_tenthalpy(k), 6));
            EXPECT_DOUBLE_EQ(back.get_sum_e_free_energy(k), r(g.get_sum_e_free_energy(k), 6));
            for (int i = 0; i < n; ++i) {
                EXPECT_DOUBLE_EQ(back.get_conformer_xcoord(k, i), r(g.get_conformer_xcoord(k, i), 4));
                EXPECT_DOUBLE_EQ(back.get_conformer_ycoord(k, i), r(g.get_conformer_ycoord(k, i), 4));
                EXPECT_DOUBLE_EQ(back.get_conformer_zcoord(k, i), r(g.get_conformer_zcoord(k, i), 4));
                EXPECT_DOUBLE_EQ(back.get_conformer_nmrShift(k, i), r(g.get_conformer_nmrShift(k, i), 4));
            }
            for (int j = 0; j < m; ++j) {
                EXPECT_DOUBLE_EQ(back.get_conformer_frequency(k, j), r(g.get_conformer_frequency(k, j), 4));
                EXPECT_DOUBLE_EQ(back.get_conformer_ir_intensity(k, j),
                                 r(g.get_conformer_ir_intensity(k, j), 4));
                EXPECT_DOUBLE_EQ(back.get_conformer_rot_strength(k, j),
                                 r(g.get_conformer_rot_strength(k, j), 4));
            }
        }
        // The structure on screen is the first conformer's, bonded as written.
        ASSERT_EQ(atom->get_natom(), n);
        EXPECT_EQ(count_bonds(), n - 1);
        EXPECT_TRUE(prompts.asked.empty());
    }
}

TEST_F(ControlFile, ModeLinesByTheNumberOfModes)
{
    struct Case {
        int n;
        // Follows from 3n - 6 at eight per line: 15 modes for n = 7 give 8 and 7, and n = 2 gives
        // no line at all.
        std::vector<std::size_t> valuesPerLine;  // of the Freq lines
        // Compared with the start of the last rotational strength line, for as many characters as
        // are given here. A null pointer means that there are no modes, and the line after the
        // header is checked instead.
        const char* lastRotLabel;
    };
    const Case cases[] = {
        {2, {}, nullptr},
        {3, {3}, "Rot_str:  "},
        {5, {8, 1}, "Rot_str:  "},
        {7, {8, 7}, "Rot_str: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        gControl g(atom.get());
        fill(g, c.n, 1);
        const std::string path = out("modes.gctrl");
        ASSERT_TRUE(qmfiles::write_gaussjob(*hub, path, &g));
        const std::vector<std::string> l = lines(path);
        std::vector<std::size_t> counts;
        std::string lastRot;
        std::size_t header = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            // rfind with position 0 tests for a prefix without searching the rest of the line. The
            // split counts the label as one word, hence the subtraction.
            if (l[i].rfind("Freq:     ", 0) == 0)
                counts.push_back(qm_split(l[i]).size() - 1);
            if (l[i].rfind("Rot_str:", 0) == 0)
                lastRot = l[i].substr(0, 10);
            // The job has one conformer, so one header is expected and its index serves to look at
            // the line that follows.
            if (l[i] == "Gaussian IR and VCD Data: (8 per line)")
                header = i;
        }
        EXPECT_EQ(counts, c.valuesPerLine);
        if (c.lastRotLabel)
            EXPECT_EQ(lastRot.substr(0, std::strlen(c.lastRotLabel)), c.lastRotLabel);
        else
            EXPECT_EQ(l[header + 1], "NMR Data:");
        gControl back(atom.get());
        atom->init();
        // Each layout must also be readable, including the one with a header and no mode lines.
        EXPECT_TRUE(qmfiles::read_gaussjob(*hub, path, &back));
    }
}

TEST_F(ControlFile, FullWidthValuesStaySeparated)
{
    gControl g(atom.get());
    fill(g, 3, 1);
    const std::string path = out("wide.gctrl");
    ASSERT_TRUE(qmfiles::write_gaussjob(*hub, path, &g));
    const std::vector<std::string> l = lines(path);
    // "-1234.5679" fills its ten columns; the next value still stands apart.
    bool seen = false;
    for (const std::string& line : l)
        if (line.rfind("-1234.5679", 0) == 0) {
            // Three words mean that x, y and z are still apart. Atom 0 has -1234.5679, 0.0000 and
            // -3.3333; without a blank after the first, the split would find fewer.
            EXPECT_EQ(qm_split(line).size(), 3u) << line;
            // Without this flag the test would pass if no line began with the wide value and
            // nothing had been checked.
            seen = true;
        }
    EXPECT_TRUE(seen);
}

TEST_F(ControlFile, NoConformersEndsAfterTheCount)
{
    gControl g(atom.get());
    fill(g, 3, 0);
    const std::string path = out("none.gctrl");
    ASSERT_TRUE(qmfiles::write_gaussjob(*hub, path, &g));
    const std::vector<std::string> l = lines(path);
    // Three atom lines and two bond lines; the other seven are the headings and counts, the last
    // of them the conformer count.
    ASSERT_EQ(l.size(), 7u + 3 + 2);
    EXPECT_EQ(l.back(), "Number_Conformers: 0");
    gControl back(atom.get());
    atom->init();
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, path, &back));
    EXPECT_EQ(back.get_natom(), 3);
    EXPECT_EQ(back.get_nconformer(), 0);
    EXPECT_EQ(atom->get_natom(), 0);  // nothing on screen
}

TEST_F(ControlFile, MisspelledCoordinateHeaderIsRead)
{
    gControl g(atom.get());
    fill(g, 3, 1);
    const std::string path = out("old.gctrl");
    ASSERT_TRUE(qmfiles::write_gaussjob(*hub, path, &g));
    std::string text = slurp(path);
    // 21 is the length of the correctly spelled word. Only its first occurrence changes, which is
    // why the job has a single conformer.
    text.replace(text.find("Conformer_Coordinates"), 21, "Confomer_Coordinates");
    spit(path, text);
    gControl back(atom.get());
    ASSERT_TRUE(qmfiles::read_gaussjob(*hub, path, &back));
    EXPECT_DOUBLE_EQ(back.get_conformer_xcoord(0, 2), r(g.get_conformer_xcoord(0, 2), 4));
}

TEST_F(ControlFile, MalformedFilesLeaveTheJob)
{
    gControl g(atom.get());
    fill(g, 3, 2);
    const std::string good = out("good.gctrl");
    ASSERT_TRUE(qmfiles::write_gaussjob(*hub, good, &g));
    const std::string text = slurp(good);
    // Keeps what stands before the marker. A marker that is not found gives npos and so the whole,
    // valid file, and the case then fails because the read succeeds.
    auto cut = [&](const std::string& marker) { return text.substr(0, text.find(marker)); };
    // Changes the first occurrence only. If the text is not found, replace throws, so a change in
    // the writer's layout cannot turn a case into an unedited file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The first frequency line without its newline. It holds three values, and the six that a case
    // adds make nine, one more than the eight of a line.
    const std::string firstFreq = text.substr(text.find("Freq:"), text.find('\n', text.find("Freq:")) - text.find("Freq:"));
    struct Case {
        const char* what;
        std::string file;
    };
    // The edits aim just past a limit where there is one. The file has two conformers, so the
    // numbers 0 and 3 lie on either side of the valid 1 and 2, and bond partner 9 exceeds the
    // three atoms.
    const Case cases[] = {
        {"short atom line", replaced("\n  C   2   6", "\n  C")},
        {"ends in the atoms", cut("Number_Bonds")},
        {"ends in the conformers", cut("NMR Data:")},
        {"ends in the coordinates", text.substr(0, text.find("Conformer_Coordinates") + 30)},
        {"conformer number 0", replaced("Conformer_Number: 2", "Conformer_Number: 0")},
        {"conformer number above the count", replaced("Conformer_Number: 2", "Conformer_Number: 3")},
        {"nine leftover values", replaced(firstFreq, firstFreq + " 1.0 2.0 3.0 4.0 5.0 6.0")},
        {"bond to no atom", replaced("Bond_Data: first_atom  second_atom  bond_order\n    1",
                                     "Bond_Data: first_atom  second_atom  bond_order\n    9")},
        {"no job name line", text.substr(text.find('\n') + 1)},
        {"the atom count under another key", replaced("Number_Atoms:", "Atoms:")},
        {"the bond count line missing", replaced("Number_Bonds:", "Bonds:")},
        // Counts are whole numbers: a value the conformer count's place
        // holds is no count of none.
        {"a fraction for the conformer count", replaced("Number_Conformers: 2", "Number_Conformers:    0.018037")},
        {"a negative atom count", replaced("Number_Atoms: 3", "Number_Atoms: -3")},
        {"a word for the bond count", replaced("Number_Bonds: 2", "Number_Bonds: two")},
        {"no element's symbol", replaced("\n  C   2   6", "\n  C'  2   6")},
        {"short thermochemistry line",
         text.substr(0, text.find("Zero Point Correction")) + "Zero Point Correction\n" +
             text.substr(text.find('\n', text.find("Zero Point Correction")) + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = out("bad.gctrl");
        spit(path, c.file);
        gControl job(atom.get());
        // Five atoms and one conformer differ from the three and two in the file, so a read that
        // stores part of its data before failing shows up in the counts below.
        fill(job, 5, 1);
        job.set_job_name("kept");
        // The recorder belongs to the fixture and outlives the loop pass; cleared here, it must
        // hold exactly one message after the read.
        prompts.asked.clear();
        EXPECT_FALSE(qmfiles::read_gaussjob(*hub, path, &job));
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(job.get_job_name(), "kept");
        EXPECT_EQ(job.get_natom(), 5);
        EXPECT_EQ(job.get_nconformer(), 1);
    }
}
