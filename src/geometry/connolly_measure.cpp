// Measurement of the analytical surface: face areas and volumes, the
// polyhedron through the atom centres, and the corrections for probe spheres
// that reach into each other.

#include "geometry/connolly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

double clamp1(double x) { return std::clamp(x, -1.0, 1.0); }

// Points hashed into cubic cells of a given width.
struct PointCells {
    double width = 1.0;
    std::unordered_map<std::int64_t, std::vector<int>> cells;

    static std::int64_t key(std::int64_t i, std::int64_t j, std::int64_t k)
    {
        const std::int64_t off = std::int64_t(1) << 20;
        return ((i + off) << 42) | ((j + off) << 21) | (k + off);
    }
    void cell(const double* x, std::int64_t* ijk) const
    {
        for (int m = 0; m < 3; ++m)
            ijk[m] = std::int64_t(std::floor(x[m] / width));
    }
    void add(const double* x, int id)
    {
        std::int64_t c[3];
        cell(x, c);
        cells[key(c[0], c[1], c[2])].push_back(id);
    }
    // Every id in the 27 cells around x.
    template <typename F>
    void around(const double* x, F&& f) const
    {
        std::int64_t c[3];
        cell(x, c);
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                for (int dk = -1; dk <= 1; ++dk) {
                    auto it = cells.find(key(c[0] + di, c[1] + dj, c[2] + dk));
                    if (it != cells.end())
                        for (int id : it->second)
                            f(id);
                }
    }
};

}  // namespace

void Connolly::vam(double* volume, double* area)
{
    stats.tori = nt;
    stats.probes = np;
    stats.saddle_faces = nfs;
    stats.convex_faces = nfp;
    stats.cycles = ncy;
    double hedron = 0.0;
    for (int ifn = 0; ifn < nfn; ++ifn) {
        double prism = 0.0;
        measpm(ifn, &prism);
        hedron += prism;
    }
    double totap = 0.0, totvp = 0.0;
    for (int ifp = 0; ifp < nfp; ++ifp) {
        double ap = 0.0, vp_ = 0.0;
        measfp(ifp, &ap, &vp_);
        totap += ap;
        totvp += vp_;
    }
    std::vector<int> enfs(nen, -1);
    double totas = 0.0, totvs = 0.0, totasp = 0.0, totvsp = 0.0;
    for (int ifs = 0; ifs < nfs; ++ifs) {
        for (int k = 0; k < 2; ++k)
            if (fsen[ifs][k] >= 0)
                enfs[fsen[ifs][k]] = ifs;
        double as = 0.0, vs = 0.0, asp = 0.0, vsp = 0.0;
        measfs(ifs, &as, &vs, &asp, &vsp);
        totas += as;
        totvs += vs;
        totasp += asp;
        totvsp += vsp;
    }
    double totan = 0.0, totvn = 0.0;
    for (int ifn = 0; ifn < nfn; ++ifn) {
        double an = 0.0, vn = 0.0;
        measfn(ifn, &an, &vn);
        totan += an;
        totvn += vn;
    }
    // Every concave edge bounds a saddle face on a closed surface.
    for (int ien = 0; ien < nen; ++ien)
        if (enfs[ien] < 0)
            fail();
    double alenst = 0.0, vlenst = 0.0;
    if (pr > 0.0 && !broken && !overlaps(enfs, &alenst, &vlenst))
        fail();
    // Where two probe spheres overlap, the reentrant faces measured whole run
    // on into the other probe: the area inside it comes off, and the faces,
    // cut back to where the spheres meet, enclose the lens of the two probe
    // spheres as well, which the cones of the whole faces left out.
    *area = totap + totas + totan - totasp - alenst;
    *volume = totvp + totvs + totvn + hedron - totvsp + vlenst;
}

void Connolly::measpm(int ifn, double* prism) const
{
    double ac[3][3];
    for (int ke = 0; ke < 3; ++ke) {
        const int ia = va[env[fnen[ifn][ke]][0]];
        for (int m = 0; m < 3; ++m)
            ac[ke][m] = a[ia][m];
    }
    const double height = (ac[0][2] + ac[1][2] + ac[2][2]) / 3.0;
    double v1[3], v2[3], nrm[3];
    for (int m = 0; m < 3; ++m) {
        v1[m] = ac[1][m] - ac[0][m];
        v2[m] = ac[2][m] - ac[0][m];
    }
    vcross(v1, v2, nrm);
    *prism = nrm[2] * height / 2.0;
}

