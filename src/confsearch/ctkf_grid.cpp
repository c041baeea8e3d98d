// The grid search: every combination of grid dihedrals of the chosen bonds is
// minimised; the distinct minima inside the window are sorted, reported and
// the lowest is loaded.

#include "confsearch/ctkf.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "perception/atomType.h"

#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace {
// Thrown inside set_bonds to leave the whole recursion at once. It carries no reason: grid_search
// catches it and then reads work_failed, ctkf_abort and rms_failed to learn why the search ended.
struct GridStop : std::runtime_error {
    GridStop() : std::runtime_error(" job killed by user ") {}
};
}  // namespace

// Returns 1 and stores the current minimum if it is new, 0 if it is known or the tables are full.
// Index k must mean the same structure in compMom and econf, so grid_search empties compMom and
// zeroes nsaved together.
int Ctkf::compareMoments()
{
    const int n = atom->get_natom();
    std::vector<int> z(n);
    Coords xyz(n);
    for (int i = 0; i < n; ++i) {
        z[i] = atom->get_atomnum(i);
        xyz[i] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
    }
    double ix, iy, iz;
    local_mom1(n, z, xyz, &ix, &iy, &iz);
    for (std::size_t k = 0; k < compMom.size() && k < static_cast<std::size_t>(MAXCONF); ++k) {
        // A match needs both tests. With energies 12.34 and 12.40 and moment differences 0.05,
        // 0.10 and 0.10, the sums are 0.06 and 0.25, so it is a duplicate; a last difference of
        // 0.20 gives 0.35 and a new structure.
        if (std::fabs(ecurrent - econf[k]) < 0.1 &&
            std::fabs(compMom[k].x - ix) + std::fabs(compMom[k].y - iy) +
                    std::fabs(compMom[k].z - iz) <
                0.3)
            return 0;
    }
    // Nothing is written past the tables: the search finishes at its next
    // stop test.
    if (nsaved >= MAXCONF) {
        set_ctkf_abort(97);
        return 0;
    }
    compMom.push_back({ix, iy, iz});
    econf[nsaved] = ecurrent;
    nsfound[nsaved] = 1;
    ++nsaved;
    return 1;
}

void Ctkf::grid_search(int bond_res)
{
    if (running)
        return;
    if (!atom || !compute || !finfo || atom->get_natom() == 0) {
        prompt::information(QStringLiteral("Grid Search"),
                            QStringLiteral("There is no structure on screen to search."));
        return;
    }
    const int n = atom->get_natom();
    // The range test comes first, so bond_order is not asked about an atom outside the structure.
    // The middle pair must be bonded, since the rotation is about that bond.
    auto outer_ok = [&](const QUAD& q) {
        for (int a : {q.ia, q.ib, q.ic, q.id})
            if (a < 0 || a >= n)
                return false;
        return atom->bond_order(q.ib, q.ic) != 0;
    };
    for (const QUAD& q : grid_dihed)
        if (!outer_ok(q)) {
            prompt::information(QStringLiteral("Grid Search"),
                                QStringLiteral("The grid dihedral %1-%2-%3-%4 does not lie on "
                                               "a bond of the structure.")
                                    .arg(q.ia).arg(q.ib).arg(q.ic).arg(q.id));
            return;
        }
    if (grid_dihed.empty() || bond_res <= 0) {
        prompt::information(QStringLiteral("Grid Search"),
                            QStringLiteral("Choose at least one bond to drive."));
        return;
    }
    tmpname = replace_extension(jobfile, ".tmp");
    rmsname = replace_extension(jobfile, ".rms");
    if (!confirm_overwrite({foname, tmpname, tmpname + "1", rmsname}))
        return;
    // The guard is declared before workFiles and so is destroyed after it: the working files are
    // removed while the guard still stands, on early returns too.
    CtkfRunGuard guard(this);
    made_files.clear();
    // The working files go however the search ends; only its results stay.
    struct WorkFiles {
        Ctkf* c;
        ~WorkFiles()
        {
            for (const std::string& f : {c->tmpname, c->tmpname + "1", c->rmsname})
                c->remove_made(f);
        }
    } workFiles{this};

    abort_grid = false;
    compMom.clear();
    // A bond_res of 120 gives three steps, 180, 60 and -60. The division drops a remainder, so 100
    // also gives three: 180, 80 and -20.
    const int nstep = 360 / bond_res;
    std::vector<int> bvect(nstep);
    for (int i = 0; i < nstep; ++i)
        bvect[i] = 180 - i * bond_res;
    const int ndihed = static_cast<int>(grid_dihed.size());
    std::vector<int> bond_vect(ndihed, bvect[0]), cur_vect(ndihed, 0);
    // Every driven bond starts at 180, the same angles as the first grid point, so the first
    // minimum does not depend on the angles the user left.
    for (const QUAD& q : grid_dihed)
        atom->rotb(q.ia, q.ib, q.ic, q.id, 180.0);
    set_ctkf_abort(90);
    if (abort_dlg)
        abort_dlg->show_panel();
    prepare_force_field();
    if (!compute->setup_calculation())
        return;
    neminim = nfound = nsaved = ndupl = maxdupl = nlast = nlastlow = 0;
    nsflow = nsfmin = 1;
    std::fill(nsfound.begin(), nsfound.end(), 0);

    work_started = false;
    compute->set_stopJob(0);
    compute->minimize();
    eminim = ecurrent = compute->energy();
    econf[0] = eminim;
    atom->set_struct_energy(ecurrent);
    append_work(tmpname);
    if (work_failed) {
        compute->end_calculation();
        prompt::information(QStringLiteral("Grid Search"), stop_reason);
        return;
    }
    neminim = nfound = 1;
    int index = 0;
    // This enters the first minimum as a reference for later comparisons. The result is ignored
    // because the structure has already been appended and counted.
    if (comp > 5)
        compareMoments();
    else
        rmsck(0, &index);

    int curbond = 0;
    try {
        set_bonds(&curbond, bvect, bond_vect, cur_vect);
        compute->end_calculation();
    } catch (const GridStop&) {
        compute->end_calculation();
    }
    if (work_failed) {
        prompt::information(QStringLiteral("Grid Search"), stop_reason);
        return;
    }
    if (ctkf_abort == 99)
        return;
    if (rms_failed) {
        prompt::information(QStringLiteral("Grid Search"),
                            QStringLiteral("The saved-structure file %1 cannot be read or "
                                           "written; no results were written.")
                                .arg(QString::fromStdString(rmsname)));
        return;
    }
    sort_file(tmpname, tmpname + "1", foname);
    note_made(tmpname + "1");
    // nfound was set to 1 after the first minimum, so zero at this point means that sorting kept
    // nothing.
    if (nfound == 0) {
        prompt::information(QStringLiteral("Grid Search"),
                            QStringLiteral("No structure lies inside the energy window; no "
                                           "results were written."));
        return;
    }
    bkboltz(tmpname + "1");
    finfo->set_append(false);
    prompt::information(QStringLiteral("Grid Search"),
                        QStringLiteral("Grid search is done. Lowest energy structure will be "
                                       "displayed. Search queries were written to the "
                                       "logfile."));
    const QString path = QString::fromStdString(foname);
    finfo->set_read_file(QFileInfo(path).fileName(), path, ftype::SDF);
    atom->init();
    finfo->readfile(1);
    if (atom->get_natom() > 0) {
        if (atom->typer)
            atom->typer->type();
        atom->initialTransform();
        atom->generate_bonds();
    }
}

