// The search work file (one text record per kept conformer), the sorting of its
// records into the SDF result files, the native copy of the results and the
// Boltzmann report in the log file.

#include "confsearch/ctkf.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "params/field.h"
#include "perception/atomType.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The energy of every record of a work file, in file order.
std::vector<double> record_energies(const std::string& filename)
{
    // Walks the records by their own counts and stops at the first one that does not parse.
    // Nothing is skipped on the way, so entry i belongs to the record that read_ctkf loads for n =
    // i.
    std::vector<double> e;
    std::ifstream in(filename);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "$$$$")
            break;
        std::istringstream counts(line);
        int na = 0, nb = 0;
        if (!(counts >> na >> nb) || na < 0 || nb < 0)
            break;
        // This line holds the force field type, which is not needed here; the na + nb atom and
        // bond lines follow it.
        bool ok = static_cast<bool>(std::getline(in, line));
        for (int k = 0; ok && k < na + nb; ++k)
            ok = static_cast<bool>(std::getline(in, line));
        if (!ok || !std::getline(in, line))
            break;
        std::istringstream conf(line);
        int c = 0;
        double en = 0.0;
        if (!(conf >> c >> en))
            break;
        e.push_back(en);
        if (!std::getline(in, line))
            break;
    }
    return e;
}

}  // namespace

bool Ctkf::write_ctkf(const std::string& filename)
{
    // Without file information the record starts a new file. Otherwise the append flag decides, so
    // callers must set it before each write.
    const bool append = finfo && finfo->get_append();
    std::ostringstream out;
    const int n = atom->get_natom();
    out << n << " " << atom->get_nbond() << "\n";
    out << (compute && compute->ffield ? compute->ffield->get_type() : 0) << "\n";
    // The stream's default of six significant digits applies: a coordinate of 12.345678 is stored
    // as 12.3457. The energy below is rounded in the same way.
    for (int i = 0; i < n; ++i)
        out << i << " " << atom->get_atom_symbol(i) << " " << atom->get_type(i) << " "
            << atom->get_x(i) << " " << atom->get_y(i) << " " << atom->get_z(i) << "\n";
    for (int k = 0; k < atom->get_nbond(); ++k) {
        const BondList b = atom->get_bond(k);
        out << b.ia1 << " " << b.ia2 << " " << b.ibo << "\n";
    }
    // read_ctkf uses this number as the index into econf, so nfound has to be set before the
    // record is written.
    out << nfound << " " << ecurrent << "\n";
    out << "$$$$\n";
    // The record is written whole (appended or in a new file) or not at all.
    return textfile::write(filename, out.str(), append, false, nullptr);
}

// Loads record n, counted from 0, into the structure store and sets ecurrent. A short or malformed
// record, or one past the end, returns silently and leaves the store as it was, so the caller gets
// no sign of it.
void Ctkf::read_ctkf(const std::string& filename, int n)
{
    std::ifstream in(filename);
    if (!in.is_open() || n < 0)
        return;
    std::string line;
    // Record n begins after n terminators: for n = 2 two "$$$$" lines are passed, and for n = 0
    // none.
    for (int k = 0; k < n;) {
        if (!std::getline(in, line))
            return;  // past the last record: nothing changes
        if (line == "$$$$")
            ++k;
    }
    if (!std::getline(in, line))
        return;
    std::istringstream counts(line);
    int na = 0, nb = 0;
    // The atom count must agree with the store, because only coordinates are replaced; atom types
    // and bonds in the file are passed over.
    if (!(counts >> na >> nb) || na != atom->get_natom() || nb < 0)
        return;
    if (!std::getline(in, line))
        return;
    // Coordinates wait in this buffer until the energy line has parsed as well, so that a broken
    // record cannot leave half of its atoms in the store.
    std::vector<std::array<double, 3>> xyz(na);
    for (int i = 0; i < na; ++i) {
        if (!std::getline(in, line))
            return;
        std::istringstream f(line);
        std::string idx, sym, type;
        if (!(f >> idx >> sym >> type >> xyz[i][0] >> xyz[i][1] >> xyz[i][2]))
            return;
    }
    for (int k = 0; k < nb; ++k)
        if (!std::getline(in, line))
            return;
    if (!std::getline(in, line))
        return;
    std::istringstream conf(line);
    int c = 0;
    double e = 0.0;
    if (!(conf >> c >> e))
        return;
    // Only a complete record is loaded.
    for (int i = 0; i < na; ++i) {
        atom->set_x(i, xyz[i][0]);
        atom->set_y(i, xyz[i][1]);
        atom->set_z(i, xyz[i][2]);
    }
    // The index comes from the file, so it is checked against the table; ecurrent is set even when
    // it is out of range.
    if (c >= 0 && c < MAXCONF)
        econf[c] = e;
    ecurrent = e;
}

