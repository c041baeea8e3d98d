// Whole-structure coordinate operations: moving, scaling, centring, saving and
// restoring, placing a new molecule beside the others, orienting on three
// atoms and exchanging two substituents of a stereocentre.

#include "model/atom.h"
#include "model/prompt.h"

#include "perception/addHydrogen.h"

#include <algorithm>
#include <cmath>

namespace {

bool valid(int ia, int natom)
{
    return ia >= 0 && ia < natom;
}

}  // namespace

void Atom::translateMolecule(double tx, double ty, double tz)
{
    for (int i = 0; i < natom; ++i) {
        x[i] += tx;
        y[i] += ty;
        z[i] += tz;
    }
}

void Atom::scaleAtom(int ia, double tx, double ty, double tz)
{
    if (!valid(ia, natom))
        return;
    x[ia] *= tx;
    y[ia] *= ty;
    z[ia] *= tz;
}

void Atom::centerMolecule()
{
    if (natom == 0)
        return;
    double sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < natom; ++i) {
        sx += x[i];
        sy += y[i];
        sz += z[i];
    }
    translateMolecule(-sx / natom, -sy / natom, -sz / natom);
}

void Atom::save_coordinates(std::vector<double>& xs, std::vector<double>& ys,
                            std::vector<double>& zs) const
{
    if (static_cast<int>(xs.size()) < natom) {
        xs.resize(natom);
        ys.resize(natom);
        zs.resize(natom);
    }
    // The other two lists may have been handed in shorter than the first.
    if (static_cast<int>(ys.size()) < natom)
        ys.resize(natom);
    if (static_cast<int>(zs.size()) < natom)
        zs.resize(natom);
    for (int i = 0; i < natom; ++i) {
        xs[i] = x[i];
        ys[i] = y[i];
        zs[i] = z[i];
    }
}

void Atom::restore_coordinates(const std::vector<double>& xs, const std::vector<double>& ys,
                               const std::vector<double>& zs)
{
    const int n = std::min<int>(natom, std::min({xs.size(), ys.size(), zs.size()}));
    for (int i = 0; i < n; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
        z[i] = zs[i];
    }
}

void Atom::substr_scale()
{
    if (nmolecule == 0)
        return;
    double nxmin = 1000, nxmax = -1000, nymin = 1000, nymax = -1000;
    double oxmin = 1000, oxmax = -1000, oymin = 1000, oymax = -1000;
    bool any_old = false;
    bool any_new = false;
    for (int i = 0; i < natom; ++i) {
        if (molecule[i] == nmolecule) {
            any_new = true;
            nxmin = std::min(nxmin, x[i]);
            nxmax = std::max(nxmax, x[i]);
            nymin = std::min(nymin, y[i]);
            nymax = std::max(nymax, y[i]);
        } else {
            any_old = true;
            oxmin = std::min(oxmin, x[i]);
            oxmax = std::max(oxmax, x[i]);
            oymin = std::min(oymin, y[i]);
            oymax = std::max(oymax, y[i]);
        }
    }
    if (!any_new)
        return;
    // A clear gap between the molecules: placed edge on edge, an atom of the
    // new molecule could sit on one of the old (two ions read one after the
    // other would share a point) and calculations would refuse the pair.
    constexpr double gap = 3.0;
    double dx = 0.0;
    if (any_old && oxmax + gap > nxmin)
        dx = oxmax + gap - nxmin;
    const double oldmid = any_old ? 0.5 * (oymin + oymax) : 0.0;
    const double dy = oldmid - 0.5 * (nymin + nymax);
    for (int i = 0; i < natom; ++i)
        if (molecule[i] == nmolecule) {
            x[i] += dx;
            y[i] += dy;
        }
}

void Atom::orientxy(int ia, int ib, int ic)
{
    if (!valid(ia, natom) || !valid(ib, natom) || !valid(ic, natom))
        return;
    translateMolecule(-x[ia], -y[ia], -z[ia]);
    x[ia] = y[ia] = z[ia] = 0.0;

    if (std::fabs(y[ib]) > 0.001) {
        const double d = std::sqrt(x[ib] * x[ib] + y[ib] * y[ib]);
        const double s = y[ib] / d;
        const double c = x[ib] / d;
        for (int i = 0; i < natom; ++i) {
            if (i == ia)
                continue;
            const double xi = x[i], yi = y[i];
            x[i] = c * xi + s * yi;
            y[i] = c * yi - s * xi;
        }
    }
    if (std::fabs(z[ib]) > 0.001) {
        const double d = std::sqrt(x[ib] * x[ib] + z[ib] * z[ib]);
        const double s = z[ib] / d;
        const double c = x[ib] / d;
        for (int i = 0; i < natom; ++i) {
            if (i == ia)
                continue;
            const double xi = x[i], zi = z[i];
            x[i] = c * xi + s * zi;
            z[i] = c * zi - s * xi;
        }
    }
    if (std::fabs(z[ic]) > 0.001) {
        const double d = std::sqrt(y[ic] * y[ic] + z[ic] * z[ic]);
        const double s = z[ic] / d;
        const double c = y[ic] / d;
        for (int i = 0; i < natom; ++i) {
            if (i == ia || i == ib)
                continue;
            const double yi = y[i], zi = z[i];
            y[i] = c * yi + s * zi;
            z[i] = c * zi - s * yi;
        }
    }
}

void Atom::epimer(int ia, int ib, int ic)
{
    if (!valid(ia, natom) || !valid(ib, natom) || !valid(ic, natom) || ia == ib || ia == ic
        || ib == ic || !addH)
        return;
    // Two substituents that lie in one ring with the centre cannot be
    // exchanged: each branch would contain the other.
    chain(ib, ia, 11);
    if (flags[ic] & atomflag::EPIMER_SIDE) {
        prompt::information(QStringLiteral("Epimer"),
                            QStringLiteral("Atoms %1 and %2 lie in one ring with atom %3: they "
                                           "cannot be exchanged, and nothing is changed.")
                                .arg(ib + 1)
                                .arg(ic + 1)
                                .arg(ia + 1));
        for (int i = 0; i < natom; ++i)
            flags[i] &= ~atomflag::EPIMER_SIDE;
        return;
    }

    addH->getvec();
    const int n = natom;
    auto shift = [this, n](double dx, double dy, double dz) {
        for (int i = 0; i <= n + 3; ++i) {
            x[i] -= dx;
            y[i] -= dy;
            z[i] -= dz;
        }
    };
    shift(x[ib], y[ib], z[ib]);
    if (addH->xaxis(x[ic], y[ic], z[ic])) {
        // With ib, ia and ic on one line the turn about x is skipped and the
        // y axis is still at right angles to that line.
        addH->xyplan(x[ia], y[ia], z[ia]);
        shift(x[ia], y[ia], z[ia]);
        for (int side : {ib, ic}) {
            chain(side, ia, 11);
            for (int i = 0; i < natom; ++i)
                if (flags[i] & atomflag::EPIMER_SIDE) {
                    x[i] = -x[i];
                    z[i] = -z[i];
                }
        }
    }
    addH->revec();
}
