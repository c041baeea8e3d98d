// The MM3 pi-SCF against Tinker 8's pi-system calculation under MM3 on seven
// conjugated molecules (tests/data/pisystem/tinker_mm3.txt, written by
// make_fixtures.py there): pi bond orders of both passes at the starting
// geometry, and the pi-bond lengths after minimisation.

#include "model/atom.h"
#include "params/field.h"
#include "pisystem/picalc_mm3.h"
#include "support/pi_fixture.h"
#include "terms/bonds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// Reference values of one molecule, keyed by atom pair with the lower index first. Each order
// entry holds the planar pass first, then the non-planar one.
struct Ref {
    std::map<std::pair<int, int>, std::pair<double, double>> order;  // 0-based atoms
    std::map<std::pair<int, int>, double> length;
};

// Reads lines of molecule, kind and two 1-based atom numbers, followed by two bond orders for
// "order" or one length for any other kind. Blank lines and lines starting with # are skipped.
std::map<std::string, Ref> load()
{
    std::map<std::string, Ref> r;
    // If the file cannot be opened the map stays empty, and refs.at() in the tests throws.
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/pisystem/tinker_mm3.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string m, kind;
        int a = 0, b = 0;
        s >> m >> kind >> a >> b;
        // Atoms "4 3" become the key (2, 3), whichever way round the file lists them.
        const auto key = std::make_pair(std::min(a, b) - 1, std::max(a, b) - 1);
        if (kind == "order") {
            double p = 0, q = 0;
            s >> p >> q;
            r[m].order[key] = {p, q};
        } else {
            double l = 0;
            s >> l;
            r[m].length[key] = l;
        }
    }
    return r;
}

// The parameter is the molecule name, used both to read the structure and to look up its
// reference.
class TinkerMm3 : public ::testing::TestWithParam<const char*> {};

TEST_P(TinkerMm3, BondOrdersAtTheStartingGeometry)
{
    const auto refs = load();
    const Ref& ref = refs.at(GetParam());
    PiFixture f;
    ASSERT_TRUE(f.read(GetParam()));
    ASSERT_TRUE(f.setup(ffid::MM3));
    const PicalcMM3* pc = f.compute->get_picalcMM3();
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(pc->get_nfrag(), 1);
    const auto& bl = pc->get_bondlist();
    // Equal sizes here and a successful lookup of each bond below together rule out missing and
    // extra pi bonds.
    ASSERT_EQ(bl.size(), ref.order.size());
    for (std::size_t k = 0; k < bl.size(); ++k) {
        // The lookup relies on ia being the lower atom, as the reference keys are sorted.
        const auto key = std::make_pair(bl[k].ia, bl[k].ib);
        ASSERT_TRUE(ref.order.count(key)) << bl[k].ia << "-" << bl[k].ib;
        const auto [planar, nonplanar] = ref.order.at(key);
        SCOPED_TRACE(std::to_string(bl[k].ia + 1) + "-" + std::to_string(bl[k].ib + 1));
        // Both order arrays run parallel to the bond list, so k selects the same bond in all
        // three.
        EXPECT_NEAR(pc->get_planar_orders()[k], planar, 0.005);
        EXPECT_NEAR(pc->get_bond_orders()[k], nonplanar, 0.005);
    }
    f.compute->end_calculation();
}

TEST_P(TinkerMm3, MinimisedPiBondLengths)
{
    const auto refs = load();
    const Ref& ref = refs.at(GetParam());
    PiFixture f;
    ASSERT_TRUE(f.read(GetParam()));
    f.compute->set_output_level(false);
    ASSERT_TRUE(f.setup(ffid::MM3));
    f.compute->minimize();
    // Distances are taken after minimize(), from the relaxed coordinates, and only for bonds that
    // have a reference length.
    for (const auto& [key, len] : ref.length) {
        SCOPED_TRACE(std::to_string(key.first + 1) + "-" + std::to_string(key.second + 1));
        EXPECT_NEAR(f.dist(key.first, key.second), len, 0.01);
    }
    f.compute->end_calculation();
}

// Each name runs both tests, fourteen cases in all; a molecule added here also needs its lines in
// the reference file.
INSTANTIATE_TEST_SUITE_P(Molecules, TinkerMm3,
                         ::testing::Values("benzene", "naphthalene", "butadiene", "hexatriene",
                                           "styrene", "biphenyl", "pyridine"));

}  // namespace
