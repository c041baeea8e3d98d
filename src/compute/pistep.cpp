// The pi-SCF of a TKF or MM3 calculation: the object of the field, its
// parameters and first SCF at the end of the set-up, the SCF between
// minimisation rounds, and the messages it has for the user.

#include "compute/compute.h"

#include "model/progress.h"
#include "params/field.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"

#include <QString>

void Compute::make_pi_object()
{
    const int field = ffield->get_type();
    ffield->set_use_picalc(0);
    if (field == ffid::TKF) {
        picalc_own =
            std::make_unique<Picalc>(atom, bonds, torsions, nonbond, params, ffield, log_name());
        picalc = picalc_own.get();
    } else if (field == ffid::MM3) {
        picalcMM3_own =
            std::make_unique<PicalcMM3>(atom, bonds, torsions, nonbond, params, ffield,
                                        log_name());
        picalcMM3 = picalcMM3_own.get();
    }
    relay_pi_notes();
}

void Compute::pi_parameters()
{
    if (!ffield->get_use_picalc())
        return;
    if (picalc)
        picalc->korbit();
    else if (picalcMM3)
        picalcMM3->korbit();
    pi_scf();
}

void Compute::pi_scf()
{
    if (!ffield->get_use_picalc())
        return;
    if (picalc)
        picalc->piseq();
    else if (picalcMM3)
        picalcMM3->piseq();
    relay_pi_notes();
}

void Compute::relay_pi_notes()
{
    std::vector<std::string> notes;
    if (picalc)
        notes = picalc->take_notes();
    else if (picalcMM3)
        notes = picalcMM3->take_notes();
    if (!outputWindow)
        return;
    for (const std::string& n : notes)
        outputWindow->text(QString::fromStdString(n));
}

void Compute::end_pi_object()
{
    picalc = nullptr;
    picalc_own.reset();
    picalcMM3 = nullptr;
    picalcMM3_own.reset();
}
