// Whole Monte Carlo searches on molecules whose conformers are known: the sets
// found against RDKit's MMFF94 reference sets, the sorted and titled results,
// the lowest conformer on screen, repeatability, and the stops.

#include "search_fixture.h"

#include "perception/rings.h"

#include <cmath>
#include <sstream>

namespace {

struct KnownSet {
    const char* name;
    double window;
    int method;
    bool rings;  // search ring corners of the first ring
};

class KnownSets : public ::testing::TestWithParam<KnownSet> {};

std::vector<double> relative(const std::vector<SearchFixture::Result>& r)
{
    std::vector<double> e;
    for (const auto& x : r)
        e.push_back(x.energy - r.front().energy);
    return e;
}

TEST_P(KnownSets, FindsExactlyTheReferenceConformers)
{
    const KnownSet k = GetParam();
    SearchFixture s;
    s.load(SearchFixture::data(std::string(k.name) + "_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.name_job(k.name);
    s.ctkf->method = k.method;
    s.ctkf->ewindow = k.window;
    s.ctkf->ewindow2 = k.window - 0.5;
    s.add_chain_bonds(120);
    if (k.rings) {
        // The ring atoms in ring order, with the corners of the ring.
        s.atom->rings->find_large_rings();
        ASSERT_GE(s.atom->rings->get_nrings(), 1);
        std::vector<int> ring;
        for (int j = 0; j < s.atom->rings->get_ring_size(0); ++j)
            ring.push_back(s.atom->rings->get_ring_atoms(0, j));
        s.ctkf->ring_atoms.push_back(ring);
        const int m = static_cast<int>(ring.size());
        for (int j = 0; j < m; ++j)
            s.ctkf->ring_bond_data[0].push_back(
                {ring[(j + m - 1) % m], ring[j], ring[(j + 1) % m], ring[(j + 2) % m]});
        s.ctkf->clo_bond[1][0] = ring[0];
        s.ctkf->clo_bond[2][0] = ring[1];
    }
    s.ctkf->kstop = 10;
    s.ctkf->run_ctkf();
    ASSERT_FALSE(s.prompts.asked.empty());
    EXPECT_EQ(s.prompts.asked.back().text.left(13), QStringLiteral("Ctkf job is d"))
        << s.prompts.asked.back().text.toStdString();

    const auto got = SearchFixture::results(s.ctkf->foname2);
    const auto ref = SearchFixture::reference(k.name);
    std::vector<double> want;
    for (double e : ref)
        if (e < k.window - 0.5)
            want.push_back(e);
    const auto rel = relative(got);
    ASSERT_EQ(rel.size(), want.size()) << ::testing::PrintToString(rel);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(rel[i], want[i], 0.05) << i;
    // Sorted, titled with their number and energy.
    for (std::size_t i = 0; i < got.size(); ++i) {
        std::ostringstream t;
        t << "conformer " << i + 1 << "  Energy: ";
        EXPECT_EQ(got[i].title.rfind(t.str(), 0), 0u) << got[i].title;
        if (i > 0)
            EXPECT_LE(got[i - 1].energy, got[i].energy);
    }
    // The lowest conformer is in the store.
    EXPECT_NEAR(s.ctkf->ecurrent, got.front().energy, 1e-3);
    // The working files are gone; the results stay.
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname + "1"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname + "2"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->rmsname));
    EXPECT_TRUE(SearchFixture::exists(s.ctkf->foname));
    // The report is in the log.
    EXPECT_NE(s.log().find("CTKF Search Results \n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Molecules, KnownSets,
                         ::testing::Values(KnownSet{"butane", 3.5, 1, false},
                                           KnownSet{"pentane", 5.0, 1, false},
                                           KnownSet{"cyclohexane", 7.0, 3, true},
                                           KnownSet{"cycloheptane", 5.0, 3, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