void Connolly::measfp(int ifp, double* areap, double* volp) const
{
    const int ia = fpa[ifp];
    const int ncycle = int(fpcy[ifp].size());
    const int ieuler = ncycle > 0 ? 2 - ncycle : 2;
    double pcurve = 0.0, gcurve = 0.0;
    std::vector<P3> radial, tan0, tan1;
    for (int icy : fpcy[ifp]) {
        const std::vector<int>& cy = cyep[icy];
        const int nedge = int(cy.size());
        radial.assign(nedge, P3{0, 0, 0});
        tan0.assign(nedge, P3{0, 0, 0});
        tan1.assign(nedge, P3{0, 0, 0});
        for (int ke = 0; ke < nedge; ++ke) {
            const int iep = cy[ke];
            const int ic = epc[iep];
            const int it = ct[ic];
            const int ia2 = ta[it][0] == ia ? ta[it][1] : ta[it][0];
            double acvect[3], aavect[3], d[3];
            for (int m = 0; m < 3; ++m) {
                acvect[m] = c[ic][m] - a[ia][m];
                d[m] = a[ia2][m] - a[ia][m];
            }
            vnorm(d, aavect);
            // The edge's geodesic curvature times its length, cr * angle * geo
            // with geo = -(acvect . aavect) / (ar * cr), written without the
            // division so that a circle of radius 0 (touching spheres) works.
            const double gfac = -cdot(acvect, aavect) / ar[ia];
            double angle = 6.2831853;
            const int iv1 = epv[iep][0], iv2 = epv[iep][1];
            if (iv1 >= 0 && iv2 >= 0) {
                double vect1[3], vect2[3], rv[3], tv[3];
                for (int m = 0; m < 3; ++m) {
                    vect1[m] = v[iv1][m] - c[ic][m];
                    vect2[m] = v[iv2][m] - c[ic][m];
                    rv[m] = v[iv1][m] - a[ia][m];
                }
                vnorm(rv, radial[ke].data());
                vcross(vect1, aavect, tv);
                vnorm(tv, tan0[ke].data());
                vcross(vect2, aavect, tv);
                vnorm(tv, tan1[ke].data());
                angle = vecang(vect1, vect2, aavect, -1.0);
            }
            gcurve += angle * gfac;
            if (nedge != 1 && ke > 0)
                pcurve += vecang(tan1[ke - 1].data(), tan0[ke].data(), radial[ke].data(), 1.0);
        }
        if (nedge > 1)
            pcurve += vecang(tan1[nedge - 1].data(), tan0[0].data(), radial[0].data(), 1.0);
    }
    const double gauss = 6.2831853 * ieuler - pcurve - gcurve;
    *areap = ar[ia] * ar[ia] * gauss;
    *volp = *areap * ar[ia] / 3.0;
}

