// Stretching parameters of every bond: the table cascade, the metal rules, the
// estimate from covalent radii and the MM3 electronegativity corrections.

#include <QCoreApplication>
#include <cmath>
#include <iostream>

#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "perception/aromatic.h"
#include "perception/rings.h"
#include "terms/bonds.h"
#include "terms/keyindex.h"
#include "terms/termutil.h"

namespace {

struct gbond_dat {
    int irow;
    int maxval;
    double eleneg;
    double rad;
};

constexpr gbond_dat gbnd[] = {
    {1, 1, 2.088, 0.376},  {5, 2, 2.019, 0.802},  {6, 4, 2.09, 0.776},
    {7, 3, 3.04, 0.741},   {8, 2, 3.397, 0.7},    {9, 1, 3.637, 0.799},
    {14, 4, 1.494, 1.14},  {15, 4, 2.396, 1.06},  {16, 4, 2.108, 0.996},
    {17, 1, 2.867, 1.086}, {35, 1, 3.854, 1.356}, {53, 1, 3.715, 1.533},
};

const gbond_dat* gbond_row(int z)
{
    for (const gbond_dat& g : gbnd)
        if (g.irow == z)
            return &g;
    return nullptr;
}

// A and B of the force-constant rule for atomic numbers lo <= hi.
void guess_rule(int lo, int hi, double* a, double* b)
{
    if (lo == 1) {
        *a = 2.32;
        if (hi == 1)
            *b = 0.5;
        else if (hi == 7 || hi == 8)
            *b = 0.487;
        else if (hi <= 9)
            *b = 0.335;
        else if (hi <= 17)
            *b = 0.779;
        else if (hi <= 35)
            *b = 0.85;
        else
            *b = 0.9;
        return;
    }
    if (lo == 6 && hi == 6) {
        *a = 1.72, *b = 0.744;
    } else if (lo == 6 && hi == 7) {
        *a = 1.72, *b = 0.674;
    } else if (lo == 6 && hi == 8) {
        *a = 1.72, *b = 0.628;
    } else if (lo <= 9 && hi <= 9) {
        *a = 1.72, *b = 0.664;
    } else if (lo <= 9 && hi <= 17) {
        *a = 1.72, *b = 0.913;
    } else if (lo <= 9 && hi <= 35) {
        *a = 1.72, *b = 1.001;
    } else if (lo <= 9 && hi <= 53) {
        *a = 1.72, *b = 1.172;
    } else if (lo <= 17 && hi <= 17) {
        *a = 1.98, *b = 1.235;
    } else if (lo <= 17 && hi <= 35) {
        *a = 1.98, *b = 1.39;
    } else if (lo <= 17 && hi <= 53) {
        *a = 1.98, *b = 1.48;
    } else if (lo <= 35) {
        *a = 1.98, *b = 1.48;
    } else {
        *a = 2.04, *b = 1.76;
    }
}

// Bond order of the slot of atom ia that holds ib; 0 when none does.
int slot_order(const Atom* atom, int ia, int ib)
{
    for (int k = 0; k < MAXNEIGHBOURS; ++k)
        if (atom->get_iat(ia, k) == ib)
            return atom->get_bo(ia, k);
    return 0;
}

bool has_multiple_bond(const Atom* atom, int ia)
{
    for (int k = 0; k < MAXNEIGHBOURS; ++k)
        if (atom->get_iat(ia, k) != -1 && atom->get_bo(ia, k) > 1)
            return true;
    return false;
}

bool is_aromatic(const Atom* atom, int ia) { return (atom->get_flags(ia) & 4) != 0; }

// Aromatic to the field: under MMFF94 also the atoms of rings that MMFF94
// alone counts aromatic.
bool is_aromatic(const Atom* atom, int ia, bool mmff)
{
    const int bits = mmff ? atomflag::AROMATIC | atomflag::MMFF_AROMATIC : atomflag::AROMATIC;
    return (atom->get_flags(ia) & bits) != 0;
}

// Both atoms aromatic and the bond in an aromatic ring.
bool aromatic_ring_bond(const Bonds& bonds, const Atom* atom, int ia, int ib)
{
    const Rings* rings = atom->rings;
    if (!is_aromatic(atom, ia) || !is_aromatic(atom, ib))
        return false;
    if (rings->is_ring62(ia, ib)) {
        int ring[6] = {-1, -1, -1, -1, -1, -1};
        rings->get_ring62(ia, ib, ring);
        if (bonds.is_ring_aromatic6(ring))
            return true;
    }
    return rings->is_ring52(ia, ib);
}

}  // namespace

