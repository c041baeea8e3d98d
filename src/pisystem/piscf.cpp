/*
 * Formats SCF results as text on a log stream and computes a plane's normal from three consecutive
 * points. The report and the core-matrix writer both pass their matrices to write_rows, which sets
 * only the field width, so the number format is whatever the stream carries at that moment. No
 * state is kept here between calls.
 */
#include "pisystem/piscf.h"

#include <iomanip>

namespace pisys {

void write_rows(std::ostream& out, const Matrix& m, int n)
{
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            out << std::setw(9) << m[i][j];
        out << "\n";
    }
}

void write_scf_report(std::ostream& out, bool nonPlanar, int norb, const ScfEnergies& e,
                      const std::vector<double>& orbitalEnergies, const Matrix& orbitals,
                      const Matrix& fock, const Matrix& density)
{
    out << "\n" << (nonPlanar ? " SCF-MO for Non-Planar System " : " SCF-MO for Planar System ")
        << "\n";
    // fixed and setprecision stay in force on the stream, so these four decimals also reach the
    // matrices below. setw lasts for one item only and has to be repeated for each number.
    out << std::fixed << std::setprecision(4);
    out << "Total Energy       " << std::setw(12) << e.total << "\n";
    out << "Number of Orbitals " << norb << "\n";
    out << "Core Integrals     " << std::setw(12) << e.core << "\n";
    out << "Coulomb Repulsion  " << std::setw(12) << e.coulomb << "\n";
    out << "Exchange Repulsion " << std::setw(12) << e.exchange << "\n";
    out << "Nuclear Repulsion  " << std::setw(12) << e.nuclear << "\n";
    out << "\nOrbital Energies \n";
    for (int i = 0; i < norb; ++i)
        out << std::setw(9) << orbitalEnergies[i];
    out << "\n\n";
    out << "Molecular Orbitals \n";
    write_rows(out, orbitals, norb);
    out << "\n";
    out << "Fock Matrix \n";
    write_rows(out, fock, norb);
    out << "\n";
    out << "Density Matrix \n";
    write_rows(out, density, norb);
    out << "\n";
}

void write_core_matrices(std::ostream& out, int norb, const Matrix& hcore, const Matrix& gamma)
{
    out << "H-Core Matrix \n";
    write_rows(out, hcore, norb);
    out << "\n";
    out << "Gamma Matrix \n";
    write_rows(out, gamma, norb);
}

void plane_normal(const double* xr, const double* yr, const double* zr, int p, double* n)
{
    const double ux = xr[p + 1] - xr[p], uy = yr[p + 1] - yr[p], uz = zr[p + 1] - zr[p];
    const double vx = xr[p + 2] - xr[p], vy = yr[p + 2] - yr[p], vz = zr[p + 2] - zr[p];
    // Points (0,0,0), (1,0,0) and (0,1,0) give (0,0,1). Swapping the last two flips the sign, and
    // three points on one line give a zero vector, which a caller cannot normalise.
    n[0] = uy * vz - uz * vy;
    n[1] = uz * vx - ux * vz;
    n[2] = ux * vy - uy * vx;
}

}  // namespace pisys