void Connolly::measfs(int ifs, double* areas, double* vols, double* areasp, double* volsp) const
{
    const int iep = fsep[ifs][0];
    const int ic = epc[iep];
    const int it = ct[ic];
    const int ia1 = ta[it][0], ia2 = ta[it][1];
    double d12[3], aavect[3];
    for (int m = 0; m < 3; ++m)
        d12[m] = a[ia2][m] - a[ia1][m];
    vnorm(d12, aavect);
    double phi = 6.2831853;
    const int iv1 = epv[iep][0], iv2 = epv[iep][1];
    if (iv1 >= 0 && iv2 >= 0) {
        double vect1[3], vect2[3];
        for (int m = 0; m < 3; ++m) {
            vect1[m] = v[iv1][m] - c[ic][m];
            vect2[m] = v[iv2][m] - c[ic][m];
        }
        phi = vecang(vect1, vect2, aavect, 1.0);
    }
    double w1v[3], w2v[3];
    for (int m = 0; m < 3; ++m) {
        w1v[m] = a[ia1][m] - t[it][m];
        w2v[m] = a[ia2][m] - t[it][m];
    }
    const double d1 = -cdot(w1v, aavect);
    const double d2 = cdot(w2v, aavect);
    const double rt = tr[it];
    const double theta1 = std::atan2(d1, rt);
    const double theta2 = std::atan2(d2, rt);
    const bool cusp = rt < pr && theta1 > 0.0 && theta2 > 0.0;
    const double thetaq = cusp ? std::acos(clamp1(rt / pr)) : 0.0;
    const double s1 = std::sin(theta1), s2 = std::sin(theta2);
    const double c1 = std::cos(theta1), c2 = std::cos(theta2);
    *areas = phi * (rt * pr * (theta1 + theta2) - pr * pr * (s1 + s2));
    *areasp = 0.0;
    *volsp = 0.0;

    const int ic2 = epc[fsep[ifs][0]];
    const int ic1 = epc[fsep[ifs][1]];
    double cv1[3], cv2[3];
    for (int m = 0; m < 3; ++m) {
        cv1[m] = c[ic1][m] - a[ia1][m];
        cv2[m] = c[ic2][m] - a[ia2][m];
    }
    const double w1 = cdot(cv1, aavect);
    const double w2 = -cdot(cv2, aavect);
    const double cone1 = phi * w1 * cr[ic1] * cr[ic1] / 6.0;
    const double cone2 = phi * w2 * cr[ic2] * cr[ic2] / 6.0;
    const double term1 = rt * rt * pr * (s1 + s2);
    const double term2 = rt * pr * pr * (s1 * c1 + theta1 + s2 * c2 + theta2);
    const double term3 =
        (pr * pr * pr / 3.0) * (s1 * c1 * c1 + 2.0 * s1 + s2 * c2 * c2 + 2.0 * s2);
    *vols = (phi / 2.0) * (term1 - term2 + term3) + cone1 + cone2;
    if (cusp) {
        const double sq = std::sin(thetaq), cq = std::cos(thetaq);
        *areasp = 2.0 * phi * (rt * pr * thetaq - pr * pr * sq);
        const double q1 = rt * rt * pr * sq;
        const double q2 = rt * pr * pr * (sq * cq + thetaq);
        const double q3 = (pr * pr * pr / 3.0) * (sq * cq * cq + 2.0 * sq);
        *volsp = phi * (q1 - q2 + q3);
    }
}

void Connolly::measfn(int ifn, double* arean, double* voln) const
{
    double pvv[3][3], pav[3][3];
    for (int ke = 0; ke < 3; ++ke) {
        const int iv = env[fnen[ifn][ke]][0];
        const int ia = va[iv];
        const int ip = vp[iv];
        for (int m = 0; m < 3; ++m) {
            pvv[ke][m] = v[iv][m] - p[ip][m];
            pav[ke][m] = a[ia][m] - p[ip][m];
        }
        if (pr > 0.0)
            vnorm(pvv[ke], pvv[ke]);
    }
    *arean = 0.0;
    if (pr > 0.0) {
        double planev[3][3];
        for (int ke = 0; ke < 3; ++ke) {
            double cr3[3];
            vcross(pvv[ke], pvv[(ke + 1) % 3], cr3);
            vnorm(cr3, planev[ke]);
        }
        double angle[3];
        for (int ke = 0; ke < 3; ++ke)
            angle[ke] = vecang(planev[(ke + 2) % 3], planev[ke], pvv[ke], -1.0);
        *arean = pr * pr * (6.2831853 - angle[0] - angle[1] - angle[2]);
    }
    *voln = -triple(pav[0], pav[1], pav[2]) / 6.0 - pr * *arean / 3.0;
}

double Connolly::depth(int ip, double* alt) const
{
    const int ia1 = pa[ip][0], ia2 = pa[ip][1], ia3 = pa[ip][2];
    double v1[3], v2[3], cr3[3], d[3];
    for (int m = 0; m < 3; ++m) {
        v1[m] = a[ia1][m] - a[ia3][m];
        v2[m] = a[ia2][m] - a[ia3][m];
        d[m] = p[ip][m] - a[ia3][m];
    }
    vcross(v1, v2, cr3);
    vnorm(cr3, alt);
    return cdot(alt, d);
}

