#include "model/fix.h"

#include <algorithm>

namespace {

template <typename V>
bool in_range(const V& v, int n)
{
    return n >= 0 && n < static_cast<int>(v.size());
}

bool matches(const PAIR& p, int i, int j)
{
    return (p.ia == i && p.ib == j) || (p.ia == j && p.ib == i);
}

bool matches(const TRIPLE& t, int i, int j, int k)
{
    return t.ib == j && ((t.ia == i && t.ic == k) || (t.ia == k && t.ic == i));
}

bool matches(const QUAD& q, int i, int j, int k, int l)
{
    return (q.ia == i && q.ib == j && q.ic == k && q.id == l)
        || (q.ia == l && q.ib == k && q.ic == j && q.id == i);
}

template <typename V>
void erase_at(V& v, int n)
{
    v.erase(v.begin() + n);
}

}  // namespace

void Fixed::init_fixed()
{
    init_fixed_atoms();
    init_fixed_dist();
    ifxangle.clear();
    fx_ang.clear();
    fx_acon.clear();
    init_fixed_tor();
}

// ---- fixed atoms

int Fixed::get_fixed_atoms(int n) const
{
    return in_range(fixed_atoms, n) ? fixed_atoms[n] : -1;
}

void Fixed::set_fixed_atoms(int i)
{
    if (std::find(fixed_atoms.begin(), fixed_atoms.end(), i) == fixed_atoms.end())
        fixed_atoms.push_back(i);
}

// ---- distances

void Fixed::get_fixed_distance(int n, int& i, int& j, double& dist, double& fcon) const
{
    if (!in_range(ifxdist, n)) {
        i = j = -1;
        dist = fcon = 0.0;
        return;
    }
    i = ifxdist[n].ia;
    j = ifxdist[n].ib;
    dist = fx_dist[n];
    fcon = fx_bondconst[n];
}

void Fixed::set_fixed_dist(int i, int j, double dist, double fcon)
{
    const int n = find_fixed_bond(i, j);
    if (n >= 0) {
        fx_dist[n] = dist;
        fx_bondconst[n] = fcon;
        return;
    }
    ifxdist.push_back({i, j});
    fx_dist.push_back(dist);
    fx_bondconst.push_back(fcon);
}

int Fixed::find_fixed_bond(int i, int j) const
{
    for (size_t n = 0; n < ifxdist.size(); ++n)
        if (matches(ifxdist[n], i, j))
            return static_cast<int>(n);
    return -1;
}

void Fixed::init_fixed_dist()
{
    ifxdist.clear();
    fx_dist.clear();
    fx_bondconst.clear();
    erase_fixdist_data();
}

void Fixed::set_fixed_dist_atoms(int i, int j, double dist, double fcon)
{
    tmp_atoms.push_back({i, j});
    tmp_bl.push_back(dist);
    tmp_fcon.push_back(fcon);
}

void Fixed::get_fixed_dist_data(int n, int& i, int& j, double& dist, double& fcon) const
{
    if (!in_range(tmp_atoms, n)) {
        i = j = -1;
        dist = fcon = 0.0;
        return;
    }
    i = tmp_atoms[n].ia;
    j = tmp_atoms[n].ib;
    dist = tmp_bl[n];
    fcon = tmp_fcon[n];
}

void Fixed::get_fixed_dist_atoms(int n, int& i, int& j) const
{
    double d, f;
    get_fixed_dist_data(n, i, j, d, f);
}

void Fixed::update_fixed_dist_data(int i, int j, double dist, double fcon)
{
    for (size_t n = 0; n < tmp_atoms.size(); ++n)
        if (matches(tmp_atoms[n], i, j)) {
            tmp_bl[n] = dist;
            tmp_fcon[n] = fcon;
            return;
        }
}

void Fixed::delete_fixed_dist(int n)
{
    if (!in_range(tmp_atoms, n))
        return;
    erase_at(tmp_atoms, n);
    erase_at(tmp_bl, n);
    erase_at(tmp_fcon, n);
}

void Fixed::erase_fixdist_data()
{
    tmp_atoms.clear();
    tmp_bl.clear();
    tmp_fcon.clear();
}