int Bonds::find_metalbond(int ia, int ib, std::string key, double* bconst, double* blen) const
{
    const Bond_k* t = param->bond_k;
    for (int j = 0; j < t->get_nbnd(); ++j)
        if (t->get_kb(j) == key) {
            *bconst = t->get_s(j);
            *blen = t->get_t(j);
        }
    if (field->get_type() == ffid::MMFF94) {
        const int m = atom->get_tkf_type(ia) >= 300 ? ia : ib;
        const int o = m == ia ? ib : ia;
        *blen = get_element_radius(atom->get_atomnum(m)) + get_element_radius(atom->get_atomnum(o));
        *bconst = 2.0;
    }
    const bool ma = atom->get_type(ia) >= 300;
    const bool mb = atom->get_type(ib) >= 300;
    if (ma == mb)
        return 1;
    const int metal = ma ? ia : ib;
    const int lig = ma ? ib : ia;
    *blen += get_element_radius(atom->get_atomnum(metal)) - 1.26;
    *bconst = 2.0;

    const int fl = atom->get_flags(metal);
    int state = 0;
    if ((fl & 32) && !(fl & 16))
        state = 1;
    else if ((fl & 32) && (fl & 16)) {
        if ((fl & 64) && !(fl & 128))
            state = 2;
        else if ((fl & 128) && !(fl & 64))
            state = 3;
    }
    const int lt = atom->get_type(lig);
    if (state == 2 || state == 3) {
        if (lt == 2)
            *blen -= 0.15;
        else if (lt == 6 || lt == 15)
            *blen -= 0.1;
        else if (lt == 11 || lt == 12 || lt == 13 || lt == 14)
            *blen -= 0.2;
    } else if (state == 1) {
        *blen += 0.15;
    }
    for (int k = 0; k < MAXNEIGHBOURS; ++k) {
        const int n = atom->get_iat(lig, k);
        if (n == -1)
            continue;
        const int nt = atom->get_type(n);
        if (lt == 10 && (nt == 4 || nt == 10)) {
            *blen = 1.91;
            *bconst = 2.0;
        } else if (lt == 7 && nt == 3) {
            *blen = 1.70;
            *bconst = 2.0;
        } else if (lt == 41) {
            if (nt == 7)
                *blen = 1.67;
            else if (nt == 37 || nt == 41)
                *blen = 1.73;
        }
    }
    return 1;
}

bool Bonds::guess_bond(int ia, int ib, double* flen, double* fconst) const
{
    const int za = atom->get_atomnum(ia);
    const int zb = atom->get_atomnum(ib);
    const int na = atom->count_attachments(ia);
    const int nb = atom->count_attachments(ib);
    if (na > 4 || nb > 4)
        return false;
    const gbond_dat* ga = gbond_row(za);
    const gbond_dat* gb = gbond_row(zb);
    if (!ga || !gb)
        return false;
    auto adjusted = [](const gbond_dat* g, int z, int n) {
        double r = g->rad;
        if (z <= 9) {
            const int d = g->maxval - n;
            if (d == -1)
                r *= 1.033;
            else if (d == 1)
                r *= 0.8916;
            else if (d == 2)
                r *= 0.7786;
        }
        return r;
    };
    const double ra = adjusted(ga, za, na);
    const double rb = adjusted(gb, zb, nb);
    const double length = ra + rb - 0.0739 * std::pow(std::fabs(ga->eleneg - gb->eleneg), 1.344);
    double a = 0.0, b = 0.0;
    guess_rule(std::min(za, zb), std::max(za, zb), &a, &b);
    const double x = a * (length - b);
    *flen = length;
    *fconst = 10.0 / (x * x * x);
    return true;
}

