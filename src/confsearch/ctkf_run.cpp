// The Monte Carlo search: the two cycles, the verdict on each minimised
// structure, the stop rules and the standard orientation of kept conformers.

#include "confsearch/ctkf.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "params/added_par.h"
#include "params/field.h"
#include "params/param.h"

#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {
const QString kTitle = QStringLiteral("Ctkf Search");

void tell(const QString& text)
{
    prompt::information(kTitle, text);
}
}  // namespace

// Marks the search as running for the lifetime of the guard and clears what an earlier run left
// behind. The entry points have many early returns, and the destructor covers them all.
CtkfRunGuard::CtkfRunGuard(Ctkf* c) : ctkf(c)
{
    ctkf->running = true;
    ctkf->rms_failed = false;
    ctkf->work_failed = false;
    ctkf->stop_reason.clear();
    // Every conformer is set up anew, with the default parameters of the
    // first: they are listed once for the search.
    if (ctkf->compute)
        ctkf->compute->set_defaults_once(true);
}

CtkfRunGuard::~CtkfRunGuard()
{
    // The failure flags and stop_reason are left as they are, so the outcome can still be read
    // after the run.
    ctkf->running = false;
    if (ctkf->compute)
        ctkf->compute->set_defaults_once(false);
}

// Loads the parameters of the field in use, then selects the field, and applies the added
// parameters last so that they are laid over the loaded set.
void Ctkf::prepare_force_field()
{
    ForceField* ff = compute->ffield;
    const int field = ff->get_type();
    compute->params->get_parameters(field);
    ff->set_field(field);
    if (compute->get_added_param())
        compute->params->add_par->update_parameters();
}

// Minimises the current coordinates in place and returns their energy, which is also stored with
// the structure.
double Ctkf::minimise_step()
{
    // A new structure gets its pi-SCF before it is minimised (TKF and MM3,
    // when the field switches it on); further rounds run inside the
    // driver's minimiser.
    compute->set_stopJob(0);
    compute->pi_scf();
    compute->minimize();
    // The energy is taken after the minimiser has finished, so it belongs to the final
    // coordinates.
    const double e = compute->energy();
    atom->set_struct_energy(e);
    return e;
}

// Registers a file as made by this run, once per name, so that remove_made can forget it with a
// single erase.
void Ctkf::note_made(const std::string& name)
{
    for (const std::string& s : made_files)
        if (s == name)
            return;
    made_files.push_back(name);
}

// Deletes a file only if this run registered it; a name that is not in made_files is left
// untouched on disk.
void Ctkf::remove_made(const std::string& name)
{
    for (auto it = made_files.begin(); it != made_files.end(); ++it)
        if (*it == name) {
            std::remove(name.c_str());
            made_files.erase(it);
            // The erase invalidates the iterator, so the loop must not go on.
            return;
        }
}

// Adds the current structure to the work file. Callers reset work_started to false at the start of
// a cycle and look at work_failed afterwards, since nothing is returned.
void Ctkf::append_work(const std::string& name)
{
    // Each cycle's work file starts afresh at its first write.
    finfo->set_append(work_started);
    // The file is registered before the write, so that one left half written can be removed too.
    if (!work_started)
        note_made(name);
    work_started = true;
    // The write is attempted on every call, but the abort and its message are set at the first
    // failure only.
    if (!write_ctkf(name) && !work_failed) {
        // A conformer that is in no file must not count as kept.
        work_failed = true;
        set_ctkf_abort(99);
        stop_reason = QStringLiteral("The work file %1 cannot be written; the search was stopped.")
                          .arg(QString::fromStdString(name));
    }
}

