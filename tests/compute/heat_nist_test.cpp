// The heat of formation of TKF and MM3 with the shipped increments against
// experiment: every starting conformer of the molecules of compute/hof is
// minimised under the field (pi atoms marked as "Mark All" marks them) and the
// lowest heat of formation of each molecule is compared with its gas-phase
// value at 298 K from the NIST Chemistry WebBook. The check molecules are
// not among those the increments were fitted to.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Molecule {
    std::string smiles;
    double experiment = 0.0;  // kcal/mol
    std::string set, cls;
};

std::map<std::string, Molecule> experiments()
{
    std::map<std::string, Molecule> out;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/compute/hof/nist_hof.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '\t');)
            f.push_back(part);
        if (f.size() < 6)
            continue;
        out[f[0]] = {f[1], std::stod(f[2]) / 4.184, f[3], f[4]};
    }
    return out;
}

// A driver with the shipped TKF and MM3 files and the conformer file open in
// the hub.
struct HofSet : CalcFixture {
    RecordingPrompt prompts;
    explicit HofSet(const char* file = "hof_set.sdf")
    {
        EXPECT_EQ(params->readfile("tkfconst.prm"), 1);
        params->save_parameters(1);
        EXPECT_EQ(params->readfile("mm3.prm"), 1);
        params->save_parameters(3);
        const QString path = QString(ZIN_TEST_DATA) + "/compute/hof/" + file;
        finfo->set_read_file(QFileInfo(path).fileName(), path, 2);
        finfo->check_numstr();
    }
    // Record k (from 1) alone in the store.
    bool read(int k)
    {
        finfo->clear_atom_data();
        fixed->init_fixed();
        return finfo->readfile(k);
    }
};

struct Result {
    double hof = std::nan("");
    bool available = true;
    bool electronic = false;  // the report has the pi-system block
    std::string reason;       // why the log gives no figure, empty when it gives one
    std::string last_line;    // the report's heat-of-formation line
};

// Why the report gives no heat of formation: the class outside the fit it
// names, or "no increment" under a row without increments.
std::string withheld_reason(const std::string& log)
{
    const std::string lead = "\nThe increments were not fitted to molecules with ";
    const auto at = log.rfind(lead);
    if (at != std::string::npos)
        return log.substr(at + lead.size(), log.find('\n', at + 1) - at - lead.size());
    return log.find("\n    no increment for the ") != std::string::npos ? "no increment" : "";
}

// The lowest heat of formation of every molecule of the conformer file.
std::map<std::string, Result> minimise_all(int field, const char* file = "hof_set.sdf")
{
    HofSet s(file);
    std::map<std::string, Result> best;
    for (int k = 1; k <= s.finfo->get_numstr(); ++k) {
        EXPECT_TRUE(s.read(k)) << k;
        s.ff->set_field(field);
        s.atom->bbchk(false);
        s.clear_log();
        s.compute->do_minimize();
        const std::string name = s.atom->get_struct_title();
        Result r;
        r.available = s.compute->hof_available();
        r.hof = s.compute->get_hfo();
        r.electronic = s.log().find("\nElectronic Energy Contributions \n") != std::string::npos;
        r.reason = withheld_reason(s.log());
        const std::string lead = "\nHeat of Formation (SE + BE + EE + PFC) =";
        const auto at = s.log().rfind(lead);
        if (at != std::string::npos)
            r.last_line = s.log().substr(at + 1, s.log().find('\n', at + 1) - at - 1);
        auto it = best.find(name);
        if (it == best.end() || !it->second.available || (r.available && r.hof < it->second.hof))
            best[name] = r;
    }
    return best;
}

