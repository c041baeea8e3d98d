// The DNA duplex: two strands docked as rigid bodies under restraints.

#include "builder/nucleic.h"
#include "builder/rigidmath.h"

#include "model/atom.h"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>

using namespace nucleic;
using Vec3 = Eigen::Vector3d;

// Maps an atom to its rigid body by comparing its molecule number with mol0 and mol1. Atoms of
// other molecules give -1, so the loops over a strand pass them by and the fit leaves their
// coordinates alone.
int NucBuilder::strand_of(int ia) const
{
    const int m = atom->get_molecule(ia);
    if (m == mol0)
        return 0;
    if (m == mol1)
        return 1;
    return -1;
}

bool NucBuilder::build_double(const QString& residues, int nucAngle, QString* why)
{
    const QString comp = complement(residues);
    // Entry k holds the code of residue k and that of its partner, in the order of the first
    // strand, whereas comp is already turned round to read 5' to 3'.
    std::vector<std::vector<int>> res_list;
    for (int k = 0; k < residues.size(); ++k) {
        const int code = letter_code(residues[k], DNA);
        const QString c = complement(QString(residues[k]));
        // A letter without a complement gives an empty string, so 'A' stands in here and c[0] is
        // not read from it.
        res_list.push_back({code, letter_code(c.isEmpty() ? QChar('A') : c[0], DNA)});
    }
    // Each strand needs a molecule number of its own before its atoms are added, because strand_of
    // tells the two apart by that number alone.
    atom->increment_molecule();
    mol0 = atom->get_nmolecule();
    build_one_strand(residues, DNA, nucAngle);
    atom->increment_molecule();
    mol1 = atom->get_nmolecule();
    // Taken between the two builds, so that the shift below moves the atoms of the second strand
    // and nothing stored before them.
    const int first1 = atom->get_natom();
    build_one_strand(comp, DNA, nucAngle);
    for (int i = first1; i < atom->get_natom(); ++i) {
        atom->set_x(i, atom->get_x(i) + 15.0);
        atom->set_y(i, atom->get_y(i) + 15.0);
        atom->set_z(i, atom->get_z(i) + 15.0);
    }
    return align_strands(static_cast<int>(res_list.size()), res_list, nucAngle, why);
}