// Returns an empty string when the search can start, otherwise the message for the user. Pointers
// are tested first, then the atom count, then the indices, since each later test uses what the
// earlier ones have established.
QString Ctkf::setup_error() const
{
    if (!atom || !compute || !finfo)
        return QStringLiteral("The search is not connected to a structure.");
    const int n = atom->get_natom();
    if (n == 0)
        return QStringLiteral("There is no structure on screen to search.");
    if (jobfile.empty())
        return QStringLiteral("Set the job files before the search is run.");
    auto bad = [n](int i) { return i < 0 || i >= n; };
    // Applies the same condition as outer_neighbour in the moves, so a bond accepted here gives
    // mvbond an outer atom at both ends.
    auto outer = [this](int ia, int not_this) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(ia, s);
            if (j >= 0 && j != not_this && atom->get_bo(ia, s) != 9)
                return true;
        }
        return false;
    };
    for (std::size_t k = 0; k < bond_data.size(); ++k) {
        const TRIPLE& b = bond_data[k];
        if (bad(b.ia) || bad(b.ib))
            return QStringLiteral("Rotatable bond %1 (%2-%3) names an atom beyond the %4 atoms "
                                  "of the structure.")
                .arg(k + 1).arg(b.ia).arg(b.ib).arg(n);
        if (!outer(b.ia, b.ib) || !outer(b.ib, b.ia))
            return QStringLiteral("Rotatable bond %1 (%2-%3) needs a further neighbour at both "
                                  "ends.")
                .arg(k + 1).arg(b.ia).arg(b.ib);
    }
    // The number of rings is limited before the loop uses the ring number as an index into
    // clo_bond.
    if (ring_atoms.size() > static_cast<std::size_t>(MAXRINGS))
        return QStringLiteral("At most %1 rings can be searched; %2 are selected.")
            .arg(MAXRINGS).arg(ring_atoms.size());
    for (std::size_t r = 0; r < ring_atoms.size(); ++r) {
        for (int a : ring_atoms[r])
            if (bad(a))
                return QStringLiteral("Ring %1 names atom %2 beyond the %3 atoms of the "
                                      "structure.")
                    .arg(r + 1).arg(a).arg(n);
        for (const QUAD& q : ring_bond_data[r])
            if (bad(q.ia) || bad(q.ib) || bad(q.ic) || bad(q.id))
                return QStringLiteral("A corner of ring %1 names an atom beyond the structure.")
                    .arg(r + 1);
        for (int row = 1; row <= 2; ++row)
            if (clo_bond[row][r] >= n)
                return QStringLiteral("The closure bond of ring %1 names atom %2 beyond the "
                                      "structure.")
                    .arg(r + 1).arg(clo_bond[row][r]);
    }
    // The count must be in range before the next loop reads that many entries of comp_atoms.
    if (ncompatoms < 0 || ncompatoms > MAXCOMP)
        return QStringLiteral("At most %1 comparison atoms can be used; %2 are selected.")
            .arg(MAXCOMP).arg(ncompatoms);
    for (int k = 0; k < ncompatoms; ++k)
        if (bad(comp_atoms[k]))
            return QStringLiteral("Comparison atom %1 is beyond the %2 atoms of the structure.")
                .arg(comp_atoms[k]).arg(n);
    if (comp == 5 && ncompatoms == 0)
        return QStringLiteral("Comparison by selected atoms needs at least one atom.");
    for (const PAIR& p : dist_atoms)
        if (bad(p.ia) || bad(p.ib))
            return QStringLiteral("A distance query names an atom beyond the structure.");
    for (const TRIPLE& t : ang_atoms)
        if (bad(t.ia) || bad(t.ib) || bad(t.ic))
            return QStringLiteral("An angle query names an atom beyond the structure.");
    for (const QUAD& q : dihed_atoms)
        if (bad(q.ia) || bad(q.ib) || bad(q.ic) || bad(q.id))
            return QStringLiteral("A dihedral query names an atom beyond the structure.");
    // A coupling atom also needs a neighbour in its first slot, which is read only after the index
    // itself has passed.
    for (const PAIR& p : pmr_atoms)
        if (bad(p.ia) || bad(p.ib) || atom->get_iat(p.ia, 0) < 0 || atom->get_iat(p.ib, 0) < 0)
            return QStringLiteral("A coupling query names an atom beyond the structure or "
                                  "without a neighbour.");
    return QString();
}

