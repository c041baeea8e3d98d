#include "terms/nonbond.h"

#include "model/atom.h"
#include "model/coordbonds.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"
#include "params/vdw_k.h"
#include "terms/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int METAL_TYPE = 300;  // current types from here on are metals

std::string pair_key(int t1, int t2)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d%03d", t1, t2);
    return buf;
}
}  // namespace

Nonbond::Nonbond(Atom* a, Parameters* p, ForceField* f, Derivs* d, Bonds* b, Angles* an,
                 std::string log)
    : atom(a), bonds(b), angles(an), param(p), field(f), deriv(d), logname(std::move(log))
{
    natom = atom->get_natom();
    // The MMFF94 van der Waals term has no cut-off of its own: it uses the
    // one non-bonded threshold of the charges.
    if (field->get_type() == ffid::MMFF94)
        vdwcut = chrgcut;
    const auto n = static_cast<std::size_t>(natom);
    skip.assign(n, MARK_NONE);
    touched.reserve(256);
    i13.assign(n, {});
    i14.assign(n, {});
    metal_partners.assign(n, {});
    coord_partners.assign(n, {});

    int maxtype = 0;
    for (int i = 0; i < natom; ++i)
        maxtype = std::max(maxtype, atom->get_type(i));
    maxnbtype = maxtype + 1;
    // The tables hold the types present only: a structure has a few of the
    // field's types, and a square of all of them up to the largest (hundreds
    // with a metal) would be made anew for every structure of a file.
    tslot.assign(static_cast<std::size_t>(maxnbtype), -1);
    int slots = 0;
    for (int i = 0; i < natom; ++i) {
        const int t = atom->get_type(i);
        if (t >= 0 && tslot[static_cast<std::size_t>(t)] < 0)
            tslot[static_cast<std::size_t>(t)] = slots++;
    }
    for (int& s : tslot)
        if (s < 0)
            s = slots;
    nslot = static_cast<std::size_t>(slots) + 1;
    const std::size_t nt = nslot * nslot;
    iNBtype.assign(nt, 0);
    ipif.assign(nt, 0);
    vrad.assign(nt, 0.0);
    veps.assign(nt, 0.0);
    vrad14.assign(nt, 0.0);
    veps14.assign(nt, 0.0);
    formal_charge.assign(n, 0.0);
    sigma_charge.assign(n, 0.0);
}

Nonbond::~Nonbond() = default;

// ---------------------------------------------------------------- partner lists

