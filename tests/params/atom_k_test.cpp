// Atom-type table: first-row-wins appends, live and snapshot look-ups, the
// per-field generic types, and which row sets each field's snapshot keeps.

#include <gtest/gtest.h>

#include "params/atom_k.h"
#include "params/param.h"

namespace {

void add_type(Atom_k& k, int type, const std::string& sym, int z, int ligands, int valency,
              int tclass = 0)
{
    k.make_atom_constant(type, sym, "desc " + std::to_string(type), z, 1.0 * z, ligands,
                         tclass ? tclass : type, valency, 0);
}

// Saves rows of the given types into the snapshot of field id.
void save_field(Atom_k& k, int id, std::initializer_list<int> types, int nPi)
{
    k.clear();
    for (int t : types)
        add_type(k, t, t == 5 ? "H" : "C", t == 5 ? 1 : 6, 4, 4);
    for (int i = 0; i < nPi; ++i)
        k.make_piatom_constant(100 + i, 1, 1.0, 11.16, 0.69, 3.25, 1.0, 0.0, 0.0, 0.0);
    k.save_parameters(id);
}

TEST(AtomKTest, FirstRowOfATypeWinsAndLookUpsAnswerFromIt)
{
    Atom_k k;
    add_type(k, 1, "C", 6, 4, 4);
    add_type(k, 1, "N", 7, 3, 3);
    k.make_piatom_constant(2, 1, 1.0, 11.16, 0.69, 3.25, 1.0, 0.1, 0.2, 0.3);
    k.make_piatom_constant(2, 9, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0);
    EXPECT_EQ(k.get_natomtype(), 1);
    EXPECT_EQ(k.get_npiatom(), 1);
    EXPECT_EQ(k.get_symbol(1), "C");
    EXPECT_EQ(k.get_number(1), 6);
    EXPECT_EQ(k.get_ligands(1), 4);
    EXPECT_EQ(k.get_qp(0), 1);
    EXPECT_EQ(k.get_w3(0), 0.3);
}

TEST(AtomKTest, AbsentTypesGiveTheDocumentedDefaults)
{
    Atom_k k;  // empty table, snapshots never saved
    EXPECT_EQ(k.get_valency(1), -1);
    EXPECT_EQ(k.get_tclass(1), -1);
    EXPECT_EQ(k.get_tclass1(1), -1);
    EXPECT_EQ(k.get_number(1), -1);
    EXPECT_EQ(k.get_ligands(1), -1);
    EXPECT_EQ(k.get_weight(1), 0.0);
    EXPECT_EQ(k.get_symbol(1), "");
    EXPECT_EQ(k.get_description(1), "");
    EXPECT_EQ(k.get_def_tkf_ligands(1), -1);
    EXPECT_EQ(k.get_def_tkf_valency(1), -1);
    EXPECT_EQ(k.get_def_tkf_number(1), -1);
    EXPECT_EQ(k.get_def_tkf_weight(1), 0.0);
    EXPECT_EQ(k.get_def_tkf_symbol(1), "");
    EXPECT_EQ(k.tkf_get_type(1), 0);
    EXPECT_EQ(k.oplsua_get_type(1), 0);
    EXPECT_EQ(k.is_tkf_piatom(1), 0);
    EXPECT_EQ(k.is_mm3_piatom(1), 0);
    EXPECT_EQ(k.get_typename(1, 1), "");
    EXPECT_EQ(k.get_default_tkf_type("C"), 1);
    EXPECT_EQ(k.get_default_mm3_type("C"), 1);
    EXPECT_EQ(k.get_default_mmff_type("C"), 1);
    EXPECT_EQ(k.get_default_opls_type("C"), 1);
    EXPECT_EQ(k.get_default_oplsua_type("C"), 0);
}

TEST(AtomKTest, SnapshotLookUpsAnswerFromTheSnapshotWhateverIsLive)
{
    Atom_k k;
    k.clear();
    add_type(k, 1, "C", 6, 4, 4);
    add_type(k, 5, "H", 1, 1, 1);
    add_type(k, 20, "LP", 104, 1, 1);
    k.save_parameters(1);
    k.clear();
    add_type(k, 80, "C", 6, 3, 3);
    k.save_parameters(9);
    // Something else is live, and a setter changes a live row only.
    k.get_parameters(9);
    k.set_ligands(0, 7);
    EXPECT_EQ(k.get_def_tkf_ligands(1), 4);
    EXPECT_EQ(k.get_def_tkf_valency(5), 1);
    EXPECT_EQ(k.get_ligands(80), 7);
    EXPECT_EQ(k.oplsaa_get_type(80), 80);
    EXPECT_EQ(k.oplsaa_get_type(1), 0);
    EXPECT_EQ(k.get_default_tkf_type("H"), 5);
    EXPECT_EQ(k.get_default_opls_type("C"), 80);
    EXPECT_EQ(k.get_typename(20, 1), "LP");
    EXPECT_EQ(k.get_typename(5, 1), "H");
    for (int badField : {0, 2, 4, 10})
        EXPECT_EQ(k.get_typename(5, badField), "");
    // Exact, case-sensitive symbol comparison.
    EXPECT_EQ(k.get_default_tkf_type("h"), 1);
    EXPECT_EQ(k.get_default_tkf_type("H "), 1);
}

TEST(AtomKTest, PiAtomsAreKeptByTkfAndMm3AndLeftLiveByTheOthers)
{
    Atom_k k;
    save_field(k, 1, {1, 2, 5}, 2);
    save_field(k, 3, {1, 5}, 3);
    save_field(k, 7, {1, 2, 3, 5}, 4);
    save_field(k, 9, {1}, 1);
    save_field(k, 8, {1, 5, 6, 7, 8}, 0);
    EXPECT_EQ(k.tkf_get_natomtype(), 3);
    EXPECT_EQ(k.mm3_get_natomtype(), 2);
    EXPECT_EQ(k.mmff_get_natomtype(), 4);
    EXPECT_EQ(k.oplsaa_get_natomtype(), 1);
    EXPECT_EQ(k.oplsua_get_natomtype(), 5);

    k.get_parameters(1);
    k.get_parameters(7);
    EXPECT_EQ(k.get_natomtype(), 4);
    EXPECT_EQ(k.get_npiatom(), 2);  // still TKF's
    k.get_parameters(3);
    EXPECT_EQ(k.get_natomtype(), 2);
    EXPECT_EQ(k.get_npiatom(), 3);
    EXPECT_EQ(k.is_tkf_piatom(101), 1);
    EXPECT_EQ(k.is_tkf_piatom(102), 0);
    EXPECT_EQ(k.is_mm3_piatom(102), 1);

    // Ids without a snapshot change nothing.
    k.save_parameters(5);
    k.get_parameters(5);
    EXPECT_EQ(k.get_natomtype(), 2);
    EXPECT_EQ(k.tkf_get_natomtype(), 3);
}

}  // namespace

