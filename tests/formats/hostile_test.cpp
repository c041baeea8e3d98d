// Malformed and hostile files: every one gives a message, a refused file
// leaves the store exactly as it was, none takes long, and a good file read
// right after reads right.
#include "formats/hub_fixture.h"

#include "crystal/unitCell.h"
#include "model/fix.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string hostile(const std::string& name) { return Hub::data("hostile/" + name); }

// Everything a reader may change in the store and the restraints, as text.
std::string fingerprint(const Hub& h)
{
    std::ostringstream s;
    const Atom& a = *h.atom;
    s << a.get_natom() << " atoms, " << a.get_nmolecule() << " molecules, title "
      << a.get_struct_title() << "\n";
    for (int i = 0; i < a.get_natom(); ++i) {
        s << a.get_atomnum(i) << ' ' << a.get_type(i) << ' ' << a.get_x(i) << ' ' << a.get_y(i)
          << ' ' << a.get_z(i) << ' ' << a.get_molecule(i) << " |";
        // Slots with a negative index are empty and skipped. The rest keep their slot order, so a
        // reader that only reshuffles the neighbours of an atom still changes the text.
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (a.get_iat(i, k) >= 0)
                s << ' ' << a.get_iat(i, k) << ':' << a.get_bo(i, k);
        s << "\n";
    }
    // Restraints are given as counts here; side_stores further down writes their atoms and values.
    s << "restraints " << h.fixed.get_nfix_atoms() << ' ' << h.fixed.get_nfix_dist() << ' '
      << h.fixed.get_nfix_angle() << ' ' << h.fixed.get_nfix_dihed() << ' '
      << h.atom->cbonds->get_ncoord() << "\n";
    return s.str();
}

// How a file must end.
enum class Outcome {
    Refused,      // false, one message, the store as before
    ReadWarned,   // true, with a message (repeated bonds, atoms on top of each other)
    ReadClean,    // true, no message
};

struct Case {
    const char* file;
    int type;
    Outcome outcome;
    // Compared with the number of atoms added to the store, not with the total. A value of -1
    // means that the count is not checked, and the 0 of a refused row is not looked at.
    int atoms;  // atoms read (when read)
};