bool NucBuilder::align_strands(int nresid, const std::vector<std::vector<int>>& res_list,
                               int nucAngle, QString* why)
{
    const int natom = atom->get_natom();
    // The phosphorus atoms are collected in store order, and the pairing below takes the k-th one
    // as belonging to residue k. They also serve as the origin for the atom offsets of the pair
    // tables.
    std::vector<int> p0, p1;
    for (int i = 0; i < natom; ++i) {
        if (atom->get_atomnum(i) != 15)
            continue;
        const int s = strand_of(i);
        if (s == 0)
            p0.push_back(i);
        else if (s == 1)
            p1.push_back(i);
    }
    // With a phosphorus missing or extra, p0[k] would no longer match residue k and the offsets
    // would point at wrong atoms, so the method stops before it touches any restraint or
    // coordinate.
    if (static_cast<int>(p0.size()) != nresid || static_cast<int>(p1.size()) != nresid ||
        static_cast<int>(res_list.size()) < nresid) {
        if (why)
            *why = QStringLiteral("The strands do not hold one phosphorus per residue "
                                  "(%1 residues, %2 and %3 phosphorus atoms): they are not paired.")
                       .arg(nresid)
                       .arg(p0.size())
                       .arg(p1.size());
        return false;
    }

    // Restraints.
    double ppTarget = 17.46;
    if (nucAngle == ALPHA)
        ppTarget = 17.78;
    else if (nucAngle == ZED)
        ppTarget = 13.2;
    ifxstr.clear();
    fixdis.clear();
    fixconst.clear();
    // One torsion slot per residue, filled in advance with a zero force constant. A residue
    // without a pair table keeps that zero, and egeom1 then skips its slot.
    nfixtor = nresid;
    ifxtor.assign(static_cast<size_t>(nresid), QUAD{0, 0, 0, 0});
    fixtor_angle.assign(static_cast<size_t>(nresid), 0.0);
    fixtor_const.assign(static_cast<size_t>(nresid), 0.0);
    // off0 and off1 count store rows from the phosphorus of the residue in the first and in the
    // second strand. A change in the row order of a built residue must be carried into these
    // tables.
    struct Hb {
        int off0, off1;
        double k;
    };
    struct Pair {
        Hb hb[3];
        int tor0, tor1;
        double torAngle, torConst;
    };
    // Each table is named after the residue in the first strand. A and T hold the same contacts
    // with the two offsets swapped: 29 to 26 for A is 26 to 29 for T. The same holds for G and C,
    // though listed in another order.
    static const Pair pairA = {{{29, 26, 100}, {25, 25, 100}, {27, 24, 100}}, 28, 26, 5.0, 1.0};
    static const Pair pairT = {{{26, 29, 100}, {25, 25, 100}, {24, 27, 100}}, 26, 28, 5.0, 1.0};
    static const Pair pairG = {{{30, 26, 380}, {32, 20, 100}, {29, 24, 100}}, 27, 24, 1.0, 2.5};
    static const Pair pairC = {{{24, 29, 100}, {20, 32, 100}, {26, 30, 100}}, 24, 27, 5.0, 1.0};
    for (int k = 0; k < nresid; ++k) {
        const int pk = p0[static_cast<size_t>(k)];
        // The strands run antiparallel, so the partner is counted from the far end: with four
        // residues, residue 0 pairs with phosphorus 3 of the second strand and residue 1 with
        // phosphorus 2.
        const int pk1 = p1[static_cast<size_t>(nresid - 1 - k)];
        ifxstr.push_back({pk, pk1});
        fixdis.push_back(ppTarget);
        fixconst.push_back(200.0);
        const Pair* pr = nullptr;
        switch (res_list[static_cast<size_t>(k)][0]) {
        case dA: pr = &pairA; break;
        case T: pr = &pairT; break;
        case dG: pr = &pairG; break;
        case dC: pr = &pairC; break;
        default: break;
        }
        // A residue code without a table still has its phosphorus-phosphorus restraint from above,
        // but gets no hydrogen bonds and no torsion.
        if (!pr)
            continue;
        for (const Hb& h : pr->hb) {
            ifxstr.push_back({pk + h.off0, pk1 + h.off1});
            // The 1.9 Å target is also what marks the restraint as a hydrogen bond: hbond_check
            // counts targets up to 2.0, so raising this above 2.0 would hide the bonds from it.
            fixdis.push_back(1.9);
            fixconst.push_back(h.k);
        }
        const int a = pk + pr->tor0, b = pk1 + pr->tor1;
        // The torsion is taken about the line from a to b, which crosses from one strand to the
        // other, with an outer atom from get_iat on each side. It therefore restrains how the two
        // bases are twisted against each other.
        ifxtor[static_cast<size_t>(k)] = QUAD{atom->get_iat(a, 0), a, b, atom->get_iat(b, 0)};
        fixtor_angle[static_cast<size_t>(k)] = pr->torAngle;
        fixtor_const[static_cast<size_t>(k)] = pr->torConst;
    }
    // Four restraints for each pair with a table: four such pairs give 16 distances, 12 of them
    // hydrogen bonds.
    nfixdis = static_cast<int>(ifxstr.size());

    // Rigid bodies.
    atom->save_coordinates(xrb, yrb, zrb);
    degeom.assign(static_cast<size_t>(natom), tripleF{0, 0, 0});
    orient_rigid();
    std::vector<double> xx(12);
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 6; ++j)
            xx[static_cast<size_t>(6 * s + j)] = rbc[j][s];
    // The fit from the strands' principal frames, then, while a base-pair
    // hydrogen bond stays open, from the second strand turned half round
    // about its axes and after that onto a grid of orientations: the
    // restraint energy has minima where the strands dock upside down or out
    // of register, and which one a start reaches depends on small details of
    // the frames. The lowest end is kept.
    auto objective = [this](std::vector<double>& v, std::vector<double>& g) {
        return watson1(v, g);
    };
    std::vector<double> g12(12);
    std::vector<double> best = xx;
    double f = 0.0;
    rigidmath::ocvm(12, best, &f, 0.1, objective);
    // Evaluating the end point again gives the energy to compare against and also sets the store
    // to it, which hbonds_open reads in the loop condition below.
    double fbest = watson1(best, g12);
    const double quarter = 0.5 * 3.14159265358979323846;
    // Stage 0 tries the three half-turn combinations of phi and psi, stage 1 the other 44 points
    // of the 4 by 3 by 4 grid. The bonds are tested only between stages, so a stage once begun
    // runs through all its starts.
    for (int stage = 0; stage < 2 && hbonds_open(); ++stage)
        for (int a = 0; a < 4; ++a)
            for (int b = -1; b <= 1; ++b)
                for (int c = 0; c < 4; ++c) {
                    const bool half = a % 2 == 0 && b == 0 && c % 2 == 0;
                    if ((a == 0 && b == 0 && c == 0) || half != (stage == 0))
                        continue;
                    // Each start is built from the original frames in xx, not from the best fit so
                    // far. Indices 9 to 11 are the second strand's Euler angles, stepped by 90, 45
                    // and 90 degrees.
                    std::vector<double> v = xx;
                    v[9] += a * quarter;
                    v[10] += b * 0.5 * quarter;
                    v[11] += c * quarter;
                    rigidmath::ocvm(12, v, &f, 0.1, objective);
                    const double e = watson1(v, g12);
                    // The small margin keeps the earlier result when two starts end in the same
                    // minimum and differ only by rounding.
                    if (e < fbest - 1e-9) {
                        fbest = e;
                        best = v;
                    }
                    watson1(best, g12);  // rbc and the store at the best so far
                }
    watson1(best, g12);
    rigid_xyz();

    // The fit may leave pairs apart: a base-pair hydrogen bond whose hydrogen
    // ends further than kPairedHBond from its acceptor is reported, and the
    // duplex is not called paired.
    int open = 0, bonds = 0;
    double worst = 0.0;
    hbond_check(&open, &bonds, &worst);
    if (open > 0) {
        if (why)
            *why = QStringLiteral("The strands could not be paired: %1 of the %2 base-pair "
                                  "hydrogen bonds end longer than %3 Å (the longest %4 Å). "
                                  "The duplex is left as fitted.")
                       .arg(open)
                       .arg(bonds)
                       .arg(kPairedHBond, 0, 'f', 1)
                       .arg(worst, 0, 'f', 2);
        return false;
    }
    return true;
}