// Lists the names the run may write: the two result files, the extra .znt output when that format
// is chosen, the work files of both cycles and the saved structures. Some names may be empty;
// confirm_overwrite passes over those.
std::vector<std::string> Ctkf::run_files() const
{
    std::vector<std::string> f{foname, foname2};
    if (defaultOutputFormat == 1 && !foname2.empty())
        f.push_back(replace_extension(foname2, ".znt"));
    const std::string tmp = replace_extension(jobfile, ".tmp");
    const std::string rms = replace_extension(jobfile, ".rms");
    f.insert(f.end(), {tmp, tmp + "1", tmp + "2", rms});
    return f;
}

// Asks once for all files that exist. Empty and repeated names are dropped, and with nothing to
// overwrite the run goes on without a question.
bool Ctkf::confirm_overwrite(const std::vector<std::string>& files) const
{
    QStringList there;
    for (const std::string& s : files)
        if (!s.empty() && QFileInfo::exists(QString::fromStdString(s)) &&
            !there.contains(QString::fromStdString(s)))
            there << QString::fromStdString(s);
    if (there.isEmpty())
        return true;
    const int b = prompt::question(
        kTitle,
        QStringLiteral("The search will overwrite these files:\n%1\nDo you want to go on?")
            .arg(there.join(QLatin1Char('\n'))),
        prompt::Yes | prompt::No, prompt::No);
    // Any answer other than Yes cancels the run.
    return b == prompt::Yes;
}

// Runs the first cycle through montc, sorts what it kept, and hands the sorted file to the second
// cycle. Everything that can be refused is settled before the guard is made, so a refusal leaves
// the state of the last run alone.
void Ctkf::run_ctkf()
{
    // The screen and the panel are updated during a search, so a second start could arrive while
    // one is under way.
    if (running)
        return;
    const QString err = setup_error();
    if (!err.isEmpty()) {
        tell(err);
        return;
    }
    if (!confirm_overwrite(run_files()))
        return;
    CtkfRunGuard guard(this);
    made_files.clear();
    // Running before the panel's first refresh, so that a button pressed
    // during it counts.
    set_ctkf_abort(90);
    if (abort_dlg) {
        abort_dlg->update_abort();
        abort_dlg->show_panel();
    }
    job_done = 0;
    const int n = atom->get_natom();
    xold.assign(n, 0.0);
    yold.assign(n, 0.0);
    zold.assign(n, 0.0);
    std::vector<double> xs, ys, zs;
    // The starting geometry is kept apart from xold, which montc overwrites at every step; it is
    // put back when the search yields nothing to show.
    atom->save_coordinates(xs, ys, zs);
    prepare_force_field();
    // The guard clears the running mark on this return as well.
    if (!compute->setup_calculation()) {
        set_ctkf_abort(99);
        return;
    }
    montc();
    compute->end_calculation();
    // A run that ended before any stop rule was met says why.
    if (stop_rule.isEmpty() && ctkf_abort == 99) {
        stop_rule = stop_reason.isEmpty() ? QStringLiteral("Stopped by Stop Job.") : stop_reason;
        if (abort_dlg)
            abort_dlg->update_abort();
    }
    // job_done alone is not enough, because check_stop sets it for a stop request too. Code 99
    // discards the run, while 97 goes on to process the conformers kept so far.
    if (job_done == 1 && ctkf_abort != 99) {
        // The starting structure counts as the first conformer, so a result needs at least two.
        if (nfound > 1) {
            // sort_file can lower nfound, which is why it is tested again below even though it was
            // above 1 here.
            sort_file(tmpname, tmpname + "1", foname);
            if (nfound > 0)
                note_made(tmpname + "1");
            // The second cycle writes a new work file under tmpname, so the sorted conformers are
            // in a file of their own and the unsorted ones can go.
            remove_made(tmpname);
            if (nfound == 0) {
                remove_made(rmsname);
                atom->restore_coordinates(xs, ys, zs);
                tell(QStringLiteral("No conformer lies inside the energy window; no results "
                                    "were written."));
                return;
            }
            run_ctkf2_internal(tmpname + "1");
            remove_made(tmpname + "1");
            remove_made(rmsname);
        } else {
            atom->restore_coordinates(xs, ys, zs);
            tell(QStringLiteral("Ctkf job is stopped. No other conformations were found. Try "
                                "again with a larger energy window"));
        }
    } else if (!stop_reason.isEmpty()) {
        // A plain stop by the user leaves stop_reason empty and gets no message here.
        tell(stop_reason);
    }
}

