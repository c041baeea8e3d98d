// A field whose parameter file start-up only looked over gives, once read,
// the same types, pi-atom rows and energies as when every file was read
// whole at start-up, whatever field was current before it.

#include "compute/compute.h"
#include "model/atom.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one program state from either kind of start, with the same molecule in each. The test
// walks a deferred and a whole state through the same fields with make_current and compares the
// snapshots it returns.
struct Start : CalcFixture {
    RecordingPrompt prompts;
    explicit Start(bool deferred)
    {
        if (deferred) {
            load_startup_parameters(ff.get(), params.get(), ".");
        } else {
            // Every file read whole, in the start-up's order.
            const std::vector<std::pair<const char*, int>> files = {
                {"tkfconst.prm", ffid::TKF},  {"mm3.prm", ffid::MM3},
                {"mmff94.prm", ffid::MMFF94}, {"oplsaa.prm", ffid::OPLSAA},
                {"oplsua.prm", ffid::OPLSUA}};
            // Ends as the deferred branch must be comparable to: all five fields read, then MMFF94
            // made current before the molecule is typed.
            for (const auto& f : files)
                params->read_field(f.second, std::string("./") + f.first, f.first);
            ff->set_field(ffid::MMFF94);
            params->get_parameters(ffid::MMFF94);
        }
        const int first = testmol::add_to_store(*atom, testmol::load_mol("p_benzoquinone"));
        // Flags the atoms other than hydrogen as pi atoms, 8 of the 12 in p-benzoquinone, before
        // the typer runs so that typing sees the flags.
        for (int i = first; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) != 1)
                atom->set_flags(i, atomflag::PI);
        atom->typer->type();
    }

    struct State {
        std::vector<int> types, piatoms;
        double energy = 0.0;
    };
    State make_current(int field)
    {
        ff->set_field(field);
        params->get_parameters(field);
        ff->set_field(field);
        State s;
        // Read straight after the switch, before lone pairs or set-up can touch anything, so the
        // rows are those the switch itself left.
        for (int k = 0; k < params->atom_k->get_npiatom(); ++k)
            s.piatoms.push_back(params->atom_k->get_kat(k));
        // For the other fields types stays empty and energy 0, so there only the pi-atom rows are
        // really compared.
        if (field == ffid::MMFF94 || field == ffid::OPLSAA) {
            compute->check_lone_pairs(field);
            EXPECT_TRUE(compute->setup_calculation());
            s.energy = compute->energy();
            for (int i = 0; i < atom->get_natom(); ++i)
                s.types.push_back(atom->get_type(i));
        }
        return s;
    }
};

}  // namespace

TEST(DeferredFields, ReadLaterGiveWhatAWholeStartGives)
{
    Start whole(false), deferred(true);
    // MM3 leaves its pi atoms live; OPLS-AA and MMFF94 keep them.
    for (int field : {ffid::MM3, ffid::OPLSAA, ffid::MMFF94, ffid::TKF, ffid::OPLSUA,
                      ffid::MMFF94, ffid::OPLSAA}) {
        SCOPED_TRACE("field " + std::to_string(field));
        // MMFF94 and OPLS-AA each come up twice after different fields: OPLS-AA follows MM3, then
        // MMFF94. Rows left over from the previous field would show as a difference.
        const Start::State a = whole.make_current(field), b = deferred.make_current(field);
        EXPECT_EQ(a.piatoms, b.piatoms);
        EXPECT_EQ(a.types, b.types);
        // Exact equality, with no tolerance: the same parameters through the same arithmetic must
        // give the same bits.
        EXPECT_EQ(a.energy, b.energy);
        if (field == ffid::MMFF94 || field == ffid::OPLSAA) {
            // Keeps two empty or zero results from passing as agreement.
            EXPECT_FALSE(a.types.empty());
            EXPECT_NE(a.energy, 0.0);
        }
    }
    EXPECT_TRUE(whole.prompts.asked.empty());
    EXPECT_TRUE(deferred.prompts.asked.empty());
}