void Nonbond::get_attached()
{
    // Per atom i, stamps mark its ordinary-bond neighbours and every atom two
    // slots away (any bond order), so that the bond and angle tests of the
    // list rules cost one look-up each.
    const auto n = static_cast<std::size_t>(natom);
    std::vector<int> bonded(n, -1), angle(n, -1);
    auto ordinary = [this](int a, int s) { return atom->get_iat(a, s) >= 0 && atom->get_bo(a, s) != 9; };
    for (int i = 0; i < natom; ++i) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int a = atom->get_iat(i, s);
            if (a < 0)
                continue;
            if (atom->get_bo(i, s) != 9)
                bonded[a] = i;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = atom->get_iat(a, s2);
                if (k >= 0)
                    angle[k] = i;
            }
        }

        auto& l13 = i13[i];
        l13.clear();
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int a = atom->get_iat(i, s);
            if (!ordinary(i, s) || atom->get_type(a) >= METAL_TYPE ||
                atom->count_attachments(a) > 6)
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = atom->get_iat(a, s2);
                if (k >= 0 && k != i && bonded[k] != i)
                    l13.push_back(k);
            }
        }

        auto& l14 = i14[i];
        l14.clear();
        for (int s1 = 0; s1 < MAXNEIGHBOURS; ++s1) {
            const int j = atom->get_iat(i, s1);
            if (!ordinary(i, s1) || atom->get_type(j) >= METAL_TYPE)
                continue;
            for (int s2 = 0; s2 < MAXNEIGHBOURS; ++s2) {
                const int k = atom->get_iat(j, s2);
                if (!ordinary(j, s2) || k == i || atom->get_type(k) >= METAL_TYPE)
                    continue;
                for (int s3 = 0; s3 < MAXNEIGHBOURS; ++s3) {
                    const int l = atom->get_iat(k, s3);
                    if (!ordinary(k, s3) || l == k || l == j || l == i)
                        continue;
                    if (bonded[l] == i || angle[l] == i)
                        continue;
                    l14.push_back(l);
                }
            }
        }
    }

    // ==== 1-3 partners both ways
    // Across a ligand bonded to a metal by a coordinate bond, the ligand's
    // other neighbours list the metal as a 1-3 partner, but the metal, which
    // is never the middle atom, does not list them back. The pair would then
    // count or not depending on which of the two has the lower number, and the
    // Hessian rows of the two atoms would disagree; the metal lists them too.
    for (int i = 0; i < natom; ++i)
        for (int k : i13[i])
            if (k >= 0 && k < natom && k != i &&
                std::find(i13[k].begin(), i13[k].end(), i) == i13[k].end())
                i13[k].push_back(i);
    // ==== end of 1-3 partners both ways

    // Exclusion partners that do not come from the lists above: the atoms of
    // every metal triple an atom stands in, and its coordination-bond partners.
    for (auto& v : metal_partners)
        v.clear();
    for (auto& v : coord_partners)
        v.clear();
    if (angles) {
        for (int k = 0; k < angles->get_nmetal_ang(); ++k) {
            const QUAD q = angles->get_imetal13(k);
            const int t[3] = {q.ia, q.ib, q.ic};
            for (int m : t) {
                if (m < 0 || m >= natom)
                    continue;
                for (int o : t)
                    if (o >= 0 && o < natom)
                        metal_partners[m].push_back(o);
            }
        }
    }
    if (atom->cbonds) {
        for (int k = 0; k < atom->cbonds->get_ncoord(); ++k) {
            int a = -1, b = -1;
            atom->cbonds->get_coord_bond(k, a, b);
            if (a < 0 || b < 0 || a >= natom || b >= natom)
                continue;
            coord_partners[a].push_back(b);
            coord_partners[b].push_back(a);
        }
    }
}