int Bonds::is_ring_aromatic6(const int* ring) const
{
    for (int k = 0; k < 6; ++k)
        if (!is_aromatic(atom, ring[k]))
            return 0;
    return 1;
}

bool Bonds::in_aromatic_ring(int ia, int ib) const
{
    const Rings* rings = atom->rings;
    const bool mmff = field->get_type() == ffid::MMFF94;
    int ring[6];
    auto aromatic_with_both = [&](int n) {
        bool a = false, b = false;
        for (int k = 0; k < n; ++k) {
            if (!is_aromatic(atom, ring[k], mmff))
                return false;
            a = a || ring[k] == ia;
            b = b || ring[k] == ib;
        }
        return a && b;
    };
    for (int i = 0; i < rings->get_nring5(); ++i) {
        rings->get_ring5(i, ring);
        if (aromatic_with_both(5))
            return true;
    }
    for (int i = 0; i < rings->get_nring6(); ++i) {
        rings->get_ring6(i, ring);
        if (aromatic_with_both(6))
            return true;
    }
    return false;
}

int Bonds::is_delocalbond(int ia, int ib) const
{
    const Rings* rings = atom->rings;
    // MMFF94: a single bond between atoms with multiple bonds or aromatic
    // atoms, unless it is a bond of an aromatic ring, whichever other rings
    // hold it.
    const bool mmff = field->get_type() == ffid::MMFF94;
    const bool aa = is_aromatic(atom, ia, mmff);
    const bool ab = is_aromatic(atom, ib, mmff);
    if (mmff && aa && ab && in_aromatic_ring(ia, ib))
        return 0;
    if (!mmff && aa && ab && rings->is_ring62(ia, ib)) {
        int ring[6] = {-1, -1, -1, -1, -1, -1};
        rings->get_ring62(ia, ib, ring);
        if (is_ring_aromatic6(ring))
            return 0;
    }
    const bool both37 = !mmff && atom->get_type(ia) == 37 && atom->get_type(ib) == 37;
    if (both37 && rings->is_ring62(ia, ib))
        return 0;
    if (both37 && rings->is_ring52(ia, ib))
        return 0;
    if (!mmff && aa && ab && rings->is_ring52(ia, ib))
        return 0;
    bool single = false;
    const int na = atom->count_attachments(ia);
    for (int k = 0; k < na; ++k)
        if (atom->get_iat(ia, k) == ib && atom->get_bo(ia, k) == 1)
            single = true;
    if (!single)
        return 0;
    const bool ma = has_multiple_bond(atom, ia);
    const bool mb = has_multiple_bond(atom, ib);
    if ((ma && mb) || (ma && ab) || (mb && aa))
        return 1;
    return 0;
}

double Bonds::deltaks(double dl, double l0)
{
    const double pi = 3.141592653589793;
    const double c = 29979000000.0;
    const double k = 4.0 * pi * pi * c * c * 1.008 * 1.660531e-24 * 1e-5;
    return 2.0 * k * dl * (l0 - 1.3982) / ((-0.0001023) * (-0.0001023));
}

