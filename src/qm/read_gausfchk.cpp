// The Gaussian formatted checkpoint file: atoms with Mulliken charges, the
// total energy and dipole for the panel, and the basis set and orbitals for
// the orbital store. Every array is read with the count learned from the
// earlier scalar keys; an array whose own count differs, or that is cut
// short, is not used and the message names it.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "model/units.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <cmath>
#include <optional>

namespace {

// An integer array's value as an int; a value no int holds (not finite, or
// beyond a billion) gives a large negative number that every check refuses.
int whole_value(double v)
{
    // The range test runs before the cast because casting a double that an int cannot hold is
    // undefined in C++. A value inside the range loses its fraction, so 6.9 becomes 6.
    return std::isfinite(v) && std::fabs(v) < 1.0e9 ? static_cast<int>(v) : -1000000000;
}

// File coordinates are multiplied by this before they reach add_atom.
constexpr double kBohr = BOHR_IN_ANGSTROM;
constexpr double kDebyePerAu = 2.541746;

// The vector may hold values even when whole is false, for example after a short line, so code
// that indexes v has to test whole first.
struct Array {
    std::vector<double> v;
    bool seen = false;
    bool whole = false;
};

// The count written after "N=" on an array's key line (-1 when none).
int declared_count(const std::vector<std::string>& f)
{
    // Stopping one token early keeps f[i + 1] valid. This pass handles "N=" and the number as
    // separate tokens.
    for (size_t i = 0; i + 1 < f.size(); ++i)
        if (f[i] == "N=")
            return qmread::integer(f[i + 1]);
    // When the number is joined to the mark, as in "N=12", the first two characters are dropped
    // and "12" is parsed. A bare "N=" at the end of the line fails the size test.
    for (const std::string& t : f)
        if (t.rfind("N=", 0) == 0 && t.size() > 2)
            return qmread::integer(t.substr(2));
    return -1;
}

// Works in two stages: the whole file is first read into local counts and arrays, then these are
// checked against each other and copied to the atom store, the properties and the orbital store.
// The result is true when at least one atom was added, even if the orbitals were refused.
bool read_gausfchk_body(const ReadContext& ctx, const std::string& path, int)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Read Gaussian Fchk"),
                            QStringLiteral("Error opening FCH file"));
        return false;
    }
    records::Problems problems;
    // New atoms are appended after those already present, so this count is also the index of the
    // first new one. If it is above zero, the electron counts and orbitals of this file are not
    // taken.
    const int ibotptr = ctx.atom->get_natom();
    const bool STR_ONLY = ibotptr > 0;

    int natoms = 0, nelec = 0, naelec = 0, nbelec = 0, nbasis = 0, nindep = 0, nshell = 0,
        nprim = 0;
    bool haveIndep = false;
    std::optional<double> energy;
    Array atnum, coords, charges, dipole, types, shellAtom, primCount, expon, coeff, coeffP,
        energies, alpha, beta;
    const char* cutIn = nullptr;  // the array the file ends inside

    std::string line;
    // Two lines are dropped before key matching starts. Keys are found anywhere in a line, so free
    // text in these lines could otherwise pass for one.
    qmread::line(*in, line);
    qmread::line(*in, line);

    // Reads an array of `count` values, `perLine` to a line.
    auto read_array = [&](Array& a, const std::vector<std::string>& key, int count, int perLine,
                          const char* name) {
        // Starting from an empty array means a repeated key replaces the earlier block instead of
        // adding to it.
        a = Array();
        a.seen = true;
        const int declared = declared_count(key);
        // The count on the key line decides how many lines are consumed, so the reader ends at the
        // next key even when that count is not the expected one. With 12 declared and 9 expected,
        // all 12 are read and the array is then refused.
        const int n = declared >= 0 ? declared : count;
        bool eof = false;
        for (int got = 0; got < n;) {
            if (!qmread::line(*in, line)) {
                eof = true;
                break;
            }
            const auto f = qmread::fields(line);
            // got counts places, not values: a full line of five places is used up even if it has
            // three fields. Such a block ends with fewer values than n, which is how a short line
            // is noticed. With n = 7 and five to a line, the second line gives two values.
            for (int t = 0; t < perLine && got < n; ++t, ++got)
                if (t < static_cast<int>(f.size()))
                    a.v.push_back(qmread::number(f[t]));
        }
        if (eof && !cutIn)
            cutIn = name;
        // A count of zero is never whole, which also covers an array that comes before the scalar
        // key giving its length.
        a.whole = !eof && static_cast<int>(a.v.size()) == count && n == count && count > 0;
        if (!a.whole)
            problems.add(QStringLiteral("the \"%1\" block %2; it is not used")
                             .arg(QLatin1String(name))
                             .arg(eof || static_cast<int>(a.v.size()) < n
                                      ? QStringLiteral("is cut short")
                                      : QStringLiteral("does not hold %1 values").arg(count)));
    };
    auto scalar = [&](const std::vector<std::string>& f, size_t tokens, int& value,
                      const char* what) {
        // The exact token count ties the match to a scalar line: "Number of atoms I 3" splits into
        // five tokens with the value last. On any failure the caller's variable keeps its old
        // value.
        if (f.size() != tokens) {
            return false;
        }
        // Counts beyond what any job holds are refused; the product of two
        // basis-function counts sizes the coefficient arrays and must fit.
        const bool basis = std::string(what) == "basis functions";
        // 40000 times 40000 is 1,600,000,000, which still fits a 32-bit int, and three coordinates
        // for each of 10,000,000 atoms fit as well.
        const int most = basis ? 40000 : 10000000;
        const int v = qmread::integer(f[tokens - 1]);
        if (v < 0 || v > most) {
            problems.add(QStringLiteral("the number of %1 (%2) is outside 0 to %3; it is not used")
                             .arg(QLatin1String(what))
                             .arg(v)
                             .arg(most));
            return false;
        }
        value = v;
        return true;
    };

    bool atomsSeen = false;
    QString twoCounts;
    while (qmread::line(*in, line)) {
        const auto f = qmread::fields(line);
        // read_array overwrites line with the block's data, so the key text is copied for the
        // tests that follow in the same pass.
        const std::string key = line;
        auto has = [&](const char* k) { return key.find(k) != std::string::npos; };
        if (has("Number of atoms")) {
            // A second, different count (two files run together) would take
            // the arrays of one with the count of the other.
            const int before = natoms;
            // scalar must stand first in the condition, since it is the call that stores the new
            // count; before holds the old one for the comparison.
            if (scalar(f, 5, natoms, "atoms") && atomsSeen && natoms != before)
                twoCounts = QStringLiteral("the file gives the number of atoms twice (%1 and %2)")
                                .arg(before)
                                .arg(natoms);
            atomsSeen = atomsSeen || f.size() == 5;
        }
        if (!STR_ONLY && has("Number of electrons"))
            scalar(f, 5, nelec, "electrons");
        if (!STR_ONLY && has("Number of alpha"))
            scalar(f, 6, naelec, "alpha electrons");
        if (!STR_ONLY && has("Number of beta"))
            scalar(f, 6, nbelec, "beta electrons");
        if (has("Number of basis"))
            scalar(f, 6, nbasis, "basis functions");
        // scalar is called before the "or", so a repeated key is still read, while a refused
        // repeat does not undo an earlier good count. Passing "basis functions" also applies the
        // 40000 limit here.
        if (has("Number of independent"))
            haveIndep = scalar(f, 6, nindep, "basis functions") || haveIndep;
        if (has("Number of contracted"))
            scalar(f, 6, nshell, "contracted shells");
        if (has("Number of primitive shells"))
            scalar(f, 6, nprim, "primitive shells");
        // The orbital arrays are read even when they are not used (a
        // structure beside others), so that a file cut inside one is told.
        if (has("Shell types"))
            read_array(types, f, nshell, 6, "Shell types");
        if (has("Shell to atom map"))
            read_array(shellAtom, f, nshell, 6, "Shell to atom map");
        // "Number of primitives" and "Number of primitive shells" do not contain each other, so
        // the array key and the scalar key cannot be confused.
        if (has("Number of primitives"))
            read_array(primCount, f, nshell, 6, "Number of primitives per shell");
        if (has("Total Energy") && f.size() == 4)
            energy = qmread::number(f[3]);
        if (has("Atomic numbers"))
            read_array(atnum, f, natoms, 6, "Atomic numbers");
        if (has("Dipole Moment"))
            read_array(dipole, f, 3, 5, "Dipole Moment");
        if (has("Current cartesian coordinates"))
            read_array(coords, f, 3 * natoms, 5, "Current cartesian coordinates");
        if (has("Primitive exponents"))
            read_array(expon, f, nprim, 5, "Primitive exponents");
        // The P(S=P) key also contains "Contraction coefficients". Testing the first token keeps
        // that block from overwriting coeff.
        if (has("Contraction coefficients") && !f.empty() && f[0] == "Contraction")
            read_array(coeff, f, nprim, 5, "Contraction coefficients");
        if (has("P(S=P) Contraction"))
            read_array(coeffP, f, nprim, 5, "P(S=P) Contraction coefficients");
        // There may be fewer orbitals than basis functions: with 25 functions and 24 independent
        // ones, the alpha block must hold 25 * 24 = 600 values. It is worked out again for every
        // line because the counts arrive during the loop.
        const int norb = haveIndep && nindep != nbasis && nbasis != 0 ? nindep : nbasis;
        if (has("Alpha Orbital Energies"))
            read_array(energies, f, norb, 5, "Alpha Orbital Energies");
        if (has("Alpha MO coefficients"))
            read_array(alpha, f, nbasis * norb, 5, "Alpha MO coefficients");
        if (has("Beta MO coefficients"))
            read_array(beta, f, nbasis * norb, 5, "Beta MO coefficients");
        if (has("Mulliken Charges"))
            read_array(charges, f, natoms, 5, "Mulliken Charges");
    }
    // Both failures return before anything in ctx has been changed. cut_short needs the open
    // stream, so this has to come before in.reset().
    if (cutIn)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the \"%1\" block")
                                                              .arg(QLatin1String(cutIn))));
    if (!twoCounts.isEmpty())
        return problems.fail(path, twoCounts);
    in.reset();
    // A count given again after its arrays were read leaves them of another
    // length: an array is used only when it holds as many values as the
    // counts of the whole file say.
    {
        const int norb = haveIndep && nindep != nbasis && nbasis != 0 ? nindep : nbasis;
        // The 3LL and 1LL factors make the products long long. Example: if the shell count was 3
        // when the shell types were read and a later key makes it 4, that array is dropped here.
        const std::pair<Array*, long long> sizes[] = {
            {&atnum, natoms},     {&coords, 3LL * natoms},   {&charges, natoms},
            {&dipole, 3},         {&types, nshell},          {&shellAtom, nshell},
            {&primCount, nshell}, {&expon, nprim},           {&coeff, nprim},
            {&coeffP, nprim},     {&energies, norb},         {&alpha, 1LL * nbasis * norb},
            {&beta, 1LL * nbasis * norb}};
        for (const auto& [a, n] : sizes)
            if (a->whole && static_cast<long long>(a->v.size()) != n)
                a->whole = false;
    }

    if (energy)
        ctx.qmProps.qmEnergy = *energy;
    if (dipole.whole) {
        double d[3];
        // Components under 0.0001 in the file's unit become exactly zero, and the rest are
        // converted: 0.5 gives 1.270873.
        for (int c = 0; c < 3; ++c)
            d[c] = std::fabs(dipole.v[c]) < 0.0001 ? 0.0 : dipole.v[c] * kDebyePerAu;
        ctx.qmProps.dipX = d[0];
        ctx.qmProps.dipY = d[1];
        ctx.qmProps.dipZ = d[2];
    }

    // Both counts start at zero, so a key that is absent or was refused ends here too.
    if (natoms <= 0 || nbasis <= 0) {
        problems.add(QStringLiteral("the file gives no atom count or no basis-function count; "
                                    "no atoms read"));
        problems.report(path);
        return false;
    }
    if (!atnum.whole || !coords.whole) {
        problems.add(QStringLiteral("no atoms read"));
        problems.report(path);
        return false;
    }
    int skipped = 0;
    // Maps the file's atom number to its place in the store, with -1 for an atom that add_atom did
    // not take. In an empty store, three atoms with the second refused give 0, -1, 1.
    std::vector<int> storeIndex(natoms, -1);
    for (int i = 0; i < natoms; ++i) {
        const int before = ctx.atom->get_natom();
        if (qmread::add_atom(*ctx.atom, whole_value(atnum.v[i]), coords.v[3 * i] * kBohr,
                             coords.v[3 * i + 1] * kBohr, coords.v[3 * i + 2] * kBohr, &skipped))
            storeIndex[i] = before;
    }
    if (skipped)
        problems.add(qmread::skipped_note(skipped));
    const int made = ctx.atom->get_natom() - ibotptr;
    if (made > 0)
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    // Charges follow the file's order, so they go through storeIndex; using i directly would shift
    // them after a skipped atom.
    if (charges.whole) {
        for (int i = 0; i < natoms; ++i)
            if (storeIndex[i] >= 0)
                ctx.atom->set_charge(storeIndex[i], charges.v[i]);
    }

    if (!STR_ONLY && made > 0) {
        // Holds the first reason for refusing the orbitals; empty means that the checks so far
        // have passed. All of them run before the orbital store is touched.
        QString bad;
        // Shells name atoms by their number in the file, so one skipped atom would attach later
        // shells to the wrong centre.
        if (made != natoms)
            bad = QStringLiteral("some atoms were not read");
        else if (!types.whole || !shellAtom.whole || !primCount.whole || !expon.whole ||
                 !coeff.whole || !alpha.whole)
            bad = QStringLiteral("the basis set or the orbital coefficients are incomplete");
        int functions = 0, prims = 0;
        bool sp = false;
        for (int s = 0; bad.isEmpty() && s < nshell; ++s) {
            const int t = whole_value(types.v[s]);
            const int a = whole_value(shellAtom.v[s]);
            const int np = whole_value(primCount.v[s]);
            if (!OrbData::known_shell_type(t))
                bad = QStringLiteral("shell %1 is of angular momentum g or higher, which cannot "
                                     "be shown")
                          .arg(s + 1);
            else if (a < 1 || a > natoms)
                bad = QStringLiteral("shell %1 names no atom of the file").arg(s + 1);
            else if (np < 1 || np > OrbData::MAXPRIM)
                bad = QStringLiteral("shell %1 has %2 primitives (at most %3 can be held)")
                          .arg(s + 1)
                          .arg(np)
                          .arg(OrbData::MAXPRIM);
            functions += OrbData::functions_of_type(t);
            prims += np;
            sp = sp || t == -1;
        }
        // Shells s, sp, s, s with three primitives each give 1 + 4 + 1 + 1 = 7 functions and 12
        // primitives, and the file's two counts must say the same.
        if (bad.isEmpty() && (functions != nbasis || prims != nprim))
            bad = QStringLiteral("the shells do not give the file's basis-function and "
                                 "primitive counts");
        if (bad.isEmpty() && sp && !coeffP.whole)
            bad = QStringLiteral("the sp shells have no P(S=P) contraction coefficients");
        if (!bad.isEmpty()) {
            problems.add(bad + QStringLiteral("; the orbitals are not read"));
        } else {
            // This has to precede clear(), which is the first change made to the orbital store
            // here.
            ctx.keep_orbitals();
            ctx.curOrb->clear();
            ctx.curOrb->set_nelec(nelec);
            ctx.curOrb->set_naelec(naelec);
            ctx.curOrb->set_nbelec(nbelec);
            // The allocate calls below take no size, so the counts are set before them.
            ctx.curOrb->set_nbasis(nbasis);
            if (haveIndep)
                ctx.curOrb->set_nindependent(nindep);
            ctx.curOrb->set_nshell(nshell);
            ctx.curOrb->set_nprim(nprim);
            ctx.curOrb->allocate_tmptype();
            ctx.curOrb->allocate_tmpatom();
            ctx.curOrb->allocate_tmpprim();
            for (int s = 0; s < nshell; ++s) {
                ctx.curOrb->set_tmptype(s, static_cast<int>(types.v[s]));
                // Shell atom numbers start at 1 and stay so in the store. ibotptr is zero in this
                // branch.
                ctx.curOrb->set_tmpatom(s, ibotptr + static_cast<int>(shellAtom.v[s]));
                ctx.curOrb->set_tmpprim(s, static_cast<int>(primCount.v[s]));
            }
            ctx.curOrb->allocate_tmpexpon();
            ctx.curOrb->allocate_tmpcoeff();
            ctx.curOrb->allocate_tmpcoeff_p();
            for (int p = 0; p < nprim; ++p) {
                ctx.curOrb->set_tmpexpon(p, expon.v[p]);
                ctx.curOrb->set_tmpcoeff(p, coeff.v[p]);
                if (coeffP.whole)
                    ctx.curOrb->set_tmpcoeff_p(p, coeffP.v[p]);
            }
            const int norb = ctx.curOrb->get_norb();
            ctx.curOrb->allocate_mo_energy();
            // Missing orbital energies do not stop the orbitals from being read; the energies are
            // just not set here.
            if (energies.whole)
                for (int i = 0; i < norb; ++i)
                    ctx.curOrb->set_energy(i, energies.v[i]);
            ctx.curOrb->allocate_mo_coef();
            // Coefficients lie orbital after orbital, each with nbasis values. With nbasis = 7, k
            // = 16 is function 2 of orbital 2, both counted from zero.
            for (size_t k = 0; k < alpha.v.size(); ++k)
                ctx.curOrb->set_coef(static_cast<int>(k) % nbasis, static_cast<int>(k) / nbasis,
                                     alpha.v[k]);
            if (beta.whole) {
                ctx.curOrb->allocate_mo_acoef();
                ctx.curOrb->allocate_mo_bcoef();
                ctx.curOrb->set_BspinData(true);
                for (size_t k = 0; k < beta.v.size(); ++k)
                    ctx.curOrb->set_bcoef(static_cast<int>(k) % nbasis,
                                          static_cast<int>(k) / nbasis, beta.v[k]);
            }
            ctx.curOrb->set_abinitio(true);
            // Runs last, once the shells, primitives and coefficients are all in place, and the
            // flag that orbitals exist is set after it.
            ctx.curOrb->process_gaussian_data();
            ctx.qmProps.mo = true;
        }
    }
    problems.report(path);
    return made > 0;
}

}  // namespace

bool qmfiles::read_gausfchk(const ReadContext& ctx, const std::string& path, int n)
{
    // The body can return false after it has already set the energy and dipole, so all of it runs
    // as one step inside the transaction.
    return read_in_transaction(ctx.hub, path, [&] { return read_gausfchk_body(ctx, path, n); });
}