int Nonbond::iscoord_bond(int ia, int ib) const
{
    if (!atom->cbonds)
        return 0;
    for (int k = 0; k < atom->cbonds->get_ncoord(); ++k) {
        int a = -1, b = -1;
        atom->cbonds->get_coord_bond(k, a, b);
        if ((a == ia && b == ib) || (a == ib && b == ia))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- exclusion marks

void Nonbond::mark_partners(int i, unsigned steps)
{
    auto set = [this](int k, int v) {
        if (skip[k] == MARK_NONE)
            touched.push_back(k);
        skip[k] = v;
    };
    const int excl = mark_excluded();
    if (steps & MARK_SELF)
        set(i, excl);
    if (steps & (MARK_12_ALL | MARK_12_BONDED)) {
        const bool all = (steps & MARK_12_ALL) != 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int k = atom->get_iat(i, s);
            if (k >= 0 && (all || atom->get_bo(i, s) != 9))
                set(k, excl);
        }
    }
    if (steps & MARK_13)
        for (int k : i13[i])
            set(k, excl);
    if (steps & MARK_14) {
        const int m14 = mark_14();
        for (int k : i14[i])
            set(k, m14);
    }
    if (steps & MARK_METAL)
        for (int k : metal_partners[i])
            set(k, excl);
    if (steps & MARK_COORD)
        for (int k : coord_partners[i])
            set(k, excl);
}

void Nonbond::clear_marks()
{
    for (int k : touched)
        skip[k] = MARK_NONE;
    touched.clear();
}

// ---------------------------------------------------------------- pair tables

void Nonbond::set_pair(std::vector<double>& table, int t1, int t2, double v)
{
    table[tp(t1, t2)] = v;
    table[tp(t2, t1)] = v;
}

void Nonbond::set_pair(std::vector<int>& table, int t1, int t2, int v)
{
    table[tp(t1, t2)] = v;
    table[tp(t2, t1)] = v;
}

bool Nonbond::polar_hydrogen_pair(int i, int j) const
{
    return (atom->get_atomnum(i) == 1 && atom->get_type(i) != 5) ||
           (atom->get_atomnum(j) == 1 && atom->get_type(j) != 5);
}

void Nonbond::kvdw()
{
    const int ifield = field->get_type();
    Vdw_k* vdw = param->vdw_k;

    if (ifield == ffid::MM3) {
        htype.clear();
        otype.clear();
        for (int k = 0; k < vdw->get_nvdwpr(); ++k) {
            const int t1 = vdw->get_ia1(k);
            const int t2 = vdw->get_ia2(k);
            if (param->atom_k->get_number(t1) == 1) {
                htype.push_back(t1);
                otype.push_back(t2);
            } else if (param->atom_k->get_number(t2) == 1 && !(t1 == 1 && t2 == 5) &&
                       !(t1 == 1 && t2 == 36)) {
                htype.push_back(t2);
                otype.push_back(t1);
            }
        }
        hbond_types.clear();
        for (std::size_t n = 0; n < htype.size(); ++n)
            hbond_types.insert((static_cast<long long>(htype[n]) << 16) | otype[n]);
    }

    std::fill(iNBtype.begin(), iNBtype.end(), 0);
    vdwlist.valid = false;

    // Each type pair takes its values from the first atom pair (i < j, in
    // ascending order of i, then j) that carries it: for two different types
    // that is (first atom of one, first atom of the other) in index order, for
    // one type its first two atoms. Visiting only those pairs gives the tables
    // of the full pair scan without its quadratic cost.
    std::vector<int> first(static_cast<std::size_t>(maxnbtype), -1);
    std::vector<int> second(static_cast<std::size_t>(maxnbtype), -1);
    std::vector<int> present;
    for (int i = 0; i < natom; ++i) {
        const int t = atom->get_type(i);
        if (t < 0)
            continue;
        if (first[t] < 0) {
            first[t] = i;
            present.push_back(t);
        } else if (second[t] < 0) {
            second[t] = i;
        }
    }
    for (std::size_t a = 0; a < present.size(); ++a) {
        const int ta = present[a];
        if (second[ta] >= 0)
            kvdw_pair(ifield, first[ta], second[ta]);
        for (std::size_t b = a + 1; b < present.size(); ++b) {
            const int tb = present[b];
            // present[] is in order of first appearance, so first[ta] < first[tb].
            kvdw_pair(ifield, first[ta], first[tb]);
        }
    }
}

void Nonbond::kvdw_pair(int ifield, int i, int j)
{
    Vdw_k* vdw = param->vdw_k;
    const int ti = atom->get_type(i);
    const int tj = atom->get_type(j);
    double R = 0.0, eps = 0.0;

    if (ifield == ffid::MMFF94) {
        const double ai = vdw->get_alpha(ti), aj = vdw->get_alpha(tj);
        const double ni = vdw->get_n(ti), nj = vdw->get_n(tj);
        const double gi = vdw->get_g(ti), gj = vdw->get_g(tj);
        const double rii = vdw->get_a(ti) * std::pow(ai, 0.25);
        const double rjj = vdw->get_a(tj) * std::pow(aj, 0.25);
        bool donor_acceptor = false;
        if (polar_hydrogen_pair(i, j)) {
            R = (rii + rjj) / 2.0;
            const std::string di = vdw->get_da(ti), dj = vdw->get_da(tj);
            donor_acceptor = (di == "A" && dj == "D") || (di == "D" && dj == "A");
        } else if (rii + rjj > 0.0) {
            const double gamma = (rii - rjj) / (rii + rjj);
            R = ((rii + rjj) / 2.0) * (1.0 + 0.2 * (1.0 - std::exp(-12.0 * gamma * gamma)));
        }
        // Types without MMFF94 rows give R = 0 and a well depth of 0 rather
        // than the 0/0 of the combining rule.
        const double den = (ni > 0.0 ? std::sqrt(ai / ni) : 0.0) + (nj > 0.0 ? std::sqrt(aj / nj) : 0.0);
        if (R > 0.0 && den > 0.0)
            eps = 181.16 * gi * gj * ai * aj / den / std::pow(R, 6);
        if (donor_acceptor) {
            R *= 0.8;
            eps *= 0.5;
        }
        set_pair(vrad, ti, tj, R);
        set_pair(veps, ti, tj, eps);
        set_pair(ipif, ti, tj, 1);
    } else {
        double ri = vdw->get_rad(ti), rj = vdw->get_rad(tj);
        double ei = vdw->get_eps(ti), ej = vdw->get_eps(tj);
        if (field->get_radiustype() == "SIGMA") {
            ri *= 1.122462048;
            rj *= 1.122462048;
        }
        if (field->get_radiussize() == "DIAMETER") {
            ri /= 2.0;
            rj /= 2.0;
        }
        if (ifield == ffid::MM3) {
            if ((ti == 22 || ti == 56) && tj == 5)
                ei = vdw->get_eps(1);
            if ((tj == 22 || tj == 56) && ti == 5)
                ej = vdw->get_eps(1);
        }
        const bool polar = polar_hydrogen_pair(i, j);
        const std::string rrule = field->get_radiusrule();
        if (rrule == "ARITHMETIC") {
            R = ri + rj;
        } else if (rrule == "GEOMETRIC") {
            R = 2.0 * std::sqrt(ri) * std::sqrt(rj);
        } else if (rrule == "CUBIC-MEAN") {
            const double d = ri * ri + rj * rj;
            R = polar ? ri + rj : (d > 0.0 ? 2.0 * (ri * ri * ri + rj * rj * rj) / d : 0.0);
        } else {
            R = ri + rj;
        }
        const std::string erule = field->get_epsrule();
        if (erule == "ARITHMETIC") {
            eps = (ei + ej) / 2.0;
        } else if (erule == "GEOMETRIC") {
            eps = std::sqrt(ei * ej);
        } else if (erule == "HARMONIC") {
            eps = ei + ej != 0.0 ? 2.0 * ei * ej / (ei + ej) : 0.0;
        } else if (erule == "HHG") {
            const double s = std::sqrt(ei) + std::sqrt(ej);
            eps = polar ? (ei + ej) / 2.0 : (s != 0.0 ? 4.0 * ei * ej / (s * s) : 0.0);
        } else {
            eps = std::sqrt(ei * ej);
        }
        set_pair(vrad, ti, tj, R);
        set_pair(veps, ti, tj, eps);
        int pif = 0;
        if (ifield == ffid::MM3) {
            pif = 1;
        } else if (ifield == ffid::TKF) {
            auto soft = [](int t) { return t == 2 || t == 4 || t == 40 || t == 48; };
            pif = (soft(ti) && soft(tj)) ? 0 : 1;
        }
        set_pair(ipif, ti, tj, pif);
    }

    set_pair(vrad14, ti, tj, vrad[tp(ti, tj)]);
    set_pair(veps14, ti, tj, veps[tp(ti, tj)]);

    const int npair = vdw->get_nvdwpr();
    const std::string key =
        npair == 0 ? std::string() : (ti <= tj ? pair_key(ti, tj) : pair_key(tj, ti));
    for (int k = 0; k < npair; ++k) {
        if (vdw->get_kv(k) != key)
            continue;
        double e = vdw->get_epsilon(k);
        if (atom->get_atomnum(i) != 1 && atom->get_atomnum(j) != 1 && field->dielec != 0.0)
            e /= field->dielec;
        set_pair(vrad, ti, tj, vdw->get_radius(k));
        set_pair(veps, ti, tj, e);
        if ((ti == 1 && tj == 5) || (ti == 5 && tj == 1)) {
            set_pair(vrad14, ti, tj, vdw->get_radius(k));
            set_pair(veps14, ti, tj, e);
        }
        break;
    }

    set_pair(iNBtype, ti, tj, 1);

    if (field->get_use_hbond()) {
        auto active = [this](int k) {
            return (atom->get_flags(k) & 2) != 0 || atom->get_tkf_type(k) == 20;
        };
        auto neighbour_active = [&](int k) {
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = atom->get_iat(k, s);
                if (n >= 0 && active(n))
                    return true;
            }
            return false;
        };
        bool reduce = false;
        if (active(i))
            reduce = neighbour_active(j);
        else if (active(j))
            reduce = neighbour_active(i);
        if (reduce)
            set_pair(vrad, ti, tj, vrad[tp(ti, tj)] - 0.25);
    }
}