// Distances come from the store, so the coordinates must be written back first, as watson1 does. A
// bond of exactly 2.7 Å is not open, one of 2.8 Å is. Without hydrogen-bond restraints all three
// results are zero.
void NucBuilder::hbond_check(int* open, int* bonds, double* worst) const
{
    *open = 0;
    *bonds = 0;
    *worst = 0.0;
    for (int i = 0; i < nfixdis; ++i) {
        if (fixdis[static_cast<size_t>(i)] > 2.0)
            continue;  // phosphorus-phosphorus
        ++*bonds;
        const double r = atom->distjm(ifxstr[static_cast<size_t>(i)].first,
                                      ifxstr[static_cast<size_t>(i)].second);
        *worst = std::max(*worst, r);
        *open += r > kPairedHBond;
    }
}

bool NucBuilder::hbonds_open() const
{
    int open = 0, bonds = 0;
    double worst = 0.0;
    hbond_check(&open, &bonds, &worst);
    return open > 0;
}

// Fills rbc for each strand from the stored coordinates: the centre of mass, then the Euler angles
// of the principal axes of inertia.
void NucBuilder::xyz_rigid()
{
    const int natom = atom->get_natom();
    for (int s = 0; s < 2; ++s) {
        Vec3 c = Vec3::Zero();
        double wt = 0.0;
        for (int i = 0; i < natom; ++i) {
            if (strand_of(i) != s)
                continue;
            c += atom->get_atomwt(i) * atom->get_coord(i);
            wt += atom->get_atomwt(i);
        }
        // A strand without atoms has no weight; the test avoids dividing zero by zero.
        if (wt > 0.0)
            c /= wt;
        double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
        for (int i = 0; i < natom; ++i) {
            if (strand_of(i) != s)
                continue;
            const double w = atom->get_atomwt(i);
            const Vec3 d = atom->get_coord(i) - c;
            xx += w * d.x() * d.x();
            xy += w * d.x() * d.y();
            xz += w * d.x() * d.z();
            yy += w * d.y() * d.y();
            yz += w * d.y() * d.z();
            zz += w * d.z() * d.z();
        }
        // The inertia tensor about the centre. For atoms lying along x only xx is nonzero, giving
        // the diagonal 0, xx, xx, so the long axis of a strand has the smallest moment.
        double a[3][3] = {{yy + zz, -xy, -xz}, {-xy, xx + zz, -yz}, {-xz, -yz, xx + yy}};
        double dm[3], v[3][3];
        jacobi(a, dm, v, rigidmath::kAxesJacobi);
        Vec3 axis[3];
        for (int r = 0; r < 3; ++r)
            axis[r] = Vec3(v[r][0], v[r][1], v[r][2]);
        // An eigenvector's sign is arbitrary, so it is fixed by the atoms. The axis flips at each
        // atom found on its negative side, which leaves the strand's last atom off the
        // perpendicular plane on the positive side.
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < natom; ++i)
                if (strand_of(i) == s && (atom->get_coord(i) - c).dot(axis[r]) < 0.0)
                    axis[r] = -axis[r];
        // Euler angles can describe only a proper rotation, so the third axis is reversed when the
        // three form a left-handed set.
        if (axis[0].dot(axis[1].cross(axis[2])) < 0.0)
            axis[2] = -axis[2];
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                m[r][col] = axis[col][r];
        double phi, theta, psi;
        rigidmath::roteuler(m, &phi, &theta, &psi);
        rbc[0][s] = c.x();
        rbc[1][s] = c.y();
        rbc[2][s] = c.z();
        rbc[3][s] = phi;
        rbc[4][s] = theta;
        rbc[5][s] = psi;
    }
}

