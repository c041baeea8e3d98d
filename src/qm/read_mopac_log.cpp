// MOPAC output files: one "CARTESIAN COORDINATES" geometry, the heat of
// formation and total energy, and, in the fixed table layout of MOPAC 6
// and 7, the normal-coordinate analysis with its transition dipoles, the
// net atomic charges and (with VECTORS) the orbital energies and
// coefficients with the method's Slater exponents. Tables whose lines do
// not have the layout's shape (the other layout of later MOPAC versions)
// are not stored.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <iostream>

namespace {

using qmread::contains;

void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

// Valence orbitals and electrons of the semi-empirical methods, Z 1 to 44.
const int kNatorb[44] = {1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9,
                         9, 9, 9, 9, 9, 9, 9, 4, 4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 9, 9};
const int kNelect[44] = {1, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6,  7, 0, 1, 2, 3, 4,
                         5, 6, 7, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// The tokens of a line when all of them are numbers.
bool all_numbers(const std::vector<std::string>& f, size_t from, std::vector<double>& v)
{
    v.clear();
    for (size_t k = from; k < f.size(); ++k) {
        double x;
        if (!qmread::is_number(f[k], &x))
            return false;
        v.push_back(x);
    }
    return true;
}

bool is_atom_row(const std::vector<std::string>& f)
{
    double x;
    return f.size() == 5 && qmread::is_number(f[0], &x) && qmread::is_number(f[2], &x) &&
           qmread::is_number(f[3], &x) && qmread::is_number(f[4], &x);
}

bool read_mopac_log_body(const ReadContext& ctx, const std::string& path, int n)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Run Mopac"),
                            QStringLiteral("Could not open Mopac Output file."), prompt::Yes);
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;

    // ---- pass 1: geometry n
    int seen = 0;
    const int want = std::max(n, 1);
    while (seen < want && qmread::line(*in, line))
        if (contains(line, "CARTESIAN COORDINATES"))
            ++seen;
    if (seen == want) {
        // The header lines before the first atom row (three in the fixed
        // layout, fewer in later versions).
        bool pending = false;
        for (int k = 0; k < 3 && qmread::line(*in, line); ++k)
            if (is_atom_row(qmread::fields(line))) {
                pending = true;
                break;
            }
        // The file may not end right after an atom row: a table cut there
        // may have lost rows.
        bool closed = false;
        while (pending || qmread::line(*in, line)) {
            pending = false;
            closed = true;
            if (line.empty())
                break;
            const auto f = qmread::fields(line);
            if (f.size() != 5)
                continue;
            if (!is_atom_row(f)
                || !qmread::add_atom(*ctx.atom, f[1], qmread::number(f[2]), qmread::number(f[3]),
                                     qmread::number(f[4])))
                break;  // a table that is no geometry
            closed = false;
        }
        if (!closed)
            return problems.fail(path,
                                 qmread::cut_short(*in, QStringLiteral("the cartesian coordinates")));
    }
    const int N = ctx.atom->get_natom() - ibotptr;
    if (N > 0) {
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
        ctx.atom->initialTransform();
        ctx.atom->centerMolecule();
    }

    // ---- pass 2: energies (the last line of each kind)
    rewind(*in);
    while (qmread::line(*in, line)) {
        if (contains(line, "HEAT OF FORMATION"))
            ctx.qmProps.heatFormation = qmread::value_after_eq(line);
        if (contains(line, "TOTAL ENERGY"))
            ctx.qmProps.qmEnergy = qmread::value_after_eq(line);
    }

