// The heat of formation of TKF and MM3: bond kinds, centre, angle, torsion
// and ring increments keyed from the atom types, the sum and the report.
// Increment rows are the test's own, so every figure below is known.

#include "compute/compute.h"
#include "model/atom.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "perception/atomType.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"
#include "support/testmol.h"
#include "terms/bonds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>

namespace {

struct Heat : CalcFixture {
    RecordingPrompt prompts;
    int field;
    explicit Heat(int fieldId) : field(fieldId)
    {
        EXPECT_EQ(params->readfile(fieldId == 1 ? "tkfconst.prm" : "mm3.prm"), 1);
        // The shipped increments make way for the rows each test adds.
        rows().clear();
        ff->set_field(fieldId);
    }
    Eheat_k& rows() { return *params->eheat_k; }
    int add(const std::string& name, double dx = 0.0)
    {
        testmol::Mol m = testmol::load_mol(name);
        for (auto& a : m.atoms)
            a.x += dx;
        return testmol::add_to_store(*atom, m);
    }
    // Types, lone pairs as the jobs add them, the term objects. `retype`
    // gives atoms types of the test's own in the field's column before the
    // set-up, so that the energy terms are made for them.
    bool setup(const std::function<void()>& retype = {})
    {
        atom->typer->type();
        compute->check_lone_pairs(field);
        if (retype)
            retype();
        return compute->setup_calculation();
    }
    // An atom's type in the field's own column (TKF or MM3).
    int field_type(int i) const { return field == 1 ? atom->get_tkf_type(i) : atom->get_mm3_type(i); }
    // The types set here are chosen for their heat-of-formation keys; the
    // set-up refuses an atom without van der Waals parameters, so a type
    // the file has none for gets a neutral row.
    void set_field_type(int i, int t)
    {
        if (!params->vdw_k->find_vdw(t))
            params->vdw_k->make_vdw_constant(t, 1.5, 0.05, 0.0, 0.0, 0.0);
        atom->set_atomtype(i, field == 1 ? t : atom->get_tkf_type(i),
                           field == 3 ? t : atom->get_mm3_type(i), atom->get_mmff_type(i),
                           atom->get_opls_type(i), atom->get_oplsua_type(i));
    }
    void run()
    {
        if (field == 1)
            compute->eheat();
        else
            compute->eheatMM3();
    }
    const Compute::HOF_CENTER* centre(int code, const std::string& key) const
    {
        for (const auto& e : compute->get_strlist())
            if (e.center == code && e.type == key)
                return &e;
        return nullptr;
    }
    // Heavy atom indices in store order.
    std::vector<int> heavy() const
    {
        std::vector<int> v;
        for (int i = 0; i < atom->get_natom(); ++i)
            if (atom->get_atomnum(i) > 1 && atom->get_atomnum(i) < 104)
                v.push_back(i);
        return v;
    }
};

TEST(HeatOfFormation, SingleAtomIsStericEnergyPlusPfcInDefaultNotation)
{
    for (int field : {1, 3}) {
        SCOPED_TRACE(field);
        Heat h(field);
        h.atom->make_atom("C", 0, 0, 0);
        h.atom->typer->type();
        ASSERT_TRUE(h.compute->setup_calculation());
        h.clear_log();
        h.run();
        const double se = h.compute->energy();
        EXPECT_DOUBLE_EQ(h.compute->get_hfo(), se + 2.4);
        EXPECT_TRUE(h.compute->hof_available());
        const std::string label = field == 1 ? "Heat of Formation (SE + BE + EE + PFC) = "
                                             : "Heat of Formation (SE + BE + EE + PFC) =  ";
        EXPECT_EQ(h.log(), "\nHeat of Formation Calculations \n\n"
                           "Steric Energy 0\nBond Enthalphy Sum = 0\nElectronic Energy = 0\n"
                           "PFC               = 2.4\n" +
                               label + "2.4\n");
        h.compute->end_calculation();
    }
}

TEST(HeatOfFormation, BondKindsAreCountedOnceEachAndReportedInFixedColumns)
{
    // Methylamine under TKF: three C-H (1-5), one C-N (1-8), two N-H (8-23)
    // and the lone pair on N, whose bond is left out.
    Heat h(1);
    h.add("methylamine");
    ASSERT_TRUE(h.setup());
    bool lonePair = false;
    for (int i = 0; i < h.atom->get_natom(); ++i)
        lonePair = lonePair || h.atom->get_type(i) == 20;
    ASSERT_TRUE(lonePair);
    h.rows().make_bdhf_constant(1005, "C-H", -3.205, -3.205, 0);
    h.rows().make_bdhf_constant(1008, "C-N", 1.5, 2.0, 0);
    h.rows().make_bdhf_constant(8023, "N-H", -0.2, 0.25, 0);
    h.clear_log();
    h.run();
    const auto& b = h.compute->get_blist();
    ASSERT_EQ(b.size(), 3u);
    std::map<int, int> counts;
    for (const auto& e : b)
        counts[e.type] = e.count;
    EXPECT_EQ(counts, (std::map<int, int>{{1005, 3}, {1008, 1}, {8023, 2}}));
    EXPECT_TRUE(h.compute->get_dlist().empty());
    const double be = 3 * -3.205 + 1.5 + 2 * -0.2;
    const double se = h.compute->energy();
    EXPECT_NEAR(h.compute->get_hfo(), se + be + 2.4, 1e-9);
    const std::string log = h.log();
    EXPECT_NE(log.find("\nHeat of Formation Calculations \n"
                       "      Bond Type                Count  Enthalpy   Sum        Strainless\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nC-H                               3  -3.205      -9.615      -3.205\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nBond Enthalphy Sum = -8.515\n"), std::string::npos) << log;
    h.compute->end_calculation();
}

TEST(HeatOfFormation, EachMoleculeOfTheStructureAddsItsOwnPfc)
{
    // Two atoms 5 Å apart are two molecules: the constant of each one's
    // translation and rotation, twice.
    for (int field : {1, 3}) {
        SCOPED_TRACE(field);
        Heat h(field);
        h.atom->make_atom("C", 0, 0, 0);
        h.atom->make_atom("C", 5, 0, 0);
        h.atom->typer->type();
        ASSERT_TRUE(h.compute->setup_calculation());
        h.clear_log();
        h.run();
        const double se = h.compute->energy();
        EXPECT_DOUBLE_EQ(h.compute->get_hfo(), se + 2 * 2.4);
        EXPECT_NE(h.log().find("PFC               = 4.8\n"), std::string::npos) << h.log();
        h.compute->end_calculation();
    }
}

TEST(HeatOfFormation, LonePairBondsAreLeftOutUnderTkfOnlyAndMissingRowsMakeTheFigureUnavailable)
{
    struct Case {
        int field;
        bool lone_pair_counted;
        std::string missing_name;
    };
    for (const Case& c : {Case{1, false, "Parameters Unavailable"},
                          Case{3, true, "Parameters Unavailable"}}) {
        SCOPED_TRACE(c.field);
        Heat h(c.field);
        h.add("ethane");
        // One hydrogen stands for a lone pair.
        int hyd = -1;
        for (int i = 0; i < h.atom->get_natom() && hyd < 0; ++i)
            if (h.atom->get_atomnum(i) == 1)
                hyd = i;
        const int carbon = h.heavy()[0];
        int ct = 0, htype = 0;
        ASSERT_TRUE(h.setup([&] {
            ct = h.field_type(carbon);
            htype = h.field_type(hyd);
            h.set_field_type(hyd, 20);
        }));
        h.rows().make_bdhf_constant(std::min(ct, htype) * 1000 + std::max(ct, htype), "C-H",
                                    -4.0, -4.0, 0);
        h.rows().make_bdhf_constant(ct * 1000 + ct, "C-C", -1.0, -1.0, 0);
        h.run();
        const auto& b = h.compute->get_blist();
        const int chkey = std::min(ct, htype) * 1000 + std::max(ct, htype);
        const int lpkey = std::min(ct, 20) * 1000 + std::max(ct, 20);
        const Compute::HOF_BOND* lp = nullptr;
        for (const auto& e : b)
            if (e.type == lpkey)
                lp = &e;
        if (!c.lone_pair_counted) {
            EXPECT_EQ(lp, nullptr);
            ASSERT_EQ(b.size(), 2u);
            for (const auto& e : b)
                EXPECT_EQ(e.count, e.type == chkey ? 5 : 1);
            EXPECT_TRUE(h.compute->hof_available());
        } else {
            ASSERT_NE(lp, nullptr);
            EXPECT_EQ(lp->count, 1);
            // No row for the lone-pair bond: listed with 0, name as the field says.
            EXPECT_EQ(lp->heat, 0.0);
            EXPECT_EQ(lp->name, c.missing_name);
            EXPECT_FALSE(h.compute->hof_available());
            EXPECT_TRUE(std::isnan(h.compute->get_hfo()));
        }
        h.compute->end_calculation();
    }
    // TKF names a kind without a row, and the figure is withheld too.
    Heat h(1);
    h.add("ethane");
    ASSERT_TRUE(h.setup());
    h.rows().make_bdhf_constant(1005, "C-H", -4.0, -4.0, 0);
    h.clear_log();
    h.run();
    bool named = false;
    for (const auto& e : h.compute->get_blist())
        if (e.type == 1001)
            named = e.name == "Parameters Unavailable" && e.heat == 0.0;
    EXPECT_TRUE(named);
    EXPECT_FALSE(h.compute->hof_available());
    EXPECT_NE(h.log().find("\nParameters Unavailable            1   0.000       0.000       0.000\n"),
              std::string::npos)
        << h.log();
    // Under the row, the bond it stands for.
    const std::vector<int> cc = h.heavy();
    ASSERT_EQ(cc.size(), 2u);
    const std::string bond = "0.000\n    no increment for the bond C" + std::to_string(cc[0] + 1) + "-C" +
                             std::to_string(cc[1] + 1) + " (types 1 and 1)\n";
    EXPECT_NE(h.log().find(bond), std::string::npos) << h.log();
    h.compute->end_calculation();
}

TEST(HeatOfFormation, CentreAndNeighbourTypesFoldDifferently)
{
    // Neopentane's central carbon with all four neighbours retyped.
    struct Case {
        int centre_type, neighbour_type;
        int code;
        std::string key;
    };
    const Case cases[] = {
        {28, 28, 2, "028028028028"},  // a centre of 28 folds, a neighbour of 28 does not
        {38, 38, 38, "002002002002"}, // a neighbour of 38 folds, a centre of 38 does not
        {22, 56, 1, "001001001001"},
        {56, 22, 1, "001001001001"},
        {50, 57, 2, "002002002002"},
        {58, 67, 3, "003003003003"},
        {1, 1, 1, "001001001001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre_type);
        SCOPED_TRACE(c.neighbour_type);
        Heat h(1);
        h.add("neopentane");
        int centre = -1;
        for (int i : h.heavy())
            if (h.atom->count_attachments(i) == 4) {
                int carbons = 0;
                for (int j = 0; j < MAXNEIGHBOURS; ++j)
                    if (h.atom->get_iat(i, j) >= 0 && h.atom->get_atomnum(h.atom->get_iat(i, j)) == 6)
                        ++carbons;
                if (carbons == 4)
                    centre = i;
            }
        ASSERT_GE(centre, 0);
        ASSERT_TRUE(h.setup([&] {
            h.set_field_type(centre, c.centre_type);
            for (int j = 0; j < MAXNEIGHBOURS; ++j)
                if (h.atom->get_iat(centre, j) >= 0)
                    h.set_field_type(h.atom->get_iat(centre, j), c.neighbour_type);
        }));
        h.rows().make_evhf_constant(c.key, c.code, "quaternary", 1.25, 0.5);
        h.run();
        const auto* e = h.centre(c.code, c.key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, 1);
        EXPECT_EQ(e->name, "quaternary");
        h.compute->end_calculation();
    }
}

TEST(HeatOfFormation, ThreeAttachedPiAtomsUseOnlyThePiCentreRows)
{
    for (bool pi : {false, true}) {
        SCOPED_TRACE(pi);
        Heat h(1);
        h.add("ethylene");
        ASSERT_TRUE(h.setup());
        const std::vector<int> c = h.heavy();
        ASSERT_EQ(c.size(), 2u);
        const int t = h.atom->get_type(c[0]);
        if (pi)
            for (int i : c)
                h.atom->set_flags(i, 1);
        char key[16];
        std::snprintf(key, sizeof key, "000%03d005005", t);
        h.rows().make_evhf_constant(key, t, "sp2 centre", 0.5, 0.0);
        h.rows().make_evhfpi_constant(key, t, "pi centre", 0.75, 0.0);
        h.run();
        const auto* e = h.centre(t, key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, 2);
        EXPECT_EQ(e->name, pi ? "pi centre" : "sp2 centre");
        // The bond between two pi atoms is a pi bond, whatever its types.
        EXPECT_EQ(h.compute->get_dlist().size(), pi ? 1u : 0u);
        h.compute->end_calculation();
    }
    // Four-attached atoms take the EVHF rows even when marked.
    Heat h(1);
    h.add("methane");
    ASSERT_TRUE(h.setup());
    const int c = h.heavy()[0];
    h.atom->set_flags(c, 1);
    h.rows().make_evhf_constant("005005005005", 1, "methyl", 0.1, 0.0);
    h.rows().make_evhfpi_constant("005005005005", 1, "never", 9.0, 0.0);
    h.run();
    ASSERT_NE(h.centre(1, "005005005005"), nullptr);
    EXPECT_EQ(h.centre(1, "005005005005")->name, "methyl");
    h.compute->end_calculation();
}

// Every centre of a pi system takes an increment (a carbon with three pi
// neighbours too): one without a row is listed as unavailable and the figure
// is withheld, in the log as well; with the row the figure is given.
TEST(HeatOfFormation, PiCentreWithoutARowWithholdsTheFigure)
{
    for (int field : {1, 3}) {
        for (bool with_row : {false, true}) {
            SCOPED_TRACE(testing::Message() << field << " " << with_row);
            Heat h(field);
            h.add("ethylene");
            ASSERT_TRUE(h.setup());
            const std::vector<int> c = h.heavy();
            ASSERT_EQ(c.size(), 2u);
            const int t = h.atom->get_type(c[0]);
            int ht = -1;
            for (int i = 0; i < h.atom->get_natom(); ++i)
                if (h.atom->get_atomnum(i) == 1)
                    ht = h.atom->get_type(i);
            for (int i : c)
                h.atom->set_flags(i, 1);
            h.rows().make_bdhf_constant(std::min(t, ht) * 1000 + std::max(t, ht), "C-H", 1.0, 1.0, 0);
            h.rows().make_bdhfpi_constant(t * 1000 + t, "C=C PI", 2.0, 2.0, 0);
            char key[16];
            std::snprintf(key, sizeof key, "000%03d%03d%03d", std::min(t, ht), std::max(t, ht),
                          std::max(t, ht));
            if (with_row)
                h.rows().make_evhfpi_constant(key, t, "PI CH2", 3.0, 3.0);
            h.clear_log();
            h.run();
            const auto* e = h.centre(t, key);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->count, 2);
            EXPECT_EQ(e->name, with_row ? "PI CH2" : "Parameters Unavailable");
            EXPECT_EQ(h.compute->hof_available(), with_row);
            const bool withheld =
                h.log().find(") = Parameters Unavailable\n") != std::string::npos ||
                h.log().find(") =  Parameters Unavailable\n") != std::string::npos;
            EXPECT_EQ(withheld, !with_row) << h.log();
            // Under the row without increments, the centre it stands for.
            const std::string centre = "    no increment for the pi centre C" +
                                       std::to_string(c[0] + 1) + " (type " + std::to_string(t) +
                                       ", neighbour types " + std::to_string(std::min(t, ht)) + " " +
                                       std::to_string(std::max(t, ht)) + " " +
                                       std::to_string(std::max(t, ht)) + ")\n";
            EXPECT_EQ(h.log().find(centre) != std::string::npos, !with_row) << h.log();
            h.compute->end_calculation();
        }
    }
}

TEST(HeatOfFormation, TorsionKeysRunFromTheLowerCentralType)
{
    struct Case {
        std::array<int, 4> types;  // a, b, c, d along n-butane's chain
        std::string key;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, "001002003004"},
        {{4, 3, 2, 1}, "001002003004"},  // b above c: d, c, b, a
        {{7, 2, 2, 1}, "001002002007"},  // equal centres, a above d: reversed
        {{1, 2, 2, 7}, "001002002007"},
        {{3, 2, 2, 3}, "003002002003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Heat h(1);
        h.add("n_butane");
        std::vector<int> chain = h.heavy();
        ASSERT_EQ(chain.size(), 4u);
        // Carbons in bond order: start at a terminal one.
        auto carbons_of = [&](int i) {
            std::vector<int> v;
            for (int j = 0; j < MAXNEIGHBOURS; ++j) {
                const int k = h.atom->get_iat(i, j);
                if (k >= 0 && h.atom->get_atomnum(k) == 6)
                    v.push_back(k);
            }
            return v;
        };
        int a = -1;
        for (int i : chain)
            if (carbons_of(i).size() == 1)
                a = i;
        std::vector<int> order{a};
        while (order.size() < 4)
            for (int k : carbons_of(order.back()))
                if (std::find(order.begin(), order.end(), k) == order.end()) {
                    order.push_back(k);
                    break;
                }
        ASSERT_TRUE(h.setup([&] {
            for (int k = 0; k < 4; ++k)
                h.set_field_type(order[k], c.types[k]);
        }));
        h.rows().make_evhf_constant(c.key, 0, "gauche", 0.3, 0.0);
        h.run();
        const auto* e = h.centre(0, c.key);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, 1);
        h.compute->end_calculation();
    }
}