void Fixed::copy_temp_to_fixdist()
{
    ifxdist = tmp_atoms;
    fx_dist = tmp_bl;
    fx_bondconst = tmp_fcon;
    erase_fixdist_data();
}

// ---- angles

void Fixed::get_fixed_angle(int n, int& i, int& j, int& k, double& ang, double& fcon) const
{
    if (!in_range(ifxangle, n)) {
        i = j = k = -1;
        ang = fcon = 0.0;
        return;
    }
    i = ifxangle[n].ia;
    j = ifxangle[n].ib;
    k = ifxangle[n].ic;
    ang = fx_ang[n];
    fcon = fx_acon[n];
}

void Fixed::set_fixed_angle(int i, int j, int k, double ang, double fcon)
{
    for (size_t n = 0; n < ifxangle.size(); ++n)
        if (matches(ifxangle[n], i, j, k)) {
            fx_ang[n] = ang;
            fx_acon[n] = fcon;
            return;
        }
    ifxangle.push_back({i, j, k});
    fx_ang.push_back(ang);
    fx_acon.push_back(fcon);
}

void Fixed::init_fixed_angle()
{
    ifxangle.clear();
    fx_ang.clear();
    fx_acon.clear();
    init_fixed_angle_data();
}

void Fixed::set_fixed_angle_atoms(int i, int j, int k, double ang, double fcon)
{
    tmp_angle_atoms.push_back({i, j, k});
    tmp_anat.push_back(ang);
    tmp_acon.push_back(fcon);
}

void Fixed::get_fixed_angle_data(int n, int& i, int& j, int& k, double& ang, double& fcon) const
{
    if (!in_range(tmp_angle_atoms, n)) {
        i = j = k = -1;
        ang = fcon = 0.0;
        return;
    }
    i = tmp_angle_atoms[n].ia;
    j = tmp_angle_atoms[n].ib;
    k = tmp_angle_atoms[n].ic;
    ang = tmp_anat[n];
    fcon = tmp_acon[n];
}

void Fixed::get_fixed_angle_atoms(int n, int& i, int& j, int& k) const
{
    double a, f;
    get_fixed_angle_data(n, i, j, k, a, f);
}

void Fixed::update_fixed_angle_data(int i, int j, int k, double ang, double fcon)
{
    for (size_t n = 0; n < tmp_angle_atoms.size(); ++n)
        if (matches(tmp_angle_atoms[n], i, j, k)) {
            tmp_anat[n] = ang;
            tmp_acon[n] = fcon;
            return;
        }
}

void Fixed::delete_fixed_angle(int n)
{
    if (!in_range(tmp_angle_atoms, n))
        return;
    erase_at(tmp_angle_atoms, n);
    erase_at(tmp_anat, n);
    erase_at(tmp_acon, n);
}

void Fixed::init_fixed_angle_data()
{
    tmp_angle_atoms.clear();
    tmp_anat.clear();
    tmp_acon.clear();
}

void Fixed::copy_temp_to_fixangle()
{
    ifxangle = tmp_angle_atoms;
    fx_ang = tmp_anat;
    fx_acon = tmp_acon;
}

// ---- torsions

void Fixed::get_fixed_tor(int n, int& i, int& j, int& k, int& l, double& ang) const
{
    if (!in_range(ifxtor, n)) {
        i = j = k = l = -1;
        ang = 0.0;
        return;
    }
    i = ifxtor[n].ia;
    j = ifxtor[n].ib;
    k = ifxtor[n].ic;
    l = ifxtor[n].id;
    ang = cur_angle[n];
}

bool Fixed::holds_tor(int n) const
{
    if (!in_range(ifxtor, n))
        return false;
    return driving || !in_range(step_ang, n) || step_ang[n] == 0;
}

void Fixed::take_live_restraints(const Fixed& other)
{
    ifxdist = other.ifxdist;
    fx_dist = other.fx_dist;
    fx_bondconst = other.fx_bondconst;
    ifxangle = other.ifxangle;
    fx_ang = other.fx_ang;
    fx_acon = other.fx_acon;
}