void NucBuilder::orient_rigid()
{
    // Must come first, since the matrices below are made from the angles and centres it puts in
    // rbc.
    xyz_rigid();
    const int natom = atom->get_natom();
    for (int s = 0; s < 2; ++s) {
        double m[3][3];
        rigidmath::euler_matrix(rbc[3][s], rbc[4][s], rbc[5][s], m);
        const Vec3 c(rbc[0][s], rbc[1][s], rbc[2][s]);
        for (int i = 0; i < natom; ++i) {
            if (strand_of(i) != s)
                continue;
            const Vec3 d = atom->get_coord(i) - c;
            const size_t k = static_cast<size_t>(i);
            xrb[k] = m[0][0] * d.x() + m[0][1] * d.y() + m[0][2] * d.z() + c.x();
            yrb[k] = m[1][0] * d.x() + m[1][1] * d.y() + m[1][2] * d.z() + c.y();
            zrb[k] = m[2][0] * d.x() + m[2][1] * d.y() + m[2][2] * d.z() + c.z();
        }
    }
}

// Computes each position afresh from the fixed xrb, yrb and zrb and the current rbc, so rounding
// does not build up over the many evaluations of a fit.
void NucBuilder::rigid_xyz()
{
    const int natom = atom->get_natom();
    for (int s = 0; s < 2; ++s) {
        double m[3][3];
        rigidmath::euler_matrix(rbc[3][s], rbc[4][s], rbc[5][s], m);
        for (int i = 0; i < natom; ++i) {
            if (strand_of(i) != s)
                continue;
            const size_t k = static_cast<size_t>(i);
            const double x = xrb[k], y = yrb[k], z = zrb[k];
            atom->set_x(i, m[0][0] * x + m[0][1] * y + m[0][2] * z + rbc[0][s]);
            atom->set_y(i, m[1][0] * x + m[1][1] * y + m[1][2] * z + rbc[1][s]);
            atom->set_z(i, m[2][0] * x + m[2][1] * y + m[2][2] * z + rbc[2][s]);
        }
    }
}

// The objective of the fit: it returns the restraint energy and turns the atom gradients into
// twelve rigid-body ones. It also leaves rbc, the store and degeom at xx, so the last call decides
// where the strands stand.
double NucBuilder::watson1(std::vector<double>& xx, std::vector<double>& g)
{
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 6; ++j)
            rbc[j][s] = xx[static_cast<size_t>(6 * s + j)];
    rigid_xyz();
    const double e = ocvm_grad();
    g.assign(12, 0.0);
    const int natom = atom->get_natom();
    for (int s = 0; s < 2; ++s) {
        const Vec3 c(rbc[0][s], rbc[1][s], rbc[2][s]);
        Vec3 f = Vec3::Zero(), tau = Vec3::Zero();
        for (int i = 0; i < natom; ++i) {
            if (strand_of(i) != s)
                continue;
            const tripleF& d = degeom[static_cast<size_t>(i)];
            const Vec3 gi(d.ia, d.ib, d.ic);
            f += gi;
            // The torque is taken about the translation in rbc because rigid_xyz adds that after
            // rotating, which makes it the point the strand turns about.
            tau += (atom->get_coord(i) - c).cross(gi);
        }
        const double phi = rbc[3][s], theta = rbc[4][s];
        g[static_cast<size_t>(6 * s + 0)] = f.x();
        g[static_cast<size_t>(6 * s + 1)] = f.y();
        g[static_cast<size_t>(6 * s + 2)] = f.z();
        // Each angle's derivative is the torque along the axis which that angle turns about, so
        // these lines must agree with the convention of euler_matrix. With phi and theta zero they
        // reduce to tau.z, tau.y and tau.x.
        g[static_cast<size_t>(6 * s + 3)] = tau.z();
        g[static_cast<size_t>(6 * s + 4)] = -std::sin(phi) * tau.x() + std::cos(phi) * tau.y();
        g[static_cast<size_t>(6 * s + 5)] = std::cos(theta) * std::cos(phi) * tau.x() +
                                            std::cos(theta) * std::sin(phi) * tau.y() -
                                            std::sin(theta) * tau.z();
    }
    return e;
}