TEST(HeatOfFormation, RingRowsEachMakeTheirOwnLineAndRepeatedRowsCountOnce)
{
    // Two cyclopropanes: R3 = 2.
    for (int nrows : {1, 2}) {
        SCOPED_TRACE(nrows);
        Heat h(1);
        h.add("cyclopropane");
        h.add("cyclopropane", 8.0);
        ASSERT_TRUE(h.setup());
        for (int r = 0; r < nrows; ++r)
            h.rows().make_evhf_constant("", -3, "cyclopropane ring", 27.0 + r, 0.0);
        h.run();
        int lines = 0;
        for (const auto& e : h.compute->get_strlist())
            if (e.center == -3) {
                ++lines;
                EXPECT_EQ(e.count, 2);
            }
        EXPECT_EQ(lines, nrows);
        h.compute->end_calculation();
    }
    // Two rows with one centre code and key: one entry, each occurrence once.
    Heat h(1);
    h.add("ethane");
    ASSERT_TRUE(h.setup());
    h.rows().make_evhf_constant("001005005005", 1, "methyl", 0.4, 0.0);
    h.rows().make_evhf_constant("001005005005", 1, "methyl again", 7.0, 0.0);
    h.run();
    int entries = 0;
    for (const auto& e : h.compute->get_strlist())
        if (e.center == 1 && e.type == "001005005005") {
            ++entries;
            EXPECT_EQ(e.count, 2);
            EXPECT_EQ(e.name, "methyl");
        }
    EXPECT_EQ(entries, 1);
    h.compute->end_calculation();
}