TEST(HeatOfFormationNist, CheckMoleculesAreWithinTheLimitsUnderTkfAndMm3)
{
    const auto exp = experiments();
    ASSERT_GE(exp.size(), 80u);
    for (int field : {1, 3}) {
        SCOPED_TRACE(field);
        const auto calc = minimise_all(field);
        std::map<std::string, double> sum2;
        std::map<std::string, int> n;
        int conjugated = 0;  // aromatic or conjugated check molecules
        std::printf("%s: molecule, set, experiment, calculated, difference (kcal/mol)\n",
                    field == 1 ? "TKF" : "MM3");
        for (const auto& [name, m] : exp) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(calc.count(name));
            const Result& r = calc.at(name);
            // Every kind of bond of these molecules has its increment; the
            // figure is withheld only where the molecule's class lies outside
            // the fit (biphenyl's link between rings, tert-butylbenzene's
            // quaternary centre on a ring, methane's carbon with hydrogens
            // alone: data/params/README.md).
            const bool outside =
                name == "biphenyl" || name == "tert_butylbenzene" || name == "methane";
            EXPECT_EQ(r.available, !outside);
            if (outside)
                continue;
            const double d = r.hof - m.experiment;
            std::printf("  %-24s %-5s %8.2f %8.2f %+6.2f\n", name.c_str(), m.set.c_str(),
                        m.experiment, r.hof, d);
            // Aromatic rings go through the pi calculation.
            if (m.smiles.find('c') != std::string::npos) {
                EXPECT_TRUE(r.electronic);
            }
            if (m.set != "check")
                continue;
            // The fused, linked and longer pi systems are held to 3 kcal/mol.
            EXPECT_LE(std::fabs(d), m.cls == "pi" ? 3.0 : 2.5);
            sum2[m.cls] += d * d;
            ++n[m.cls];
            if (m.cls == "pi" || m.smiles.find('c') != std::string::npos)
                ++conjugated;
        }
        ASSERT_GE(n["hc"] + n["ox"], 20);
        ASSERT_GE(n["hc"], 10);
        ASSERT_GE(n["ox"], 10);
        ASSERT_GE(n["pi"], 8);
        ASSERT_GE(conjugated, 10);
        const double rmsHc = std::sqrt(sum2["hc"] / n["hc"]);
        const double rmsOx = std::sqrt(sum2["ox"] / n["ox"]);
        const double rmsPi = std::sqrt(sum2["pi"] / n["pi"]);
        const int all = n["hc"] + n["ox"] + n["pi"];
        const double rmsAll = std::sqrt((sum2["hc"] + sum2["ox"] + sum2["pi"]) / all);
        std::printf("RMS: hydrocarbons %.2f (%d), oxygen compounds %.2f (%d), pi systems %.2f "
                    "(%d), all %.2f (%d)\n",
                    rmsHc, n["hc"], rmsOx, n["ox"], rmsPi, n["pi"], rmsAll, all);
        EXPECT_LE(rmsHc, 0.7);
        EXPECT_LE(rmsOx, 1.2);
        EXPECT_LE(rmsAll, 1.0);
    }
}

// Molecules of classes no fitted or checked molecule has: the figure is
// withheld under TKF and MM3, and the log says why (under MM3,
// cyclooctatetraene came out 27 kcal/mol over NIST's 71.1).
TEST(HeatOfFormationNist, ClassesOutsideTheFitAreWithheldWithTheirReason)
{
    const std::map<std::string, std::string> reasons = {
        {"cyclooctatetraene", "a conjugated ring of 8 atoms"},
        {"cycloheptatriene", "a conjugated ring of 7 atoms"},
        {"fluorene", "a five-membered ring fused to two conjugated rings"},
        {"acenaphthene", "a five-membered ring fused to two conjugated rings"},
        {"biphenyl", "a bond between two conjugated rings"},
        {"tert_butylbenzene", "a quaternary carbon on a conjugated system"},
        // Under TKF and MM3 twelve kcal/mol apart.
        {"hydroxyacetone", "a hydroxyl group within four bonds of another oxygen"},
        // Five kcal/mol apart.
        {"cyclohexanedione_14", "two carbonyl groups"},
        // MM3 3.8 kcal/mol under NIST's -29.8 (Pedley, recalled).
        {"allyl_alcohol", "an oxygen on a carbon next to a double bond"},
        // The bond out of the ring took the row of oxetane's ring bond.
        {"cyclobutanol", "a substituent on a ring of three or four atoms"},
    };
    for (int field : {1, 3}) {
        HofSet s("outside_fit.sdf");
        ASSERT_EQ(s.finfo->get_numstr(), static_cast<int>(reasons.size()));
        for (int k = 1; k <= s.finfo->get_numstr(); ++k) {
            ASSERT_TRUE(s.read(k));
            const std::string name = s.atom->get_struct_title();
            SCOPED_TRACE(std::to_string(field) + " " + name);
            ASSERT_TRUE(reasons.count(name));
            s.ff->set_field(field);
            s.atom->bbchk(false);
            s.clear_log();
            s.compute->do_minimize();
            EXPECT_FALSE(s.compute->hof_available());
            EXPECT_NE(s.log().find("\nThe increments were not fitted to molecules with " +
                                   reasons.at(name) + " (atom"),
                      std::string::npos)
                << s.log();
        }
    }
}

