// ADF output: one structure (a "Coordinates (Cartesian)" table of an
// optimisation, or the ATOMS table of the geometry section of a single
// point), the total bonding energy and the vibrations with their IR
// intensities.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <cmath>

namespace {

using qmread::contains;

void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

struct AdfAtom {
    std::string symbol;
    double p[3];
};

// The element of an ADF atom label ("C", "C.1", "1.C").
std::string element_of(const std::string& label)
{
    const size_t dot = label.find('.');
    if (dot == std::string::npos)
        return label;
    const std::string a = label.substr(0, dot), b = label.substr(dot + 1);
    return qmread::is_integer(a) ? b : a;
}

// The rows of an atom table: the atom number (1, 2, ...), the label, and x,
// y, z in Å from field `xField` on; the table ends at the first other line
// after its rows began. False when the file ends inside the rows.
bool table_rows(std::istream& in, std::vector<AdfAtom>& atoms, const std::vector<size_t>& sizes,
                size_t xField)
{
    std::string line;
    while (qmread::line(in, line)) {
        const auto f = qmread::fields(line);
        int number = 0;
        bool row = false;
        for (size_t n : sizes)
            row = row || f.size() == n;
        row = row && qmread::is_integer(f[0], &number) &&
              number == static_cast<int>(atoms.size()) + 1;
        if (!row) {
            // A line that begins the next row but is no row is a row cut
            // short: the table is not taken as ending there.
            if (!atoms.empty() && !f.empty() && qmread::is_integer(f[0], &number) &&
                number == static_cast<int>(atoms.size()) + 1)
                return false;
            if (!atoms.empty())
                return true;
            continue;
        }
        AdfAtom a;
        a.symbol = element_of(f[1]);
        for (int c = 0; c < 3; ++c)
            a.p[c] = qmread::number(f[xField + c]);
        atoms.push_back(a);
    }
    return atoms.empty();
}

bool read_adf_body(const ReadContext& ctx, const std::string& path, int isel)
{
    const QString title = QStringLiteral("Read ADF Output");
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(title, QStringLiteral("Error opening ADF Output File: ") +
                                       QString::fromStdString(path));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;

    // ---- the structure: table isel of an optimisation, else the input geometry
    int found = 0;
    const int want = std::max(isel, 1);
    while (found < want && qmread::line(*in, line))
        if (contains(line, "Coordinates (Cartesian)"))
            ++found;
    std::vector<AdfAtom> atoms;
    if (found == want) {
        // Rows of 8 fields (ADF 2007: number, symbol, x, y, z in bohr, then
        // in Å) or of 11; the Å columns are fields 6 to 8 in both.
        if (!table_rows(*in, atoms, {8, 11}, 5))
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the coordinates")));
    } else if (found == 0) {
        rewind(*in);
        bool geometry = false;
        while (!geometry && qmread::line(*in, line))
            geometry = contains(line, "G E O M E T R Y");
        bool table = false;
        while (geometry && !table && qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            table = f.size() == 1 && f[0] == "ATOMS";
        }
        if (!table) {
            prompt::information(title, QStringLiteral("No structure found in ADF file ") +
                                           QString::fromStdString(path));
            return false;
        }
        // Number, symbol, x, y, z (Å), nuclear and core charge, mass.
        if (!table_rows(*in, atoms, {8}, 2))
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the atoms")));
    }
    // What the file prints for this geometry lies between its table and the
    // next: an optimisation prints the bonding energy once, after its last
    // geometry; a frequency run prints its displaced geometries first and
    // the modes after the last table, its own geometry restored.
    const std::streamoff ownFrom = in->tellg();
    std::streamoff ownTo = -1;
    if (found > 0) {
        std::streamoff before = ownFrom;
        while (qmread::line(*in, line)) {
            if (contains(line, "Coordinates (Cartesian)")) {
                ownTo = before;
                break;
            }
            before = in->tellg();
        }
    }
    auto own = [&](std::streamoff at) { return at >= ownFrom && (ownTo < 0 || at <= ownTo); };
    for (size_t i = 0; i < atoms.size(); ++i)
        if (!qmread::add_atom(*ctx.atom, atoms[i].symbol, atoms[i].p[0], atoms[i].p[1],
                              atoms[i].p[2]))
            problems.add(QStringLiteral("atom %1: \"%2\" is no element")
                             .arg(i + 1)
                             .arg(QString::fromStdString(atoms[i].symbol)));
    const int N = ctx.atom->get_natom() - ibotptr;

    // ---- the energy: the last total bonding energy (hartree) of this geometry
    rewind(*in);
    while (qmread::line(*in, line))
        if (contains(line, "Total Bonding Energy:") && own(in->tellg())) {
            const auto f = qmread::fields(line.substr(line.find(':') + 1));
            double e = 0.0;
            if (!f.empty() && qmread::is_number(f[0], &e))
                ctx.qmProps.qmEnergy = e;
        }

    // ---- the vibrations of the atoms read: the normal modes (a header line
    // of up to three frequencies, a dashed line, a row per atom of three
    // displacements per mode), then the frequencies with their intensities
    if (N > 0 && N == static_cast<int>(atoms.size())) {
        rewind(*in);
        bool section = false;
        while (!section && qmread::line(*in, line))
            section = contains(line, "Vibrations and Normal Modes");
        if (section && !own(in->tellg())) {
            problems.note(records::at_line(qmread::line_number(*in, in->tellg()),
                                           QStringLiteral("the vibrations belong to the file's "
                                                          "last geometry, not to the one read; "
                                                          "not stored")));
            section = false;
        }
        if (section) {
            const int nv = 3 * N;
            std::vector<double> freq(nv, 0.0), inten(nv, 0.0);
            std::vector<std::vector<double>> modes(nv);  // rows as their components come
            int m = 0;
            bool ok = true, cut = false;
            std::vector<double> head;
            while (ok && qmread::line(*in, line)) {
                if (contains(line, "List of All Frequencies"))
                    break;
                const auto f = qmread::fields(line);
                head.clear();
                bool numbers = !f.empty() && f.size() <= 3;
                for (size_t k = 0; numbers && k < f.size(); ++k) {
                    double v = 0.0;
                    numbers = qmread::is_number(f[k], &v) && f[k].find('.') != std::string::npos;
                    head.push_back(v);
                }
                if (!numbers)
                    continue;
                const int r = static_cast<int>(head.size());
                if (m + r > nv) {
                    ok = false;
                    break;
                }
                if (!qmread::line(*in, line)) {  // the dashes
                    cut = true;
                    break;
                }
                for (int a = 0; ok && a < N; ++a) {
                    if (!qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto row = qmread::fields(line);
                    ok = static_cast<int>(row.size()) == 1 + 3 * r;
                    for (int k = 0; ok && k < r; ++k)
                        for (int c = 0; c < 3; ++c)
                            qmread::set_growing(modes, m + k, 3 * a + c, qmread::number(row[1 + 3 * k + c]));
                }
                for (int k = 0; ok && k < r; ++k)
                    freq[m + k] = head[k];
                m += ok ? r : 0;
            }
            if (cut)
                return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the normal modes")));
            // The intensity table: frequency, dipole strength, intensity in km/mol.
            int k = 0;
            bool intensities = false;
            while (ok && qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                std::vector<double> v(3, 0.0);
                const bool row = f.size() == 3 && qmread::is_number(f[0], &v[0]) &&
                                 qmread::is_number(f[1], &v[1]) && qmread::is_number(f[2], &v[2]);
                if (!row) {
                    if (intensities)
                        break;
                    continue;
                }
                intensities = true;
                if (k < m && std::fabs(v[0] - freq[k]) < 0.01) {
                    freq[k] = v[0];  // printed with more digits here
                    inten[k] = v[2];
                }
                ++k;
            }
            if (!ok || m == 0)
                problems.add(QStringLiteral("the normal modes do not have the rows of the %1 "
                                            "atoms; no vibrations stored")
                                 .arg(N));
            else {
                ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
                ctx.qmProps.ir = true;
            }
        }
    }
    in.reset();
    if (N > 0)
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    ctx.atom->centerMolecule();
    problems.report(path);
    return N > 0;
}

}  // namespace

bool qmfiles::read_adf(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_adf_body(ctx, path, n); });
}