// Minimises the starting structure, then repeats move, check, minimise and verdict until
// check_stop says no. Conformers go to tmpname as they are found, and eminim follows the lowest
// energy so far.
void Ctkf::montc()
{
    tmpname = replace_extension(jobfile, ".tmp");
    rmsname = replace_extension(jobfile, ".rms");
    neminim = nfound = nsaved = ndupl = maxdupl = nlast = nlastlow = 0;
    nsflow = nsfmin = 1;
    stop_rule.clear();
    std::fill(nsfound.begin(), nsfound.end(), 0);
    int k = 0;
    // The references are taken from the starting geometry before it is minimised, so every later
    // structure is compared with what the user supplied.
    if (check_epimer)
        lepimer(0);
    if (check_bstereo)
        bstereo(0);
    check_bad15(0);

    double e = minimise_step();
    compute->compute_dipolemoment();
    eminim = ecurrent = econf[0] = e;
    // Makes the first append_work start the file afresh.
    work_started = false;
    append_work(tmpname);
    if (work_failed) {
        job_done = 1;
        return;
    }
    neminim = nfound = 1;
    isitdupl = 0;
    int index = 0;
    // The verdict on the first structure is not used; the call matters for the saved-structure
    // file, and a failure there ends the search.
    rmsck(0, &index);
    const_fail = 0;
    if (rms_failed) {
        set_ctkf_abort(99);
        stop_reason = QStringLiteral("The saved-structure file %1 cannot be written; the search "
                                     "was stopped.")
                          .arg(QString::fromStdString(rmsname));
        job_done = 1;
        return;
    }

    do {
        // Taken before the move, so a rejected trial or an unwanted minimum can be undone.
        atom->save_coordinates(xold, yold, zold);
        if (method == 1) {
            smethod = 1;
            mvbond();
        } else if (method == 2) {
            smethod = 2;
            mvatom();
        } else {
            // Any other method alternates: an even k turns bonds, an odd k moves atoms.
            if (k % 2 == 0) {
                smethod = 1;
                mvbond();
            } else {
                smethod = 2;
                mvatom();
            }
            ++k;
        }
        if (!check_structure()) {
            // Takes back the increment above, so a rejected move is tried again with the same
            // kind: a failed bond move at k = 2 left k at 3 and returns it to 2. With a single
            // kind of move k was not raised, and max keeps it from going below 0.
            k = std::max(0, k - 1);
            // After more than 5000 failures in a row the step is given back, so the two kinds
            // alternate again instead of repeating the one that fails.
            if (const_fail > 5000)
                ++k;
            ++const_fail;
            if (const_fail > 25000) {
                set_ctkf_abort(99);
                stop_reason = QStringLiteral("More than 25,000 trial structures in a row were "
                                             "rejected by the structure checks; the search was "
                                             "stopped.");
            } else {
                atom->restore_coordinates(xold, yold, zold);
            }
            // In a do-while loop continue still evaluates check_stop, so the abort set above ends
            // the search. A rejected trial does not count in neminim.
            continue;
        }
        const_fail = 0;
        e = minimise_step();
        // The abort does not leave the loop here; this structure still gets its verdict before
        // check_stop sees the code.
        if (e < -1000.0) {
            set_ctkf_abort(99);
            stop_reason = QStringLiteral("A minimised energy of %1 kcal/mol is below -1000 "
                                         "kcal/mol; the search was stopped.")
                              .arg(e);
        }
        compute->compute_dipolemoment();
        ecurrent = e;
        ++neminim;
        // A minimum this high is dropped and the search goes back, though it still counts as a
        // minimisation. If the lowest energy is itself 5000 or more, high energies are let through
        // so that the search can work its way down.
        if (ecurrent >= 1000.0 && eminim < 5000.0) {
            atom->restore_coordinates(xold, yold, zold);
            isitdupl = 10;
        } else {
            // Remembers nsflow before check_id, which puts it back when a new structure fails the
            // stereo checks.
            nsfmin = nsflow;
            const int id = check_id();
            // The window is measured from the lowest energy so far: with eminim 10 and a window of
            // 3, energies below 13 are kept. eminim can still fall later, so a conformer kept
            // early may end up outside the window.
            if (id == 1 && ecurrent < eminim + ewindow) {
                if (ecurrent < -1600.0) {
                    atom->restore_coordinates(xold, yold, zold);
                    isitdupl = 10;
                } else {
                    append_work(tmpname);
                    // append_work has already set code 99 and the reason, which run_ctkf reports.
                    if (work_failed)
                        return;
                    nlastk = neminim;
                    ++nfound;
                    isitdupl = 0;
                    if (ecurrent < eminim) {
                        eminim = ecurrent;
                        nsflow = nsfmin = nfound;
                        // check_stop counts the minimisations without a new low from this point.
                        nlastlow = neminim;
                    }
                }
            } else if (id == 1) {
                // A new structure above the window is not written, but the next move may start
                // from it, which helps to cross barriers. Only when it lies more than 20 above the
                // lowest energy does the search go back.
                isitdupl = 2;
                if (ecurrent > eminim + 20.0)
                    atom->restore_coordinates(xold, yold, zold);
            } else if (ctkf_abort == 97) {
                // A finish request seen inside check_id leaves here with job_done set, so run_ctkf
                // goes on to sort and refine the conformers.
                job_done = 1;
                stop_rule = QStringLiteral("Ended by Process Job.");
                if (abort_dlg)
                    abort_dlg->update_abort();
                return;
            } else {
                // After a duplicate, or a structure whose stereochemistry changed, the next move
                // starts again from the geometry before this one.
                atom->restore_coordinates(xold, yold, zold);
            }
        }
        emit updateScreen();
        if (abort_dlg)
            abort_dlg->update_abort();
        atom->centerMolecule();
    } while (check_stop());
}

