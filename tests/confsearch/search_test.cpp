// Whole Monte Carlo searches on molecules whose conformers are known: the sets
// found against RDKit's MMFF94 reference sets, the sorted and titled results,
// the lowest conformer on screen, repeatability, and the stops.

#include "search_fixture.h"

#include "confsearch/ctkf_select.h"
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
        if (i > 0) {
            EXPECT_LE(got[i - 1].energy, got[i].energy);
        }
    }
    // The lowest conformer is in the store.
    EXPECT_NEAR(s.ctkf->ecurrent, got.front().energy, 1e-3);
    // The working files are gone; the results stay.
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname + "1"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->tmpname + "2"));
    EXPECT_FALSE(SearchFixture::exists(s.ctkf->rmsname));
    EXPECT_TRUE(SearchFixture::exists(s.ctkf->foname));
    // The report is in the log, its populations those of the energies of
    // the results at 300 K.
    const std::string log = s.log();
    ASSERT_NE(log.find("CTKF Search Results \n"), std::string::npos);
    double z = 0.0;
    for (const auto& r : got)
        z += std::exp(-(r.energy - got.front().energy) / (300 * 0.001988));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string key = "Pop Conf: " + std::to_string(i + 1) + " = ";
        const std::size_t at = log.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        const double p = std::stod(log.substr(at + key.size()));
        const double w = std::exp(-(got[i].energy - got.front().energy) / (300 * 0.001988));
        // The SDF energies carry four decimals.
        EXPECT_NEAR(p, 100.0 * w / z, 0.05) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Molecules, KnownSets,
                         ::testing::Values(KnownSet{"butane", 3.5, 1, false},
                                           KnownSet{"pentane", 5.0, 1, false},
                                           KnownSet{"cyclohexane", 7.0, 3, true},
                                           KnownSet{"cycloheptane", 5.0, 3, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Chiral molecules: the lowest energy of RDKit's set, every reference
// conformer inside the window, and no stereocentre changed.
class ChiralSets : public ::testing::TestWithParam<const char*> {};

TEST_P(ChiralSets, FindTheReferenceConformersAndKeepTheStereocentres)
{
    const std::string name = GetParam();
    const double window = 3.5;
    SearchFixture s;
    s.load(SearchFixture::data(name + "_start.sdf"));
    s.ctkf->initialize_ctkf();
    s.name_job(name);
    s.ctkf->method = 3;
    s.ctkf->ewindow = window + 0.5;
    s.ctkf->ewindow2 = window;
    for (const TRIPLE& t : ctkfselect::find_bonds(s.atom.get(), false, false))
        s.ctkf->bond_data.push_back({t.ia, t.ib, 120});
    ASSERT_FALSE(s.ctkf->bond_data.empty());
    auto rings = ctkfselect::find_searchable_rings(s.atom.get());
    if (!rings.empty()) {
        s.ctkf->ring_atoms.push_back(rings[0]);
        s.ctkf->ring_bond_data[0] = ctkfselect::ring_torsions(rings[0]);
        const int m = static_cast<int>(rings[0].size());
        for (int j = 0; j < m; ++j)
            s.ctkf->ring_bond_data[0].push_back(
                {rings[0][(j + m - 1) % m], rings[0][j], rings[0][(j + 1) % m],
                 rings[0][(j + 2) % m]});
    }
    s.ctkf->kstop = 15;
    // The stereo references of the start.
    s.ctkf->lepimer(0);
    const std::vector<int> signs = s.ctkf->iest;
    s.ctkf->run_ctkf();
    const auto got = SearchFixture::results(s.ctkf->foname2);
    ASSERT_FALSE(got.empty());
    const auto ref = SearchFixture::results(SearchFixture::data(name + "_ref.sdf"));
    // Two minima that differ only in a hydroxyl hydrogen and lie within
    // 0.1 kcal/mol of each other are one conformer to the duplicate test
    // (heavy atoms, 0.1 kcal/mol gate), as they are to the clustering of the
    // reference: whichever the search meets first stands for both.
    const double tol = 0.1;
    EXPECT_NEAR(got.front().energy, ref.front().energy, tol);
    // Every reference conformer inside the window has a result of its
    // energy.
    for (const auto& r : ref) {
        if (r.energy - ref.front().energy >= window - 0.1)
            continue;
        bool found = false;
        for (const auto& g : got)
            found = found || std::fabs(g.energy - r.energy) < tol;
        EXPECT_TRUE(found) << r.title << " " << r.energy;
    }
    // Each result keeps the start's stereocentres.
    for (std::size_t k = 0; k < got.size(); ++k) {
        SearchFixture c;
        c.load(s.ctkf->foname2, static_cast<int>(k) + 1);
        c.ctkf->iest = signs;
        EXPECT_EQ(c.ctkf->lepimer(1), 1) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Molecules, ChiralSets, ::testing::Values("menthol", "butanol"));

}  // namespace