// The rotor row (centre code -1) is charged once per single bond outside the
// rings whose two atoms each carry another atom besides hydrogens and lone
// pairs: methyl and hydroxyl groups and ring bonds do not count.
TEST(HeatOfFormation, RotorRowCountsTheOpenChainBondsBetweenTwoHeavyAtomEnds)
{
    const std::vector<std::pair<const char*, int>> rotors = {
        {"n_butane", 1},      {"n_hexane", 3},    {"cyclohexane", 0}, {"decalin", 0},
        {"r_2_butanol", 1},   {"methyl_acetate", 1}, {"dimethyl_ether", 0}, {"methanol", 0},
    };
    for (int field : {1, 3})
        for (const auto& [name, count] : rotors) {
            SCOPED_TRACE(std::to_string(field) + " " + name);
            Heat h(field);
            h.add(name);
            ASSERT_TRUE(h.setup());
            h.rows().make_evhf_constant("", -1, "TORS", 0.5, 0.5);
            h.run();
            const Compute::HOF_CENTER* e = h.centre(-1, "");
            if (count == 0) {
                EXPECT_EQ(e, nullptr);
            } else {
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->count, count);
                EXPECT_EQ(e->name, "TORS");
            }
            h.compute->end_calculation();
        }
}

TEST(HeatOfFormation, AngleKeysAndASecondCallGiveTheSameReport)
{
    Heat h(3);
    h.add("propane");
    ASSERT_TRUE(h.setup());
    // Propane's C-C-C angle under MM3 (types 1, 1, 1).
    h.rows().make_evhf_constant("000001001001", 0, "CCC angle", 0.6, 0.1);
    h.rows().make_bdhf_constant(1001, "C-C", -0.5, -0.5, 0);
    h.rows().make_bdhf_constant(1005, "C-H", -4.5, -4.5, 0);
    h.clear_log();
    h.run();
    ASSERT_NE(h.centre(0, "000001001001"), nullptr);
    EXPECT_EQ(h.centre(0, "000001001001")->count, 1);
    EXPECT_TRUE(h.compute->get_pilist().empty());
    const std::string first = h.log();
    const double hof = h.compute->get_hfo();
    const auto blist = h.compute->get_blist().size();
    h.clear_log();
    h.run();
    EXPECT_EQ(h.log(), first);
    EXPECT_EQ(h.compute->get_hfo(), hof);
    EXPECT_EQ(h.compute->get_blist().size(), blist);
    EXPECT_NE(first.find("\nHeat of Formation (SE + BE + EE + PFC) =  "), std::string::npos);
    h.compute->end_calculation();
}

}  // namespace