// The outcome column decides, not the file name: cml_single_line_not_read.cml, for one, must read
// without a message and give nine atoms. To add a file, put it in the hostile folder and give it a
// row here; the row becomes a test of its own.
const Case kCases[] = {
    {"cml_bad_atom_element_partial_structure.cml", ftype::CML, Outcome::Refused, 0},
    {"cml_truncated_read_as_success.cml", ftype::CML, Outcome::Refused, 0},
    {"cml_duplicate_bond_elements_make_triple.cml", ftype::CML, Outcome::ReadWarned, 9},
    {"cml_single_line_not_read.cml", ftype::CML, Outcome::ReadClean, 9},
    {"mm3_duplicated_atom_lines_hang.mm3", ftype::MM3, Outcome::ReadWarned, -1},
    {"mm3_file_connectivity_ignored.mm3", ftype::MM3, Outcome::ReadClean, 2},
    {"mm3_utf8_bom_rejected.mm3", ftype::MM3, Outcome::ReadClean, 9},
    {"mol2_250_atoms_14_bonds_each_ring_search_33s.mol2", ftype::MOL2, Outcome::ReadWarned, 250},
    {"mol2_bad_third_atom_partial_structure.mol2", ftype::MOL2, Outcome::Refused, 0},
    {"mol2_duplicate_bond_lines_make_triple.mol2", ftype::MOL2, Outcome::ReadWarned, 9},
    {"mol2_second_atom_section_atoms_beyond_count.mol2", ftype::MOL2, Outcome::Refused, 0},
    {"pdb_250_atoms_one_place_hang.pdb", ftype::PDB, Outcome::ReadWarned, 250},
    {"pdb_13_atoms_one_place_ring_search_slow.pdb", ftype::PDB, Outcome::ReadWarned, -1},
    {"pdb_conect_repeated_triple_C_H.pdb", ftype::PDB, Outcome::ReadWarned, 9},
    {"pdb_duplicate_serial_bonds_misassigned.pdb", ftype::PDB, Outcome::Refused, 0},
    {"pdb_duplicated_atom_records_hang.pdb", ftype::PDB, Outcome::Refused, 0},
    {"sdf_140_atoms_14_bonds_each_ring_search_10s.sdf", ftype::SDF, Outcome::ReadWarned, 140},
    {"smiles_long_hydrogen_count_int_overflow.smi", ftype::SMILES, Outcome::Refused, 0},
    {"sdf_19_bonds_on_one_atom_dropped_silently.sdf", ftype::SDF, Outcome::Refused, 0},
    {"sdf_coord_1e11_ubsan_signed_overflow.sdf", ftype::SDF, Outcome::Refused, 0},
    {"sdf_duplicate_bond_lines_make_triple.sdf", ftype::SDF, Outcome::ReadWarned, 9},
    {"xyz_16_atoms_one_place_hang_asan.xyz", ftype::XYZ, Outcome::ReadWarned, 16},
    {"xyz_250_atoms_one_place_hang.xyz", ftype::XYZ, Outcome::ReadWarned, 250},
    {"xyz_bad_third_atom_partial_structure.xyz", ftype::XYZ, Outcome::Refused, 0},
    {"xyz_coord_1e300_ubsan_float_cast.xyz", ftype::XYZ, Outcome::Refused, 0},
    {"xyz_utf8_bom_rejected.xyz", ftype::XYZ, Outcome::ReadClean, 9},
    {"znt_duplicate_bond_items_make_triple.znt", ftype::ZNT, Outcome::ReadWarned, 9},
    {"znt_utf8_bom_title_lost.znt", ftype::ZNT, Outcome::ReadClean, -1},
    {"znt_partial_charge_2e13_ubsan_float_cast.znt", ftype::ZNT, Outcome::ReadClean, 3},
    {"fchk_atom_count_given_again_heap_overflow.fchk", ftype::GAUSS_FCHK, Outcome::Refused, 0},
    {"fchk_atomic_number_beyond_int_ubsan_float_cast.fchk", ftype::GAUSS_FCHK, Outcome::ReadWarned, 2},
    {"aux_atom_count_given_again_heap_overflow.aux", ftype::MOPAC_AUX, Outcome::Refused, 0},
    {"aux_not_an_aux_file_fails_without_message.aux", ftype::MOPAC_AUX, Outcome::Refused, 0},
    {"tinker_unlisted_bond_empty_slot_mmff_read_before_store.txyz", ftype::TINKER, Outcome::ReadClean, 8},
    {"turbomole_coord_not_a_coord_file_fails_without_message.coord", ftype::TURBOMOLE, Outcome::Refused, 0},
    {"turbomole_vib_not_a_vib_file_fails_without_message.test", ftype::TURBOMOLE_VIB, Outcome::Refused, 0},
    {"vib_not_a_vibration_report_fails_without_message.vib", ftype::VIBRATION, Outcome::Refused, 0},
    {"cube_grid_counts_overflow_abort.cube", ftype::GAUSS_CUBE, Outcome::Refused, 0},
    {"cube_atom_line_4_fields_dropped_silently.cube", ftype::GAUSS_CUBE, Outcome::Refused, 0},
    {"gaussian_zmatrix_row2_refers_to_row_2147483647_accepted.gjf", ftype::GAUSS_INPUT, Outcome::Refused, 0},
    {"gaussian_zmatrix_row3_refers_to_later_row_accepted.gjf", ftype::GAUSS_INPUT, Outcome::Refused, 0},
    {"mopac_zmatrix_row2_row3_bad_references_accepted.mop", ftype::MOPAC_INPUT, Outcome::Refused, 0},
    {"mopac_archive_line_of_blanks_inside_the_geometry_segfault.arc", ftype::MOPAC_ARCHIVE, Outcome::Refused, 0},
    {"mopac_archive_line_of_blanks_after_the_geometry_refused.arc", ftype::MOPAC_ARCHIVE, Outcome::ReadClean, 3},
    {"gaussian_input_512kB_line_after_the_molecule_quadratic.gjf", ftype::GAUSS_INPUT, Outcome::ReadClean, 3},
    {"gaussian_log_cut_inside_an_orientation_row_reads_2_of_3_atoms.log", ftype::GAUSS_OUTPUT, Outcome::Refused, 0},
    {"vibration_report_cut_inside_the_structure_reads_2_of_3_atoms.vib", ftype::VIBRATION, Outcome::Refused, 0},
    {"turbomole_coord_cut_inside_the_last_atom_reads_2_of_3_atoms.coord", ftype::TURBOMOLE, Outcome::Refused, 0},
    {"mopac_output_cut_inside_the_last_coordinate_row_reads_2_of_3_atoms.out", ftype::MOPAC_OUTPUT, Outcome::Refused, 0},
    {"nwchem_input_tagged_hydrogens_read_as_lone_oxygen.nw", ftype::NWCHEM_INPUT, Outcome::ReadClean, 3},
    {"gaussian_control_atom_count_1e9_out_of_memory.gctrl", ftype::GAUSS_CONTROL, Outcome::Refused, 0},
    {"aux_set_of_mos_start_2e9_ubsan_int_overflow.aux", ftype::MOPAC_AUX, Outcome::ReadWarned, 3},
    {"mopac_output_root_number_2147483647_ubsan_int_overflow.out", ftype::MOPAC_OUTPUT, Outcome::ReadWarned, 4},
    {"mopac_output_mode_root_number_2147483647_ubsan_int_overflow.out", ftype::MOPAC_OUTPUT, Outcome::ReadWarned, 5},
    // (The broken line of orbital numbers used to end the set, its first
    // block kept as the whole set; now no orbitals are stored, with a message.)
    {"gamess_orbital_number_2147483647_ubsan_int_overflow.log", ftype::GAMESS_OUTPUT, Outcome::ReadWarned, 3},
    // MOPAC 22, AM1 on 125 waters 3.1 Å apart: orbital labels printed as the
    // orbitals' numbers, and a Slater overlap of 70,000 pairs of atoms.
    {"mopac_output_375_atoms_unlabelled_orbitals_refused_overlap_minutes.out", ftype::MOPAC_OUTPUT, Outcome::ReadClean, 375},
    {"vibration_5084_atoms_no_modes_out_of_memory.vib", ftype::VIBRATION, Outcome::ReadClean, 5084},
    {"turbomole_vib_3450_atoms_no_modes_out_of_memory.out", ftype::TURBOMOLE_VIB, Outcome::ReadClean, 3450},
    {"vibration_mode_row_of_six_values_next_block_overwritten.vib", ftype::VIBRATION, Outcome::ReadWarned, 3},
};

