// The MOPAC auxiliary (AUX) file: one job's title, heat of formation, dipole,
// final atoms with charges, Slater basis with orbital energies and
// coefficients, and vibrations. Every item is found by its key; counted
// blocks carry their value count between "[" and "]" on the header line.
// The items are collected first and stored at the end, each only when its
// block was read whole and fits the atoms read.
#include "formats/auxjobs.h"
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace {

using qmread::contains;

// A block whose key was never met keeps the defaults, so `seen` tells a missing block from an
// empty one. `whole` and `cut` can both be false: a line with too few tokens leaves the count
// short although the file goes on. Test `whole` before indexing `values`. Only the eigenvector and
// eigenvalue blocks get `at`; for the others it stays -1.
struct Block {
    std::vector<std::string> values;
    bool whole = false;
    bool seen = false;
    bool cut = false;  // the file ended inside the block
    std::streamoff at = -1;  // just past the block's header line
};

// The sets of orbitals a job writes: the one set of a restricted run, or the
// ALPHA_ and BETA_ sets of a UHF run.
enum Spin { kOneSet = 0, kAlphaSet, kBetaSet };
// The three tables are indexed by Spin, so their order must follow the enum. Neither
// SET_OF_ALPHA_MOS nor SET_OF_BETA_MOS contains SET_OF_MOS, so the three start keys stay distinct,
// while the plain EIGENVECTORS key is part of both prefixed names and needs spin_of to sort it.
const char* const kVectorsName[] = {"EIGENVECTORS", "ALPHA_EIGENVECTORS", "BETA_EIGENVECTORS"};
const char* const kValuesName[] = {"EIGENVALUES", "ALPHA_EIGENVALUES", "BETA_EIGENVALUES"};
const char* const kStartName[] = {"SET_OF_MOS", "SET_OF_ALPHA_MOS", "SET_OF_BETA_MOS"};

// The set a block of orbitals belongs to, by the start of its name.
Spin spin_of(const std::string& header)
{
    // The prefix is compared at the first character that is not a blank, so an indented
    // "ALPHA_EIGENVECTORS[0016]=" still gives kAlphaSet. A blank line or any other start counts as
    // the one set.
    const size_t b = header.find_first_not_of(' ');
    if (b != std::string::npos && header.compare(b, 6, "ALPHA_") == 0)
        return kAlphaSet;
    if (b != std::string::npos && header.compare(b, 5, "BETA_") == 0)
        return kBetaSet;
    return kOneSet;
}

// "ATOM_EL[0012]=" gives 12. A line without both brackets, or with them the wrong way round, gives
// 0; the b < a test also keeps the unsigned length b - a - 1 from wrapping. With 0, rows reads no
// line and returns a whole block without values.
int count_of(const std::string& header)
{
    const size_t a = header.find('[');
    const size_t b = header.find(']');
    if (a == std::string::npos || b == std::string::npos || b < a)
        return 0;
    return qmread::integer(header.substr(a + 1, b - a - 1));
}

// Fixed-width rows: k positions, a new line at every w-th; a position the
// line has no token for stays empty but still counts. With `widen`, a first
// line holding more than w values sets the width (MOPAC 22 writes the AO
// atom indices 40 to a line, earlier versions 25).
Block rows(std::istream& in, std::string& cur, int k, int w, bool widen = false)
{
    // With k = 45 and w = 40, the first line covers positions 0 to 39 and the second 40 to 44. A
    // missing token is not given a placeholder, so the values after it move up by one and no
    // longer match their positions; the short count then keeps `whole` false.
    Block b;
    b.seen = true;
    int pos = 0;
    bool eof = false;
    while (pos < k) {
        if (!qmread::line(in, cur)) {
            eof = true;
            break;
        }
        const auto f = qmread::fields(cur);
        // The width may only change at the first line, before any position is counted. With w = 25
        // and 40 indices on that line, keeping 25 would drop the last 15 and take the following
        // ones from the next line.
        if (widen && pos == 0 && static_cast<int>(f.size()) > w)
            w = static_cast<int>(f.size());
        for (int t = 0; t < w && pos < k; ++t, ++pos)
            if (t < static_cast<int>(f.size()))
                b.values.push_back(f[t]);
    }
    // Both conditions matter: the file may end early, or it may go on with a line that was too
    // short. Only the first case is `cut`, which makes the caller give up the whole read; the
    // second only costs the items that need this block.
    b.whole = !eof && static_cast<int>(b.values.size()) == k;
    b.cut = eof;
    return b;
}

// Whole lines: every token is the next value until k are taken.
Block whole_lines(std::istream& in, std::string& cur, int k, bool skipFirst)
{
    Block b;
    b.seen = true;
    // The caller sets skipFirst for a block that has one more line between its header and its
    // values, as the scan does for OVERLAP_MATRIX. Read as data, that line's tokens would shift
    // every value after it.
    if (skipFirst && !qmread::line(in, cur)) {
        b.cut = true;
        return b;
    }
    // No line width is assumed here, so a short line does no harm and the next one simply carries
    // on. Tokens past the k-th on the last line are dropped.
    while (static_cast<int>(b.values.size()) < k) {
        if (!qmread::line(in, cur)) {
            b.cut = true;
            return b;
        }
        for (const std::string& t : qmread::fields(cur))
            if (static_cast<int>(b.values.size()) < k)
                b.values.push_back(t);
    }
    b.whole = true;
    return b;
}

// The result has the length and order of b.values, so positions checked on the block hold for the
// numbers too.
std::vector<double> numbers(const Block& b)
{
    std::vector<double> v;
    v.reserve(b.values.size());
    for (const std::string& s : b.values)
        v.push_back(qmread::number(s));
    return v;
}

// `type` is matched exactly against the ATOM_SYMTYPE token, `code` is handed to addSlater, and `l`
// is the angular momentum, which is taken off the power of r because the angular part already
// carries r to the power l.
struct AoKind {
    const char* type;
    int code;
    int l;
};
const AoKind kAoKinds[] = {{"S", 0, 0},  {"PX", 1, 1}, {"PY", 2, 1}, {"PZ", 3, 1}, {"X2", 4, 2},
                           {"XZ", 5, 2}, {"Z2", 6, 2}, {"YZ", 7, 2}, {"XY", 8, 2}};

// Returns true when at least one atom was added, even if charges, orbitals or vibrations were
// refused. There are two ways to object: problems.fail ends the read at once and is used only
// before the first store into ctx, while problems.add notes a part that is left out and lets the
// rest go on.
bool read_auxfile_body(const ReadContext& ctx, const std::string& path, int n)
{
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(QStringLiteral("Run Mopac"), QStringLiteral("Could not open AUX file."));
        return false;
    }
    records::Problems problems;
    std::string cur;
    // The lines of structure n: its job and the OLDGEO jobs that follow it.
    AuxJobs jobs;
    // starts[i] is the offset of line i, and one more entry is pushed after each line read, so a
    // file of 100 lines gives 101 entries. The line numbers kept by `jobs` can therefore be used
    // as indices here, including an end that lies one past the last line.
    std::vector<std::streamoff> starts;
    starts.push_back(0);
    while (qmread::line(*in, cur)) {
        jobs.take(cur, starts.size() - 1);
        const std::streamoff at = in->tellg();
        // (past the last line the stream tells no position)
        starts.push_back(at < 0 ? std::numeric_limits<std::streamoff>::max() : at);
    }
    jobs.finish(starts.size() - 1);
    // Reading to the end has left the stream in a failed state, and a seek on it would do nothing
    // until the flags are cleared.
    in->clear();
    std::streamoff stop = -1;
    int header = -1;
    // n counts structures from 1. For a structure that is not headed, the loop walks back to the
    // nearest headed one: with n = 3 and only the first structure headed, k runs 2, 1, 0 and
    // header becomes 0. It stays -1 when the structure is headed itself or none before it is.
    if (n >= 1 && static_cast<int>(jobs.structures().size()) >= n) {
        const AuxJobs::Structure& s = jobs.structures()[n - 1];
        in->seekg(starts[s.begin]);
        stop = starts[s.end];
        for (int k = n - 1; !s.headed && k >= 0 && header < 0; --k)
            if (jobs.structures()[k].headed)
                header = k;
    } else if (n > 1) {
        return problems.fail(path, QStringLiteral("the file holds fewer than %1 jobs").arg(n));
    } else {
        // Reached with n = 1 when no structure was recognised, or with n below 1. `stop` is still
        // -1, so the scan runs from the top to the end marker or the end of the file.
        in->seekg(0);
    }
    // Index in the store of the first atom this read adds. Atoms already there keep their places,
    // so file atom i (from 0) is ibotptr + i as long as no atom was refused.
    const int ibotptr = ctx.atom->get_natom();

    // The optionals keep "not in the file" apart from a real zero, so a value that was not found
    // leaves its property untouched. When a key comes up again, the later value replaces the
    // earlier one.
    std::optional<std::string> title;
    std::optional<std::string> stopMessage;
    std::optional<double> heat, dipole, totalEnergy, nelec;
    std::optional<std::array<double, 3>> dipvec;
    Block symbols, aoAtom, aoType, aoZeta, aoPqn, charges, overlap, freq, modes, tdip, passed;
    Block vectors[3], eigenvalues[3];  // by Spin
    std::vector<std::array<double, 3>> coords;
    bool coordsWhole = false, coordsCut = false;
    int niatoms = -1, norbs = -1;
    int istartMO[3] = {-1, -1, -1};  // by Spin
    std::optional<double> nalpha, nbeta;

    // Each pass takes one line and tries every key on it. The block readers also put their lines
    // into `cur`, so after a block the remaining tests look at its last line and no longer at its
    // header. Anything needed from the header, such as its count or its spin, must be taken before
    // the block is read.
    auto scan = [&](std::streamoff stop) {
        while ((stop < 0 || in->tellg() < stop) && qmread::line(*in, cur)) {
            if (stop < 0 && contains(cur, "END OF MOPAC FILE"))
                break;
            if (contains(cur, "TITLE")) {
                const size_t eq = cur.find('=');
                std::string t = eq == std::string::npos ? std::string() : cur.substr(eq + 1);
                const size_t q = t.find('"');
                // The text runs from the opening quote to the last one on the line, so quotes
                // inside it survive: "a "b" c" gives a "b" c. Without an opening quote only the
                // first character after the equals sign is dropped, as the blank in "= water".
                if (q != std::string::npos && t.find_first_not_of(' ') == q) {
                    t.erase(0, q + 1);
                    const size_t e = t.rfind('"');
                    if (e != std::string::npos)
                        t.erase(e);
                } else if (!t.empty()) {
                    t.erase(0, 1);
                }
                title = t;
            }
            // The reason MOPAC gives for stopping a job short (a FORCE job
            // away from a stationary point, for one).
            if (qmread::fields(cur).size() > 0 && cur.compare(cur.find_first_not_of(' '), 14,
                                                              "ERROR_MESSAGE=") == 0) {
                std::string t = cur.substr(cur.find('=') + 1);
                t.erase(std::remove(t.begin(), t.end(), '"'), t.end());
                stopMessage = t;
            }
            if (contains(cur, "HEAT_OF_FORMATION"))
                heat = qmread::value_after_eq(cur);
            if (contains(cur, "DIPOLE"))
                dipole = qmread::value_after_eq(cur);
            if (contains(cur, "DIP_VEC")) {
                const size_t eq = cur.find('=');
                const auto f = qmread::fields(eq == std::string::npos ? cur : cur.substr(eq + 1));
                std::array<double, 3> v{};
                for (int c = 0; c < 3; ++c)
                    v[c] = c < static_cast<int>(f.size()) ? qmread::number(f[c]) : 0.0;
                dipvec = v;
            }
            if (contains(cur, "TOTAL_ENERGY"))
                totalEnergy = qmread::value_after_eq(cur);
            if (contains(cur, "ATOM_EL")) {
                // The count is kept because the ATOM_X_OPT block below is read by it and not by a
                // count of its own; ATOM_EL has to come first.
                niatoms = count_of(cur);
                symbols = rows(*in, cur, niatoms, 40);
            }
            if (contains(cur, "AO_ATOMINDEX")) {
                // This count becomes the size of the basis, against which the other basis blocks,
                // the overlap matrix and the orbital sets are checked later.
                norbs = count_of(cur);
                aoAtom = rows(*in, cur, norbs, 25, true);
            }
            if (contains(cur, "ATOM_SYMTYPE"))
                aoType = rows(*in, cur, count_of(cur), 40);
            if (contains(cur, "AO_ZETA"))
                aoZeta = rows(*in, cur, count_of(cur), 10);
            if (contains(cur, "ATOM_PQN"))
                aoPqn = rows(*in, cur, count_of(cur), 40);
            if (contains(cur, "NUM_ELECTRONS"))
                nelec = qmread::integer(cur.substr(cur.find('=') == std::string::npos ? 0 : cur.find('=') + 1));
            if (contains(cur, "NUM_ALPHA_ELECTRONS"))
                nalpha = qmread::integer(cur.substr(cur.find('=') == std::string::npos ? 0 : cur.find('=') + 1));
            if (contains(cur, "NUM_BETA_ELECTRONS"))
                nbeta = qmread::integer(cur.substr(cur.find('=') == std::string::npos ? 0 : cur.find('=') + 1));
            if (contains(cur, "ATOM_X_OPT")) {
                // A later geometry replaces the earlier one instead of being appended to it. If no
                // ATOM_EL count is known yet, no lines are taken and the block does not count as
                // whole. A line with fewer than three fields still adds an atom, padded with
                // zeros, but also clears coordsWhole, so those zeros are never stored.
                coords.clear();
                coordsWhole = niatoms > 0;
                for (int i = 0; i < std::max(niatoms, 0); ++i) {
                    if (!qmread::line(*in, cur)) {
                        coordsWhole = false;
                        coordsCut = true;
                        break;
                    }
                    const auto f = qmread::fields(cur);
                    std::array<double, 3> p{};
                    for (int c = 0; c < 3; ++c)
                        p[c] = c < static_cast<int>(f.size()) ? qmread::number(f[c]) : 0.0;
                    if (f.size() < 3)
                        coordsWhole = false;
                    coords.push_back(p);
                }
            }
            if (contains(cur, "ATOM_CHARGES"))
                charges = rows(*in, cur, count_of(cur), 10);
            if (contains(cur, "OVERLAP_MATRIX"))
                overlap = whole_lines(*in, cur, count_of(cur), true);
            for (int s = kOneSet; s <= kBetaSet; ++s)
                if (contains(cur, kStartName[s])) {
                    // The second field is the number of the first orbital written, counted from 1.
                    // Without it the value stays -1, which is later treated like a start at
                    // orbital 1.
                    const auto f = qmread::fields(cur);
                    istartMO[s] = f.size() > 1 ? qmread::integer(f[1]) : -1;
                }
            if (contains(cur, "EIGENVECTORS")) {
                // spin_of has to see the header before whole_lines overwrites `cur`. The offset is
                // likewise taken before the read, but put in afterwards, because assigning the
                // returned Block resets `at` to -1.
                Block& b = vectors[spin_of(cur)];
                const std::streamoff at = in->tellg();
                b = whole_lines(*in, cur, count_of(cur), false);
                b.at = at;
            }
            if (contains(cur, "EIGENVALUES")) {
                Block& b = eigenvalues[spin_of(cur)];
                const std::streamoff at = in->tellg();
                b = rows(*in, cur, count_of(cur), 10);
                b.at = at;
            }
            if (contains(cur, "MOLECULAR_ORBITAL"))
                passed = rows(*in, cur, count_of(cur), 10);
            if (contains(cur, "VIB._FREQ"))
                freq = rows(*in, cur, count_of(cur), 10);
            if (contains(cur, "NORMAL_MODES"))
                modes = whole_lines(*in, cur, count_of(cur), false);
            if (contains(cur, "VIB._T_DIP"))
                tdip = rows(*in, cur, count_of(cur), 10);
        }
    };
    // A job without its own "Input data" block takes the atoms and basis of
    // the last job that has one (its title aside).
    if (header >= 0) {
        // The stream already stands at the chosen job, so that place is kept and restored. Only
        // the title is reset afterwards: whatever else the heading job gave up to its `scf` line
        // stays unless the second scan finds it again. The clear() is needed in case the first
        // scan ran into the end of the file.
        const std::streamoff back = in->tellg();
        in->seekg(starts[jobs.structures()[header].begin]);
        scan(starts[jobs.structures()[header].scf]);
        title.reset();
        in->clear();
        in->seekg(back);
    }
    scan(stop);
    // MOPAC gives the title of the job that heads an "Input data" block
    // only; the others take the title of their job in the input.
    if ((!title || title->empty()) && n >= 1) {
        // Titles are matched to structures by position alone, so they are used only when both
        // lists have the same length. With 3 titles for 4 structures there would be no telling
        // which one lacks its own.
        const std::vector<std::string> titles = aux_input_titles(path);
        if (titles.size() == jobs.structures().size() && static_cast<size_t>(n) <= titles.size() &&
            !titles[n - 1].empty())
            title = titles[n - 1];
    }
    // A block the file ends inside: the job was cut short, nothing is read.
    const std::pair<const Block*, const char*> named[] = {
        {&symbols, "ATOM_EL"},          {&aoAtom, "AO_ATOMINDEX"}, {&aoType, "ATOM_SYMTYPE"},
        {&aoZeta, "AO_ZETA"},           {&aoPqn, "ATOM_PQN"},      {&charges, "ATOM_CHARGES"},
        {&overlap, "OVERLAP_MATRIX"},   {&passed, "MOLECULAR_ORBITAL"}, {&freq, "VIB._FREQ"},
        {&modes, "NORMAL_MODES"},       {&tdip, "VIB._T_DIP"}};
    for (const auto& [block, name] : named)
        if (block->cut)
            return problems.fail(
                path, qmread::cut_short(*in, QStringLiteral("the %1 block").arg(QLatin1String(name))));
    for (int s = kOneSet; s <= kBetaSet; ++s)
        for (const auto& [block, name] : {std::make_pair(&vectors[s], kVectorsName[s]),
                                          std::make_pair(&eigenvalues[s], kValuesName[s])})
            if (block->cut)
                return problems.fail(
                    path, qmread::cut_short(*in, QStringLiteral("the %1 block").arg(QLatin1String(name))));
    // A UHF job's orbitals are its alpha and beta sets together: the line of
    // a set that has no partner, for the message below.
    const bool uhf = vectors[kAlphaSet].seen || vectors[kBetaSet].seen;
    // kOneSet here means that no set lacks a partner, which includes a restricted run. Only alpha
    // vectors give kAlphaSet, only beta vectors kBetaSet.
    const Spin lone = !uhf ? kOneSet
                      : !vectors[kBetaSet].seen ? kAlphaSet
                      : !vectors[kAlphaSet].seen ? kBetaSet
                                                 : kOneSet;
    // Turning the offset into a line number needs the stream, so it is done here, before
    // in.reset() below, although the message is only made later.
    const int loneLine = lone == kOneSet ? 0 : qmread::line_number(*in, vectors[lone].at);
    if (coordsCut)
        return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the ATOM_X_OPT block")));
    in.reset();

    if (stopMessage)
        problems.add(QStringLiteral("MOPAC stopped this job: %1")
                         .arg(QString::fromStdString(*stopMessage).trimmed()));

    // ---- single values
    if (title)
        ctx.atom->set_struct_title(*title);
    if (heat)
        ctx.qmProps.heatFormation = *heat;
    if (dipole)
        ctx.qmProps.dipole = *dipole;
    if (dipvec) {
        ctx.qmProps.dipX = (*dipvec)[0];
        ctx.qmProps.dipY = (*dipvec)[1];
        ctx.qmProps.dipZ = (*dipvec)[2];
    }
    if (totalEnergy)
        ctx.qmProps.qmEnergy = *totalEnergy;

    // ---- atoms
    int nread = 0;
    // With ibotptr = 10 and the second of three symbols refused, this holds 10, -1, 11.
    std::vector<int> storeIndex;  // file atom -> store atom (-1: not made)
    if (symbols.seen && niatoms > 0) {
        if (!symbols.whole)
            problems.add(QStringLiteral("the ATOM_EL block is cut short"));
        else if (coords.empty())
            problems.add(QStringLiteral("the job has no ATOM_X_OPT coordinates"));
        else if (!coordsWhole)
            problems.add(QStringLiteral("the ATOM_X_OPT block is cut short"));
        else if (static_cast<int>(coords.size()) != niatoms ||
                 static_cast<int>(symbols.values.size()) != niatoms)
            problems.add(QStringLiteral("the ATOM_EL and ATOM_X_OPT blocks do not hold the same "
                                        "number of atoms"));
        else
            for (int i = 0; i < niatoms; ++i) {
                const auto& p = coords[i];
                const bool made = qmread::add_atom(*ctx.atom, symbols.values[i], p[0], p[1], p[2]);
                storeIndex.push_back(made ? ibotptr + nread : -1);
                if (made)
                    ++nread;
                else
                    problems.add(QStringLiteral("atom %1: \"%2\" is no element")
                                     .arg(i + 1)
                                     .arg(QString::fromStdString(symbols.values[i])));
            }
    }
    // Charges, orbitals and vibrations refer to atoms by their place in the file. One refused atom
    // would shift all places after it, so these parts are stored only when every atom was made.
    const bool allAtoms = nread > 0 && nread == niatoms;

    if (nread > 0) {
        if (charges.seen) {
            if (charges.whole && static_cast<int>(charges.values.size()) == niatoms && allAtoms) {
                const auto q = numbers(charges);
                for (int i = 0; i < niatoms; ++i)
                    ctx.atom->set_charge(ibotptr + i, q[i]);
            } else {
                problems.add(QStringLiteral("the ATOM_CHARGES block does not give one charge per atom; no charges stored"));
            }
        }
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
        ctx.atom->initialTransform();
    }

    // ---- orbitals
    // The sets stored: the one set, or the alpha set then the beta set.
    const std::vector<int> sets = uhf ? std::vector<int>{kAlphaSet, kBetaSet} : std::vector<int>{kOneSet};
    if (allAtoms && norbs > 0 && uhf && lone != kOneSet) {
        problems.add(records::at_line(
            loneLine, QStringLiteral("the %1 block of this UHF job has no %2 block with it; no orbitals stored")
                          .arg(QLatin1String(kVectorsName[lone]),
                               QLatin1String(kVectorsName[lone == kAlphaSet ? kBetaSet : kAlphaSet]))));
    } else if (allAtoms && norbs > 0 && (uhf || vectors[kOneSet].seen)) {
        // Empty as long as every check has passed. The first failure stays, since each later check
        // runs only while this is empty; that also protects the indexing below, which relies on
        // the sizes checked by `want`. curOrb is not touched before all checks are through.
        QString bad;
        const auto want = [&](const Block& b, const char* name, long long k) {
            if (bad.isEmpty() && (!b.seen || !b.whole || static_cast<long long>(b.values.size()) != k))
                bad = QStringLiteral("the %1 block is missing or incomplete").arg(QLatin1String(name));
        };
        want(aoAtom, "AO_ATOMINDEX", norbs);
        want(aoType, "ATOM_SYMTYPE", norbs);
        want(aoZeta, "AO_ZETA", norbs);
        want(aoPqn, "ATOM_PQN", norbs);
        // The file gives one triangle with the diagonal: a basis of 4 needs 4 * 5 / 2 = 10 values.
        want(overlap, "OVERLAP_MATRIX", 1LL * norbs * (norbs + 1) / 2);
        // The first orbital of each set (SET_OF_MOS) lies inside the basis;
        // the products are taken in 64 bits, as the file may give any number.
        int first[3] = {0, 0, 0};
        for (int s : sets) {
            if (bad.isEmpty() && istartMO[s] > norbs)
                bad = QStringLiteral("the %1 line starts at orbital %2 of a basis of %3")
                          .arg(QLatin1String(kStartName[s]))
                          .arg(istartMO[s])
                          .arg(norbs);
            // Turns the start into an index from 0. In a basis of 6, a set starting at orbital 3
            // has first = 2 and room for four orbitals: 2 * 6 + 24 coefficients just reach 36.
            // Fewer are accepted and leave zero rows. Missing eigenvalues are accepted too.
            first[s] = istartMO[s] > 1 ? istartMO[s] - 1 : 0;
            const Block& v = vectors[s];
            if (bad.isEmpty() && (!v.whole || 1LL * first[s] * norbs + static_cast<long long>(v.values.size()) > 1LL * norbs * norbs))
                bad = QStringLiteral("the %1 block is incomplete or larger than the basis").arg(QLatin1String(kVectorsName[s]));
            const Block& e = eigenvalues[s];
            if (bad.isEmpty() && e.seen &&
                (!e.whole || 1LL * first[s] + static_cast<long long>(e.values.size()) > norbs))
                bad = QStringLiteral("the %1 block is incomplete or larger than the basis").arg(QLatin1String(kValuesName[s]));
        }
        // Every AO on an atom of the file, of a known type.
        std::vector<int> aoOn(norbs), code(norbs), power(norbs);
        for (int i = 0; bad.isEmpty() && i < norbs; ++i) {
            const int a = qmread::integer(aoAtom.values[i]);
            const AoKind* kind = nullptr;
            for (const AoKind& k : kAoKinds)
                if (aoType.values[i] == k.type)
                    kind = &k;
            if (a < 1 || a > niatoms || !kind)
                bad = QStringLiteral("atomic orbital %1 names no atom or no known type").arg(i + 1);
            else {
                aoOn[i] = storeIndex[a - 1];
                code[i] = kind->code;
                // A Slater function has r to the power n - 1, of which l belongs to the angular
                // part. A 2S gives 2 - 0 - 1 = 1, a 2PX gives 2 - 1 - 1 = 0 and a 3d function 3 -
                // 2 - 1 = 0.
                power[i] = qmread::integer(aoPqn.values[i]) - kind->l - 1;
            }
        }
        std::vector<double> xs;
        if (bad.isEmpty()) {
            const auto s = numbers(overlap);
            // The triangle comes row by row, so s[4] is element (2,1) and is mirrored to (1,2).
            // inverse_sqrt then works in place, leaving the X used below. MOPAC's vectors refer to
            // orthogonalised orbitals, and X takes them back to the Slater functions themselves.
            xs.assign(static_cast<size_t>(norbs) * norbs, 0.0);
            int k = 0;
            for (int i = 0; i < norbs; ++i)
                for (int j = 0; j <= i; ++j, ++k)
                    xs[static_cast<size_t>(i) * norbs + j] = xs[static_cast<size_t>(j) * norbs + i] = s[k];
            if (!qmread::inverse_sqrt(norbs, xs))
                bad = QStringLiteral("the OVERLAP_MATRIX is not positive definite");
        }
        if (!bad.isEmpty()) {
            problems.add(bad + QStringLiteral("; no orbitals stored"));
        } else {
            // C = W X by rows of W, the orbitals the set does not give left zero.
            auto over_slater = [&](int s) {
                Eigen::MatrixXd W = Eigen::MatrixXd::Zero(norbs, norbs);
                const auto w = numbers(vectors[s]);
                // With a basis of 4 and first = 1, value 7 goes to row 1 + 7 / 4 = 2 and column 7
                // % 4 = 3.
                for (size_t k = 0; k < w.size(); ++k)
                    W(first[s] + static_cast<int>(k) / norbs, static_cast<int>(k) % norbs) = w[k];
                // Eigen reads the array by columns while it was filled by rows; this makes no
                // difference because X is symmetric.
                return Eigen::MatrixXd(W * Eigen::Map<const Eigen::MatrixXd>(xs.data(), norbs, norbs));
            };
            const int one = sets.front();
            const Eigen::MatrixXd C = over_slater(one);
            // Called while curOrb still has its former contents, before clear(). The coefficients
            // were computed above, so no check is left that could refuse the orbitals from here
            // on.
            ctx.keep_orbitals();
            ctx.curOrb->clear();
            ctx.curOrb->set_nbasis(norbs);
            if (nelec)
                ctx.curOrb->set_nelec(static_cast<int>(*nelec));
            // The two counts are stored only as a pair that adds up to the total, such as 9 + 8 =
            // 17; otherwise neither is set.
            if (uhf && nelec && nalpha && nbeta && *nalpha >= 0 && *nbeta >= 0 && *nalpha + *nbeta == *nelec) {
                ctx.curOrb->set_naelec(static_cast<int>(*nalpha));
                ctx.curOrb->set_nbelec(static_cast<int>(*nbeta));
            }
            // A set starting above orbital 1 leaves the lower ones as zero rows, so the set is
            // marked as incomplete.
            for (int s : sets)
                if (istartMO[s] > 1)
                    ctx.curOrb->set_completeMO(false);
            ctx.curOrb->set_abinitio(false);
            ctx.curOrb->allocate_slater(norbs);
            const auto zeta = numbers(aoZeta);
            for (int i = 0; i < norbs; ++i)
                ctx.curOrb->addSlater(aoOn[i], power[i], code[i], zeta[i],
                                      ctx.curOrb->get_nslater());
            ctx.curOrb->allocate_mo_energy();
            if (eigenvalues[one].seen) {
                const auto e = numbers(eigenvalues[one]);
                // The energies start at the same orbital as the coefficient rows, so e[0] of a set
                // starting at orbital 3 belongs to index 2.
                for (size_t i = 0; i < e.size(); ++i)
                    ctx.curOrb->set_energy(first[one] + static_cast<int>(i), e[i]);
            }
            ctx.curOrb->allocate_mo_coef();
            // The first index is the orbital and the second the Slater function. read_gamess_body
            // passes the basis function first, and sets the abinitio flag the other way.
            for (int i = 0; i < norbs; ++i)
                for (int j = 0; j < norbs; ++j)
                    ctx.curOrb->set_coef(i, j, C(i, j));
            if (uhf) {
                // The alpha set is also the one set the evaluator shows.
                const Eigen::MatrixXd B = over_slater(kBetaSet);
                ctx.curOrb->allocate_mo_acoef();
                ctx.curOrb->allocate_mo_bcoef();
                for (int i = 0; i < norbs; ++i)
                    for (int j = 0; j < norbs; ++j) {
                        ctx.curOrb->set_acoef(i, j, C(i, j));
                        ctx.curOrb->set_bcoef(i, j, B(i, j));
                    }
                // The beta energies in place as the alpha ones are.
                if (eigenvalues[kBetaSet].seen) {
                    // Filled to the full size of the basis, with zeros for orbitals the set does
                    // not give, so that its indices agree with those of the beta coefficients.
                    std::vector<double> be(norbs, 0.0);
                    const auto e = numbers(eigenvalues[kBetaSet]);
                    for (size_t i = 0; i < e.size(); ++i)
                        be[first[kBetaSet] + i] = e[i];
                    ctx.curOrb->set_beta_energies(std::move(be));
                }
            }
            ctx.qmProps.mo = true;
        }
    }

    // ---- vibrations: modes of the atoms read
    if (freq.seen || modes.seen || tdip.seen) {
        const int nv = 3 * nread;
        const int nf = static_cast<int>(freq.values.size());
        if (!allAtoms)
            problems.add(QStringLiteral("the vibrations belong to no atoms read; not stored"));
        else if (!freq.seen || !freq.whole || nf > nv)
            problems.add(QStringLiteral("the VIB._FREQ block is incomplete or holds more than 3N modes; no vibrations stored"));
        else if (modes.seen && (!modes.whole || static_cast<long long>(modes.values.size()) > 1LL * nf * nv))
            problems.add(QStringLiteral("the NORMAL_MODES block is incomplete or larger than the modes; no vibrations stored"));
        else if (tdip.seen && (!tdip.whole || static_cast<int>(tdip.values.size()) > nf))
            problems.add(QStringLiteral("the VIB._T_DIP block is incomplete or larger than the modes; no vibrations stored"));
        else {
            // A job gives every mode, the vibrations first: the translations
            // and rotations after them are no vibrations and stay empty.
            const int nreal =
                nf == nv ? nv - qmread::rigid_modes(*ctx.atom, ibotptr, ibotptr + nread) : nf;
            // The modes the block gives, each row as long as its values (the
            // store makes no row for a mode without them).
            const auto f = numbers(freq);
            // fv keeps one entry for every mode in the file, but those from nreal on stay zero.
            // Three atoms with 9 modes, 6 of them rigid, leave 3 real ones. `none` supplies zero
            // intensities until they are worked out below.
            std::vector<double> fv(nf, 0.0), none(nf, 0.0);
            for (int i = 0; i < nreal; ++i)
                fv[i] = f[i];
            std::vector<std::vector<double>> rows(nf);
            if (modes.seen) {
                const auto m = numbers(modes);
                // The values run mode after mode with nv components each: for nv = 9, value 20 is
                // component 2 of mode 2, both from 0. Those of the rigid modes are skipped.
                for (size_t k = 0; k < m.size(); ++k)
                    if (static_cast<int>(k) / nv < nreal)
                        qmread::set_growing(rows, static_cast<int>(k) / nv, static_cast<int>(k) % nv, m[k]);
            }
            ctx.curVib->store_modes(ibotptr, nv, fv, none, rows);
            // The intensity (km/mol) from the transition dipole and the
            // mass-weighted mode; without the modes there is none.
            if (tdip.seen && modes.seen) {
                const auto t = numbers(tdip);
                const auto m = numbers(modes);
                for (size_t i = 0; i < t.size() && static_cast<int>(i) < nreal; ++i) {
                    // The NORMAL_MODES block may hold fewer values than nf * nv, so both ends are
                    // held to its size; a mode without values gives an empty vector and not a read
                    // past the end.
                    const size_t from = std::min(m.size(), i * nv), to = std::min(m.size(), (i + 1) * nv);
                    const std::vector<double> mode(m.begin() + from, m.begin() + to);
                    ctx.curVib->set_intensity(static_cast<int>(i),
                                              qmread::mopac_intensity(t[i], mode, *ctx.atom, ibotptr, true));
                }
            }
            ctx.qmProps.ir = true;
        }
    }
    if (nread == 0 && !symbols.seen)
        problems.add(QStringLiteral("the file holds no ATOM_EL block, so it is no MOPAC AUX file "
                                    "with atoms"));
    else if (nread == 0 && niatoms <= 0)
        problems.add(QStringLiteral("the ATOM_EL block announces no atoms"));
    // Reports everything gathered by problems.add, also when the read as a whole succeeded.
    problems.report(path);
    return nread > 0;
}

}  // namespace

// The title and the single values are stored before the atoms are checked, so the body can return
// false after it has already written to ctx; it is therefore run through read_in_transaction and
// not called directly.
bool qmfiles::read_auxfile(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_auxfile_body(ctx, path, n); });
}
