/*
 * Prepares and tears down one force-field calculation on the shared atom store. The prologue loads
 * the parameters, sets the field's switches and settles the lone pairs, which can change the atom
 * count, so it has to run before the set-up sizes its arrays. The set-up then types the atoms,
 * refuses structures the field cannot treat, builds the term objects on one shared derivative
 * store and has them look up their parameters. The teardown undoes this in reverse and also clears
 * up after a refused set-up. Small helpers pass progress, stop requests and notes on defaulted
 * parameters to the output window and log.
 */
#include "compute/compute.h"

#include "terms/derivs.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "model/coordbonds.h"
#include "model/fix.h"
#include "model/progress.h"
#include "params/added_par.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "model/elements.h"
#include "perception/addHydrogen.h"
#include "pisystem/picalc.h"
#include "pisystem/picalc_mm3.h"
#include "terms/angles.h"
#include "terms/bonds.h"
#include "terms/nonbond.h"
#include "terms/torsions.h"
// ---- terms of the other fields
#include "compute/unitedatom.h"
#include "terms/cbond.h"
#include "terms/hbond.h"
#include "terms/solvation.h"

#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Only borrows these objects and deletes none of them. The output window and the restraints may be
// null, as their uses test for it; the atoms, field and parameters are used untested and must
// exist.
Compute::Compute(Atom* a, ForceField* f, Parameters* p, Fixed* fx, Progress* out, FreqData* vib)
    : atom(a), ffield(f), params(p), outputWindow(out), fixed(fx), curVib(vib)
{
}

// The owning pointers would free the term objects by themselves, but a calculation still open may
// also have hydrogens out of the atom store, and only the teardown puts them back. The store must
// therefore outlive this object.
Compute::~Compute() { end_calculation(); }

// Resets results and the stop request but leaves the term objects, method, Hessian cutoff and
// batch options as they are. Added parameters are switched off too, so they must be requested
// again after a new file.
void Compute::init()
{
    STOP_JOB = 0;
    DO_PRINT = true;
    use_added_param = false;
    total_energy = 0.0;
    heat_of_formation = 0.0;
    xdipole = ydipole = zdipole = totalmom = 0.0;
    xp = yp = zp = xn = yn = zn = 0.0;
    quadmom_xx = quadmom_yx = quadmom_zx = quadmom_xy = quadmom_yy = quadmom_zy = quadmom_xz =
        quadmom_yz = quadmom_zz = 0.0;
}

std::string Compute::log_name() const { return finfo ? finfo->get_zntOutname() : std::string(); }

void Compute::write_backup()
{
    if (finfo)
        finfo->write_backup(finfo->get_zntBakname());
}

// Only ever raises the flag. Once seen, a request stays in force until init() or set_stopJob()
// clears it.
void Compute::poll_stop()
{
    if (outputWindow && outputWindow->stop_requested())
        STOP_JOB = 1;
}

void Compute::report_progress(int iter, double grad, double f, bool backup)
{
    // Stamped before the repaint and the backup, so the time these take counts towards the wait
    // that progress_due() measures.
    lastReport = std::chrono::steady_clock::now();
    emit updateScreen();
    if (outputWindow) {
        outputWindow->step(iter, f, grad);
        outputWindow->yield();
    }
    if (backup)
        write_backup();
}

bool Compute::progress_due() const
{
    // Four refreshes a second at most between the regular ones.
    return std::chrono::steady_clock::now() - lastReport >= std::chrono::milliseconds(250);
}

// ---------------------------------------------------------------- preparation

void Compute::prologue()
{
    // The order matters: the field's parameters are fetched first, so that the user's added ones
    // are applied on top of them rather than overwritten.
    const int field = ffield->get_type();
    params->get_parameters(field);
    ffield->set_field(field);
    if (use_added_param)
        params->add_par->update_parameters();
    check_lone_pairs(field);
}

void Compute::check_lone_pairs(int field)
{
    const int n = atom->get_natom();
    // This field needs lone pairs. One atom of type 20 is taken as proof that they are already
    // there, and nothing is added.
    if (field == 1) {
        bool hydrogen = false, hetero = false;
        for (int i = 0; i < n; ++i) {
            if (atom->get_tkf_type(i) == 20)
                return;
            // Any hydrogen shows that the structure carries its hydrogens (a
            // water molecule has no plain TKF hydrogen of type 5).
            if (atom->get_atomnum(i) == 1)
                hydrogen = true;
            const int z = atom->get_atomnum(i);
            if (z == 7 || z == 8 || z == 16 || z == 15)
                hetero = true;
        }
        // Without a hydrogen the structure may be a bare skeleton, and without N, O, P or S no
        // atom here calls for lone pairs; in both cases it stays unchanged.
        if (hydrogen && hetero)
            atom->hadd();
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (atom->get_tkf_type(i) == 20) {
            if (atom->addH)
                atom->addH->hdelete(1);
            // One call is enough, and it may have changed the atom count, so the loop must not go
            // on with the old n.
            return;
        }
    }
}