// Carries no state. It exists so that gtest can hand a row of the table to the test body.
class HostileFile : public ::testing::TestWithParam<Case> {};

// Reads one hostile file on top of a good structure, checks how it ended against the table, then
// empties the store and reads the good file again to show that nothing of the bad one lingers in
// the hub.
TEST_P(HostileFile, MessageUnchangedStoreQuickAndAGoodFileAfter)
{
    const Case& c = GetParam();
    RecordingPrompt prompts;
    Hub h;
    // Orbital and mode stores, as the program has them, for the readers
    // that fill them.
    OrbData orb(h.atom.get());
    // Declared in the test because Finfo is given plain pointers to them; they have to stay alive
    // for as long as the hub reads.
    FreqData vib(h.atom.get());
    // Replaces the fixture's reader by one that knows the two stores. The null in the list is the
    // place of the unit cell, which the tests further down fill in.
    h.hub = std::make_unique<Finfo>(h.atom.get(), h.ff.get(), h.params.get(), &h.fixed, &orb, &vib,
                                    nullptr, &h.gaussJob);
    // Needed again because the hub is a new object; the other tests that replace it do the same
    // before their first read.
    h.wire();
    // A structure already in the store: a refused file leaves it alone.
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
    const int had = h.atom->get_natom();
    ASSERT_GT(had, 0);
    // With append on, a file that reads adds to the paracetamol instead of taking its place, which
    // is what lets the count below be a difference.
    h.hub->set_append(true);
    const std::string before = fingerprint(h);
    // From here on a message can only come from the hostile file, so an empty list really means a
    // clean read.
    prompts.asked.clear();

    // The clock covers the read alone, not the setup or the comparisons.
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = h.read(hostile(c.file), c.type);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 60.0) << c.file << ": a hang guard, not a speed test";

    // Titles and texts are joined into one string, both to search it and to show it when a check
    // fails.
    std::string said;
    for (const auto& p : prompts.asked)
        said += p.title.toStdString() + ": " + p.text.toStdString() + "\n";
    switch (c.outcome) {
    // The folder name "hostile" is part of the path that was read and of none of the file names,
    // so finding it shows that the message gives the path. The list is asserted non-empty first,
    // so that a silent refusal is reported as such.
    case Outcome::Refused:
        EXPECT_FALSE(ok) << c.file;
        EXPECT_EQ(fingerprint(h), before) << c.file;
        ASSERT_FALSE(prompts.asked.empty()) << c.file;
        EXPECT_NE(said.find("hostile"), std::string::npos) << "the message names the file: " << said;
        break;
    // A warning must not cost the structure: the read succeeds and has something to say.
    case Outcome::ReadWarned:
        EXPECT_TRUE(ok) << c.file << "\n" << said;
        EXPECT_FALSE(prompts.asked.empty()) << c.file;
        break;
    // Here a message is itself the failure, and its text is printed.
    case Outcome::ReadClean:
        EXPECT_TRUE(ok) << c.file << "\n" << said;
        EXPECT_TRUE(prompts.asked.empty()) << c.file << "\n" << said;
        break;
    }
    // Paracetamol brings 20 atoms, so a row that says 9 needs 29 in the store.
    if (ok && c.atoms >= 0) {
        EXPECT_EQ(h.atom->get_natom() - had, c.atoms) << c.file;
    }
    EXPECT_TRUE(h.consistent()) << c.file;

    // A good file read after it reads right.
    h.clear();
    // Back to replacing, so that the count and the formula below describe the good file alone.
    h.hub->set_append(false);
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF)) << c.file;
    EXPECT_EQ(h.atom->get_natom(), had);
    EXPECT_EQ(h.formula(), "C8H9NO2");
    EXPECT_TRUE(h.consistent());
}