// Counts "$$$$" lines, which end a record in the work file and in SDF alike, so it serves for
// both.
int Ctkf::num_struct(const std::string& filename) const
{
    std::ifstream in(filename);
    int n = 0;
    std::string line;
    while (std::getline(in, line))
        if (line == "$$$$")
            ++n;
    return n;
}

// Picks the lowest remaining energy again and again, and copies that record to tmpfile while it
// lies inside ewindow of the lowest. For energies 12.0, 10.0 and 14.0 with ewindow 3.5 the limit
// is 13.5, so 10.0 and 12.0 are kept in that order. A second pass turns tmpfile into the SDF
// results. finfo must be set, and the coordinates in the store are overwritten on the way.
void Ctkf::sort_file(const std::string& infile, const std::string& tmpfile,
                     const std::string& outfile)
{
    std::vector<double> e = record_energies(infile);
    int kept = 0;
    double lowest = 1000.0;
    bool first = true;
    for (;;) {
        int best = -1;
        // Energies of 1000 or more are never chosen, which is also what makes the 10000 written
        // below work as a mark for records already handled.
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i] < 1000.0 && (best < 0 || e[i] < e[best]))
                best = static_cast<int>(i);
        if (best < 0)
            break;
        if (first) {
            lowest = e[best];
            first = false;
        }
        if (e[best] < ewindow + lowest) {
            read_ctkf(infile, best);
            ++kept;
            // write_ctkf stores nfound in the record, so the sorted records are numbered from 1;
            // the first one also starts a new file because the append flag is off.
            nfound = kept;
            finfo->set_append(kept > 1);
            write_ctkf(tmpfile);
        }
        e[best] = 10000.0;
    }
    // Nothing kept: no results file, and no records to reload.
    if (kept == 0) {
        nfound = 0;
        return;
    }
    for (int i = 0; i < kept; ++i) {
        read_ctkf(tmpfile, i);
        nfound = i + 1;
        // The sorted records carry the numbers 1 to kept, so read_ctkf has just put the energy of
        // record i into econf[i + 1].
        ecurrent = econf[i + 1];
        std::ostringstream title;
        title << "conformer " << i + 1 << "  Energy: " << ecurrent;
        atom->set_struct_title(title.str());
        atom->set_struct_energy(ecurrent);
        finfo->set_append(i > 0);
        finfo->write_sdf(outfile);
    }
}

void Ctkf::copy_sdf_to_znt(const std::string& filename)
{
    // Only a dot after the last slash counts: "a.b/run" has none in its file name and is left
    // alone.
    const std::size_t slash = filename.rfind('/');
    if (filename.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) {
        return;
    }
    const std::string znt = replace_extension(filename, ".znt");
    const int n = num_struct(filename);
    // read_sdf is called with numbers from 1, unlike read_ctkf, which counts from 0.
    for (int k = 1; k <= n; ++k) {
        atom->init();
        atom->increment_molecule();
        finfo->read_sdf(filename, k);
        finfo->set_append(k > 1);
        // Typing runs after the read and before the write, so it works on the structure just
        // loaded.
        if (atom->typer)
            atom->typer->type();
        finfo->write_znt(znt);
    }
    atom->generate_bonds();
}

