#pragma once
// What the TKF and MM3 pi-SCF classes share: the links to the calculation's
// objects, the pi system found at construction (fragments, pi bonds, pi
// torsions, pi-orbital planes), the working copies of one fragment, the bond
// orders gathered over every fragment, the notes for the user and the log
// file the SCF reports are appended to. Each class adds its own atom record,
// integrals, SCF and parameter alteration.

#include "pisystem/pisetup.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

class Atom;
class Bonds;
class Torsions;
class Nonbond;
class Parameters;
class ForceField;

namespace pisys {

// One conjugated fragment with the results of its last SCF.
template <class PiAtom>
struct PiFrag {
    std::vector<PiAtom> atlist;
    double epi = 0.0;   // pi energy of the last SCF, kcal/mol
    double esig = 0.0;  // sigma-bond energy of the last SCF, hartree
    bool converged = true;
};

// The first n rows of m, n numbers a line in 9 places each.
void write_rows(std::ostream& out, const Matrix& m, int n);
// The energies of one SCF, hartree.
struct ScfEnergies {
    double total, core, coulomb, exchange, nuclear;
};
// The report of one SCF in the log: planar or non-planar pass, its energies,
// the orbital energies and the orbital, Fock and density matrices.
void write_scf_report(std::ostream& out, bool nonPlanar, int norb, const ScfEnergies& e,
                      const std::vector<double>& orbitalEnergies, const Matrix& orbitals,
                      const Matrix& fock, const Matrix& density);
// The core Hamiltonian and repulsion integral matrices in the log.
void write_core_matrices(std::ostream& out, int norb, const Matrix& hcore, const Matrix& gamma);
// The normal (u x v, not normalised) of the plane of points p, p + 1 and
// p + 2 of the rotated coordinates xr, yr, zr, with u = (p + 1) - p and
// v = (p + 2) - p.
void plane_normal(const double* xr, const double* yr, const double* zr, int p, double* n);

template <class PiAtom>
class PiScf {
public:
    using PIATOM = PiAtom;
    using PIBOND = PiBond;
    using PITOR = PiTor;
    using PIFRAG = PiFrag<PiAtom>;
    using Matrix = pisys::Matrix;

    PiScf(const PiScf&) = delete;
    PiScf& operator=(const PiScf&) = delete;

    Atom* atom;
    Bonds* bonds;
    Torsions* torsions;
    Nonbond* nonbond;
    Parameters* params;
    ForceField* ffield;

    static double overlap(int ita, int itb, double rang) { return pisys::overlap(ita, itb, rang); }

    int get_nfrag() const { return static_cast<int>(fraglist.size()); }
    double get_tepi(int i) const { return fraglist[i].epi; }
    double get_totsb(int i) const { return fraglist[i].esig; }
    // False when fragment i's last SCF stopped without converging (its pi
    // energy then rests on the last iteration's orbitals).
    bool get_converged(int i) const { return fraglist[i].converged; }

    // Messages for the user from construction and the last piseq (left out
    // atoms, dropped electrons, SCFs that did not converge); the driver
    // passes them on and clears them.
    std::vector<std::string> take_notes()
    {
        std::vector<std::string> r;
        r.swap(notes);
        return r;
    }

    // Read access for reports and tests.
    const std::vector<PIFRAG>& get_fraglist() const { return fraglist; }
    const std::vector<PIBOND>& get_bondlist() const { return bondlist; }
    const std::vector<PITOR>& get_torlist() const { return torlist; }
    const std::vector<std::array<int, 3>>& get_piperp() const { return piperp; }
    // Per pi bond (bondlist order), from the last piseq: the non-planar bond
    // order and the scaled planar term.
    const std::vector<double>& get_bond_orders() const { return all_pnpl; }
    const std::vector<double>& get_scaled_orders() const { return all_pbpl; }

    const std::string& get_logname() const { return logname; }
    void set_logname(const std::string& s) { logname = s; }

protected:
    // Finds the pi system (pivA is the field's torsion offset); `logname` is
    // the log file the SCF reports are appended to (the file hub's log file
    // name), empty for none.
    PiScf(Atom* a, Bonds* b, Torsions* t, Nonbond* nb, Parameters* p, ForceField* f,
          std::string logname, double pivA)
        : atom(a), bonds(b), torsions(t), nonbond(nb), params(p), ffield(f),
          logname(std::move(logname))
    {
        PiSystem sys;
        const bool built = build_system(atom, bonds, torsions, params, ffield, pivA, sys);
        notes = sys.notes;
        if (!built)
            return;
        fraglist = fragments_of<PIFRAG>(sys);
        bondlist = sys.bonds;
        torlist = sys.tors;
        piperp = sys.piperp;
    }
    ~PiScf() = default;

    // The log opened for appending; false (out not open) when there is none.
    bool open_log(std::ofstream& out) const
    {
        if (!logname.empty())
            out.open(logname, std::ios::app);
        return out.is_open();
    }
    // Fragment fi (from 0) has an odd number nfill of pi electrons: the note
    // for the user, also appended to the log.
    void note_odd_electrons(std::size_t fi)
    {
        const std::string m = "Pi fragment " + std::to_string(fi + 1) +
                              " has an odd number of pi electrons (" + std::to_string(nfill) +
                              "): one electron dropped, closed shell";
        notes.push_back(m);
        std::ofstream out(logname, std::ios::app);
        if (out.is_open())
            out << m << "\n";
    }
    // Calls each(j, k) for every pi bond of fragment fi: j its place in
    // bondlist, k its place in the fragment's own list.
    template <class Each>
    void for_fragment_bonds(std::size_t fi, Each each) const
    {
        for (std::size_t j = 0, k = 0; j < bondlist.size(); ++j)
            if (bondlist[j].ifrag == static_cast<int>(fi)) {
                each(j, k);
                ++k;
            }
    }
    // The results of fragment fi's SCF, with a note when it did not converge;
    // its bond orders pnpl and pbpl go to the places of its bonds in
    // all_pnpl and all_pbpl.
    void finish_fragment(std::size_t fi, bool scfConverged)
    {
        PIFRAG& fr = fraglist[fi];
        fr.esig = totsb;
        fr.epi = tepi;
        fr.converged = scfConverged;
        if (!scfConverged)
            notes.push_back("Pi fragment " + std::to_string(fi + 1) +
                            ": SCF did not converge, the last iteration's orbitals are used");
        for_fragment_bonds(fi, [this](std::size_t j, std::size_t k) {
            all_pbpl[j] = pbpl[k];
            all_pnpl[j] = pnpl[k];
        });
    }

    std::string logname;
    std::vector<PIFRAG> fraglist;
    std::vector<PIBOND> bondlist;
    std::vector<PITOR> torlist;
    std::vector<std::array<int, 3>> piperp;
    // The fragment of the running SCF: its atoms, bonds and torsions.
    std::vector<PIATOM> local_atom;
    std::vector<PIBOND> local_bond;
    std::vector<PITOR> local_tor;
    int norb = 0;
    int nfill = 0;
    bool debug = false;
    bool converged = true;
    double totsb = 0.0, tepi = 0.0;
    // Bond orders of the running fragment (local bond order) and of every pi
    // bond (bondlist order).
    std::vector<double> pbpl, pnpl;
    std::vector<double> all_pbpl, all_pnpl;
    std::vector<std::string> notes;
};

}  // namespace pisys