int Bonds::kbond()
{
    const Bond_k* t = param->bond_k;
    const Atom_k* ak = param->atom_k;
    const int ff = field->get_type();
    const Rings* rings = atom->rings;

    // First row of a key in each table (the same answer as a scan from the
    // first row), by the table's count getter.
    thread_local terms::KeyIndex pi_rows, ring3_rows, ring4_rows, ring5_rows, deloc_rows;
    auto scan_table = [t](terms::KeyIndex& index, int (Bond_k::*count)() const, auto key_of,
                          const PackedKey& key) {
        index.use(t, t->stamp(), (t->*count)(), key_of);
        return index.first(key);
    };

    for (std::size_t k = 0; k < i12.size(); ++k) {
        const int ia = i12[k].ia;
        const int ib = i12[k].ib;
        int ta = atom->get_type(ia);
        int tb = atom->get_type(ib);
        int ca = ak->get_tclass(ta);
        int cb = ak->get_tclass(tb);
        if (ta > 300)
            ca = 300;
        if (tb > 300)
            cb = 300;
        if (ff == ffid::TKF) {
            auto other = [](int x) { return x == 2 || x == 3 || x == 4 || x == 40; };
            if (ta == 40 && !other(tb))
                ta = 2;
            if (tb == 40 && !other(ta))
                tb = 2;
        }
        const PackedKey pt = ta <= tb ? PackedKey(ta, tb) : PackedKey(tb, ta);
        const PackedKey pc = ca <= cb ? PackedKey(ca, cb) : PackedKey(cb, ca);
        bool found = false;
        auto take = [&](double s, double l, int idx) {
            bk[k] = s;
            bl[k] = l;
            index[k] = idx;
            found = true;
        };

        if (field->get_use_picalc() && (atom->get_flags(ia) & 1) && (atom->get_flags(ib) & 1)) {
            const int j = scan_table(pi_rows, &Bond_k::get_npibond, [t](int r) { return t->get_kbpi(r); }, pt);
            if (j >= 0)
                take(t->get_bk(j), t->get_bl(j), index[k]);
        }
        if (!found && t->get_nbnd3() > 0 && rings->is_ring31(ia) && rings->is_ring31(ib)) {
            const int j = scan_table(ring3_rows, &Bond_k::get_nbnd3, [t](int r) { return t->get_kb3(r); }, pt);
            if (j >= 0)
                take(t->get_s3(j), t->get_t3(j), 0);
        }
        if (!found && t->get_nbnd4() > 0 && rings->is_ring41(ia) && rings->is_ring41(ib)) {
            const int j = scan_table(ring4_rows, &Bond_k::get_nbnd4, [t](int r) { return t->get_kb4(r); }, pt);
            if (j >= 0)
                take(t->get_s4(j), t->get_t4(j), 0);
        }
        if (!found && t->get_nbnd5() > 0 && (rings->is_ring51(ia) || rings->is_ring51(ib))) {
            const int j = scan_table(ring5_rows, &Bond_k::get_nbnd5, [t](int r) { return t->get_kb5(r); }, pt);
            if (j >= 0)
                take(t->get_s5(j), t->get_t5(j), 0);
        }
        if (!found && t->get_ndeloc() > 0 && is_delocalbond(ia, ib) == 1 &&
            slot_order(atom, ia, ib) == 1) {
            const int j = scan_table(deloc_rows, &Bond_k::get_ndeloc, [t](int r) { return t->get_kbdel(r); }, pt);
            if (j >= 0)
                take(t->get_sdel(j), t->get_tdel(j), 1);
        }
        if (!found) {
            const int j = general_rows(t).first(pt);
            if (j >= 0) {
                take(t->get_s(j), t->get_t(j), 0);
                if (ff == ffid::TKF && ta == 2 && tb == 2) {
                    // An aromatic ring's bonds all take the aromatic row,
                    // whichever Kekule structure the file holds; a plain
                    // single bond between sp2 carbons is lengthened.
                    const int ja = aromatic_ring_bond(*this, atom, ia, ib)
                                       ? general_rows(t).first(PackedKey(40, 40))
                                       : -1;
                    if (ja >= 0)
                        take(t->get_s(ja), t->get_t(ja), 0);
                    else if (slot_order(atom, ia, ib) == 1)
                        bl[k] = 1.48;
                }
            }
        }
        // A metal bond's class-key row is the start of the metal rules below,
        // which scale it by the metal's radius and marks: taken here as it
        // stands it would give every metal the same length.
        const bool metal = ta >= 300 || tb >= 300;
        if (!found && !metal) {
            const int j = general_rows(t).first(pc);
            if (j >= 0)
                take(t->get_s(j), t->get_t(j), 0);
        }
        if (!found && metal) {
            double s = 0.0, l = 0.0;
            find_metalbond(ia, ib, pc.text(), &s, &l);
            take(s, l, index[k]);
        }
        if (!found && ff == ffid::MMFF94 &&
            (atom->get_tkf_type(ia) >= 300 || atom->get_tkf_type(ib) >= 300)) {
            double s = 0.0, l = 0.0;
            find_metalbond(ia, ib, pc.text(), &s, &l);
            take(s, l, index[k]);
        }
        if (!found) {
            double l = 0.0, s = 0.0;
            if (guess_bond(ia, ib, &l, &s)) {
                take(s, l, index[k]);
                defaults.add(atom, "Bond", {ia, ib},
                             "estimated k " + terms::num3(s) + ", length " + terms::num3(l));
            }
        }
        if (!found) {
            prompt::information(
                QCoreApplication::translate("Bonds", "Missing Bond Parameters"),
                QCoreApplication::translate("Bonds",
                                            "Missing bond parameters for atoms: %1 - %2 \nAtom "
                                            "Types: %3 - %4")
                    .arg(ia)
                    .arg(ib)
                    .arg(ta)
                    .arg(tb));
            terms::LogAppend log(logname);
            if (log.ok())
                log << "Kbond missing constants. Atom " << ia << " " << ib << " Atom types: " << ta
                    << " " << tb << "\n";
            return 0;
        }
    }
    if (ff == ffid::MM3)
        electroneg_correction();
    return 1;
}

