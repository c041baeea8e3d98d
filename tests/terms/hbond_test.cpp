// Hydrogen-bond term of TKF.

#include "model/atom.h"
#include "params/field.h"
#include "params/vdw_k.h"
#include "support/fields_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Clears the stored energies before the pass, so the value returned belongs to the current
// coordinates alone; the finite-difference checks call this again after each displacement.
double hb_energy(FieldsFixture& f)
{
    f.deriv->zero_energies();
    f.hbond->ehbond();
    return f.deriv->ehbond;
}

// Each comparison adds 0 or 1, so a type given twice in the list would count its atoms twice.
int count_type(const Atom& a, std::initializer_list<int> types)
{
    int n = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        for (int t : types)
            n += a.get_tkf_type(i) == t;
    return n;
}

TEST(HydrogenBonds, EveryDonorHydrogenMeetsEveryForeignLonePair)
{
    for (const char* name : {"water_dimer", "methanol_dimer", "nma_dimer"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(name));
        ASSERT_TRUE(f.build(ffid::TKF));
        ASSERT_TRUE(f.hbond);
        EXPECT_EQ(f.ff->get_use_hbond(), 1);
        const int donors = count_type(*f.atom, {21, 23, 24, 28});
        const int lps = count_type(*f.atom, {20});
        ASSERT_GT(donors, 0);
        ASSERT_GT(lps, 0);
        // For the water dimer, 4 hydrogens times 4 lone pairs give 16 combinations; each hydrogen
        // shares its oxygen with 2 of them, so 16 - 8 = 8 pairs remain.
        int own = 0;  // lone pairs on a donor hydrogen's own atom
        for (int h = 0; h < f.atom->get_natom(); ++h) {
            const int t = f.atom->get_tkf_type(h);
            if (t != 21 && t != 23 && t != 24 && t != 28)
                continue;
            for (int l = 0; l < f.atom->get_natom(); ++l)
                own += f.atom->get_tkf_type(l) == 20 &&
                       f.atom->get_iat(l, 0) == f.atom->get_iat(h, 0);
        }
        EXPECT_EQ(f.hbond->get_npair(), donors * lps - own);
        const Vdw_k& v = *f.params->vdw_k;
        for (int k = 0; k < f.hbond->get_npair(); ++k) {
            const PAIR p = f.hbond->get_pair(k);
            // In a pair, ia is the hydrogen and ib the lone pair; the parameter look-ups below
            // depend on that order. Neighbour slot 0 of either one is the atom that carries it.
            EXPECT_NE(f.atom->get_iat(p.ia, 0), f.atom->get_iat(p.ib, 0));
            const int th = f.atom->get_tkf_type(p.ia);
            // The radius is the hydrogen's own plus a fixed 0.2, whereas the well depth is the
            // geometric mean of the hydrogen and lone-pair values.
            EXPECT_DOUBLE_EQ(f.hbond->get_rv(k), v.get_rad(th) + 0.2);
            EXPECT_DOUBLE_EQ(f.hbond->get_eps(k), std::sqrt(v.get_eps(th) * v.get_eps(20)));
            const int donor = f.atom->get_iat(p.ia, 0);
            const int acceptor = f.atom->get_iat(p.ib, 0);
            // A type 23 hydrogen takes its donor constant from the type of the atom it sits on;
            // the other donor types look it up by their own type.
            EXPECT_EQ(f.hbond->get_hdonr(k),
                      th == 23 ? v.get_ihdon(f.atom->get_tkf_type(donor)) : v.get_ihtyp(th));
            EXPECT_EQ(f.hbond->get_lpd(k), v.get_lpd(f.atom->get_tkf_type(acceptor)));
        }
    }
}

TEST(HydrogenBonds, GradientAndHessianRowsMatchFiniteDifferences)
{
    for (const char* name : {"water_dimer", "methanol_dimer", "nma_dimer"}) {
        SCOPED_TRACE(name);
        FieldsFixture f;
        f.add(FieldsFixture::mol(name));
        ASSERT_TRUE(f.build(ffid::TKF));
        f.jiggle(0.05, 19);
        EXPECT_LT(f.gradient_error([&] { return hb_energy(f); }, [&] { f.hbond->ehbond1(); }),
                  1e-6);
        // The rows are differenced from ehbond1, so this result relies on the gradient check just
        // above.
        EXPECT_LT(f.hessian_error([&] { f.hbond->ehbond1(); }, [&](int i) { f.hbond->ehbond2(i); }),
                  1e-5);
    }
}