INSTANTIATE_TEST_SUITE_P(Reproducers, HostileFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.file;
                             // Test names in gtest may hold letters, digits and underscores, so
                             // other characters, such as the dot before the extension, become "_".
                             // The names must also differ from each other: two files that differ
                             // in punctuation alone would clash. The cast is there because isalnum
                             // is undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Repeated bond lines are one bond, with the order of the first.
TEST(HostileBonds, RepeatedBondLinesAreOneSingleBond)
{
    // The same fault in five formats, each with its own reader, so a repeat has to be caught in
    // all of them.
    const std::pair<const char*, int> files[] = {
        {"cml_duplicate_bond_elements_make_triple.cml", ftype::CML},
        {"mol2_duplicate_bond_lines_make_triple.mol2", ftype::MOL2},
        {"pdb_conect_repeated_triple_C_H.pdb", ftype::PDB},
        {"sdf_duplicate_bond_lines_make_triple.sdf", ftype::SDF},
        {"znt_duplicate_bond_items_make_triple.znt", ftype::ZNT},
    };
    for (const auto& [file, type] : files) {
        RecordingPrompt prompts;
        Hub h;
        ASSERT_TRUE(h.read(hostile(file), type)) << file;
        // Repeats must not be added up: a bond listed three times would otherwise come out as a
        // triple bond between the first two atoms.
        EXPECT_EQ(h.atom->bond_order(0, 1), 1) << file;
        // Ethanol, C2H6O, has 9 atoms and no ring, hence 9 - 1 = 8 bonds. A repeat stored as a
        // second bond would raise the count.
        EXPECT_EQ(h.count_bonds(), 8) << file;
        EXPECT_EQ(h.formula(), "C2H6O") << file;
    }
}

TEST(HostileText, ByteOrderMarkIsSkipped)
{
    RecordingPrompt prompts;
    Hub h;
    ASSERT_TRUE(h.read(hostile("znt_utf8_bom_title_lost.znt"), ftype::ZNT));
    // In UTF-8 the mark is three bytes ahead of the first character. A reader that kept them would
    // see them glued to the first field of the file, which is where the title of this record could
    // be lost.
    EXPECT_NE(h.atom->get_struct_title().find("ethanol"), std::string::npos)
        << h.atom->get_struct_title();
    h.clear();
    ASSERT_TRUE(h.read(hostile("mm3_utf8_bom_rejected.mm3"), ftype::MM3));
    EXPECT_EQ(h.formula(), "C2H6O");
    EXPECT_EQ(h.count_bonds(), 8);
}

// The connection list of an MM3 file gives the bonds, even between atoms
// too far apart to be bonded by distance.
TEST(HostileMm3, ConnectionListGivesTheBonds)
{
    RecordingPrompt prompts;
    Hub h;
    ASSERT_TRUE(h.read(hostile("mm3_file_connectivity_ignored.mm3"), ftype::MM3));
    // Two atoms and one bond between them: the order checked next can then only come from the list
    // in the file.
    ASSERT_EQ(h.atom->get_natom(), 2);
    EXPECT_EQ(h.atom->bond_order(0, 1), 1);
}

// A drive torsion read with one structure does not reach the next one.
TEST(HostileRestraints, DriveTorsionStaysWithItsStructure)
{
    for (const char* file : {"znt_drive_torsion_then_water_asan_heap_overflow.znt",
                             "znt_drive_torsion_then_ethanol_wrong_energy.znt"}) {
        RecordingPrompt prompts;
        Hub h;
        // The first record brings one drive torsion, so there is something that could leak into
        // the second.
        ASSERT_TRUE(h.read(hostile(file), ftype::ZNT, 1)) << file;
        EXPECT_EQ(h.fixed.get_nfix_dihed(), 1) << file;
        // Scans set by hand are added, since they name atoms by index as the torsion does and
        // would be just as wrong for another structure.
        h.fixed.set_scan_dist_info(0, 3, 1.5, 3.0, 0.1);
        h.fixed.set_scan_angle_info(0, 1, 2, 100.0, 120.0, 5.0);
        // File, Open, Delete: the store is emptied, then the second record read.
        h.atom->init();
        ASSERT_TRUE(h.read(hostile(file), ftype::ZNT, 2)) << file;
        // Nothing of the first structure may remain: its atom indices would point at other atoms
        // of the new one, or past its end.
        EXPECT_EQ(h.fixed.get_nfix_dihed(), 0) << file;
        EXPECT_EQ(h.fixed.get_nscan_dist(), 0) << file;
        EXPECT_EQ(h.fixed.get_nscan_angle(), 0) << file;
        const int n = h.atom->get_natom();
        // EXPECT lets the test go on after a failure, so if torsions were left behind this loop
        // also tells whether they point past the last atom. With a count of 0 it does not run.
        for (int k = 0; k < h.fixed.get_nfix_dihed(); ++k) {
            int a, b, cc, d;
            double ang;
            h.fixed.get_fixed_tor(k, a, b, cc, d, ang);
            EXPECT_LT(std::max({a, b, cc, d}), n);
        }
    }
}

// A file size limit stands for a full disk: every write past it fails.
class SizeLimit {
public:
    // The limit holds for the whole process, not for one file, so an object of this type should
    // live just around the write that is meant to fail.
    explicit SizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write return an error that the program can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        // Lowers the soft limit and keeps the hard one. An ordinary process may raise its soft
        // limit again up to the hard one, which the destructor relies on.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~SizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }

private:
    rlimit old{};
};

// A save that cannot be written in full leaves the old file byte for byte,
// says so, and a good save after it works; the same for an append.
TEST(HostileSave, AFailedSaveOrAppendLeavesTheOldFile)
{
    const std::pair<int, const char*> kinds[] = {
        {ftype::ZNT, "big.znt"}, {ftype::SDF, "big.sdf"}, {ftype::PDB, "big.pdb"},
        {ftype::XYZ, "big.xyz"}, {ftype::MOL2, "big.mol2"}, {ftype::CML, "big.cml"}};
    for (const auto& [type, name] : kinds) {
        // A plain save and an append run through the same steps; they differ in what the good save
        // at the end must leave in the file.
        for (const bool append : {false, true}) {
            RecordingPrompt prompts;
            Hub h;
            ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
            const std::string path = h.out(name);
            // The old content is 36 bytes, so in an append nearly the whole limit of 1024 is still
            // there for the new structure.
            h.spit(path, "a good file that must stay as it is\n");
            const std::string before = Hub::slurp(path);
            // A structure whose file needs well over the limit.
            ASSERT_TRUE(h.read(Hub::data("1CRN.pdb"), ftype::PDB));
            // Set after both structures are read, so that it governs the saves and not how those
            // reads fill the store.
            h.hub->set_append(append);
            prompts.asked.clear();
            {
                // The inner block ends the limit before the file is compared and the second save
                // is made; left in force, it would make that save fail as well.
                SizeLimit limit(1024);
                EXPECT_FALSE(h.write(path, type)) << name << " append " << append;
            }
            EXPECT_EQ(Hub::slurp(path), before) << name << " append " << append;
            // Asserted, because back() on an empty list is undefined.
            ASSERT_FALSE(prompts.asked.empty()) << name;
            EXPECT_EQ(prompts.asked.back().title.toStdString(), "Write Error");
            // No temporary file is left beside it.
            EXPECT_EQ(QDir(h.tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
                << QDir(h.tmp.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();

            // The same save without the limit, to show that the failed one left the hub able to
            // write.
            ASSERT_TRUE(h.write(path, type)) << name;
            const std::string after = Hub::slurp(path);
            // More than 4096 bytes is well over the limit of 1024, which confirms that the first
            // attempt had to run into it.
            EXPECT_GT(after.size(), 4096u) << name;
            // Compares the start of the new file with the old text. An append must begin with it,
            // a plain save must not, so the result has to equal the append flag.
            EXPECT_EQ(after.compare(0, before.size(), before) == 0, append) << name;
        }
    }
}

TEST(HostileSave, AReadOnlyFolderIsRefusedAndTheOldFileStays)
{
    // Permission bits do not hold back the superuser, so the writes would succeed and the test
    // would fail for no fault of the program.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    RecordingPrompt prompts;
    Hub h;
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
    const std::string path = h.out("kept.znt");
    h.spit(path, "old\n");
    // Takes the write permission from the folder, not from the file: no file can be created or
    // renamed in it. The execute bit stays so that the paths inside can still be reached.
    QFile::setPermissions(h.tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(h.write(path, ftype::ZNT));
    h.hub->set_append(true);
    EXPECT_FALSE(h.write(path, ftype::ZNT));
    // Given back before the comparison and before the temporary folder is removed, which needs
    // write permission. The checks above are EXPECT and not ASSERT so that a failure still gets
    // here.
    QFile::setPermissions(h.tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    EXPECT_EQ(Hub::slurp(path), "old\n");
    // At least one message for the save and one for the append.
    EXPECT_GE(prompts.asked.size(), 2u);
}

// A failed read keeps the normal modes of the structure read before.
TEST(HostileRestraints, AFailedReadKeepsTheNormalModes)
{
    RecordingPrompt prompts;
    Hub h;
    OrbData orb(h.atom.get());
    FreqData vib(h.atom.get());
    h.hub = std::make_unique<Finfo>(h.atom.get(), h.ff.get(), h.params.get(), &h.fixed, &orb, &vib,
                                    nullptr, nullptr);
    h.wire();
    const std::string good = std::string(ZIN_TEST_DATA) + "/qm/water_freq.log";
    ASSERT_TRUE(h.read(good, ftype::GAUSS_OUTPUT));
    const int modes = vib.get_nvib();
    // Without modes in the store the comparison at the end would prove nothing.
    ASSERT_GT(modes, 0);
    const std::string before = fingerprint(h);
    // The same output without its geometry, read beside it.
    std::string text = Hub::slurp(good);
    // Cuts from the first orientation heading up to the first energy line. The rest of the output
    // stays, so the file still looks like a Gaussian output but lacks that geometry.
    const std::size_t from = text.find("                         Standard orientation:");
    const std::size_t to = text.find(" SCF Done:");
    // If the heading is not found, find gives npos, the largest value, and the test stops here
    // instead of calling erase with a bad position.
    ASSERT_LT(from, to);
    text.erase(from, to - from);
    const std::string cut = h.out("cut.log");
    Hub::spit(cut, text);
    // Append is on, so the water already read should still be there whether or not the second file
    // can be used.
    h.hub->set_append(true);
    EXPECT_FALSE(h.read(cut, ftype::GAUSS_OUTPUT));
    EXPECT_EQ(vib.get_nvib(), modes);
    EXPECT_EQ(fingerprint(h), before);
}

// The normal modes, the unit cell and the restraints, as text.
std::string side_stores(const FreqData& vib, const UnitCell& cell, const Fixed& fixed)
{
    std::ostringstream s;
    s << "modes " << vib.get_nvib() << " of " << vib.get_nvib_length() << " from "
      << vib.get_first_atom() << ':';
    // Writes the modes in full, with frequency, intensity and every component, so that a reader
    // which replaced them by as many others would be noticed.
    for (int i = 0; i < vib.get_nvib(); ++i) {
        s << ' ' << vib.get_frequency(i) << '/' << vib.get_intensity(i);
        for (int j = 0; j < vib.get_nvib_length(); ++j)
            s << ' ' << vib.get_normal_mode(i, j);
    }
    s << "\ncell " << cell.getA() << ' ' << cell.getB() << ' ' << cell.getC() << ' '
      << cell.getAlpha() << ' ' << cell.getGamma() << ' ' << cell.getHMName() << ' '
      << cell.getHallName() << ' ' << cell.get_number_cifatoms() << ' '
      << cell.get_number_operators() << ' ' << cell.get_number_cellatoms() << ' '
      << cell.has_crystal() << "\nrestraints";
    // Restraints are written with their atoms and values. The counts in fingerprint would not show
    // one restraint overwritten by another of its kind.
    for (int k = 0; k < fixed.get_nfix_atoms(); ++k)
        s << ' ' << fixed.get_fixed_atoms(k);
    for (int k = 0; k < fixed.get_nfix_dist(); ++k) {
        int i, j;
        double d, f;
        fixed.get_fixed_distance(k, i, j, d, f);
        s << " d" << i << '-' << j << '=' << d << '/' << f;
    }
    for (int k = 0; k < fixed.get_nfix_dihed(); ++k) {
        int a, b, c, d, start, end, step;
        fixed.get_fixed_tor_data(k, a, b, c, d, start, end, step);
        s << " t" << a << '-' << b << '-' << c << '-' << d << ' ' << start << ' ' << end << ' '
          << step;
    }
    // Scans are the exception and appear as counts.
    s << " scans " << fixed.get_nscan_dist() << ' ' << fixed.get_nscan_angle();
    return s.str();
}

// A refused file of any kind leaves the modes, the cell and the restraints
// read or set before exactly as they were, whether its reader could have
// changed them or not.
TEST(HostileRestraints, ARefusedFileOfAnyKindKeepsModesCellAndRestraints)
{
    RecordingPrompt prompts;
    Hub h;
    OrbData orb(h.atom.get());
    FreqData vib(h.atom.get());
    UnitCell cell;
    // This hub is given all three side stores, the orbitals, the modes and the cell, so a reader
    // has every chance to change them.
    h.hub = std::make_unique<Finfo>(h.atom.get(), h.ff.get(), h.params.get(), &h.fixed, &orb, &vib,
                                    &cell, nullptr);
    h.wire();
    ASSERT_TRUE(h.read(std::string(ZIN_TEST_DATA) + "/crystal/nacl.cif", ftype::CIF));
    ASSERT_TRUE(cell.has_crystal());
    // Switched on between the two reads, so that the frequency output is added to the crystal and
    // the cell and the modes are both filled.
    h.hub->set_append(true);
    ASSERT_TRUE(h.read(std::string(ZIN_TEST_DATA) + "/qm/water_freq.log", ftype::GAUSS_OUTPUT));
    ASSERT_GT(vib.get_nvib(), 0);
    // The torsion set below uses the atom indices 0 to 3.
    ASSERT_GE(h.atom->get_natom(), 4);
    // One restraint of each of several kinds, set after the good reads so that these cannot affect
    // them before the snapshot.
    h.fixed.set_fixed_atoms(0);
    h.fixed.set_fixed_dist(0, 1, 2.8, 5.0);
    h.fixed.set_fixed_tor_data(0, 1, 2, 3, -180, 180, 30);
    h.fixed.set_scan_dist_info(0, 1, 2.0, 3.0, 0.5);

    // A Gaussian output without its geometry and a cell no crystal can have.
    std::string log = Hub::slurp(std::string(ZIN_TEST_DATA) + "/qm/water_freq.log");
    const std::size_t from = log.find("                         Standard orientation:");
    const std::size_t to = log.find(" SCF Done:");
    ASSERT_LT(from, to);
    log.erase(from, to - from);
    const std::string cutLog = h.out("cut.log");
    Hub::spit(cutLog, log);
    // Two of these, the cut output and the cell file, are of the kinds that filled the modes and
    // the cell above. The others go through readers of plain structures.
    const std::pair<std::string, int> refused[] = {
        {hostile("sdf_19_bonds_on_one_atom_dropped_silently.sdf"), ftype::SDF},
        {hostile("xyz_bad_third_atom_partial_structure.xyz"), ftype::XYZ},
        {hostile("mol2_bad_third_atom_partial_structure.mol2"), ftype::MOL2},
        {hostile("cml_bad_atom_element_partial_structure.cml"), ftype::CML},
        {hostile("pdb_duplicate_serial_bonds_misassigned.pdb"), ftype::PDB},
        {hostile("smiles_long_hydrogen_count_int_overflow.smi"), ftype::SMILES},
        {cutLog, ftype::GAUSS_OUTPUT},
        {std::string(ZIN_TEST_DATA) + "/crystal/impossible_cell.cif", ftype::CIF},
    };
    // Both snapshots are taken once, ahead of the loop. The files are read one after another into
    // the same hub, so damage done by one also shows in the cases after it; the first path that
    // fails is the one to look at.
    const std::string store = fingerprint(h);
    const std::string sides = side_stores(vib, cell, h.fixed);
    for (const auto& [path, type] : refused) {
        SCOPED_TRACE(path);
        prompts.asked.clear();
        EXPECT_FALSE(h.read(path, type));
        EXPECT_FALSE(prompts.asked.empty());
        EXPECT_EQ(fingerprint(h), store);
        EXPECT_EQ(side_stores(vib, cell, h.fixed), sides);
    }
    // A structure read after them leaves the side stores too.
    ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
    // The atoms are not compared this time, since append is still on and the good file adds its
    // own.
    EXPECT_EQ(side_stores(vib, cell, h.fixed), sides);
}

// Coordinates up to a million Angstrom are read; beyond, the record is refused.
TEST(HostileCoordinates, BeyondAMillionAngstromIsRefused)
{
    // Local to this test and hides the Case of the table above. Here `read` is the expected
    // result.
    struct Case {
        const char* x;
        bool read;
    };
    // The first and third values lie one Angstrom inside and outside the limit. The negative ones
    // show that the size counts and not the sign, and 1e300 is far beyond what an integer or a
    // float can hold.
    for (const Case c : {Case{"999999.0", true}, Case{"-999999.0", true}, Case{"1000001.0", false},
                         Case{"-2.5e7", false}, Case{"1e300", false}}) {
        RecordingPrompt prompts;
        Hub h;
        const std::string f = h.out("far.xyz");
        // A two-atom XYZ file whose first atom is good, so that a refusal comes when one atom has
        // already been parsed.
        Hub::spit(f, std::string("2\nfar\nC 0 0 0\nC ") + c.x + " 0 0\n");
        EXPECT_EQ(h.read(f, ftype::XYZ), c.read) << c.x;
        // A refused file leaves 0 atoms, not the 1 that was good.
        EXPECT_EQ(h.atom->get_natom(), c.read ? 2 : 0) << c.x;
        // A message appears exactly when the file is refused.
        EXPECT_EQ(prompts.asked.empty(), c.read) << c.x;
    }
}

}  // namespace
