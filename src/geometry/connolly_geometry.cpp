// Vector geometry of the analytical surface: products, norms, oriented
// angles, circle-plane crossings, points on a sphere and the point-in-cycle
// test on an atom sphere.

#include "geometry/connolly.h"

#include <algorithm>
#include <cmath>

void Connolly::vnorm(const double* x, double* xn)
{
    // A zero vector stays zero.
    const double l = anorm(x);
    for (int m = 0; m < 3; ++m)
        xn[m] = l > 0.0 ? x[m] / l : 0.0;
}

double Connolly::vecang(const double* first, const double* second, const double* axis,
                        double hand)
{
    const double len = anorm(first) * anorm(second);
    double dt = cdot(first, second);
    if (len != 0.0)
        dt /= len;
    dt = std::clamp(dt, -1.0, 1.0);
    const double angle = std::acos(dt);
    if (triple(first, second, axis) * hand < 0.0)
        return 6.2831853 - angle;
    return angle;
}

void Connolly::cirpln(const double* circen, double cirrad, const double* cirvec,
                      const double* plncen, const double* plnvec, int* cinsp, int* cintp,
                      double* xpnt1, double* xpnt2)
{
    double d[3];
    for (int m = 0; m < 3; ++m)
        d[m] = plncen[m] - circen[m];
    const double dcp = cdot(d, plnvec);
    *cinsp = dcp > 0.0 ? 1 : 0;
    *cintp = 0;
    double vect1[3], uvect1[3], vect2[3], uvect2[3];
    vcross(plnvec, cirvec, vect1);
    if (!(anorm(vect1) > 0.0))
        return;
    vnorm(vect1, uvect1);
    vcross(cirvec, uvect1, vect2);
    if (!(anorm(vect2) > 0.0))
        return;
    vnorm(vect2, uvect2);
    const double dir = cdot(uvect2, plnvec);
    if (dir == 0.0)
        return;
    const double ratio = dcp / dir;
    if (std::fabs(ratio) > cirrad)
        return;
    const double rlen = std::sqrt(std::max(0.0, cirrad * cirrad - ratio * ratio));
    for (int m = 0; m < 3; ++m) {
        const double pnt1 = circen[m] + ratio * uvect2[m];
        xpnt1[m] = pnt1 - rlen * uvect1[m];
        xpnt2[m] = pnt1 + rlen * uvect1[m];
    }
    *cintp = 1;
}

void Connolly::gendot(int* ndots, double (*dots)[3], double radius, double xcen, double ycen,
                      double zcen)
{
    const int want = *ndots;
    const int nequat = int(std::sqrt(3.14159265 * want));
    const int nvert = std::max(1, int(0.5 * nequat));
    int made = 0;
    for (int i = 0; i <= nvert && made < want; ++i) {
        const double fi = 3.14159265 * i / nvert;
        const double z = std::cos(fi);
        const double xy = std::sin(fi);
        const int nhoriz = std::max(1, int(nequat * xy));
        for (int j = 0; j < nhoriz && made < want; ++j) {
            const double fj = 6.2831853 * j / nhoriz;
            dots[made][0] = std::cos(fj) * xy * radius + xcen;
            dots[made][1] = std::sin(fj) * xy * radius + ycen;
            dots[made][2] = z * radius + zcen;
            ++made;
        }
    }
    *ndots = made;
}

int Connolly::ptincy(const double* pnt, const double* unvect, int icy) const
{
    const std::vector<int>& cy = cyep[icy];
    int iatom = -1;
    for (int iep : cy) {
        const int ic = epc[iep];
        iatom = ca[ic];
        const int it = ct[ic];
        const int iaoth = ta[it][0] == iatom ? ta[it][1] : ta[it][0];
        double acvect[3], cpvect[3];
        for (int m = 0; m < 3; ++m) {
            acvect[m] = a[iaoth][m] - a[iatom][m];
            cpvect[m] = pnt[m] - c[ic][m];
        }
        if (cdot(acvect, cpvect) >= 0.0)
            return 0;
    }
    if (cy.size() <= 2)
        return 1;
    std::vector<P3> spv(cy.size(), P3{0, 0, 0});
    int nedge = 0, failed = 0;
    projct(pnt, unvect, icy, iatom, spv, &nedge, &failed);
    if (failed)
        return 1;
    std::vector<P3> epu(nedge);
    epuclc(reinterpret_cast<const double(*)[3]>(spv.data()), nedge,
           reinterpret_cast<double(*)[3]>(epu.data()));
    return rotang(reinterpret_cast<const double(*)[3]>(epu.data()), nedge, unvect) > 0.0 ? 1 : 0;
}

void Connolly::projct(const double* pnt, const double* unvect, int icy, int ia,
                      std::vector<P3>& spv, int* nedge, int* fail) const
{
    *fail = 0;
    const std::vector<int>& cy = cyep[icy];
    *nedge = int(cy.size());
    for (int ke = 0; ke < *nedge; ++ke) {
        const int iv = epv[cy[ke]][0];
        if (iv < 0)
            continue;
        double polev[3];
        for (int m = 0; m < 3; ++m)
            polev[m] = v[iv][m] - pnt[m];
        const double dt = cdot(polev, unvect);
        if (std::fabs(dt) < 0.01) {
            *fail = 1;
            return;
        }
        const double f = 2.0 * ar[ia] / dt;
        if (f < 1.0) {
            *fail = 1;
            return;
        }
        for (int m = 0; m < 3; ++m)
            spv[ke][m] = pnt[m] + f * polev[m];
    }
}

void Connolly::epuclc(const double (*spv)[3], int nedge, double (*epu)[3])
{
    for (int ke = 0; ke < nedge; ++ke) {
        const int next = ke + 1 < nedge ? ke + 1 : 0;
        double d[3];
        for (int m = 0; m < 3; ++m)
            d[m] = spv[next][m] - spv[ke][m];
        const double l = anorm(d);
        for (int m = 0; m < 3; ++m)
            epu[ke][m] = l > 0.0 ? d[m] / l : 0.0;
    }
    for (int ke = 0; ke < nedge; ++ke) {
        if (anorm(epu[ke]) > 0.0)
            continue;
        const int prev = ke > 0 ? ke - 1 : nedge - 1;
        for (int m = 0; m < 3; ++m)
            epu[ke][m] = epu[prev][m];
    }
}

double Connolly::rotang(const double (*epu)[3], int nedge, const double* unvect)
{
    double totang = 0.0;
    for (int k = 0; k < nedge; ++k) {
        const int next = k + 1 < nedge ? k + 1 : 0;
        const double dt = std::clamp(cdot(epu[k], epu[next]), -1.0, 1.0);
        double angle = std::acos(dt);
        double cr[3];
        vcross(epu[k], epu[next], cr);
        if (cdot(cr, unvect) > 0.0)
            angle = -angle;
        totang += angle;
    }
    return totang;
}
