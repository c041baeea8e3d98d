// Every bonded term's gradient against central differences of its energy and
// its Hessian rows against central differences of its gradient, on real
// molecules under each field the term belongs to.

#include <gtest/gtest.h>

#include "model/atom.h"
#include "params/field.h"
#include "support/bonded_fixture.h"
#include "terms/derivs.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct Term {
    const char* name;
    std::function<int(const ForceField&)> on;
    std::function<double(BondedFixture&)> energy;  // the term's energy alone
    std::function<void(BondedFixture&)> gradient;
    std::function<void(BondedFixture&, int)> rows;
    // Against central differences of the gradient. Rows formed by one-sided
    // differences of the gradient carry that difference's error (about half
    // the step times the third derivative), whatever the test's own step.
    double hess_tol;
    // The step of rows formed by one-sided differences, 0 for analytic rows:
    // those rows must equal a one-sided difference with that step.
    double forward_step = 0.0;
};

double energy_of(BondedFixture& f, const std::function<void()>& run)
{
    f.deriv->zero_energies();
    run();
    return f.deriv->get_total_energy();
}

std::vector<Term> terms_table()
{
    return {
        {"bond", [](const ForceField& ff) { return ff.get_use_bond(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.bonds->ebond(); }); },
         [](BondedFixture& f) { f.bonds->ebond1(); },
         [](BondedFixture& f, int i) { f.bonds->ebond2(i); }, 1e-4},
        {"angle", [](const ForceField& ff) { return ff.get_use_angle(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->eangle(); }); },
         [](BondedFixture& f) { f.angles->eangle1(); },
         [](BondedFixture& f, int i) { f.angles->eangle2(i); }, 2e-3},
        {"angle-angle", [](const ForceField& ff) { return ff.get_use_angang(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->eangang(); }); },
         [](BondedFixture& f) { f.angles->eangang1(); },
         [](BondedFixture& f, int i) { f.angles->eangang2(i); }, 2e-3, 1e-5},
        {"out-of-plane", [](const ForceField& ff) { return ff.get_use_opbend(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->eopbend(); }); },
         [](BondedFixture& f) { f.angles->eopbend1(); },
         [](BondedFixture& f, int i) { f.angles->eopbend2(i); }, 2e-3, 1e-5},
        {"wilson", [](const ForceField& ff) { return ff.get_use_opbend_wilson(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->eopbend_wilson(); }); },
         [](BondedFixture& f) { f.angles->eopbend_wilson1(); },
         [](BondedFixture& f, int i) { f.angles->eopbend_wilson2(i); }, 1e-4},
        {"torsion", [](const ForceField& ff) { return ff.get_use_tors(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.torsions->etorsion(); }); },
         [](BondedFixture& f) { f.torsions->etorsion1(); },
         [](BondedFixture& f, int i) { f.torsions->etorsion2(i); }, 1e-4},
        {"stretch-bend", [](const ForceField& ff) { return ff.get_use_strbnd(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->estrbnd(); }); },
         [](BondedFixture& f) { f.angles->estrbnd1(); },
         [](BondedFixture& f, int i) { f.angles->estrbnd2(i); }, 1e-4},
        {"stretch-torsion", [](const ForceField& ff) { return ff.get_use_strtor(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.torsions->estrtor(); }); },
         [](BondedFixture& f) { f.torsions->estrtor1(); },
         [](BondedFixture& f, int i) { f.torsions->estrtor2(i); }, 1e-4},
        {"improper", [](const ForceField& ff) { return ff.get_use_imptor(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.angles->eimptors(); }); },
         [](BondedFixture& f) { f.angles->eimptors1(); },
         [](BondedFixture& f, int i) { f.angles->eimptors2(i); }, 1e-4},
        {"bond dipole", [](const ForceField& ff) { return ff.get_use_dipole(); },
         [](BondedFixture& f) { return energy_of(f, [&] { f.bonds->edipole(); }); },
         [](BondedFixture& f) { f.bonds->edipole1(); },
         [](BondedFixture& f, int i) { f.bonds->edipole2(i); }, 1e-4},
    };
}

struct Case {
    std::string molecule;
    int field;
};

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.molecule + "_" + std::to_string(info.param.field);
}

class Derivatives : public testing::TestWithParam<Case> {};

TEST_P(Derivatives, GradientsAndHessianRowsMatchDifferences)
{
    const Case c = GetParam();
    BondedFixture f;
    const bool own = c.molecule == "cisplatin" || c.molecule == "butane";
    f.add(own ? BondedFixture::load(c.molecule) : testmol::load_mol(c.molecule));
    f.jiggle(0.06, 3);
    f.generic_parameters(c.field);
    ASSERT_TRUE(f.setup(c.field));
    int checked = 0;
    for (const Term& t : terms_table()) {
        if (!t.on(*f.ff))
            continue;
        SCOPED_TRACE(t.name);
        const double e = t.energy(f);
        EXPECT_TRUE(std::isfinite(e));
        auto energy = [&] { return t.energy(f); };
        auto grad = [&] { t.gradient(f); };
        EXPECT_LT(f.gradient_error(energy, grad, 1e-6), 2e-5);
        // The straight N-Pt-Cl chains of cisplatin give torsions whose normals
        // are too short for the Hessian guard (0.1) but not for the energy's
        // (0.001): there the rows leave those torsions out by design.
        auto rows = [&](int i) { t.rows(f, i); };
        if (!(c.molecule == "cisplatin" && std::string(t.name) == "torsion")) {
            EXPECT_LT(f.hessian_error(grad, rows, 1e-5), t.hess_tol);
        }
        if (t.forward_step > 0.0) {
            EXPECT_LT(f.hessian_error(grad, rows, t.forward_step, true), 1e-6);
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const char* m : {"ethane", "butane", "cyclohexane", "benzene", "acetone",
                          "n_methylacetamide", "dimethyl_sulfoxide", "cyclopropane", "cisplatin"})
        for (int field : {ffid::TKF, ffid::MM3, ffid::MMFF94, ffid::OPLSUA, ffid::OPLSAA})
            out.push_back({m, field});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Molecules, Derivatives, testing::ValuesIn(cases()), case_name);

}  // namespace