void Fixed::init_fixed_tor()
{
    ifxtor.clear();
    cur_angle.clear();
    start_ang.clear();
    final_ang.clear();
    step_ang.clear();
}

void Fixed::set_fixed_tor_atoms(int i, int j, int k, int l, double ang)
{
    tmp_tor_atoms.push_back({i, j, k, l});
    tmp_cur_ang.push_back(ang);
}

void Fixed::get_fixed_tor_tmp_data(int n, int& i, int& j, int& k, int& l, double& ang) const
{
    if (!in_range(tmp_tor_atoms, n)) {
        i = j = k = l = -1;
        ang = 0.0;
        return;
    }
    i = tmp_tor_atoms[n].ia;
    j = tmp_tor_atoms[n].ib;
    k = tmp_tor_atoms[n].ic;
    l = tmp_tor_atoms[n].id;
    ang = tmp_cur_ang[n];
}

void Fixed::get_fixed_tor_atoms(int n, int& i, int& j, int& k, int& l) const
{
    double a;
    get_fixed_tor_tmp_data(n, i, j, k, l, a);
}

void Fixed::update_fixed_tor_data(int i, int j, int k, int l, double ang)
{
    for (size_t n = 0; n < tmp_tor_atoms.size(); ++n)
        if (matches(tmp_tor_atoms[n], i, j, k, l)) {
            tmp_cur_ang[n] = ang;
            return;
        }
}

void Fixed::delete_fixed_tor(int n)
{
    if (!in_range(tmp_tor_atoms, n))
        return;
    erase_at(tmp_tor_atoms, n);
    erase_at(tmp_cur_ang, n);
}

void Fixed::init_fixed_tor_data()
{
    tmp_tor_atoms.clear();
    tmp_cur_ang.clear();
}

void Fixed::copy_temp_to_fixtor()
{
    init_fixed_tor();
    for (size_t n = 0; n < tmp_tor_atoms.size(); ++n) {
        ifxtor.push_back(tmp_tor_atoms[n]);
        cur_angle.push_back(static_cast<int>(tmp_cur_ang[n]));  // truncates toward zero
        start_ang.push_back(0);
        final_ang.push_back(0);
        step_ang.push_back(0);
    }
}

// ---- dihedral drive

void Fixed::set_fixed_tor_data(int i, int j, int k, int l, int start, int end, int step)
{
    ifxtor.push_back({i, j, k, l});
    cur_angle.push_back(start);
    start_ang.push_back(start);
    final_ang.push_back(end);
    step_ang.push_back(step);
}

void Fixed::get_fixed_tor_data(int n, int& i, int& j, int& k, int& l, int& start, int& end,
                               int& step) const
{
    if (!in_range(ifxtor, n)) {
        i = j = k = l = -1;
        start = end = step = 0;
        return;
    }
    i = ifxtor[n].ia;
    j = ifxtor[n].ib;
    k = ifxtor[n].ic;
    l = ifxtor[n].id;
    start = start_ang[n];
    end = final_ang[n];
    step = step_ang[n];
}

void Fixed::set_current_ang1(int ang)
{
    if (!cur_angle.empty())
        cur_angle[0] = ang;
}

void Fixed::set_current_ang2(int ang)
{
    if (cur_angle.size() >= 2)
        cur_angle[1] = ang;
}

int Fixed::get_current_ang1() const
{
    return cur_angle.empty() ? 0 : cur_angle[0];
}

void Fixed::clear_ddrive_data()
{
    fx1_angle.clear();
    fx2_angle.clear();
    energy.clear();
}

void Fixed::set_ddrive_data(int ang1, int ang2, double e)
{
    fx1_angle.push_back(ang1);
    fx2_angle.push_back(ang2);
    energy.push_back(e);
}

void Fixed::get_ddrive_data(int n, int& ang1, int& ang2, double& e) const
{
    if (!in_range(energy, n)) {
        ang1 = ang2 = 0;
        e = 0.0;
        return;
    }
    ang1 = fx1_angle[n];
    ang2 = fx2_angle[n];
    e = energy[n];
}