// Recursive walk over the bonds: *cbond is the depth, raised before a call and lowered by the
// callee as it returns. Outer levels only set angles; the last level minimises. Three bonds at 120
// degrees give up to 27 minimisations.
void Ctkf::set_bonds(int* cbond, std::vector<int> bvect, std::vector<int> bond_vect,
                     std::vector<int> cur_vect)
{
    if (abort_grid)
        return;
    const int ndihed = static_cast<int>(grid_dihed.size());
    const int nstep = static_cast<int>(bvect.size());
    const int j = *cbond;
    const QUAD q = grid_dihed[j];
    if (j < ndihed - 1) {
        for (int i = 0; i < nstep; ++i) {
            cur_vect[j] = i;
            bond_vect[j] = bvect[i];
            atom->rotb(q.ia, q.ib, q.ic, q.id, bvect[i]);
            // The clash test of the grid shows no box: a crowded point is
            // skipped silently.
            if (atom->close_pairs(1).empty()) {
                ++*cbond;
                set_bonds(cbond, bvect, bond_vect, cur_vect);
            }
        }
        --*cbond;
        return;
    }
    // The innermost bond has no clash test: each of its points goes to the minimiser, which can
    // relax a crowded start.
    for (int i = 0; i < nstep; ++i) {
        atom->rotb(q.ia, q.ib, q.ic, q.id, bvect[i]);
        cur_vect[j] = i;
        bond_vect[j] = bvect[i];
        compute->set_stopJob(0);
        compute->minimize();
        ecurrent = compute->energy();
        atom->set_struct_energy(ecurrent);
        ++neminim;
        int index = 0;
        const int isnew = comp > 5 ? compareMoments() : rmsck(0, &index);
        if (rms_failed)
            throw GridStop();
        // The window is measured from the lowest energy so far. With eminim 10 and a window of 3,
        // 12.5 is appended; a later minimum of 8 lowers the limit to 11, but the earlier structure
        // stays in the working file.
        if (isnew == 1 && ecurrent < eminim + ewindow) {
            append_work(tmpname);
            if (work_failed)
                throw GridStop();
            ++nfound;
            if (ecurrent < eminim) {
                eminim = ecurrent;
                nsflow = nsfmin = nfound;
                nlastlow = neminim;
            }
        }
        emit updateScreen();
        if (abort_dlg)
            abort_dlg->update_abort();
        atom->centerMolecule();
    }
    --*cbond;
    // The stop test comes once per sweep of the last bond, so a stop request may wait for up to
    // nstep minimisations.
    if (!check_stop(true))
        throw GridStop();
}