// Returns 1 for a new structure with unchanged stereochemistry and 0 otherwise. A 0 can also mean
// a file failure or a finish request, so callers tell these apart by rms_failed and ctkf_abort.
int Ctkf::check_id()
{
    const int remembered = ndupl;
    int index = -1;
    const int r = rmsck(0, &index);
    if (rms_failed) {
        set_ctkf_abort(99);
        stop_reason = QStringLiteral("The saved-structure file %1 cannot be read or written; the "
                                     "search was stopped.")
                          .arg(QString::fromStdString(rmsname));
        return 0;
    }
    if (r == 0 && ctkf_abort == 97) {
        job_done = 1;
        return 0;
    }
    if (r == 0) {
        // Counts how often each saved structure was met again; check_stop reads the count of the
        // lowest one.
        if (index >= 0 && index < nsaved && index < MAXCONF)
            ++nsfound[index];
        // Falling back onto the same structure as last time adds nothing to ndupl here; a change
        // of index is needed.
        if (nlast != index) {
            if (ecurrent < eminim + ewindow && nlast != nlastk)
                ++ndupl;
            nlast = index;
        }
        return 0;
    }
    // check_structure saw the trial before it was minimised, and the minimiser can still change a
    // configuration, so both stereo checks are repeated. On failure nsflow and ndupl return to
    // their values from before the comparison, as if the structure had not turned up.
    if (check_bstereo && !bstereo(1)) {
        nsflow = nsfmin;
        ndupl = remembered;
        isitdupl = 6;
        return 0;
    }
    if (check_epimer && !lepimer(1)) {
        nsflow = nsfmin;
        ndupl = remembered;
        isitdupl = 3;
        return 0;
    }
    return 1;
}

