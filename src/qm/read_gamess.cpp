// GAMESS output (log) files: the total energy, one geometry, the basis set,
// the molecular orbitals, the vibrations with IR intensities and TDDFT
// excitations. The file is read in passes; what a pass finds is collected
// and stored only when whole and within the counts the file announced.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

namespace {

using qmread::contains;

void rewind(std::istream& in)
{
    in.clear();
    in.seekg(0);
}

struct Shell {
    int atom = 0;
    std::string type;
    std::vector<double> expon, coeff, coeffP;
    int first = 0;
};

int functions_of(const std::string& t)
{
    if (t == "S")
        return 1;
    if (t == "P")
        return 3;
    if (t == "L")
        return 4;
    if (t == "D")
        return 6;
    if (t == "F")
        return 10;
    return 0;
}

// One orbital set printed in blocks of five: energies and coefficients
// (basis function, orbital). False when the file ends inside it or a block
// holds more orbitals than the count.
struct MoSet {
    std::vector<double> energy;
    std::vector<std::vector<double>> coef;
    bool whole = false, last = false;
};

MoSet read_set(std::istream& in, int norb)
{
    MoSet s;
    s.energy.assign(norb, 0.0);
    s.coef.assign(norb, std::vector<double>(norb, 0.0));
    const int icycle = (norb + 4) / 5;
    std::string line;
    for (int c = 0; c < icycle; ++c) {
        const int b = 5 * c;
        if (!qmread::line(in, line) || !qmread::line(in, line))
            return s;
        const auto e = qmread::fields(line);
        if (b + static_cast<int>(e.size()) > norb)
            return s;
        for (size_t k = 0; k < e.size(); ++k)
            s.energy[b + k] = qmread::number(e[k]);
        if (!qmread::line(in, line))
            return s;
        for (int r = 0; r < norb; ++r) {
            if (!qmread::line(in, line))
                return s;
            const auto f = qmread::fields(line);
            for (size_t k = 4; k < f.size(); ++k) {
                if (b + static_cast<int>(k) - 4 >= norb)
                    return s;
                s.coef[r][b + k - 4] = qmread::number(f[k]);
            }
        }
        qmread::line(in, line);
        if (e.size() <= 4) {
            s.last = true;
            break;
        }
    }
    s.whole = true;
    return s;
}

bool read_gamess_body(const ReadContext& ctx, const std::string& path, int)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Read Gamess"),
                            QStringLiteral("Error opening Gamess Log File."));
        return false;
    }
    records::Problems problems;
    const int ibotptr = ctx.atom->get_natom();
    std::string line;

    // ---- pass 1: values of the whole run
    int norb = 0, niatom = 0, nelec = 0;
    bool uhf = false, freq_calc = false;
    while (qmread::line(*in, line)) {
        if (contains(line, "TOTAL ENERGY ="))
            ctx.qmProps.qmEnergy = qmread::value_after_eq(line);
        if (contains(line, "NUMBER OF CARTESIAN GAUSSIAN BASIS FUNCTIONS"))
            norb = qmread::integer(line.substr(line.find('=') + 1));
        if (contains(line, "NUMBER OF ELECTRONS"))
            nelec = qmread::integer(line.substr(line.find('=') + 1));
        if (contains(line, "NUMBER OF ATOMS"))
            niatom = qmread::integer(line.substr(line.find('=') + 1));
        if (contains(line, "$CONTRL OPTIONS")) {
            qmread::line(*in, line);
            if (qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (!f.empty() && f[0] == "SCFTYP=UHF")
                    uhf = true;
                if (f.size() > 1 && f[1] == "RUNTYP=HESSIAN")
                    freq_calc = true;
            }
        }
    }
    if (norb < 0 || norb > 5000)
        norb = 0;

    // ---- pass 2: the basis set
    std::vector<Shell> shells;
    bool basisOk = norb > 0;
    if (norb > 0) {
        rewind(*in);
        bool found = false;
        while (!found && qmread::line(*in, line))
            found = contains(line, "ATOMIC BASIS SET");
        for (int k = 0; found && k < 6; ++k)
            qmread::line(*in, line);
        int iatom = -1, iMo = 0;
        Shell cur;
        bool have = false, ended = false;
        while (found && qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            if (f.empty()) {
                if (have) {
                    cur.atom = iatom;
                    cur.first = iMo;
                    iMo += functions_of(cur.type);
                    shells.push_back(cur);
                }
                cur = Shell();
                have = false;
            } else if (f.size() == 1) {
                ++iatom;
            } else if (f.size() <= 7 && f[0] != "TOTAL") {
                auto field = [&](size_t k) { return k < f.size() ? qmread::number(f[k]) : 0.0; };
                have = true;
                cur.type = f[1];
                cur.expon.push_back(field(3));
                cur.coeff.push_back(field(4));
                if (cur.type == "L")
                    cur.coeffP.push_back(field(5));
            } else {
                ended = true;
                break;
            }
        }
        if (found && !ended)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the basis set")));
        int functions = 0;
        for (const Shell& s : shells) {
            functions += functions_of(s.type);
            if (s.expon.size() > static_cast<size_t>(OrbData::MAXPRIM) || functions_of(s.type) == 0)
                basisOk = false;
        }
        if (functions != norb)
            basisOk = false;
        if (!basisOk)
            problems.add(QStringLiteral("the basis set does not give the %1 basis functions the "
                                        "file announces; no orbitals stored")
                             .arg(norb));
    }

    // ---- passes 3 and 4: the geometry
    rewind(*in);
    int nstruct = 0;
    while (qmread::line(*in, line))
        if (contains(line, "COORDINATES OF ALL ATOMS ARE (ANGS)"))
            ++nstruct;
    bool use_bohr = false;
    if (nstruct == 0) {
        rewind(*in);
        while (qmread::line(*in, line))
            if (contains(line, "COORDINATES (BOHR)"))
                use_bohr = true;
        if (!use_bohr) {
            problems.add(QStringLiteral("the file holds no geometry"));
            problems.report(path);
            return false;
        }
    }
    rewind(*in);
    {
        const char* marker = use_bohr ? "COORDINATES (BOHR)" : "COORDINATES OF ALL ATOMS ARE (ANGS)";
        const int want = use_bohr ? 1 : nstruct;
        for (int seen = 0; seen < want && qmread::line(*in, line);)
            if (contains(line, marker))
                ++seen;
        for (int k = 0; k < (use_bohr ? 1 : 2); ++k)
            qmread::line(*in, line);
        const double scale = use_bohr ? 0.529 : 1.0;
        int i = 0;
        for (; i < niatom && qmread::line(*in, line); ++i) {
            const auto f = qmread::fields(line);
            if (f.size() < 5)
                break;
            if (!qmread::add_atom(*ctx.atom, f[0], qmread::number(f[2]) * scale,
                                  qmread::number(f[3]) * scale, qmread::number(f[4]) * scale))
                problems.add(QStringLiteral("atom %1: \"%2\" is no element")
                                 .arg(i + 1)
                                 .arg(QString::fromStdString(f[0])));
        }
        if (i < niatom && in->eof())
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the coordinates")));
    }
    const int N = ctx.atom->get_natom() - ibotptr;

    // ---- pass 5: the orbitals
    if (basisOk && N > 0) {
        rewind(*in);
        MoSet alpha, beta;
        bool got = false, bad = false;
        while (qmread::line(*in, line)) {
            const bool mo = contains(line, "MOLECULAR ORBITALS");
            const bool ev = freq_calc && contains(line, "EIGENVECTORS");
            if (!mo && !ev)
                continue;
            for (int k = 0; k < (uhf && mo ? 4 : 2); ++k)
                qmread::line(*in, line);
            alpha = read_set(*in, norb);
            if (uhf && alpha.whole) {
                for (int k = 0; k < (mo ? 2 : 6); ++k)
                    qmread::line(*in, line);
                beta = read_set(*in, norb);
            }
            const MoSet& end = uhf ? beta : alpha;
            bad = !alpha.whole || (uhf && !beta.whole);
            got = !bad;
            if (bad || end.last)
                break;
        }
        if (bad && in->eof())
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("an orbital set")));
        if (bad)
            problems.add(QStringLiteral("an orbital set is cut short or holds more orbitals than "
                                        "the basis; no orbitals stored"));
        if (got) {
            ctx.keep_orbitals();
            ctx.curOrb->clear();
            ctx.curOrb->set_nbasis(norb);
            ctx.curOrb->set_nelec(nelec);
            if (uhf)
                ctx.curOrb->set_bspin(true);
            ctx.curOrb->allocate_gshell(norb);
            for (const Shell& s : shells)
                ctx.curOrb->add_gshell(ibotptr + s.atom, s.type, s.expon, s.coeff, s.coeffP,
                                       s.first);
            ctx.curOrb->allocate_mo_energy();
            ctx.curOrb->allocate_mo_coef();
            if (uhf) {
                ctx.curOrb->allocate_mo_acoef();
                ctx.curOrb->allocate_mo_bcoef();
            }
            for (int j = 0; j < norb; ++j) {
                ctx.curOrb->set_energy(j, alpha.energy[j]);
                for (int i = 0; i < norb; ++i) {
                    ctx.curOrb->set_coef(i, j, alpha.coef[i][j]);
                    if (uhf) {
                        ctx.curOrb->set_acoef(i, j, alpha.coef[i][j]);
                        ctx.curOrb->set_bcoef(i, j, beta.coef[i][j]);
                    }
                }
            }
            ctx.curOrb->set_abinitio(true);
            ctx.qmProps.mo = true;
        }
    }

    // ---- pass 6: the vibrations of the atoms read
    rewind(*in);
    {
        const int nv = 3 * N;
        std::vector<double> freq, inten;
        std::vector<std::vector<double>> modes;
        int ivib = 0;
        bool seen = false, beyond = false, cut = false;
        while (!cut && qmread::line(*in, line)) {
            if (contains(line, "FREQUENCY:")) {
                if (ivib == 0) {
                    // Every group before the first intensities starts the store anew.
                    freq.assign(nv, 0.0);
                    inten.assign(nv, 0.0);
                    modes.assign(nv, std::vector<double>(nv, 0.0));
                }
                seen = true;
                const auto f = qmread::fields(line);
                for (size_t k = 1; k < f.size(); ++k) {
                    const int m = ivib + static_cast<int>(k) - 1;
                    if (m >= nv)
                        beyond = true;
                    else
                        freq[m] = qmread::number(f[k]);
                }
            }
            if (seen && contains(line, "IR INTENSITY:")) {
                const auto f = qmread::fields(line);
                for (size_t k = 2; k < f.size(); ++k) {
                    const int m = ivib + static_cast<int>(k) - 2;
                    if (m >= nv)
                        beyond = true;
                    else
                        inten[m] = qmread::number(f[k]);
                }
                qmread::line(*in, line);
                for (int r = 0; r < nv; ++r) {
                    if (!qmread::line(*in, line)) {
                        cut = true;
                        break;
                    }
                    const auto f2 = qmread::fields(line);
                    const size_t from = r % 3 == 0 ? 3 : 1;
                    for (size_t k = from; k < f2.size(); ++k) {
                        const int m = ivib + static_cast<int>(k - from);
                        if (m >= nv)
                            beyond = true;
                        else
                            modes[m][r] = qmread::number(f2[k]);
                    }
                }
                ivib += 5;
            }
        }
        if (cut)
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the normal modes")));
        if (seen) {
            if (N == 0)
                problems.add(QStringLiteral("the vibrations belong to no atoms read; not stored"));
            else if (beyond)
                problems.add(QStringLiteral("the vibrations hold more modes than 3 x %1 atoms; "
                                            "no vibrations stored")
                                 .arg(N));
            else {
                ctx.curVib->store_modes(ibotptr, nv, freq, inten, modes);
                ctx.qmProps.ir = true;
            }
        }
    }

    // ---- pass 7: TDDFT excitations
    rewind(*in);
    {
        std::vector<std::pair<double, double>> uv;
        while (qmread::line(*in, line)) {
            if (!contains(line, "TDDFT RESULTS"))
                continue;
            for (int k = 0; k < 4; ++k)
                qmread::line(*in, line);
            while (qmread::line(*in, line)) {
                const auto f = qmread::fields(line);
                if (f.size() < 8)
                    break;
                const double e = qmread::number(f[3]);
                if (e > 0.0)
                    uv.emplace_back(1240.0 / e, qmread::number(f[7]));
            }
        }
        if (!uv.empty()) {
            ctx.curVib->clear_uv();
            for (const auto& x : uv)
                ctx.curVib->set_uvFreq(x.first, x.second);
            ctx.qmProps.uv = true;
        }
    }
    in.reset();

    if (N > 0) {
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
        ctx.atom->initialTransform();
    }
    problems.report(path);
    return N > 0;
}

}  // namespace

bool qmfiles::read_gamess(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gamess_body(ctx, path, n); });
}
