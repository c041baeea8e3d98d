// The dihedral drive and the distance and angle scans (scans.h).

#include "analysis/scans.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "params/added_par.h"
#include "params/field.h"
#include "params/param.h"
#include "terms/derivs.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace scans {

int point_count(double start, double stop, double step)
{
    if (step == 0.0 || !std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step))
        return 0;
    const double q = (stop - start) / step;
    if (q < 0.0)
        return 0;
    const double n = std::floor(q + 1e-9);
    if (n >= static_cast<double>(std::numeric_limits<int>::max() - 1))
        return 0;
    return static_cast<int>(n) + 1;
}

int point_count(int start, int stop, int step)
{
    if (step == 0)
        return 0;
    const long long q = (static_cast<long long>(stop) - start) / step;
    if (q < 0 || q >= std::numeric_limits<int>::max() - 1)
        return 0;
    return static_cast<int>(q) + 1;
}

namespace {

// One driven atom as the run found it: found again after the set-up by its
// element and position.
struct Marker {
    int index = -1;
    int element = 0;
    double x = 0.0, y = 0.0, z = 0.0;
};

// What every run shares: the preparation of the calculation, finding the
// driven atoms in the prepared store, the title, energy and save file of each
// point, the progress report and the stop request.
class Run {
public:
    Run(Compute* c, Fixed* f, QString title, SaveFile s, Progress* p)
        : compute(c), atom(c->atom), fixed(f), finfo(c->get_file_info()), box(std::move(title)),
          save(s), progress(p)
    {
    }

    // Remembers the driven atoms; false (with a message) when one is not in
    // the store.
    bool mark(const std::vector<int>& atoms)
    {
        for (int i : atoms) {
            if (i < 0 || i >= atom->get_natom()) {
                fail(QStringLiteral("Atom %1 of the run is not in the structure.").arg(i));
                return false;
            }
            markers.push_back({i, atom->get_atomnum(i), atom->get_x(i), atom->get_y(i),
                               atom->get_z(i)});
        }
        return true;
    }

    // The job prologue and the set-up; then every marked atom's number in the
    // prepared store (in `at`). False when the run cannot go on; the
    // calculation is ended then.
    bool prepare(std::vector<int>& at)
    {
        compute->set_stopJob(0);
        const int field = compute->ffield->get_type();
        compute->params->get_parameters(field);
        compute->ffield->set_field(field);
        if (compute->get_added_param())
            compute->params->add_par->update_parameters();
        compute->check_lone_pairs(field);
        if (!compute->setup_calculation()) {
            compute->end_calculation();
            return false;
        }
        set_up = true;
        at.clear();
        for (const Marker& m : markers) {
            const int i = locate(m);
            if (i < 0) {
                end();
                fail(QStringLiteral("Atom %1 of the run is not part of the calculation under "
                                    "this force field; nothing was computed.")
                         .arg(m.index));
                return false;
            }
            at.push_back(i);
        }
        return true;
    }

    // The restraints the calculation reads, and whether they are the user's.
    Fixed* calc_fixed() const
    {
        Fixed* f = compute->get_calc_fixed();
        return f ? f : fixed;
    }
    bool separate_restraints() const { return calc_fixed() != fixed; }

    // Minimises under the restraints, then returns the energy of the
    // structure alone: a single point with every restraint taken out for it.
    double minimise_and_energy()
    {
        compute->minimize();
        Fixed* f = calc_fixed();
        const Fixed held = *f;
        f->init_fixed_dist();
        f->init_fixed_angle();
        f->init_fixed_tor();
        const double e = compute->energy();
        *f = held;
        return e;
    }