double NucBuilder::ocvm_grad()
{
    eg = 0.0;
    // egeom1 only adds to eg and degeom, so both must be cleared before each evaluation.
    for (tripleF& d : degeom)
        d = tripleF{0, 0, 0};
    egeom1();
    return eg;
}

void NucBuilder::egeom1()
{
    const int natom = atom->get_natom();
    if (static_cast<int>(degeom.size()) < natom)
        degeom.resize(static_cast<size_t>(natom), tripleF{0, 0, 0});
    auto add = [this](int ia, const Vec3& g) {
        tripleF& d = degeom[static_cast<size_t>(ia)];
        d.ia += g.x();
        d.ib += g.y();
        d.ic += g.z();
    };
    for (int i = 0; i < nfixdis; ++i) {
        const int it = ifxstr[static_cast<size_t>(i)].first;
        const int kt = ifxstr[static_cast<size_t>(i)].second;
        if (it < 0 || it >= natom) {
            return;
        }
        if (kt < 0 || kt >= natom) {
            return;
        }
        const Vec3 d = atom->get_coord(it) - atom->get_coord(kt);
        const double r = d.norm();
        const double dt = r - fixdis[static_cast<size_t>(i)];
        const double k = fixconst[static_cast<size_t>(i)];
        // A harmonic term without a factor of one half: a hydrogen bond at 2.9 Å against 1.9 with
        // constant 100 adds 100 to the energy and a gradient of 200 per Å.
        eg += k * dt * dt;
        // Below 0.1 Å the direction d / r is poorly defined, so the energy still counts but no
        // gradient is added.
        if (r >= 0.1) {
            const Vec3 g = (2.0 * k * dt / r) * d;
            add(it, g);
            add(kt, -g);
        }
    }
    for (int i = 0; i < nfixtor; ++i) {
        const QUAD& q = ifxtor[static_cast<size_t>(i)];
        const int idx[4] = {q.ia, q.ib, q.ic, q.id};
        bool bad = false;
        for (int v : idx)
            if (v < 0 || v >= natom)
                bad = true;
        if (bad) {
            continue;
        }
        const double kc = fixtor_const[static_cast<size_t>(i)];
        if (kc == 0.0)
            continue;
        const Vec3 a = atom->get_coord(q.ia), b = atom->get_coord(q.ib), c = atom->get_coord(q.ic),
                   d = atom->get_coord(q.id);
        const Vec3 ba = b - a, cb = c - b, dc = d - c;
        const Vec3 t = ba.cross(cb), u = cb.cross(dc);
        const double rt2 = t.squaredNorm(), ru2 = u.squaredNorm();
        const double rtru = std::sqrt(rt2 * ru2);
        // Zero when three neighbouring atoms lie on a line or two coincide. The torsion is then
        // undefined, and the divisions by rt2, ru2 and rcb below would fail.
        if (rtru == 0.0)
            continue;
        const double rcb = cb.norm();
        double cosine = t.dot(u) / rtru;
        // Rounding can push the cosine just past 1 in size, for which acos returns NaN.
        cosine = std::max(-1.0, std::min(1.0, cosine));
        double phi = 57.29577951308 * std::acos(cosine);
        // acos gives only 0 to 180 degrees; the triple product supplies the sense of the twist.
        if (cb.dot(t.cross(u)) < 0.0)
            phi = -phi;
        double dt = phi - fixtor_angle[static_cast<size_t>(i)];
        // Takes the shorter way round the circle: phi of -178 against a target of 5 gives -183,
        // which becomes 177.
        if (dt > 180.0)
            dt -= 360.0;
        else if (dt < -180.0)
            dt += 360.0;
        eg += kc * dt * dt;
        // Twice 57.29578: the 2 comes from the square, the rest converts from degrees, in which dt
        // is held, to the radians of the geometric derivatives.
        const double dedphi = 114.59155902616 * kc * dt;
        const Vec3 ca = c - a, db = d - b;
        const Vec3 dedt = (dedphi / (rt2 * rcb)) * t.cross(cb);
        const Vec3 dedu = (-dedphi / (ru2 * rcb)) * u.cross(cb);
        // The four contributions sum to zero, so a torsion restraint puts no net force on the
        // strands taken together.
        add(q.ia, dedt.cross(cb));
        add(q.ib, ca.cross(dedt) + dedu.cross(dc));
        add(q.ic, dedt.cross(ba) + db.cross(dedu));
        add(q.id, dedu.cross(cb));
    }
}