TEST(HydrogenBonds, PairEnergyOfBothBranches)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(f.build(ffid::TKF));
    const double a = f.ff->aterm, b = f.ff->bterm, c = f.ff->cterm;
    auto dist = [&](int i, int j) {
        return std::hypot(f.atom->get_x(i) - f.atom->get_x(j), f.atom->get_y(i) - f.atom->get_y(j),
                          f.atom->get_z(i) - f.atom->get_z(j));
    };
    // Reads coordinates and pair parameters at each call, so the same lambda serves again after
    // the hydrogen is moved.
    auto expected = [&] {
        double e = 0.0;
        for (int k = 0; k < f.hbond->get_npair(); ++k) {
            const PAIR p = f.hbond->get_pair(k);
            const double r = dist(p.ia, p.ib);
            // R runs between the two heavy atoms, r between hydrogen and lone pair; the attraction
            // grows with the cube of R - r.
            const double R = dist(f.atom->get_iat(p.ib, 0), f.atom->get_iat(p.ia, 0));
            const double rv = f.hbond->get_rv(k), eps = f.hbond->get_eps(k);
            const double kappa = f.hbond->get_hdonr(k) + f.hbond->get_lpd(k);
            const double p2 = rv * rv / (r * r);
            // With rv = 2, r = 2 gives p2 = 1 and the exponential form, while r = 1 gives p2 = 4
            // and the wall, which rises as p2 squared, here 16.
            if (p2 < 3.0)
                e += eps * (a * std::exp(-b * r / rv) - 0.25 * kappa * std::pow(R - r, 3) * p2);
            else
                e += eps * (a * std::exp(-b / 2.0) - 64.0 * c) / 4096.0 * p2 * p2;
        }
        return e;
    };
    EXPECT_NEAR(hb_energy(f), expected(), 1e-12);
    // Squeeze the pair of the first hydrogen bond into the close-contact
    // branch: there the energy no longer depends on the donor-acceptor
    // distance.
    const PAIR p = f.hbond->get_pair(0);
    const double rv = f.hbond->get_rv(0);
    // Solving rv^2 / r^2 = 3.5 for r puts the pair just past the switch at 3.
    const double target = rv / std::sqrt(3.5);
    const double r = dist(p.ia, p.ib);
    // Scales the vector from lone pair to hydrogen, leaving the lone pair in place. It must be
    // computed before any coordinate is set, since r would change with the first move.
    const double s = target / r;
    f.atom->set_x(p.ia, f.atom->get_x(p.ib) + (f.atom->get_x(p.ia) - f.atom->get_x(p.ib)) * s);
    f.atom->set_y(p.ia, f.atom->get_y(p.ib) + (f.atom->get_y(p.ia) - f.atom->get_y(p.ib)) * s);
    f.atom->set_z(p.ia, f.atom->get_z(p.ib) + (f.atom->get_z(p.ia) - f.atom->get_z(p.ib)) * s);
    // The moved hydrogen belongs to other pairs too, so the whole sum is compared again, not just
    // pair 0.
    EXPECT_NEAR(hb_energy(f), expected(), 1e-9);
    f.deriv->zero_gradient();
    f.hbond->ehbond1();
    EXPECT_LT(f.gradient_error([&] { return hb_energy(f); }, [&] { f.hbond->ehbond1(); }), 1e-6);
}

TEST(HydrogenBonds, NoLonePairsNoTerm)
{
    // Under TKF with its lone pairs stripped: the term switches itself off.
    FieldsFixture f;
    f.add(FieldsFixture::mol("methanol"));
    f.parameters(ffid::TKF);
    // Runs from the last atom down, so a deletion cannot disturb the lower indexes still to be
    // visited.
    for (int i = f.atom->get_natom() - 1; i >= 0; --i)
        if (f.atom->get_tkf_type(i) == 20)
            f.atom->delete_atom(i);
    f.atom->reseq();
    ASSERT_EQ(count_type(*f.atom, {20}), 0);
    f.ff->set_field(ffid::TKF);
    // Switched on beforehand, so the 0 found afterwards must come from the HBond constructor.
    f.ff->set_use_hbond(1);
    HBond h(f.atom.get(), f.params.get(), f.ff.get(), nullptr, f.finfo.get_zntOutname());
    EXPECT_EQ(f.ff->get_use_hbond(), 0);
    EXPECT_EQ(h.get_npair(), 0);
}

TEST(HydrogenBonds, TableAndPerAtomEnergies)
{
    FieldsFixture f;
    f.add(FieldsFixture::mol("water_dimer"));
    ASSERT_TRUE(f.build(ffid::TKF));
    // Cleared so that the sum below holds only what ehbond3 adds.
    for (int i = 0; i < f.atom->get_natom(); ++i)
        f.atom->set_energy(i, 0.0);
    f.clear_log();
    f.deriv->zero_energies();
    f.hbond->ehbond3();
    const double e = f.deriv->ehbond;
    double sum = 0.0;
    for (int i = 0; i < f.atom->get_natom(); ++i)
        sum += f.atom->get_energy(i);
    // A pair's energy is credited in full to two atoms, so the per-atom sum is double the total: a
    // total of -3 would appear as -6.
    EXPECT_NEAR(sum, 2.0 * e, 1e-12);
    // hb_energy resets the stored total, which is why the table pass's value was copied into e
    // first.
    EXPECT_NEAR(e, hb_energy(f), 1e-12);
    EXPECT_LT(e, 0.0);  // the water dimer's hydrogen bond attracts
    const std::string log = f.log();
    EXPECT_NE(log.find("\nHydrogen Bonding Terms in TKF\n"
                       "     At1      At2          Rik     Radius  Eps        Ehb\nHB:  H("),
              std::string::npos)
        << log;
    int lines = 0;
    // Searching on from q + 1 steps past the last match; the count must equal the number of pairs,
    // one row for each.
    for (std::size_t q = log.find("HB: "); q != std::string::npos; q = log.find("HB: ", q + 1))
        ++lines;
    EXPECT_EQ(lines, f.hbond->get_npair());
}

}  // namespace