void Compute::set_types(int field)
{
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        int t;
        switch (field) {
        case 1: t = atom->get_tkf_type(i); break;
        case 3: t = atom->get_mm3_type(i); break;
        case 7: t = atom->get_mmff_type(i); break;
        case 8: t = atom->get_oplsua_type(i); break;
        case 9: t = atom->get_opls_type(i); break;
        // An unknown field leaves at the first atom, so all types and classes keep their earlier
        // values.
        default: return;
        }
        atom->set_type(i, t);
        // Types past the end of the parameter table have no class entry to read, so such an atom
        // becomes its own class.
        if (t < params->atom_k->get_natomtype())
            atom->set_tclass(i, params->atom_k->get_tclass(t));
        else
            atom->set_tclass(i, t);
    }
}

// Relies on set_types() having run for the current field. An atom lands in at most one of the two
// lists, since an untyped one is not looked up in the van der Waals table.
QString Compute::untyped_atoms_message() const
{
    const int field = ffield->get_type();
    const Vdw_k* vdw = params->vdw_k;
    constexpr std::size_t kShown = 12;
    QStringList untyped, noVdw;
    int nUntyped = 0, nNoVdw = 0;
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i) {
        const int t = atom->get_type(i);
        const int z = atom->get_atomnum(i);
        // Named by the user's numbering, which the united atoms change.
        const int shown = united ? united->kept[static_cast<std::size_t>(i)] : i;
        const QString name =
            QString::fromStdString(z == 104 ? std::string("LP") : get_element_name(z)) +
            QString::number(shown + 1);
        if (t <= 0) {
            // The counter rises for every untyped atom while names stop at twelve. With 15 such
            // atoms, 12 are named and the message ends "and 3 more".
            if (static_cast<std::size_t>(nUntyped++) < kShown)
                untyped << name;
            continue;
        }
        // A metal bound to its ligands needs no row of its own: the
        // coordination and ligand-ligand terms keep its contacts.
        bool bound = false;
        for (int k = 0; k < MAXNEIGHBOURS && !bound; ++k)
            bound = atom->get_iat(i, k) >= 0;
        if (atom->get_tkf_type(i) >= 300 && bound)
            continue;
        const bool row = field == ffid::MMFF94 ? vdw->find_vdw_mmff(t) : vdw->find_vdw(t);
        if (!row && static_cast<std::size_t>(nNoVdw++) < kShown)
            noVdw << name;
    }
    if (nUntyped == 0 && nNoVdw == 0)
        return QString();
    auto listed = [](const QStringList& names, int count) {
        QString s = names.join(QStringLiteral(", "));
        if (count > names.size())
            s += QStringLiteral(" and %1 more").arg(count - names.size());
        return s;
    };
    const QString fieldName = QString::fromStdString(atom->get_struct_forcefield());
    QStringList parts;
    if (nUntyped > 0)
        parts << QStringLiteral("The %1 force field has no atom type for %2: %3.")
                     .arg(fieldName, nUntyped == 1 ? QStringLiteral("this atom")
                                                   : QStringLiteral("these %1 atoms").arg(nUntyped),
                          listed(untyped, nUntyped));
    if (nNoVdw > 0)
        parts << QStringLiteral("The %1 force field has no van der Waals parameters for %2: %3.")
                     .arg(fieldName, nNoVdw == 1 ? QStringLiteral("this atom")
                                                 : QStringLiteral("these %1 atoms").arg(nNoVdw),
                          listed(noVdw, nNoVdw));
    parts << QStringLiteral("No energy is computed for this structure with this force field.");
    return parts.join(QLatin1Char(' '));
}

namespace {

// The parameters the set-up took by default, once for the set-up, in the
// output page and the log. With `listed`, only the lines not in it are
// told, and they are added to it.
void relay_default_notes(Progress* out, const std::string& logname,
                         std::initializer_list<terms::DefaultNotes*> from,
                         std::set<std::string>* listed)
{
    // Notes are collected before anything is written, so a set-up whose lines were all listed
    // earlier prints no heading either.
    std::vector<std::string> lines;
    for (terms::DefaultNotes* d : from)
        for (std::string& l : d->take())
            if (!listed || listed->insert(l).second)
                lines.push_back(std::move(l));
    if (lines.empty())
        return;
    const std::string head = "Default parameters used where the parameter file has no row:";
    terms::LogAppend log(logname);
    if (log.ok())
        log << head << "\n";
    if (out)
        out->text(QString::fromStdString(head));
    for (const std::string& l : lines) {
        if (log.ok())
            log << "  " << l << "\n";
        if (out)
            out->text(QString::fromStdString("  " + l));
    }
}

}  // namespace