// ---------------------------------------------------------------- cell grid

bool Nonbond::use_cells() const { return natom >= cell_min_atoms; }

void Nonbond::build_cells(double cell)
{
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < natom; ++i) {
        const double c[3] = {atom->get_x(i), atom->get_y(i), atom->get_z(i)};
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], c[d]);
            hi[d] = std::max(hi[d], c[d]);
        }
    }
    // Widely spread structures would need more cells than atoms: coarsen the
    // grid until its size stays proportional to the atom count.
    const double limit = 8.0 * natom + 64.0;
    for (;;) {
        double ncell = 1.0;
        for (int d = 0; d < 3; ++d)
            ncell *= std::floor((hi[d] - lo[d]) / cell) + 1.0;
        if (ncell <= limit || !std::isfinite(ncell))
            break;
        cell *= 1.5;
    }
    cell_size = cell;
    gx0 = lo[0];
    gy0 = lo[1];
    gz0 = lo[2];
    ncx = static_cast<int>(std::floor((hi[0] - lo[0]) / cell)) + 1;
    ncy = static_cast<int>(std::floor((hi[1] - lo[1]) / cell)) + 1;
    ncz = static_cast<int>(std::floor((hi[2] - lo[2]) / cell)) + 1;
    const std::size_t nc = static_cast<std::size_t>(ncx) * ncy * ncz;
    cell_first.assign(nc + 1, 0);
    cell_of.resize(static_cast<std::size_t>(natom));
    for (int i = 0; i < natom; ++i) {
        const int cx = std::min(ncx - 1, static_cast<int>((atom->get_x(i) - gx0) / cell));
        const int cy = std::min(ncy - 1, static_cast<int>((atom->get_y(i) - gy0) / cell));
        const int cz = std::min(ncz - 1, static_cast<int>((atom->get_z(i) - gz0) / cell));
        const int c = (cz * ncy + cy) * ncx + cx;
        cell_of[i] = c;
        ++cell_first[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 0; c < nc; ++c)
        cell_first[c + 1] += cell_first[c];
    cell_atoms.resize(static_cast<std::size_t>(natom));
    cell_fill.assign(cell_first.begin(), cell_first.end() - 1);
    for (int i = 0; i < natom; ++i)
        cell_atoms[static_cast<std::size_t>(cell_fill[cell_of[i]]++)] = i;
}

void Nonbond::cell_candidates(int i, int reach, std::vector<int>& out) const
{
    out.clear();
    const int c = cell_of[i];
    const int cx = c % ncx;
    const int cy = (c / ncx) % ncy;
    const int cz = c / (ncx * ncy);
    for (int z = std::max(0, cz - reach); z <= std::min(ncz - 1, cz + reach); ++z)
        for (int y = std::max(0, cy - reach); y <= std::min(ncy - 1, cy + reach); ++y) {
            const int row = (z * ncy + y) * ncx;
            const int c0 = row + std::max(0, cx - reach);
            const int c1 = row + std::min(ncx - 1, cx + reach);
            for (int k = cell_first[c0]; k < cell_first[c1 + 1]; ++k) {
                const int j = cell_atoms[k];
                if (j > i)
                    out.push_back(j);
            }
        }
}
