#pragma once
// The energy record of one calculation: the energy of every term, the Cartesian
// gradient of every term with their sum, the diagonal virial, and the Hessian
// rows of the one atom whose rows are being built.
//
// Atom k, coordinate j (0 x, 1 y, 2 z) sits at row k, column j of every
// gradient array and of the three Hessian-row arrays; as one flat coordinate it
// is 3k + j. Energies in kcal/mol, gradients in kcal/mol/A, second derivatives
// in kcal/mol/A^2.

#include <array>
#include <vector>

class Derivs {
public:
    using Row = std::array<double, 3>;
    using Rows = std::vector<Row>;

    explicit Derivs(int natom);

    // Sets total, the fifteen term energies and the virial to 0.
    void zero_energies();
    // Sets drb and every gradient array (detotal to degeom) to 0.
    void zero_gradient();
    // Sets the three Hessian-row arrays to 0 for every atom.
    void zero_hessian_rows();
    // total = the sum of the fifteen term energies, from estr in declared order.
    double get_total_energy();
    // detotal = the sum of the term gradients, in the order deb ... deimptor,
    // then degeom, then desolv.
    void compute_total_gradient();

    double total = 0.0;
    double estr = 0.0;      // bond stretching, with distance restraints
    double ebend = 0.0;     // angle bending, with angle restraints
    double estrbnd = 0.0;   // stretch-bend
    double e14 = 0.0;       // van der Waals of 1-4 pairs
    double evdw = 0.0;      // other van der Waals pairs, coordination bonds, high coordination
    double etor = 0.0;      // torsions, with torsion restraints
    double eu = 0.0;        // electrostatics of every kind
    double eopb = 0.0;      // out-of-plane bending, both forms
    double eangang = 0.0;   // angle-angle
    double estrtor = 0.0;   // stretch-torsion
    double ehbond = 0.0;    // hydrogen bonds
    double efix = 0.0;      // reserved; stays 0
    double eimptors = 0.0;  // improper torsions
    double esolv = 0.0;     // GB/SA solvation
    double egeom = 0.0;     // reserved; stays 0

    double virx = 0.0, viry = 0.0, virz = 0.0;

    Rows detotal;
    Rows deb, dea, destb, deopb, detor, de14, devdw, deqq, deaa, destor, dehb, deimptor, desolv,
        degeom;
    std::vector<double> drb;  // dE/d(Born radius) per atom, for the solvation chain rule

    // While the rows of atom i are built: hessx[k][j] = d2E / dx_i d(coordinate j of k);
    // hessy and hessz likewise for y_i and z_i.
    Rows hessx, hessy, hessz;

    int natom;

private:
    // The fifteen term gradients in the order compute_total_gradient adds them.
    std::array<Rows*, 14> term_gradients();
};