    // Titles and saves point k (from 0) of n, reports it and lets the event
    // loop run. False when the run must end after this point: the user asked
    // to stop, or the structure could not be written.
    bool finish_point(int k, int n, double e, const std::string& title)
    {
        atom->set_struct_title(title);
        atom->set_struct_energy(e);
        bool written = true;
        if (finfo) {
            finfo->set_append(k == 0 ? save.append : true);
            written = finfo->writefile();
        }
        if (progress) {
            progress->text(QStringLiteral("point %1 of %2   %3")
                               .arg(k + 1)
                               .arg(n)
                               .arg(e, 0, 'g', 6));
            progress->yield();
        }
        if (!written) {
            fail(QStringLiteral("The structure of point %1 could not be written to %2; the run "
                                "stops with the points computed so far.")
                     .arg(k)
                     .arg(finfo->get_full_write_name()));
            return false;
        }
        if ((progress && progress->stop_requested()) || compute->get_stopJob() != 0) {
            out.stopped = true;
            return false;
        }
        return true;
    }

    void end()
    {
        if (set_up)
            compute->end_calculation();
        set_up = false;
    }

    void fail(const QString& why)
    {
        out.error = why;
        prompt::information(box, why);
    }

    Compute* compute;
    Atom* atom;
    Fixed* fixed;
    Finfo* finfo;
    QString box;
    SaveFile save;
    Progress* progress;
    Outcome out;

private:
    int locate(const Marker& m) const
    {
        auto same = [this, &m](int i) {
            if (atom->get_atomnum(i) != m.element)
                return false;
            const double dx = atom->get_x(i) - m.x, dy = atom->get_y(i) - m.y,
                         dz = atom->get_z(i) - m.z;
            return dx * dx + dy * dy + dz * dz < 1e-10;
        };
        const int n = atom->get_natom();
        if (m.index < n && same(m.index))
            return m.index;
        for (int i = 0; i < n; ++i)
            if (same(i))
                return i;
        return -1;
    }