namespace {

// What a scan of the live rows from the first answers for type t.
struct Scanned {
    int tclass = -1, ligands = -1;
    std::string symbol;
};
Scanned scan(const Atom_k& k, int t)
{
    // The MMFF94 snapshot is what the live rows were made current from.
    Scanned s;
    for (const Atom_k::AtomTypeRow& r : k.snapshot_rows(7))
        if (r.key == t)
            return {r.tclass, r.ligands, r.symbol};
    return s;
}

}  // namespace

// Look-ups by type answer from the first row of the type however the rows
// changed since the last look-up: rows added, a row's type or columns
// overwritten, the table emptied, a field made current again after its rows
// were saved anew; types far outside the usual numbers included.
TEST(AtomKTest, LookUpsByTypeFollowEveryChangeOfTheRows)
{
    Atom_k k;
    auto save_mmff = [&k](std::initializer_list<int> types) {
        k.clear();
        for (int t : types)
            add_type(k, t, t == 5 ? "H" : "C", t == 5 ? 1 : 6, t % 5, 4, 10 + t);
        k.save_parameters(7);
    };
    const std::vector<int> probes = {1, 5, 6, 37, 99, 100, 70000, -3, 0};
    auto agree = [&](const char* when) {
        for (int t : probes) {
            const Scanned s = scan(k, t);
            EXPECT_EQ(k.get_tclass(t), s.tclass) << when << " type " << t;
            EXPECT_EQ(k.get_ligands(t), s.ligands) << when << " type " << t;
            EXPECT_EQ(k.get_symbol(t), s.symbol) << when << " type " << t;
        }
    };
    save_mmff({1, 5, 37, 70000, -3});
    k.get_parameters(7);
    agree("first use");
    k.get_parameters(7);
    agree("made current again");

    // Rows saved anew: the field made current gives the new rows.
    save_mmff({6, 99, 1});
    k.get_parameters(1);
    k.get_parameters(7);
    agree("saved anew");
    EXPECT_EQ(k.get_tclass(37), -1);

    // A row's type changed in place, then a row added.
    k.set_type(0, 100);
    EXPECT_EQ(k.get_tclass(6), -1);
    EXPECT_EQ(k.get_tclass(100), 16);
    add_type(k, 6, "C", 6, 2, 4, 77);
    EXPECT_EQ(k.get_tclass(6), 77);
    // A column overwritten, then the field made current: its saved rows again.
    k.set_tclass(1, 5);
    EXPECT_EQ(k.get_tclass(99), 5);
    k.get_parameters(7);
    agree("restored after edits");
    EXPECT_EQ(k.get_tclass(99), 109);

    k.clear();
    for (int t : probes)
        EXPECT_EQ(k.get_tclass(t), -1) << t;
}
