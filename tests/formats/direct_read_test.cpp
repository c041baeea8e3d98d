// Every reader called directly, not through the hub's read pipeline (as the
// backup restore and the conformer search do), leaves the store, its
// coordinate bonds and the restraints exactly as they were when the file is
// bad, and says why; a good file read directly after it reads.
#include "formats/hub_fixture.h"

#include "model/fix.h"
#include "qm/qmfiles.h"

#include <functional>
#include <sstream>

namespace {

std::string hostile(const std::string& name) { return Hub::data("hostile/" + name); }

// Both the expected and the found state go through this one function, so a failed comparison
// prints two texts in which the changed line can be found by eye.
std::string state(const Hub& h)
{
    std::ostringstream s;
    const Atom& a = *h.atom;
    s << a.get_natom() << " atoms, " << a.get_nmolecule() << " molecules, title "
      << a.get_struct_title() << "\n";
    for (int i = 0; i < a.get_natom(); ++i) {
        s << a.get_atomnum(i) << ' ' << a.get_type(i) << ' ' << a.get_x(i) << ' ' << a.get_y(i)
          << ' ' << a.get_z(i) << ' ' << a.get_molecule(i) << " |";
        // A negative neighbour index marks an empty slot and is left out. The filled ones are
        // printed in slot order, so the same bonds moved to other slots count as a change.
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (a.get_iat(i, k) >= 0)
                s << ' ' << a.get_iat(i, k) << ':' << a.get_bo(i, k);
        s << "\n";
    }
    // Restraints and coordinate bonds enter as counts, without their atoms or values.
    s << "restraints " << h.fixed.get_nfix_atoms() << ' ' << h.fixed.get_nfix_dist() << ' '
      << h.fixed.get_nfix_angle() << ' ' << h.fixed.get_nfix_dihed() << ' '
      << h.fixed.get_nscan_dist() << ' ' << h.atom->cbonds->get_ncoord() << "\n";
    return s.str();
}

using Reader = std::function<bool(Finfo&, const std::string&)>;

// One bad input and the reader that must refuse it. When `text` is null the path in `file` is read
// as it is; otherwise `file` is left empty and the test writes the text to a scratch file first.
struct Case {
    const char* name;
    Reader read;
    std::string file;  // a fixture, or a text written to a file when `text` is set
    const char* text;
};

// Two good atoms, of which the first already lists a bond to atom 3. The third atom is left to
// whoever appends to this text, so a reader has stored or parsed something valid before it meets
// the bad line.
const std::string kWaterHead = "{ZNT water\nATOMTYPES 7\nAT 1 6 0.0 0.0 0.0 B 2 1 3 1\n"
                               "AT 2 21 0.96 0.0 0.0 B 1 1\n";

std::vector<Case> cases()
{
    // Wraps a Finfo member that takes a path and a number, fixing the number at 1, so that readers
    // of different shapes fit the one Reader type.
    auto n1 = [](bool (Finfo::*r)(const std::string&, int)) {
        return Reader([r](Finfo& f, const std::string& p) { return (f.*r)(p, 1); });
    };
    // The same for a member that takes nothing but the path, as read_backup does.
    auto p1 = [](bool (Finfo::*r)(const std::string&)) {
        return Reader([r](Finfo& f, const std::string& p) { return (f.*r)(p); });
    };
    // Static because a Case keeps the bare c_str() pointer: a plain local string would be gone
    // when this function returns, and the test would read freed memory. The literals used further
    // down live for the whole program and need no such care.
    static const std::string zntBadThird = kWaterHead + "AT 3 21 x y z B 1 1\n}\n";
    static const std::string zntCut = kWaterHead + "AT 3 21 -0.24 0.9";
    return {
        {"native, bad third atom", n1(&Finfo::read_znt), "", zntBadThird.c_str()},
        {"native, cut inside a line", n1(&Finfo::read_znt), "", zntCut.c_str()},
        {"backup, bad third atom", p1(&Finfo::read_backup), "", zntBadThird.c_str()},
        {"SDF, 19 bonds on one atom", n1(&Finfo::read_sdf),
         hostile("sdf_19_bonds_on_one_atom_dropped_silently.sdf"), nullptr},
        {"SDF, a coordinate of 1e11", n1(&Finfo::read_sdf),
         hostile("sdf_coord_1e11_ubsan_signed_overflow.sdf"), nullptr},
        {"XYZ, bad third atom", n1(&Finfo::read_xyz),
         hostile("xyz_bad_third_atom_partial_structure.xyz"), nullptr},
        {"XYZ, a coordinate of 1e300", n1(&Finfo::read_xyz),
         hostile("xyz_coord_1e300_ubsan_float_cast.xyz"), nullptr},
        {"PDB, duplicate serial numbers", n1(&Finfo::read_pdb),
         hostile("pdb_duplicate_serial_bonds_misassigned.pdb"), nullptr},
        {"Mol2, bad third atom", n1(&Finfo::read_mol2),
         hostile("mol2_bad_third_atom_partial_structure.mol2"), nullptr},
        {"SMILES, hydrogen count beyond range", n1(&Finfo::read_smiles),
         hostile("smiles_long_hydrogen_count_int_overflow.smi"), nullptr},
        {"CML, bad element", n1(&Finfo::read_cml),
         hostile("cml_bad_atom_element_partial_structure.cml"), nullptr},
        {"CML, cut short", n1(&Finfo::read_cml), hostile("cml_truncated_read_as_success.cml"),
         nullptr},
        {"MM3, cut after the first atom", n1(&Finfo::read_mm3), "",
         "                                                            \n"
         "0   2 30 0 0  0999\n0   1     0.00008            0\n    1    2\n"
         "   0.00000   0.00000   0.00000    1\n"},
        {"Tinker, bad third atom", n1(&Finfo::read_tinker), "",
         "3 water\n 1 O 0.0 0.0 0.0 1 2 3\n 2 H 0.96 0.0 0.0 5 1\n 3 H x y z 5 1\n"},
        {"Gaussian input, bad third row",
         Reader([](Finfo& f, const std::string& p) { return qmfiles::read_gausjob(f, p, 1); }), "",
         "# HF/3-21G\n\ntitle\n\n0 1\nC\nO 1 1.2\nH 1 1.09 2 120.0 9\n\n"},
    };
}

TEST(DirectRead, ABadFileLeavesTheStoreAndTheRestraintsAsTheyWere)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // Collects the messages raised while it lives. It is made before the hub, so it also
        // outlives it.
        RecordingPrompt prompts;
        Hub h;
        ASSERT_TRUE(h.read(Hub::data("obabel_paracetamol.sdf"), ftype::SDF));
        // A scan and a coordinate bond are set by hand so that there is something to lose. With
        // both counts at 0, a reader that wiped them would leave the same text and pass.
        h.fixed.set_scan_dist_info(0, 3, 1.5, 3.0, 0.1);
        h.cbonds_pair(0, 5);
        // Taken after the whole setup and just before the bad read, so any difference comes from
        // that read.
        const std::string before = state(h);
        std::string path = c.file;
        if (c.text) {
            path = h.out("bad_input");
            Hub::spit(path, c.text);
        }
        // Drops whatever the setup may have said; a message found below belongs to the refused
        // file.
        prompts.asked.clear();
        EXPECT_FALSE(c.read(*h.hub, path));
        EXPECT_EQ(state(h), before);
        EXPECT_FALSE(prompts.asked.empty());
        EXPECT_TRUE(h.consistent());