// Returns 1 to go on and 0 to stop, and leaves the reason in stop_rule. The two requests and
// max_search act at once; the rules on duplicates, repeated lows and missing new lows wait until
// more than kmin minimisations are done.
int Ctkf::check_stop(bool exhaustive)
{
    // The range test protects the access to nsfound.
    const bool low_found = nsflow >= 0 && nsflow < MAXCONF && nsfound[nsflow] > kstop;
    // A grid, and the second cycle over the conformers kept, visit every
    // structure they were given, however long no lower energy turns up.
    const bool no_new_low = !exhaustive && knew > 0 && neminim - nlastlow >= knew;
    const bool dupl = neminim > kmin && ndupl > kdup;
    if (ctkf_abort == 99 || neminim >= max_search || dupl || (neminim > kmin && low_found) ||
        (neminim > kmin && no_new_low) || ctkf_abort == 97) {
        // Several conditions can hold together; the user's requests are named first, then the
        // limit on minimisations.
        if (ctkf_abort == 99)
            stop_rule = QStringLiteral("Stopped by Stop Job.");
        else if (ctkf_abort == 97)
            stop_rule = QStringLiteral("Ended by Process Job.");
        else if (neminim >= max_search)
            stop_rule = QStringLiteral("Stopped: the %1 minimisations allowed are done.")
                            .arg(max_search);
        else if (dupl)
            stop_rule = QStringLiteral("Stopped: more than %1 duplicates in a row.").arg(kdup);
        else if (low_found)
            stop_rule = QStringLiteral("Stopped: the lowest energy was found more than %1 times.")
                            .arg(kstop);
        else
            stop_rule = QStringLiteral("Stopped: %1 minimisations found no lower energy.")
                            .arg(knew);
        // Set for a stop request as well, so callers have to test code 99 separately.
        job_done = 1;
        if (abort_dlg)
            abort_dlg->update_abort();
        return 0;
    }
    return 1;
}

// Minimises every conformer of the sorted file again and keeps those that are distinct and within
// ewindow2. The results come from finish_second_cycle, also when the loop was stopped early.
void Ctkf::run_ctkf2_internal(const std::string& file)
{
    if (abort_dlg)
        abort_dlg->show_panel();
    set_ctkf_abort(90);
    // High values keep the rules that depend on kmin out of the way for the first 10000
    // structures.
    kmin = kdup = 10000;
    nfound = neminim = nsaved = maxdupl = 0;
    // A starting value for the window: with ewindow2 = 3 a first structure below 1003 is kept, and
    // one below 1000 becomes the new lowest.
    eminim = 1000.0;
    nsflow = 1;
    comp_method = 1;
    work_started = false;
    prepare_force_field();
    const bool ok = compute->setup_calculation();
    if (ok) {
        // The references come from the geometry in memory at this point, before the first
        // conformer is read.
        if (check_epimer)
            lepimer(0);
        if (check_bstereo)
            bstereo(0);
        check_bad15(0);
        const int n = num_struct(file);
        for (int i = 0; i < n; ++i) {
            read_ctkf(file, i);
            const double e = minimise_step();
            ecurrent = e;
            ++neminim;
            if (check_id() == 1 && e < eminim + ewindow2) {
                ++nfound;
                // The structure is turned into the standard orientation before it is written, so
                // the conformers in the file can be laid over each other.
                orient_molecule();
                append_work(tmpname);
                if (e < eminim) {
                    eminim = e;
                    nsflow = nsaved;
                }
            }
            if (abort_dlg)
                abort_dlg->update_abort();
            // Passing true switches off the rule on missing new lows; max_search still holds,
            // counted from the zero set above.
            if (work_failed || !check_stop(true))
                break;
        }
        // Closes only a calculation that was set up.
        compute->end_calculation();
    }
    finish_second_cycle(
        !ok ? QStringLiteral("The calculation of the second cycle could not be set up; no "
                             "results were written.")
            : QString(),
        QStringLiteral("Ctkf job is done. Lowest energy structure will be displayed. Search "
                       "results were written to the log file. You should save the log file "
                       "upon exit!"));
}