// Molecules none of which the increments were fitted to, from alkanes to
// conjugated, aromatic and strained ones (check_hof.tsv, with the source of
// every experimental value): under TKF and MM3 each one the table expects a
// figure for is within 3 kcal/mol of experiment, and every other one is
// withheld with the reason the table gives, its report line carrying no
// number.
TEST(HeatOfFormationNist, CheckSetShownValuesAreCloseAndTheOthersWithheldWithTheirReason)
{
    struct Row {
        double experiment = 0.0;  // kcal/mol
        std::string cls, withheld, source;
    };
    std::map<std::string, Row> table;
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/compute/hof/check_hof.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '\t');)
            f.push_back(part);
        ASSERT_EQ(f.size(), 6u) << line;
        table[f[0]] = {std::stod(f[2]) / 4.184, f[3], f[4], f[5]};
    }
    ASSERT_GE(table.size(), 40u);
    int hard = 0;  // conjugated, aromatic or strained
    for (const auto& [name, row] : table) {
        EXPECT_FALSE(row.source.empty()) << name;
        hard += row.cls == "pi" || row.cls == "strained" ? 1 : 0;
    }
    EXPECT_GE(hard, 15);
    // The fit's own molecules stay out of the check.
    for (const auto& [name, m] : experiments())
        if (m.set == "train") {
            EXPECT_EQ(table.count(name), 0u) << name;
        }

    for (int field : {1, 3}) {
        SCOPED_TRACE(field);
        const auto calc = minimise_all(field, "check_set.sdf");
        double sum2 = 0.0;
        int shown = 0;
        std::printf("%s: molecule, experiment, calculated, difference (kcal/mol)\n",
                    field == 1 ? "TKF" : "MM3");
        for (const auto& [name, row] : table) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(calc.count(name));
            const Result& r = calc.at(name);
            if (row.withheld == "-") {
                ASSERT_TRUE(r.available) << r.reason;
                const double d = r.hof - row.experiment;
                std::printf("  %-26s %8.2f %8.2f %+6.2f\n", name.c_str(), row.experiment, r.hof, d);
                EXPECT_LE(std::fabs(d), 3.0);
                sum2 += d * d;
                ++shown;
            } else {
                EXPECT_FALSE(r.available);
                EXPECT_TRUE(std::isnan(r.hof));
                EXPECT_EQ(r.reason.rfind(row.withheld, 0), 0u) << r.reason;
                EXPECT_EQ(r.last_line,
                          std::string(field == 1 ? "Heat of Formation (SE + BE + EE + PFC) = "
                                                 : "Heat of Formation (SE + BE + EE + PFC) =  ") +
                              "Parameters Unavailable");
                std::printf("  %-26s %8.2f withheld: %s\n", name.c_str(), row.experiment,
                            r.reason.c_str());
            }
        }
        ASSERT_GT(shown, 0);
        const double rms = std::sqrt(sum2 / shown);
        std::printf("RMS %.2f over %d shown, %d withheld\n", rms, shown,
                    static_cast<int>(table.size()) - shown);
        EXPECT_LE(rms, 1.5);
    }
}

TEST(HeatOfFormationNist, ConjugatedSystemsLeftUnmarkedHaveNoHeatOfFormation)
{
    // Without pi marks the ring bonds of benzene and the bonds of butadiene
    // would take the increments of isolated double bonds.
    for (int field : {1, 3}) {
        for (const char* name : {"benzene", "butadiene"}) {
            for (bool mark : {false, true}) {
                SCOPED_TRACE(std::to_string(field) + " " + name + (mark ? " marked" : ""));
                HofSet s;
                int k = 1;
                for (; k <= s.finfo->get_numstr(); ++k) {
                    ASSERT_TRUE(s.read(k));
                    if (s.atom->get_struct_title() == name)
                        break;
                }
                ASSERT_LE(k, s.finfo->get_numstr());
                s.ff->set_field(field);
                if (mark)
                    s.atom->bbchk(false);
                int marked = 0;
                for (int i = 0; i < s.atom->get_natom(); ++i)
                    marked += (s.atom->get_flags(i) & atomflag::PI) ? 1 : 0;
                s.clear_log();
                s.compute->do_minimize();
                EXPECT_EQ(s.compute->hof_available(), mark);
                // The report is written either way; the marks stay as they were.
                EXPECT_NE(s.log().find("\nHeat of Formation (SE + BE + EE + PFC) ="),
                          std::string::npos);
                int after = 0;
                for (int i = 0; i < s.atom->get_natom(); ++i)
                    after += (s.atom->get_flags(i) & atomflag::PI) ? 1 : 0;
                EXPECT_EQ(after, marked);
                EXPECT_EQ(marked > 0, mark);
            }
        }
    }
}

}  // namespace