// ---- scans

void Fixed::scan_dist_init()
{
    scan_dist_info.clear();
    scan_dist_data.clear();
}

void Fixed::set_scan_dist_info(int i, int j, double start, double end, double step)
{
    scan_dist_info.push_back({i, j, start, end, step});
}

SCAN_DIST Fixed::get_scan_dist(int n) const
{
    return in_range(scan_dist_info, n) ? scan_dist_info[n] : SCAN_DIST{-1, -1, 0.0, 0.0, 0.0};
}

void Fixed::set_scan_dist_data(double dist1, double dist2, double e)
{
    scan_dist_data.push_back({dist1, dist2, e});
}

SCAN_DIST_DATA Fixed::get_scan_dist_data(int n) const
{
    return in_range(scan_dist_data, n) ? scan_dist_data[n] : SCAN_DIST_DATA{0.0, 0.0, 0.0};
}

void Fixed::scan_angle_init()
{
    scan_angle_info.clear();
    scan_angle_data.clear();
}

void Fixed::set_scan_angle_info(int i, int j, int k, double start, double end, double step)
{
    scan_angle_info.push_back({i, j, k, start, end, step});
}

SCAN_ANGLE Fixed::get_scan_angle(int n) const
{
    return in_range(scan_angle_info, n) ? scan_angle_info[n]
                                        : SCAN_ANGLE{-1, -1, -1, 0.0, 0.0, 0.0};
}

void Fixed::set_scan_angle_data(double angle1, double e)
{
    scan_angle_data.push_back({angle1, e});
}

SCAN_ANGLE_DATA Fixed::get_scan_angle_data(int n) const
{
    return in_range(scan_angle_data, n) ? scan_angle_data[n] : SCAN_ANGLE_DATA{0.0, 0.0};
}

// ==== renumbering after atoms left the store

void Fixed::renumber(const std::vector<int>& to)
{
    auto map = [&to](int i) {
        return (i >= 0 && i < static_cast<int>(to.size())) ? to[static_cast<std::size_t>(i)] : -1;
    };
    std::vector<int> atoms;
    for (int a : fixed_atoms)
        if (map(a) >= 0)
            atoms.push_back(map(a));
    fixed_atoms = atoms;

    std::vector<PAIR> d;
    std::vector<double> dl, dk;
    for (std::size_t n = 0; n < ifxdist.size(); ++n) {
        const PAIR p{map(ifxdist[n].ia), map(ifxdist[n].ib)};
        if (p.ia < 0 || p.ib < 0)
            continue;
        d.push_back(p);
        dl.push_back(fx_dist[n]);
        dk.push_back(fx_bondconst[n]);
    }
    ifxdist = d;
    fx_dist = dl;
    fx_bondconst = dk;

    std::vector<TRIPLE> a;
    std::vector<double> al, ak;
    for (std::size_t n = 0; n < ifxangle.size(); ++n) {
        const TRIPLE t{map(ifxangle[n].ia), map(ifxangle[n].ib), map(ifxangle[n].ic)};
        if (t.ia < 0 || t.ib < 0 || t.ic < 0)
            continue;
        a.push_back(t);
        al.push_back(fx_ang[n]);
        ak.push_back(fx_acon[n]);
    }
    ifxangle = a;
    fx_ang = al;
    fx_acon = ak;

    std::vector<QUAD> t;
    std::vector<int> cur, st, fin, step;
    for (std::size_t n = 0; n < ifxtor.size(); ++n) {
        const QUAD q{map(ifxtor[n].ia), map(ifxtor[n].ib), map(ifxtor[n].ic), map(ifxtor[n].id)};
        if (q.ia < 0 || q.ib < 0 || q.ic < 0 || q.id < 0)
            continue;
        t.push_back(q);
        cur.push_back(cur_angle[n]);
        st.push_back(start_ang[n]);
        fin.push_back(final_ang[n]);
        step.push_back(step_ang[n]);
    }
    ifxtor = t;
    cur_angle = cur;
    start_ang = st;
    final_ang = fin;
    step_ang = step;
}