// Common end of both second cycles. Each failure removes the work file, resets the append mode and
// gives one message; the write failures come first because they explain an empty result better
// than the general text.
void Ctkf::finish_second_cycle(const QString& failure, const QString& done)
{
    if (work_failed) {
        remove_made(tmpname);
        finfo->set_append(false);
        tell(QStringLiteral("The work file %1 cannot be written; the second cycle was stopped "
                            "and no results were written.")
                 .arg(QString::fromStdString(tmpname)));
        return;
    }
    if (rms_failed) {
        remove_made(tmpname);
        finfo->set_append(false);
        tell(QStringLiteral("The saved-structure file %1 cannot be read or written; the second "
                            "cycle was stopped and no results were written.")
                 .arg(QString::fromStdString(rmsname)));
        return;
    }
    if (!failure.isEmpty() || nfound == 0) {
        remove_made(tmpname);
        finfo->set_append(false);
        tell(!failure.isEmpty() ? failure
                                : QStringLiteral("The second cycle kept no conformer; no "
                                                 "results were written."));
        return;
    }
    const std::string sorted = tmpname + "2";
    sort_file(tmpname, sorted, foname2);
    note_made(sorted);
    remove_made(tmpname);
    // nfound is tested again because sort_file may have left nothing inside the window.
    if (nfound == 0) {
        remove_made(sorted);
        finfo->set_append(false);
        tell(QStringLiteral("The second cycle kept no conformer; no results were written."));
        return;
    }
    if (defaultOutputFormat == 1)
        copy_sdf_to_znt(foname2);
    finfo->set_append(false);
    // bkboltz and the read below both need the sorted file, so it is removed after them. Structure
    // 0 is the one of lowest energy, which stays on screen.
    bkboltz(sorted);
    read_ctkf(sorted, 0);
    remove_made(sorted);
    atom->initialTransform();
    atom->generate_bonds();
    finfo->set_append(false);
    tell(done);
}

// Runs the second cycle on a conformer file read through finfo. The structures are read complete
// and set up one by one, unlike the internal cycle, which sets up the calculation once.
void Ctkf::run_ctkf2_external(const std::string& file)
{
    (void)file;
    if (running)
        return;
    if (!atom || !compute || !finfo) {
        tell(QStringLiteral("The search is not connected to a structure."));
        return;
    }
    std::vector<std::string> files{foname2, tmpname, tmpname + "2", rmsname};
    if (defaultOutputFormat == 1)
        files.push_back(replace_extension(foname2, ".znt"));
    if (!confirm_overwrite(files))
        return;
    CtkfRunGuard guard(this);
    made_files.clear();
    if (abort_dlg)
        abort_dlg->show_panel();
    set_ctkf_abort(90);
    kmin = kdup = 10000;
    nfound = neminim = nsaved = maxdupl = 0;
    eminim = 1000.0;
    nsflow = 1;
    work_started = false;

    atom->init();
    finfo->check_numstr();
    const int n = finfo->get_numstr();
    // The first structure is read ahead of the loop to prove that the file is usable and to count
    // the heavy atoms; the loop reads it again.
    if (n <= 0 || !finfo->readfile(1) || atom->get_natom() == 0) {
        tell(QStringLiteral("The conformer file %1 holds no structure that can be read.")
                 .arg(QString::fromStdString(finame)));
        return;
    }
    atom->initialTransform();
    atom->generate_bonds();
    const int h = count_heavy();
    kstop = 5;
    kmin = 5 * h;
    kdup = std::min(5 * h / 2, 50);
    prepare_force_field();
    int minimised = 0;
    // finfo numbers structures from 1, whereas read_ctkf starts at 0.
    for (int s = 1; s <= n; ++s) {
        atom->init();
        if (fixed)
            fixed->init_fixed();
        finfo->readfile(s);
        atom->generate_bonds();
        const int field = compute->ffield->get_type();
        if (field == ffid::TKF || field == ffid::MM3)
            atom->bbchk(true);
        for (int i = 0; i < atom->get_natom(); ++i)
            atom->set_use(i, true);
        // A structure that cannot be set up is passed over and does not count as minimised. The
        // matching end_calculation is inside this block.
        if (atom->get_natom() > 0 && compute->setup_calculation()) {
            // The references are renewed for each structure, so the check after minimising
            // compares it with its own geometry as read.
            if (check_epimer)
                lepimer(0);
            if (check_bstereo)
                bstereo(0);
            check_bad15(0);
            compute->minimize();
            emit updateScreen();
            const double e = compute->energy();
            ecurrent = e;
            atom->set_struct_energy(e);
            ++neminim;
            ++minimised;
            if (check_id() == 1 && e < eminim + ewindow2) {
                ++nfound;
                orient_molecule();
                append_work(tmpname);
                if (e < eminim) {
                    eminim = e;
                    nsflow = nsaved;
                }
            }
            if (abort_dlg)
                abort_dlg->update_abort();
            compute->end_calculation();
        }
        // The loop tests the abort codes itself and does not call check_stop, so the limits on
        // counts do not end it.
        if (ctkf_abort == 99 || ctkf_abort == 97 || rms_failed || work_failed)
            break;
    }
    // Like the internal cycle, a stop or finish request ends the loop after
    // the current structure and the conformers kept so far are processed.
    finish_second_cycle(
        minimised == 0 ? QStringLiteral("No structure of %1 could be set up for the second "
                                        "cycle; no results were written.")
                             .arg(QString::fromStdString(finame))
                       : QString(),
        QStringLiteral("Ctkf job is done. Lowest energy structure will be displayed. Search "
                       "results were written to the log file which needs to be saved upon "
                       "exit."));
}