        // A good file read directly after it is appended whole.
        EXPECT_TRUE(h.hub->read_sdf(Hub::data("obabel_paracetamol.sdf"), 1));
        // C8H9NO2 has 8 + 9 + 1 + 2 = 20 atoms, so the molecule read at the start holds indices 0
        // to 19 and the second copy starts at 20. An atom left over from the bad file would shift
        // it.
        EXPECT_EQ(h.formula(20), "C8H9NO2");
        EXPECT_TRUE(h.consistent());
    }
}

// A bad record of a file of several leaves the records read from it before.
TEST(DirectRead, ABadRecordLeavesTheRecordsReadBefore)
{
    RecordingPrompt prompts;
    Hub h;
    const std::string bak = h.out("restore.znt");
    // Two good records and a bad third one.
    std::string one = Hub::slurp(hostile("znt_water.znt"));
    // The third record is the shared water head with letters in place of the coordinates of atom
    // 3, so it fails after two good atom lines.
    Hub::spit(bak, one + one + kWaterHead + "AT 3 21 x y z B 1 1\n}\n");
    // Record 2 reads although the one behind it is broken, and it fills the store that the next
    // read must not touch.
    EXPECT_TRUE(h.hub->read_znt(bak, 2));
    const std::string before = state(h);
    prompts.asked.clear();
    EXPECT_FALSE(h.hub->read_znt(bak, 3));
    EXPECT_EQ(state(h), before);
    EXPECT_FALSE(prompts.asked.empty());
}

}  // namespace