    std::vector<Marker> markers;
    bool set_up = false;
};

// Puts the user's live distance and angle restraints back as they were when
// a scan began, and ends a drive's hold on its torsions: the restraints a
// run sets are the run's own.
class RunRestraints {
public:
    explicit RunRestraints(Fixed* f) : fixed(f), before(*f) {}
    ~RunRestraints()
    {
        fixed->take_live_restraints(before);
        fixed->set_driving(false);
    }
    RunRestraints(const RunRestraints&) = delete;
    RunRestraints& operator=(const RunRestraints&) = delete;

private:
    Fixed* fixed;
    const Fixed before;
};

// The angle a, by whole turns, within half a turn of `target` (degrees).
double near_target(double a, double target)
{
    double d = std::fmod(a - target, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return target + d;
}

template <typename... T>
std::string text_of(const T&... v)
{
    std::ostringstream s;
    (s << ... << v);
    return s.str();
}

}  // namespace

Outcome drive_dihedrals(Compute* compute, Fixed* fixed, bool from_original, SaveFile save,
                        Progress* progress)
{
    Run run(compute, fixed, QStringLiteral("Dihedral Driver"), save, progress);
    const int ntor = fixed->get_nfix_dihed();
    if (ntor != 1 && ntor != 2)
        return run.out;
    int a[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int start[2] = {0, 0}, stop[2] = {0, 0}, step[2] = {0, 0}, count[2] = {1, 1};
    std::vector<int> marked;
    for (int t = 0; t < ntor; ++t) {
        fixed->get_fixed_tor_data(t, a[t][0], a[t][1], a[t][2], a[t][3], start[t], stop[t],
                                  step[t]);
        count[t] = point_count(start[t], stop[t], step[t]);
        if (count[t] == 0)
            return run.out;
        marked.insert(marked.end(), a[t], a[t] + 4);
    }
    fixed->clear_ddrive_data();
    if (!run.mark(marked))
        return run.out;
    // The driven torsions hold only during the drive (the calculation's own
    // copy of the restraints is made from these).
    const RunRestraints keep(fixed);
    fixed->set_driving(true);
    std::vector<int> at;
    if (!run.prepare(at))
        return run.out;
    int t1[4], t2[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        t1[k] = at[k];
        if (ntor == 2)
            t2[k] = at[4 + k];
    }
    // Lone pairs taken out of the store renumber it for good: the live
    // torsions follow their atoms.
    if (!run.separate_restraints() && at != marked) {
        fixed->init_fixed_tor();
        fixed->set_fixed_tor_data(t1[0], t1[1], t1[2], t1[3], start[0], stop[0], step[0]);
        if (ntor == 2)
            fixed->set_fixed_tor_data(t2[0], t2[1], t2[2], t2[3], start[1], stop[1], step[1]);
    }
    Atom* atom = run.atom;
    std::vector<double> xs, ys, zs;
    if (from_original)
        atom->save_coordinates(xs, ys, zs);
    const int total = count[0] * count[1];
    bool go = true;
    for (int i = 0; i < count[0] && go; ++i) {
        const int a1 = start[0] + i * step[0];
        // The user's store holds the targets after the run; the calculation
        // reads its own (the same store unless renumbered for united atoms).
        fixed->set_current_ang1(a1);
        if (run.separate_restraints())
            run.calc_fixed()->set_current_ang1(a1);
        for (int j = 0; j < count[1] && go; ++j) {
            int a2 = 0;
            if (ntor == 2) {
                a2 = start[1] + j * step[1];
                fixed->set_current_ang2(a2);
                if (run.separate_restraints())
                    run.calc_fixed()->set_current_ang2(a2);
            }
            atom->rotb(t1[0], t1[1], t1[2], t1[3], a1);
            if (ntor == 2)
                atom->rotb(t2[0], t2[1], t2[2], t2[3], a2);
            const double e = run.minimise_and_energy();
            // Measured within half a turn of the target, so that a drive to
            // +180 does not record its last point at -180 (and plot it at
            // the other end of the curve).
            const double m1 = near_target(atom->dihdrl(t1[0], t1[1], t1[2], t1[3]), a1);
            const double m2 =
                ntor == 2 ? near_target(atom->dihdrl(t2[0], t2[1], t2[2], t2[3]), a2) : 0.0;
            fixed->set_ddrive_data(static_cast<int>(m1), static_cast<int>(m2), e);
            ++run.out.points;
            const int k = i * count[1] + j;
            std::string title;
            if (ntor == 1) {
                title = text_of("dihed ", i, " ", e, " ", m1, " ", 0);
            } else {
                title = text_of("dihed ", k, " ", e, " ", m1, " ", m2);
            }
            go = run.finish_point(k, total, e, title);
            if (from_original)
                atom->restore_coordinates(xs, ys, zs);
        }
    }
    run.out.ran = true;
    run.end();
    return run.out;
}

Outcome scan_distances(Compute* compute, Fixed* fixed, bool sync, SaveFile save,
                       Progress* progress)
{
    Run run(compute, fixed, QStringLiteral("ScanDistance"), save, progress);
    const int n = fixed->get_nscan_dist();
    if (n == 0)
        return run.out;
    fixed->clear_scan_dist_data();
    const SCAN_DIST d1 = fixed->get_scan_dist(0);
    const int n1 = point_count(d1.start, d1.end, d1.step);
    if (n1 == 0) {
        run.fail(QStringLiteral("The scan from %1 to %2 in steps of %3 holds no points.")
                     .arg(d1.start)
                     .arg(d1.end)
                     .arg(d1.step));
        return run.out;
    }
    SCAN_DIST d2{-1, -1, 0.0, 0.0, 0.0};
    int n2 = 1;
    if (n >= 2) {
        d2 = fixed->get_scan_dist(1);
        n2 = point_count(d2.start, d2.end, d2.step);
        if (n2 == 0) {
            run.fail(QStringLiteral("The scan from %1 to %2 in steps of %3 holds no points.")
                         .arg(d2.start)
                         .arg(d2.end)
                         .arg(d2.step));
            return run.out;
        }
    }
    const bool nested = n >= 2 && !sync;
    const bool in_step = n >= 2 && sync;
    std::vector<int> marked{d1.at1, d1.at2};
    if (n >= 2) {
        marked.push_back(d2.at1);
        marked.push_back(d2.at2);
    }
    if (!run.mark(marked))
        return run.out;
    const RunRestraints keep(fixed);
    std::vector<int> at;
    if (!run.prepare(at))
        return run.out;
    Atom* atom = run.atom;
    // Sets a restraint in the user's store (original numbers) and, while the
    // calculation has its own renumbered copy, there too.
    auto restrain = [&](int u1, int u2, int c1, int c2, double target) {
        if (run.separate_restraints()) {
            fixed->set_fixed_dist(u1, u2, target, kScanForceConstant);
            run.calc_fixed()->set_fixed_dist(c1, c2, target, kScanForceConstant);
        } else {
            fixed->set_fixed_dist(c1, c2, target, kScanForceConstant);
        }
    };
    const int total = nested ? n1 * n2 : n1;
    bool go = true;
    for (int i = 0; i < n1 && go; ++i) {
        const double t1 = i * d1.step + d1.start;
        restrain(d1.at1, d1.at2, at[0], at[1], t1);
        if (in_step)
            restrain(d2.at1, d2.at2, at[2], at[3], i * d2.step + d2.start);
        if (nested) {
            for (int j = 0; j < n2 && go; ++j) {
                restrain(d2.at1, d2.at2, at[2], at[3], j * d2.step + d2.start);
                const double e = run.minimise_and_energy();
                const double m1 = atom->distjm(at[0], at[1]);
                const double m2 = atom->distjm(at[2], at[3]);
                fixed->set_scan_dist_data(m1, m2, e);
                ++run.out.points;
                const int k = i * n2 + j;
                go = run.finish_point(k, total, e,
                                      text_of("ScanDist ", k, " ", e, " ", m1, " ", m2));
            }
        } else {
            const double e = run.minimise_and_energy();
            const double m1 = atom->distjm(at[0], at[1]);
            const double m2 = in_step ? atom->distjm(at[2], at[3]) : 0.0;
            fixed->set_scan_dist_data(m1, 0.0, e);
            ++run.out.points;
            go = run.finish_point(i, total, e,
                                  text_of("ScanDist ", i, " ", e, " ", m1, "  ", m2));
        }
    }
    run.out.ran = true;
    run.end();
    return run.out;
}

Outcome scan_angle(Compute* compute, Fixed* fixed, SaveFile save, Progress* progress)
{
    Run run(compute, fixed, QStringLiteral("ScanAngle"), save, progress);
    if (fixed->get_nscan_angle() == 0)
        return run.out;
    fixed->clear_scan_angle_data();
    const SCAN_ANGLE d = fixed->get_scan_angle(0);
    const int n = point_count(d.start, d.end, d.step);
    if (n == 0) {
        run.fail(QStringLiteral("The scan from %1 to %2 in steps of %3 holds no points.")
                     .arg(d.start)
                     .arg(d.end)
                     .arg(d.step));
        return run.out;
    }
    if (!run.mark({d.at1, d.at2, d.at3}))
        return run.out;
    const RunRestraints keep(fixed);
    std::vector<int> at;
    if (!run.prepare(at))
        return run.out;
    Atom* atom = run.atom;
    bool go = true;
    for (int i = 0; i < n && go; ++i) {
        const double target = i * d.step + d.start;
        if (run.separate_restraints()) {
            fixed->set_fixed_angle(d.at1, d.at2, d.at3, target, kScanForceConstant);
            run.calc_fixed()->set_fixed_angle(at[0], at[1], at[2], target, kScanForceConstant);
        } else {
            fixed->set_fixed_angle(at[0], at[1], at[2], target, kScanForceConstant);
        }
        const double e = run.minimise_and_energy();
        const double m = atom->angljm(at[0], at[1], at[2]);
        fixed->set_scan_angle_data(m, e);
        ++run.out.points;
        go = run.finish_point(i, n, e, text_of("ScanAngle ", i, " ", e, " ", m));
    }
    run.out.ran = true;
    run.end();
    return run.out;
}

}  // namespace scans