    // ---- pass 3: the first normal-coordinate analysis
    rewind(*in);
    const int t = 3 * N;
    bool found = false;
    while (!found && qmread::line(*in, line))
        found = contains(line, "NORMAL COORDINATE ANALYSIS");
    if (found && t > 0) {
        std::vector<double> freq(t, 0.0), inten(t, 0.0);
        std::vector<std::vector<double>> modes(t, std::vector<double>(t, 0.0));
        bool ok = false;
        while (qmread::line(*in, line))
            if (contains(line, "ROOT")) {
                ok = true;
                break;
            }
        const bool rooted = ok;  // the tables start
        std::vector<double> v;
        for (int a = 0; ok && a < t; a += 6) {
            const int r = std::min(6, t - a);
            ok = qmread::line(*in, line) && qmread::line(*in, line) &&
                 all_numbers(qmread::fields(line), 0, v) && static_cast<int>(v.size()) == r;
            for (int k = 0; ok && k < r; ++k)
                freq[a + k] = v[k];
            ok = ok && qmread::line(*in, line);
            for (int j = 0; ok && j < t; ++j) {
                ok = qmread::line(*in, line) && all_numbers(qmread::fields(line), 0, v) &&
                     static_cast<int>(v.size()) == r + 1;
                for (int k = 0; ok && k < r; ++k)
                    modes[a + k][j] = v[k + 1];
            }
            for (int k = 0; ok && k < 5; ++k)
                if (!qmread::line(*in, line) && a + 6 < t)
                    ok = false;
        }
        if (ok) {
            int m = 0;
            while (m < t && qmread::line(*in, line))
                if (contains(line, "T-DIPOLE")) {
                    const auto f = qmread::fields(line);
                    inten[m++] = f.size() > 1 ? qmread::number(f[1]) : 0.0;
                }
            ctx.curVib->store_modes(ibotptr, t, freq, inten, modes);
            ctx.qmProps.ir = true;
        } else if (rooted && in->eof()) {
            return problems.fail(
                path, qmread::cut_short(*in, QStringLiteral("the normal-coordinate tables")));
        } else {
            problems.add(QStringLiteral("the normal-coordinate tables are not in the layout of "
                                        "MOPAC 6 and 7; no vibrations stored"));
        }
    }

    // ---- pass 4: net atomic charges
    rewind(*in);
    found = false;
    while (!found && qmread::line(*in, line))
        found = contains(line, "NET ATOMIC CHARGES");
    if (found && N > 0) {
        qmread::line(*in, line);
        qmread::line(*in, line);
        int k = 0;
        for (; k < N && qmread::line(*in, line); ++k) {
            const auto f = qmread::fields(line);
            if (f.size() != 4)
                break;
            ctx.atom->set_charge(ibotptr + k, qmread::number(f[2]));
        }
        if (k < N && in->eof())
            return problems.fail(path,
                                 qmread::cut_short(*in, QStringLiteral("the net atomic charges")));
    }

    // ---- pass 5: orbitals
    rewind(*in);
    int stars = 0;
    while (stars < 4 && qmread::line(*in, line))
        if (contains(line, "*******"))
            ++stars;
    if (stars < 4 || !qmread::line(*in, line)) {
        std::cout << "Keyword line not found. MO data not read " << std::endl;
        problems.add(QStringLiteral("Keyword line not found. MO data not read "));
        problems.report(path);
        return N > 0;
    }
    const std::string keywords = line;
    int icalctype = 0;
    if (contains(keywords, "AM1"))
        icalctype = 1;
    if (contains(keywords, "MNDO"))
        icalctype = 2;
    if (contains(keywords, "PM3"))
        icalctype = 3;
    if (icalctype == 0) {
        std::cout << "Unable to set Hamiltonian. Check keyword line for AM1, MNDO or PM3 "
                  << std::endl;
        // Orbitals asked for from a method without built-in exponents: name
        // it (from the results title, "PM7 CALCULATION RESULTS") and point
        // to the aux file, whose orbitals carry their own exponents.
        rewind(*in);
        QString method = QStringLiteral("a method other than MNDO, AM1 and PM3");
        bool vectors = false;
        std::string l;
        while (qmread::line(*in, l) && !contains(l, "CARTESIAN COORDINATES")) {
            if (contains(l, "CALCULATION RESULTS")) {
                const auto w = qmread::fields(l);
                if (!w.empty())
                    method = QString::fromStdString(w[0]);
            }
            if (contains(l, "VECTORS"))
                vectors = true;
        }
        if (vectors)
            problems.add(QStringLiteral("the orbitals were computed with %1, for which no Slater "
                                        "exponents are built in (only MNDO, AM1 and PM3); no "
                                        "orbitals stored. Read the aux file of the run (keyword "
                                        "AUX) to see its orbitals")
                             .arg(method));
        problems.report(path);
        return N > 0;
    }
    if (!contains(keywords, "VECTORS")) {
        std::cout << "Keyword VECTORS not found " << std::endl;
        problems.report(path);
        return N > 0;
    }
    int icharge = 0;
    const size_t cpos = keywords.find("CHARGE=");
    if (cpos != std::string::npos)
        icharge = qmread::integer(keywords.substr(cpos + 7));
    int norbs = 0, nelec = 0;
    bool tabled = N > 0;
    for (int i = 0; i < N; ++i) {
        const int z = ctx.atom->get_atomnum(ibotptr + i);
        if (z < 1 || z > 44) {
            tabled = false;
            break;
        }
        norbs += kNatorb[z - 1];
        nelec += kNelect[z - 1];
    }
    nelec -= icharge;
    if (!tabled) {
        if (N > 0)
            problems.add(QStringLiteral("an element beyond the valence tables (Z 1 to 44); no "
                                        "orbitals stored"));
        problems.report(path);
        return N > 0;
    }