void Ctkf::bkboltz(const std::string& file)
{
    const double T = 300.0, k = 0.001988, RT = T * k;
    const std::vector<double> e = record_energies(file);
    double emin = 9999.0;
    for (double v : e)
        if (v < emin)
            emin = v;
    std::vector<double> w(e.size());
    double z = 0.0;
    // Energies are taken relative to the lowest, so the largest weight is 1 and large absolute
    // energies cannot overflow or wipe out the sum.
    for (std::size_t i = 0; i < e.size(); ++i)
        z += (w[i] = std::exp(-(e[i] - emin) / RT));
    double eavg = 0.0, s = 0.0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const double p = w[i] / z;
        eavg += p * e[i];
        s += p * std::log(p);
    }
    if (!finfo)
        return;
    std::ofstream out(finfo->get_zntOutname(), std::ios::app);
    if (!out.is_open())
        return;
    out << "CTKF Search Results \n";
    out << "Temperature: " << T << "\n";
    out << "Average Energy: " << eavg << "\n\n";
    // One running sum per query, filled conformer by conformer below and printed after the loop.
    std::vector<double> adist(dist_atoms.size(), 0.0), aang(ang_atoms.size(), 0.0),
        apmr(pmr_atoms.size(), 0.0), adih(dihed_atoms.size(), 0.0);
    for (std::size_t i = 0; i < e.size(); ++i) {
        // The queries measure whatever is in the store, so each conformer has to be loaded before
        // they run.
        read_ctkf(file, static_cast<int>(i));
        const double P = 100.0 * w[i] / z;
        out << "Pop Conf: " << i + 1 << " = " << P << "  E " << e[i] << " DE  " << e[i] - emin
            << "\n";
        if (qdist)
            for (std::size_t q = 0; q < dist_atoms.size(); ++q) {
                const PAIR& p = dist_atoms[q];
                const double d = atom->distjm(p.ia, p.ib);
                out << " Distance (" << p.ia << " - " << p.ib << " = " << d << " Ang \n";
                // P is a percentage, hence the factor 0.01: a distance of 3.0 at 84.2 percent adds
                // 2.526.
                adist[q] += d * P * 0.01;
            }
        if (qang)
            for (std::size_t q = 0; q < ang_atoms.size(); ++q) {
                const TRIPLE& t = ang_atoms[q];
                const double a = atom->angljm(t.ia, t.ib, t.ic);
                out << " Angle ( " << t.ia << " - " << t.ib << " - " << t.ic << " ) = " << a
                    << " Deg\n";
                aang[q] += a * P * 0.01;
            }
        if (qpmr)
            for (std::size_t q = 0; q < pmr_atoms.size(); ++q) {
                const PAIR& p = pmr_atoms[q];
                // A query names only the two end atoms. The middle atoms of the four-atom path are
                // the first neighbours of each end, which suits atoms with a single bond, such as
                // hydrogens.
                const int c1 = atom->get_iat(p.ia, 0), c2 = atom->get_iat(p.ib, 0);
                const double J = atom->couple(p.ia, c1, c2, p.ib);
                const double phi = atom->dihdrl(p.ia, c1, c2, p.ib);
                out << " Coupling Constant (" << p.ia << " - " << c1 << " - " << c2 << " - "
                    << p.ib << ") = " << J << " Hz (" << phi << " Deg)\n";
                apmr[q] += J * P * 0.01;
            }
        if (qdihed)
            for (std::size_t q = 0; q < dihed_atoms.size(); ++q) {
                const QUAD& d = dihed_atoms[q];
                const double v = atom->dihdrl(d.ia, d.ib, d.ic, d.id);
                out << " Dihedral ( " << d.ia << " - " << d.ib << " - " << d.ic << " -  " << d.id
                    << ") = " << v << " Deg\n";
                adih[q] += v * P * 0.01;
            }
    }
    if (qdist) {
        out << "\nThe Boltzmann Averaged distances are:\n";
        for (std::size_t q = 0; q < dist_atoms.size(); ++q)
            out << " Distance (" << dist_atoms[q].ia << " - " << dist_atoms[q].ib << " ) = "
                << adist[q] << " << Ang\n";
    }
    if (qang) {
        out << "\nThe Boltzmann Averaged Angles are:\n";
        for (std::size_t q = 0; q < ang_atoms.size(); ++q)
            out << " Angle (" << ang_atoms[q].ia << " - " << ang_atoms[q].ib << " - "
                << ang_atoms[q].ic << ") = " << aang[q] << " Deg\n";
    }
    if (qdihed) {
        out << "\nThe Boltzmann Averaged Dihedrals are:\n";
        for (std::size_t q = 0; q < dihed_atoms.size(); ++q)
            out << " Angle (" << dihed_atoms[q].ia << " - " << dihed_atoms[q].ib << " - "
                << dihed_atoms[q].ic << " - " << dihed_atoms[q].id << ") = " << adih[q] << "\n";
    }
    if (qpmr) {
        out << "\nThe Boltzmann Averaged Coupling Constants are:\n";
        for (std::size_t q = 0; q < pmr_atoms.size(); ++q)
            out << "Coupling Constant {" << pmr_atoms[q].ia << " - " << pmr_atoms[q].ib
                << ") = " << apmr[q] << " Hz \n";
    }
    // s is the sum of p ln p and is not positive, so the minus sign gives an entropy of zero or
    // more. For populations of 0.842 and 0.158 s is about -0.436, which gives 0.87 cal/mol-K here
    // and 0.26 kcal/mol for the next line.
    out << "\nEntropy of mixing is: " << -1.9872 * s << " cal/mol-K\n";
    out << "At " << T << " deg K,   TdS = " << -RT * s << " Kcal/mol\n";
}