// Returns true with the term objects alive until end_calculation(). Returns false with none left
// and the user's atoms back in the store.
bool Compute::setup_calculation()
{
    // Clears a calculation left open, which also brings back its hydrogens before the distance
    // check and before any are taken out again.
    end_calculation();
    collapseText.clear();
    closeAtStart.clear();
    // Atoms on top of each other give no meaningful energy.
    const QString tooClose = atom->close_pairs_message();
    if (!tooClose.isEmpty()) {
        prompt::warning(QStringLiteral("Atoms too Close"), tooClose);
        return false;
    }
    // ---- OPLS-UA: the united atoms for this calculation (unitedatom.cpp)
    if (ffield->get_type() == 8)
        take_out_united_hydrogens();
    // Counted only now, because taking out the united hydrogens shrinks the store; the loops and
    // the derivative arrays below must match the reduced count.
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i)
        atom->set_use(i, true);
    // Every atom was switched on first, so atoms fixed in an earlier run do not stay frozen. The
    // restraints read here already carry the reduced numbering, and indices outside the store are
    // skipped.
    if (fixed) {
        for (int k = 0; k < fixed->get_nfix_atoms(); ++k) {
            const int ia = fixed->get_fixed_atoms(k);
            if (ia >= 0 && ia < n)
                atom->set_use(ia, false);
        }
    }

    const int field = ffield->get_type();
    // Must precede the type check, whose message reads the field's name back from the atom store.
    atom->set_struct_forcefield(field);
    set_types(field);
    const bool known = field == ffid::TKF || field == ffid::MM3 || field == ffid::MMFF94 ||
                       field == ffid::OPLSUA || field == ffid::OPLSAA;
    const QString untyped = known ? untyped_atoms_message() : QString();
    if (!untyped.isEmpty()) {
        prompt::warning(QStringLiteral("Atoms not Typed"), untyped);
        end_calculation();  // the united-atom hydrogens come back
        return false;
    }

    // Made before the term objects, which all keep this pointer. Bonds follow first because the
    // angle, torsion and nonbonded objects are handed them.
    deriv_own = std::make_unique<Derivs>(n);
    deriv = deriv_own.get();
    const std::string logname = log_name();
    bonds_own = std::make_unique<Bonds>(atom, params, ffield, deriv, fixed, logname);
    bonds = bonds_own.get();
    bonds->get_bonds();
    angles_own = std::make_unique<Angles>(atom, params, ffield, deriv, bonds, fixed, logname);
    angles = angles_own.get();
    angles->get_angles();
    torsions_own = std::make_unique<Torsions>(atom, params, ffield, deriv, bonds, fixed, logname);
    torsions = torsions_own.get();
    torsions->get_torsions();
    nonbond_own = std::make_unique<Nonbond>(atom, params, ffield, deriv, bonds, angles, logname);
    nonbond = nonbond_own.get();
    nonbond->get_attached();
    make_field_objects();  // coordination bonds, hydrogen bonds, solvation (fieldterms.cpp)
    make_pi_object();      // TKF and MM3 pi-SCF (pistep.cpp)

    // A refused set-up leaves the store as it found it, whichever job asked.
    if (!ffield->get_use_bond() || !bonds->kbond()) {
        // Reached when the field has no bond term or the bond parameters could not be assigned;
        // nothing later is attempted.
        end_calculation();
        return false;
    }
    if (ffield->get_use_angle())
        angles->kangle();
    if (ffield->get_use_opbend())
        angles->kopbend();
    if (ffield->get_use_opbend_wilson())
        angles->kopbend();
    if (ffield->get_use_tors())
        torsions->ktorsion();
    if (ffield->get_use_strbnd())
        angles->kstrbnd();
    if (ffield->get_use_angang())
        angles->kangang();
    if (ffield->get_use_strtor())
        torsions->kstrtor();
    if (ffield->get_use_imptor())
        angles->kimptor();
    if (ffield->get_use_dipole())
        bonds->kdipole();
    field_parameters_before_vdw();
    if (ffield->get_use_buck() || ffield->get_use_hal() || ffield->get_use_lj())
        nonbond->kvdw();
    if (ffield->get_use_charge() || ffield->get_use_bufcharge())
        nonbond->kcharge();
    if (!field_parameters_after_charges()) {
        end_calculation();
        return false;
    }
    // Told only after the parameter routines have run, when the notes are complete, and after the
    // last refusal, so a rejected structure lists none.
    relay_default_notes(outputWindow, logname,
                        {&bonds->defaults, &angles->defaults, &torsions->defaults},
                        defaultsOnce ? &defaultsListed : nullptr);
    pi_parameters();
    return true;
}

// Can be called at any time, even twice or with nothing set up. Objects go in reverse order of
// creation, so none outlives one it points to, and each plain pointer is cleared before its object
// is freed. The hydrogens return last, when no term object sized for the reduced store remains.
void Compute::end_calculation()
{
    end_pi_object();
    end_field_objects();
    nonbond = nullptr;
    nonbond_own.reset();
    torsions = nullptr;
    torsions_own.reset();
    angles = nullptr;
    angles_own.reset();
    bonds = nullptr;
    bonds_own.reset();
    deriv = nullptr;
    deriv_own.reset();
    put_back_united_hydrogens();
}