void Bonds::electroneg_correction()
{
    const Bond_k* t = param->bond_k;
    terms::LogAppend log(logname);
    for (std::size_t k = 0; k < i12.size(); ++k) {
        const int ia = i12[k].ia;
        const int ib = i12[k].ib;
        const int ca = atom->get_tclass(ia);
        const int cb = atom->get_tclass(ib);
        const int e1 = ca <= cb ? ia : ib;
        const int e2 = ca <= cb ? ib : ia;
        const int bnum = ca <= cb ? ca * 1000 + cb : cb * 1000 + ca;
        std::vector<double> l1, l2;
        auto collect = [&](int end, int skip, int attach, double corr, std::vector<double>& out) {
            const int n = atom->count_attachments(end);
            for (int s = 0; s < n; ++s) {
                const int nb = atom->get_iat(end, s);
                if (nb == -1 || nb == skip)
                    continue;
                if (atom->get_tclass(nb) == attach)
                    out.push_back(corr);
            }
        };
        for (int j = 0; j < t->get_nelecti(); ++j) {
            if (t->get_ibond(j) != bnum)
                continue;
            collect(e1, e2, t->get_iattach(j), t->get_icorr(j), l1);
            if (ca == cb)
                collect(e2, e1, t->get_iattach(j), t->get_icorr(j), l1);
        }
        for (int j = 0; j < t->get_nelectj(); ++j)
            if (t->get_jbond(j) == bnum)
                collect(e2, e1, t->get_jattach(j), t->get_jcorr(j), l2);
        double delta = 0.0;
        double f = 1.0;
        for (double c : l1) {
            delta += c * f;
            f *= 0.62;
        }
        for (double c : l2) {
            delta += c * f;
            f *= 0.62;
        }
        bl[k] += delta;
        if (log.ok())
            log << "Electronegativity Correction:: atoms " << e1 + 1 << " " << e2 + 1
                << " Correction: " << bl[k] << " " << delta << "\n";
        if (std::fabs(delta) > 0.001 && (bnum == 1005 || bnum == 5022 || bnum == 5056))
            bk[k] += deltaks(delta, bl[k] - delta);
    }
}
