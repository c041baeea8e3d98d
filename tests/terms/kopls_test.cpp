// OPLS-AA charges from atom environments.

#include "model/atom.h"
#include "params/charge_k.h"
#include "params/field.h"
#include "perception/atomType.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

// The keys of every atom of a molecule of tests/data/fields, typed.
struct Opls {
    FieldsFixture f;
    explicit Opls(const std::string& name)
    {
        f.add(FieldsFixture::mol(name));
        f.make(ffid::OPLSAA);
    }
    Keys keys(int i) const { return f.nb->opls_keys(i); }
    // Index of the first atom of element z with `n` heavy neighbours.
    int find(int z, int n) const
    {
        for (int i = 0; i < f.atom->get_natom(); ++i) {
            if (f.atom->get_atomnum(i) != z)
                continue;
            int heavy = 0;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int k = f.atom->get_iat(i, s);
                heavy += k >= 0 && f.atom->get_atomnum(k) != 1;
            }
            if (heavy == n)
                return i;
        }
        return -1;
    }
    // A hydrogen on atom a.
    int hydrogen_on(int a) const
    {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = f.atom->get_iat(a, s);
            if (k >= 0 && f.atom->get_atomnum(k) == 1)
                return k;
        }
        return -1;
    }
};

TEST(OplsKeys, EnvironmentStringsOfSmallMolecules)
{
    {
        Opls e("ethanol");
        const int o = e.find(8, 1);
        const int ch2 = e.f.atom->get_iat(o, 0);
        int ch3 = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = e.f.atom->get_iat(ch2, s);
            if (k >= 0 && e.f.atom->get_atomnum(k) == 6)
                ch3 = k;
        }
        EXPECT_EQ(e.keys(ch3), (Keys{"CC(O)", "CC"}));
        EXPECT_EQ(e.keys(ch2), (Keys{"COC", "COC"}));
        EXPECT_EQ(e.keys(o), (Keys{"OC(C)", "OC"}));
        EXPECT_EQ(e.keys(e.hydrogen_on(o)), (Keys{"HOC"}));
        EXPECT_EQ(e.keys(e.hydrogen_on(ch2)), (Keys{"HCOC"}));
    }
    {
        Opls a("acetone");
        const int o = a.find(8, 1);
        EXPECT_EQ(a.keys(o), (Keys{"O=C(C)(C)"}));
        EXPECT_EQ(a.keys(a.f.atom->get_iat(o, 0)), (Keys{"C=OCC"}));
    }
    {
        Opls n("acetonitrile");
        EXPECT_EQ(n.keys(n.find(7, 1)), (Keys{"N#C"}));
        Opls h("hydrogen_cyanide");
        EXPECT_EQ(h.keys(h.hydrogen_on(h.find(6, 1))), (Keys{"HC#N"}));
    }
    {
        Opls b("benzene");
        const int c = b.find(6, 2);
        EXPECT_EQ(b.keys(c), (Keys{"C[CCCCC]"}));
        EXPECT_EQ(b.keys(b.hydrogen_on(c)), (Keys{"HC[CCCCCC]"}));
    }
    {
        Opls w("water");
        const int o = w.find(8, 0);
        EXPECT_EQ(w.keys(o), (Keys{"O", "O"}));
        EXPECT_EQ(w.keys(w.hydrogen_on(o)), (Keys{"HO"}));
    }
    {
        Opls na("sodium");
        EXPECT_TRUE(na.keys(0).empty());
    }
}

TEST(OplsKeys, ExchangeSortKeepsEqualNumbersInOrder)
{
    std::vector<int> z{6, 8, 6, 7}, at{0, 1, 2, 3}, m{1, 2, 1, 1};
    Nonbond::ksortr(z, at, m);
    EXPECT_EQ(z, (std::vector<int>{8, 7, 6, 6}));
    EXPECT_EQ(at, (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(m, (std::vector<int>{2, 1, 1, 1}));
}

// Charges of the OPLS-AA fixture file: environment records where they match,
// the per-type record otherwise; the records of one molecule add up to its
// net charge.
TEST(OplsCharges, EnvironmentRecordsThenPerTypeRecords)
{
    struct Case {
        const char* name;
        double net;
        std::map<int, double> by_element;  // charge of the first atom of each element
    };
    const Case cases[] = {
        {"methanol", 0.0, {{6, 0.145}, {8, -0.683}}},
        {"ethanol", 0.0, {{8, -0.683}}},
        {"water", 0.0, {{8, -0.834}, {1, 0.417}}},
        {"nma_dimer", 0.0, {{7, -0.5}, {8, -0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(c.name));
        ASSERT_TRUE(f.build(ffid::OPLSAA));
        double total = 0.0;
        for (int i = 0; i < f.atom->get_natom(); ++i)
            total += f.atom->get_charge(i);
        EXPECT_NEAR(total, c.net, 1e-9);
        for (const auto& [z, q] : c.by_element)
            for (int i = 0; i < f.atom->get_natom(); ++i)
                if (f.atom->get_atomnum(i) == z) {
                    EXPECT_NEAR(f.atom->get_charge(i), q, 1e-12) << "element " << z;
                    break;
                }
        for (int i = 0; i < f.atom->get_natom(); ++i)
            EXPECT_DOUBLE_EQ(f.nb->get_sigma_charge(i), f.atom->get_charge(i));
    }
}

TEST(OplsCharges, ARecordMatchesOnlyItsOwnTypeAndExactString)
{
    // Acetonitrile's methyl carbon (OPLS-AA type 25) has no record in the
    // fixture file and keeps its starting charge, until a record of its own
    // type and exact string appears.
    auto methyl = [](bool own) {
        FieldsFixture f;
        f.add(FieldsFixture::mol("acetonitrile"));
        f.parameters(ffid::OPLSAA);
        Charge_k& c = *f.params->charge_k;
        c.make_charge_opls_constant(26, 0.9, "CC(#N)");
        c.make_charge_opls_constant(25, 0.8, "cc(#n)");
        if (own)
            c.make_charge_opls_constant(25, 0.7, "CC(#N)");
        f.params->save_parameters(ffid::OPLSAA);
        EXPECT_TRUE(f.build(ffid::OPLSAA, false, true));
        // The look-up itself (the molecule's charges are brought to its
        // formal charge afterwards).
        for (int i = 0; i < f.atom->get_natom(); ++i)
            if (f.atom->get_atomnum(i) == 6 && f.nb->opls_keys(i).front() == "CC(#N)") {
                f.atom->set_charge(i, 0.0);
                f.nb->get_oplsconst(i, f.atom->get_type(i), "CC(#N)");
                return f.atom->get_charge(i);
            }
        return -99.0;
    };
    EXPECT_DOUBLE_EQ(methyl(false), 0.0);
    EXPECT_DOUBLE_EQ(methyl(true), 0.7);
}

}  // namespace
