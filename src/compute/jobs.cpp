// The mechanics jobs of the driver: minimisation, single point and the full
// energy printout, each with the job prologue and epilogue.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/progress.h"
#include "model/xlogp.h"
#include "model/prompt.h"
#include "params/field.h"
#include "terms/derivs.h"
#include "terms/termutil.h"

#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

namespace {
const char* const kInitial = "Initial Energy : ";
const char* const kFinal = "Final Energy : ";
}  // namespace

bool Compute::energy_report(EnergyReport& r)
{
    if (!deriv)
        return false;
    r.field = ffield->get_type();
    r.total = deriv->total;
    r.has_hof = (r.field == 1 || r.field == 3) && hof_available();
    r.hof = heat_of_formation;
    r.dipole = compute_dipolemoment();
    r.xlogp = atom->xlogp();
    r.xlogp_problem = QString::fromStdString(xlogp_problem(*atom));
    r.weight = molecular_weight();
    r.formula = QString::fromStdString(molecular_formula());
    r.estr = deriv->estr;
    r.ebend = deriv->ebend;
    r.eopb = deriv->eopb;
    r.estrbnd = deriv->estrbnd;
    r.etor = deriv->etor;
    r.evdw = deriv->e14 + deriv->evdw;
    r.eu = deriv->eu;
    r.eangang = deriv->eangang;
    r.estrtor = deriv->estrtor;
    r.esolv = deriv->esolv;
    return true;
}

void Compute::show_results()
{
    EnergyReport r;
    if (energy_report(r) && outputWindow)
        outputWindow->energies(r);
}

// Fields without increments have no heat of formation: a figure left by an
// earlier job belongs to another structure or field.
void Compute::forget_foreign_hof()
{
    const int field = ffield->get_type();
    if (field != 1 && field != 3)
        heat_of_formation = std::numeric_limits<double>::quiet_NaN();
}

void Compute::do_minimize()
{
    forget_foreign_hof();
    write_backup();
    // The refreshes between the regular reports start a quarter of a second
    // into the run: a short minimisation reports as it always did.
    lastReport = std::chrono::steady_clock::now();
    prologue();
    if (setup_calculation()) {
        set_stopJob(0);
        total_energy = energy();
        // The log stays open while the minimisers append to it; every writer
        // flushes its lines, so the report reads in order.
        std::ofstream log(log_name(), std::ios::app);
        std::vector<double> xs, ys, zs;
        atom->save_coordinates(xs, ys, zs);
        watch_collapse();
        if (log.is_open() && check_collapse(total_energy)) {
            stop_collapsed(xs, ys, zs);
        } else if (log.is_open()) {
            write_energy_block(kInitial);
            show_results();
            minimize();
            if (!collapse_message().isEmpty()) {
                stop_collapsed(xs, ys, zs);
                end_calculation();
                return;
            }
            const int field = ffield->get_type();
            if (field == 1)
                eheat();
            else if (field == 3)
                eheatMM3();
            total_energy = energy();
            atom->set_struct_energy(total_energy);
            write_energy_block(kFinal);
            log.close();
            show_results();
        }
    }
    end_calculation();
}

void Compute::stop_collapsed(const std::vector<double>& xs, const std::vector<double>& ys,
                             const std::vector<double>& zs)
{
    const QString text = collapse_message();
    atom->restore_coordinates(xs, ys, zs);
    // The structure as it was has its energy again, unless it had collapsed
    // already.
    total_energy = energy();
    if (check_collapse(total_energy))
        total_energy = std::numeric_limits<double>::quiet_NaN();
    collapseText = text;
    terms::LogAppend log(log_name());
    if (log.ok())
        log << "Minimization stopped: " << text.toStdString() << "\n";
    if (outputWindow)
        outputWindow->text(text);
    prompt::warning(QStringLiteral("Minimization Stopped"),
                    text + QStringLiteral(" The minimization was stopped and the structure "
                                          "was put back as it was before."));
}

void Compute::do_singlepoint()
{
    forget_foreign_hof();
    prologue();
    if (setup_calculation()) {
        total_energy = energy();
        atom->set_struct_energy(total_energy);
        std::ofstream log(log_name(), std::ios::app);
        if (log.is_open()) {
            log.close();
            write_energy_block(kInitial);
            show_results();
        }
    }
    end_calculation();
}

void Compute::do_printenergies()
{
    prologue();
    if (setup_calculation()) {
        total_energy = energy();
        atom->set_struct_energy(total_energy);
        std::ofstream log(log_name(), std::ios::app);
        if (log.is_open()) {
            log.close();
            write_energy_block(kInitial);
            std::ofstream out(log_name(), std::ios::app);
            if (out.is_open()) {
                out << std::endl;
                for (int i = 0; i < atom->get_natom(); ++i)
                    out << "Atom: " << std::left << std::setw(5) << i << " Type: " << std::setw(5)
                        << atom->get_type(i) << std::right << std::endl;
            }
            out.close();
            show_results();
        }
        print_energy();
    }
    end_calculation();
}