    // The last EIGENVECTORS set of the file, checked line by line.
    std::vector<double> energy;
    std::vector<std::vector<double>> coef;
    bool got = false, bad = false, cut = false;
    while (qmread::line(*in, line)) {
        const auto only = qmread::fields(line);
        if (only.size() != 1 || only[0] != "EIGENVECTORS")
            continue;
        std::vector<double> e(norbs, 0.0);
        std::vector<std::vector<double>> c(norbs, std::vector<double>(norbs, 0.0));
        bool ok = false;
        while (qmread::line(*in, line))
            if (contains(line, "Root")) {
                ok = true;
                break;
            }
        const bool rooted = ok;  // the tables start
        const int b = norbs / 8;
        std::vector<double> v;
        for (int q = 0; ok && q <= b; ++q) {
            const int first = 8 * q;
            const int r = q < b ? 8 : norbs - 8 * b;
            if (r == 0)
                break;
            ok = qmread::line(*in, line) && qmread::line(*in, line) &&
                 all_numbers(qmread::fields(line), 0, v) && static_cast<int>(v.size()) == r;
            for (int k = 0; ok && k < r; ++k)
                e[first + k] = v[k];
            for (int k = 0; ok && k < (q < b ? 1 : 2); ++k)
                ok = static_cast<bool>(qmread::line(*in, line));
            for (int j = 0; ok && j < norbs; ++j) {
                if (!qmread::line(*in, line)) {
                    ok = false;
                    break;
                }
                const auto f = qmread::fields(line);
                if (static_cast<int>(f.size()) == 3 + r && all_numbers(f, 3, v))
                    for (int k = 0; k < r; ++k)
                        c[j][first + k] = v[k];
            }
            for (int k = 0; ok && q < b && k < 3; ++k)
                qmread::line(*in, line);
        }
        if (ok) {
            energy = e;
            coef = c;
            got = true;
            bad = false;
        } else {
            bad = true;
            cut = rooted && in->eof();
        }
    }
    if (cut)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the EIGENVECTORS tables")));
    in.reset();
    if (bad && !got)
        problems.add(QStringLiteral("the EIGENVECTORS tables are not in the layout of MOPAC 6 "
                                    "and 7; no orbitals stored"));
    if (got) {
        ctx.keep_orbitals();
        ctx.curOrb->clear();
        ctx.curOrb->set_abinitio(false);
        ctx.curOrb->set_nbasis(norbs);
        ctx.curOrb->set_nelec(nelec);
        ctx.curOrb->allocate_mopac_data(ctx.atom->get_natom());
        for (int j = 0; j < norbs; ++j) {
            ctx.curOrb->set_energy(j, energy[j]);
            for (int k = 0; k < norbs; ++k)
                ctx.curOrb->set_coef(j, k, coef[j][k]);
        }
        for (int i = 0; i < ctx.atom->get_natom(); ++i) {
            double zs = 0.0, zp = 0.0;
            if (i >= ibotptr)
                OrbData::get_mndodata(icalctype, ctx.atom->get_atomnum(i), &zs, &zp);
            ctx.curOrb->set_zeta_s(i, zs);
            ctx.curOrb->set_zeta_p(i, zp);
        }
        ctx.qmProps.mo = true;
    }
    problems.report(path);
    return N > 0;
}

}  // namespace

bool qmfiles::read_mopac_log(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_mopac_log_body(ctx, path, n); });
}