// Puts atom 0 at the origin, a second atom on the x axis and a third in the xy plane. The atoms
// are chosen by connectivity and not by position, so conformers of one molecule get the same
// frame. Fewer than four atoms are left as they are.
void Ctkf::orient_molecule()
{
    const int n = atom->get_natom();
    if (n < 4)
        return;
    int second = -1, third = -1;
    auto first_other = [&](int ia, int not_this) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(ia, s);
            if (j >= 0 && j != not_this)
                return j;
        }
        return -1;
    };
    if (atom->bond_order(0, 1) != 0) {
        second = 1;
        third = first_other(1, 0);
    } else {
        int last = -1;
        for (int s = 0; s < MAXNEIGHBOURS && second < 0; ++s) {
            const int j = atom->get_iat(0, s);
            if (j < 0)
                continue;
            last = j;
            // A neighbour of atom 0 serves best when it leads on to a further atom, which can then
            // fix the plane.
            const int t = first_other(j, 0);
            if (t >= 0) {
                second = j;
                third = t;
            }
        }
        // Without such a neighbour the last one found is used, or atom 1 if atom 0 has none. third
        // stays -1 and the final turn is left out.
        if (second < 0)
            second = last >= 0 ? last : 1;
    }
    // The origin is copied first because the loop moves atom 0 itself, and its coordinates would
    // read 0 for the remaining atoms.
    const double x0 = atom->get_x(0), y0 = atom->get_y(0), z0 = atom->get_z(0);
    for (int i = 0; i < n; ++i) {
        atom->set_x(i, atom->get_x(i) - x0);
        atom->set_y(i, atom->get_y(i) - y0);
        atom->set_z(i, atom->get_z(i) - z0);
    }
    atom->set_x(0, 0.0);
    atom->set_y(0, 0.0);
    atom->set_z(0, 0.0);
    // Turns the plane of coordinates (c1, c2) so that reference r has c2 = 0.
    auto turn = [&](int r, int c1, int c2, int skip2) {
        auto get = [&](int i, int c) {
            return c == 0 ? atom->get_x(i) : (c == 1 ? atom->get_y(i) : atom->get_z(i));
        };
        auto set = [&](int i, int c, double v) {
            if (c == 0)
                atom->set_x(i, v);
            else if (c == 1)
                atom->set_y(i, v);
            else
                atom->set_z(i, v);
        };
        const double a = get(r, c1), b = get(r, c2);
        // The reference is already in place, and d could be close to zero. No turn is made even
        // when a is negative, so the reference may then lie on the negative side of the axis.
        if (std::fabs(b) <= 1e-4)
            return;
        // With a = 3 and b = 4, d is 5 and the reference goes to c1 = 9/5 + 16/5 = 5 and c2 = 12/5
        // - 12/5 = 0.
        const double d = std::sqrt(a * a + b * b);
        for (int i = 1; i < n; ++i) {
            if (i == skip2)
                continue;
            // Both values are read before either is written, since the second formula needs the
            // old c1.
            const double p = get(i, c1), q = get(i, c2);
            set(i, c1, p * a / d + q * b / d);
            set(i, c2, q * a / d - p * b / d);
        }
    };
    // The order matters: the first turn clears y of the second atom, the next clears z without
    // touching y, and the last turns about the x axis, on which the second atom already lies.
    turn(second, 0, 1, -1);
    turn(second, 0, 2, -1);
    if (third >= 0)
        turn(third, 1, 2, second);
}