bool Connolly::overlaps(const std::vector<int>& enfs, double* alenst, double* vlenst)
{
    *alenst = 0.0;
    *vlenst = 0.0;
    if (!(pr > 0.0) || nfn == 0)
        return true;
    const double pi = 3.14159265;
    const double pr2 = pr * pr;

    // Points on the probe sphere.
    std::vector<std::array<double, 3>> dots(1000);
    int ndots = 1000;
    gendot(&ndots, reinterpret_cast<double(*)[3]>(dots.data()), pr, 0.0, 0.0, 0.0);
    const double dota = 12.5663706 * pr2 / ndots;

    // Per-face data.
    std::vector<P3> fncen(nfn);
    std::vector<double> depths(nfn);
    std::vector<std::array<int, 3>> fnt(nfn), fntrev(nfn), nspt(nfn, {0, 0, 0});
    std::vector<std::array<P3, 3>> fnvect(nfn);
    std::vector<int> nlap(nfn, 0);
    std::vector<double> cora(nfn, 0.0), corv(nfn, 0.0);
    std::vector<char> badav(nfn, 0), badt(nfn, 0);
    PointCells cells;
    cells.width = 2.0 * pr;
    for (int ifn = 0; ifn < nfn; ++ifn) {
        const int iv0 = env[fnen[ifn][0]][0];
        const int ip = vp[iv0];
        double alt[3];
        depths[ifn] = depth(ip, alt);
        fncen[ifn] = p[ip];
        P3 vects[3];
        for (int ke = 0; ke < 3; ++ke) {
            const int ien = fnen[ifn][ke];
            const int ifs = enfs[ien];
            if (ifs < 0)
                return false;
            const int it = ct[epc[fsep[ifs][0]]];
            fnt[ifn][ke] = it;
            fntrev[ifn][ke] = ta[it][0] != va[env[ien][0]] ? 1 : 0;
            for (int m = 0; m < 3; ++m)
                vects[ke][m] = v[env[ien][0]][m] - fncen[ifn][m];
        }
        for (int ke = 0; ke < 3; ++ke) {
            double cr3[3];
            vcross(vects[ke].data(), vects[(ke + 1) % 3].data(), cr3);
            vnorm(cr3, fnvect[ifn][ke].data());
        }
        cells.add(fncen[ifn].data(), ifn);
    }

    auto on_arc = [&](const double* x, int f1, int k1, int f2, int k2) {
        const int ien1 = fnen[f1][k1], ien2 = fnen[f2][k2];
        double e1[3], e2[3], g1[3], g2[3], x1[3], x2[3];
        for (int m = 0; m < 3; ++m) {
            e1[m] = v[env[ien1][0]][m] - fncen[f1][m];
            e2[m] = v[env[ien1][1]][m] - fncen[f1][m];
            g1[m] = v[env[ien2][0]][m] - fncen[f2][m];
            g2[m] = v[env[ien2][1]][m] - fncen[f2][m];
            x1[m] = x[m] - fncen[f1][m];
            x2[m] = x[m] - fncen[f2][m];
        }
        return triple(e1, x1, fnvect[f1][k1].data()) >= 0.0 &&
               triple(x1, e2, fnvect[f1][k1].data()) >= 0.0 &&
               triple(g1, x2, fnvect[f2][k2].data()) >= 0.0 &&
               triple(x2, g2, fnvect[f2][k2].data()) >= 0.0;
    };

    // Whether the circle where the plane of edge k1 cuts the probe sphere of
    // face f1 meets the plane of edge k2 of face f2 at a point on both arcs.
    auto edges_cross = [&](int f1, int k1, int f2, int k2) {
        int cinsp = 0, cintp = 0;
        double x1[3], x2[3];
        cirpln(fncen[f1].data(), pr, fnvect[f1][k1].data(), fncen[f2].data(),
               fnvect[f2][k2].data(), &cinsp, &cintp, x1, x2);
        return cintp && (on_arc(x1, f1, k1, f2, k2) || on_arc(x2, f1, k1, f2, k2));
    };

    // Where the circle of the probe spheres' intersection stands against the
    // three edge planes of face f: inside all of them, crossing any.
    auto lens_against = [&](int f, const double* ppm, double rm, const double* upp, bool* all,
                            bool* any, bool* cross) {
        *all = true;
        *any = false;
        for (int ke = 0; ke < 3; ++ke) {
            int cinsp = 0, cintp = 0;
            double xa[3], xb[3];
            cirpln(ppm, rm, upp, fncen[f].data(), fnvect[f][ke].data(), &cinsp, &cintp, xa, xb);
            cross[ke] = cintp != 0;
            if (!cinsp)
                *all = false;
            if (cintp)
                *any = true;
        }
    };

    // Pairs of faces whose probe spheres overlap, each pair once.
    std::vector<int> partners;
    for (int ifn = 0; ifn < nfn; ++ifn) {
        partners.clear();
        cells.around(fncen[ifn].data(), [&](int jfn) {
            if (jfn > ifn)
                partners.push_back(jfn);
        });
        std::sort(partners.begin(), partners.end());
        for (int jfn : partners) {
            if (dist2(fncen[ifn].data(), fncen[jfn].data()) > 4.0 * pr2)
                continue;
            if (depths[ifn] > pr && depths[jfn] > pr)
                continue;
            double upp[3], ppm[3];
            for (int m = 0; m < 3; ++m)
                upp[m] = fncen[jfn][m] - fncen[ifn][m];
            const double dpp = anorm(upp);
            if (!(dpp > 0.0))
                continue;
            for (int m = 0; m < 3; ++m) {
                ppm[m] = 0.5 * (fncen[ifn][m] + fncen[jfn][m]);
                upp[m] /= dpp;
            }
            const double rm = std::sqrt(std::max(0.0, pr2 - 0.25 * dpp * dpp));
            const double rho = std::asin(clamp1(dpp / (2.0 * pr)));

            bool alli = true, anyi = false, spindl = false, crossi[3];
            int ispind[3] = {-1, -1, -1}, ispnd2[3] = {-1, -1, -1};
            double thetaq[3] = {0, 0, 0}, sigmaq[3] = {0, 0, 0}, tau[3] = {0, 0, 0};
            lens_against(ifn, ppm, rm, upp, &alli, &anyi, crossi);
            for (int ke = 0; ke < 3; ++ke) {
                if (!crossi[ke])
                    continue;
                const int it = fnt[ifn][ke];
                if (tr[it] > pr)
                    continue;
                for (int ke2 = 0; ke2 < 3; ++ke2) {
                    if (fnt[jfn][ke2] != it)
                        continue;
                    ispind[ke] = it;
                    nspt[ifn][ke] += 1;
                    ispnd2[ke2] = it;
                    nspt[jfn][ke2] += 1;
                    spindl = true;
                }
                if (ispind[ke] < 0)
                    continue;
                thetaq[ke] = std::acos(clamp1(tr[it] / pr));
                const double stq = std::sin(thetaq[ke]);
                double uij[3], qij[3], umq[3], upq[3], cr3[3], uc[3], uq[3];
                for (int m = 0; m < 3; ++m)
                    uij[m] = fntrev[ifn][ke] ? -tax[it][m] : tax[it][m];
                for (int m = 0; m < 3; ++m) {
                    qij[m] = t[it][m] - stq * pr * uij[m];
                    umq[m] = (qij[m] - ppm[m]) / rm;
                    upq[m] = (qij[m] - fncen[ifn][m]) / pr;
                }
                vcross(uij, upp, cr3);
                sigmaq[ke] = std::acos(clamp1(cdot(umq, cr3)));
                vcross(upq, fnvect[ifn][ke].data(), cr3);
                vnorm(cr3, uc);
                vcross(upp, upq, cr3);
                vnorm(cr3, uq);
                tau[ke] = pi - std::acos(clamp1(cdot(uc, uq)));
            }
            bool allj = true, anyj = false, crossj[3];
            lens_against(jfn, ppm, rm, upp, &allj, &anyj, crossj);
            const bool case1 = alli && allj && !anyi && !anyj;
            const bool case2 = anyi && anyj && spindl;
            if (!case1 && !case2)
                continue;
            nlap[ifn] += 1;
            nlap[jfn] += 1;
            ++stats.lens_pairs;

            for (int ke = 0; ke < 3; ++ke)
                for (int ke2 = 0; ke2 < 3; ++ke2) {
                    if (ispind[ke] == ispnd2[ke2])
                        continue;
                    if (ispind[ke] >= 0 && edges_cross(ifn, ke, jfn, ke2))
                        badav[ifn] = 1;
                    if (ispnd2[ke2] >= 0 && edges_cross(jfn, ke2, ifn, ke))
                        badav[jfn] = 1;
                }

            double sumlam = 0.0, sumsig = 0.0, sumsc = 0.0;
            for (int ke = 0; ke < 3; ++ke) {
                if (ispind[ke] < 0)
                    continue;
                sumlam += pi - tau[ke];
                sumsig += sigmaq[ke] - pi;
                sumsc += std::sin(sigmaq[ke]) * std::cos(sigmaq[ke]);
            }
            const double alens = 2.0 * pr2 * (pi - sumlam - std::sin(rho) * (pi + sumsig));
            const double vint = alens * pr / 3.0;
            const double vcone = pr * rm * rm * std::sin(rho) * (pi + sumsig) / 3.0;
            const double vpyr = pr * rm * rm * std::sin(rho) * sumsc / 3.0;
            const double vlens = vint - vcone + vpyr;
            cora[ifn] += alens;
            cora[jfn] += alens;
            corv[ifn] += vlens;
            corv[jfn] += vlens;
        }
    }
    for (int ifn = 0; ifn < nfn; ++ifn)
        for (int ke = 0; ke < 3; ++ke)
            if (nspt[ifn][ke] > 1)
                badt[ifn] = 1;

    // Numerical check of every face that overlaps another.
    double dotv[20];
    std::vector<int> ifnop;
    std::vector<char> ate;
    for (int ifn = 0; ifn < nfn; ++ifn) {
        if (nlap[ifn] <= 0)
            continue;
        ++stats.numerical_faces;
        ifnop.clear();
        cells.around(fncen[ifn].data(), [&](int jfn) {
            if (jfn != ifn && dist2(fncen[ifn].data(), fncen[jfn].data()) <= 4.0 * pr2 &&
                depths[jfn] <= pr)
                ifnop.push_back(jfn);
        });
        std::sort(ifnop.begin(), ifnop.end());
        double areado = 0.0, voldo = 0.0;
        for (int isc = 0; isc < 20; ++isc)
            dotv[isc] = pr * dota * (isc + 0.5) * (isc + 0.5) * 0.05 * 0.05 * 0.05;
        ate.assign(ifnop.size(), 0);
        int neatmx = 0;
        const double* cen = fncen[ifn].data();
        for (int id = 0; id < ndots; ++id) {
            const double* d = dots[id].data();
            bool out = false;
            for (int ke = 0; ke < 3; ++ke)
                if (cdot(d, fnvect[ifn][ke].data()) > 0.0)
                    out = true;
            if (out)
                continue;
            double pt[3];
            for (int m = 0; m < 3; ++m)
                pt[m] = cen[m] + d[m];
            for (int jfn : ifnop)
                if (dist2(pt, fncen[jfn].data()) < pr2) {
                    areado += dota;
                    break;
                }
            for (int isc = 0; isc < 20; ++isc) {
                const double f = (isc + 0.5) * 0.05;
                double s[3];
                for (int m = 0; m < 3; ++m)
                    s[m] = cen[m] + f * d[m];
                int neat = 0;
                for (size_t q = 0; q < ifnop.size(); ++q) {
                    const int jfn = ifnop[q];
                    if (!(dist2(s, fncen[jfn].data()) < pr2))
                        continue;
                    double sj[3];
                    for (int m = 0; m < 3; ++m)
                        sj[m] = s[m] - fncen[jfn][m];
                    bool incone = true;
                    for (int ke = 0; ke < 3; ++ke)
                        if (cdot(sj, fnvect[jfn][ke].data()) > 0.0)
                            incone = false;
                    if (!incone)
                        continue;
                    ++neat;
                    ate[q] = 1;
                }
                neatmx = std::max(neatmx, neat);
                if (neat > 0)
                    voldo += dotv[isc] * neat / (1.0 + neat);
            }
        }
        int nate = 0;
        for (char x : ate)
            nate += x ? 1 : 0;
        if (nate > nlap[ifn] || neatmx > 1 || badt[ifn]) {
            cora[ifn] = areado;
            corv[ifn] = voldo;
            ++stats.numerical_used;
        } else if (badav[ifn]) {
            corv[ifn] = voldo;
            ++stats.numerical_used;
        }
        *alenst += cora[ifn];
        *vlenst += corv[ifn];
    }
    return true;
}
