/*
 * Turns one line of SMILES text into atoms, bonds and 3D coordinates in the shared atom store. The
 * constructor cuts off the title and splits the rest at the dots; each fragment is parsed into a
 * scratch store, given alternating ring bonds, hydrogens, types and coordinates in that order, and
 * kept as a plain record. The records are added to the real store only after every fragment was
 * read, so a refused line adds no atoms. The steps share lists indexed by scratch atom (neighbour
 * order, formal charge, unbracketed or not), which must grow with each atom made. The reader
 * function at the end fetches the line and reports the messages.
 */
#include "formats/read_smiles.h"

#include "formats/files.h"
#include "formats/kekule.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/coordbonds.h"

#include <Eigen/Geometry>
#include "model/elements.h"
#include "perception/atomType.h"
#include "perception/clean_geometry.h"
#include "perception/lpe.h"
#include "perception/rings.h"

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <new>

namespace {

// Bounds the branches open at one time, not their total, because each ")" takes one off the stack:
// 200 nested branches pass and the next "(" is refused.
constexpr int MAXBRANCH = 200;
constexpr int PENDING = -9999;  // a neighbour place kept for a ring partner

bool is_title_break(char c) { return c == ' ' || c == '\t'; }

// Line n (from 1) of the input; false when the input has fewer lines.
bool smiles_line(std::istream& in, int n, std::string& line)
{
    // Each pass overwrites the line, so the last one read is line n counted from the stream's
    // present position. With n below 1 nothing is read and the result is still true, so the caller
    // has to refuse such an n first.
    for (int k = 1; k <= n; ++k)
        if (!Finfo::my_getline(in, line))
            return false;
    return true;
}

// The array holds atom indices, but the text shows element symbols in ring order, for example
// "Ring atoms C C N C C".
QString ring_atoms_line(const Atom& a, const int* r, int size)
{
    QString s = QStringLiteral("Ring atoms ");
    for (int k = 0; k < size; ++k)
        s += QString::fromStdString(a.get_atom_symbol(r[k])) + QLatin1Char(' ');
    return s.trimmed();
}

// Whether a pi atom still lacks the double bond a Kekulé structure gives it
// (no double bond yet and room for one).
bool lacks_double(const Atom& a, int i, int q)
{
    // One double bond settles the question, since a Kekulé structure gives a pi atom no second
    // one.
    for (int s = 0; s < MAXNEIGHBOURS; ++s)
        if (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 2)
            return false;
    const int z = a.get_atomnum(i);
    // The sum the atom would have with one bond raised to double. A ring carbon with two single
    // bonds gives 2 + 1 = 3, within 4, so it lacks a double bond; a nitrogen written [nH] gives 3
    // + 1 = 4, over 3, so it does not.
    const int room = a.count_bond_order(i) + 1;
    if (z == 6 && q == 0)
        return room <= 4;
    if (z == 7 && q == 1)
        return room <= 4;
    if (z == 7 && q == 0)
        return room <= 3;  // two bonds and no hydrogen: a pyridine-type nitrogen
    if ((z == 8 || z == 16 || z == 34) && q == 1)
        return room <= 3;
    return false;
}

// Whether an atom has more bonds than its element and charge allow.
bool overfull(const Atom& a, int i, int q)
{
    // A stricter limit than valence_bound, used to judge ring systems. Nitrogen takes 3 + q, so 4
    // with a charge of +1, while carbon drops to 3 with a charge of either sign. Elements not
    // listed are never called overfull.
    const int sum = a.count_bond_order(i);
    switch (a.get_atomnum(i)) {
    case 6: return sum > (q == 0 ? 4 : 3);
    case 7: case 15: return sum > 3 + q;
    case 8: return sum > 2 + q;
    default: return false;
    }
}

// The most bonds (orders summed, coordinate bonds apart) an atom of the
// element takes with its charge, the charge counted either way (ammonium,
// PF6-, CH5+); 0 where no bound is kept (metals and the rest).
int valence_bound(int z, int q)
{
    // Adding the size of the charge lets one formula serve both signs: PF6- gets 5 + 1 = 6. The
    // bound is deliberately wide, as it decides about a message and not about whether the
    // structure is read.
    const int c = q < 0 ? -q : q;
    switch (z) {
    case 1: case 9: return 1 + c;
    case 5: case 6: case 14: return 4 + c;
    case 7: case 15: case 33: return 5 + c;
    case 8: return 2 + c;
    case 16: case 34: return 6 + c;
    case 17: case 35: case 53: return 7 + c;
    default: return 0;
    }
}

// Whether the bond u-v lies in a ring (v is reached from u without it).
bool ring_bond(const Atom& a, int u, int v)
{
    // A depth-first walk from u in which only the direct step from u to v is barred; meeting v by
    // another way proves the ring. Each call may visit the whole structure, so callers pay for it
    // once per bond tested.
    const int n = a.get_natom();
    std::vector<char> seen(n, 0);
    std::vector<int> stack{u};
    seen[u] = 1;
    while (!stack.empty()) {
        const int w = stack.back();
        stack.pop_back();
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int x = a.get_iat(w, s);
            if (x < 0 || seen[x] || (w == u && x == v))
                continue;
            if (x == v)
                return true;
            seen[x] = 1;
            stack.push_back(x);
        }
    }
    return false;
}

// The pair of neighbours the embedder exchanges when a centre comes out
// wrong, by their attachment counts in the order given (its own rule).
std::pair<int, int> exchanged_pair(const int c[4])
{
    // The result is a pair of positions from 0 to 3 in the order given, not atom indices. It has
    // to follow the embedder's own choice exactly, because steer_exchange picks its ordering by
    // what this predicts. With counts 1, 3, 1, 3 there are two end atoms and the pair is 0 and 2.
    int t = 0;
    for (int i = 0; i < 4; ++i)
        t += c[i] == 1 ? 1 : 0;
    auto first_of = [&](std::initializer_list<int> order, int want, int fallback) {
        for (int i : order)
            if (c[i] == want)
                return i;
        return fallback;
    };
    if (t >= 2) {
        if (c[0] == 1)
            return {0, first_of({1, 2, 3}, 1, 1)};
        if (c[1] == 1)
            return {1, first_of({2, 3}, 1, 2)};
        return {2, 3};
    }
    if (t == 1) {
        if (c[0] == 1)
            return {0, first_of({1, 2, 3}, 2, 1)};
        if (c[1] == 1)
            return {1, first_of({0, 2, 3}, 2, 0)};
        if (c[2] == 1)
            return {2, first_of({1, 0, 3}, 2, 1)};
        return {3, first_of({1, 2, 0}, 2, 1)};
    }
    // Without an end atom the first neighbour with two attachments is paired with the position
    // after it, and the last position with position 1. The order of these tests is part of the
    // rule.
    if (c[0] == 2)
        return {0, 1};
    if (c[1] == 2)
        return {1, 2};
    if (c[2] == 2)
        return {2, 3};
    if (c[3] == 2)
        return {3, 1};
    return {0, 1};
}

// The four neighbours of a centre reordered (and the sense kept by the
// parity of the reordering) so that the embedder, when the centre comes out
// wrong, exchanges the two neighbours whose exchange least tangles the
// structure: end atoms first, then atoms outside rings.
void steer_exchange(const Atom& a, int centre, QUAD& q, int& sense)
{
    // Exchanging an end atom costs 0, an atom joined by a chain bond 1 and one joined by a ring
    // bond 3, so a pair costs at most 6. The attachment counts include hydrogens, which is why
    // this has to run after they are added.
    const int in[4] = {q.ia, q.ib, q.ic, q.id};
    int cost[4], att[4];
    for (int i = 0; i < 4; ++i) {
        att[i] = a.count_attachments(in[i]);
        cost[i] = att[i] == 1 ? 0 : (ring_bond(a, centre, in[i]) ? 3 : 1);
    }
    int perm[4] = {0, 1, 2, 3};
    int best[4] = {0, 1, 2, 3};
    int bestCost = 1 << 20;
    // Tries all 24 orders, which next_permutation covers because it starts from the sorted one.
    // The strict comparison keeps the written order unless another is really cheaper. For ring C,
    // ring C, CH3, H the written order would exchange H with a ring atom at cost 3; the order 0,
    // 2, 1, 3 exchanges H with CH3 at cost 1 and wins.
    do {
        int c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = att[perm[i]];
        const auto [x, y] = exchanged_pair(c);
        const int cst = cost[perm[x]] + cost[perm[y]];
        if (cst < bestCost) {
            bestCost = cst;
            std::copy(perm, perm + 4, best);
        }
    } while (std::next_permutation(perm, perm + 4));
    // An odd number of inversions means an odd reordering, which mirrors the meaning of the sense,
    // so the sign turns with it. The order 0, 2, 1, 3 has one inversion and flips it; without this
    // the embedder would be asked for the mirror image.
    int inversions = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            inversions += best[i] > best[j] ? 1 : 0;
    if (inversions % 2 == 1)
        sense = -sense;
    q = QUAD{in[best[0]], in[best[1]], in[best[2]], in[best[3]]};
}

}  // namespace

// Returns 1 as soon as a carbon is found and 0 otherwise. The second result is the number of dots,
// one less than the number of pieces, and it is left untouched for an empty text. "[Na+].[Cl-]"
// gives 0 with one dot.
int ReadSmiles::check_smiles(const std::string& smiles, int* nstruct)
{
    if (smiles.empty())
        return 0;
    *nstruct = static_cast<int>(std::count(smiles.begin(), smiles.end(), '.'));
    bool bracket = false;
    bool symbol = false;  // the next letter of a bracket atom starts its element
    // Outside brackets the only two-letter symbol to keep apart from carbon is Cl. Inside, isotope
    // digits are passed over and only the first other character is judged: "[13CH4]" counts as
    // carbon because H is not a lower-case letter, "[Cu]" does not.
    for (size_t i = 0; i < smiles.size(); ++i) {
        const char c = smiles[i];
        if (c == '[') {
            bracket = true;
            symbol = true;
        } else if (c == ']') {
            bracket = false;
        } else if (!bracket) {
            if (c == 'C' && (i + 1 >= smiles.size() || smiles[i + 1] != 'l'))
                return 1;
            if (c == 'c')
                return 1;
        } else if (symbol && !std::isdigit(static_cast<unsigned char>(c))) {
            // In brackets: C or c not followed by a second letter of a symbol
            // (Ca, Cl, Cu, ...; H is the hydrogen count).
            symbol = false;
            const char d = i + 1 < smiles.size() ? smiles[i + 1] : ']';
            if (c == 'c' || (c == 'C' && !std::islower(static_cast<unsigned char>(d))))
                return 1;
        }
    }
    return 0;
}

ReadSmiles::~ReadSmiles() = default;

// Does the whole read. Each early return leaves a message in the notes, and the success flag is
// set only at the very end, after the store has been filled.
ReadSmiles::ReadSmiles(Atom* inA, Parameters* inP, const std::string& line)
    : atom(inA), param(inP)
{
    // The SMILES ends at the first blank or tab; that one character is dropped and all that
    // follows is the title. "CCO ethanol" is cut at 3 and gives "ethanol".
    size_t cut = 0;
    while (cut < line.size() && !is_title_break(line[cut]))
        ++cut;
    const std::string smiles = line.substr(0, cut);
    const std::string title = cut < line.size() ? line.substr(cut + 1) : std::string();
    int ndot = 0;
    if (smiles.empty()) {
        note(line.empty() ? QStringLiteral("The line is empty: there is no SMILES to read.")
                          : QStringLiteral("The line starts with a blank: there is no SMILES "
                                           "before the title."));
        return;
    }
    if (check_smiles(smiles, &ndot) == 0) {
        note(QStringLiteral("Inorganic structure"));
        return;
    }
    // The count is of dots, so nine dots and with them ten pieces are the most that pass.
    if (ndot >= 10) {
        note(QStringLiteral("Too many separate structures, skipping structure"));
        return;
    }
    std::vector<std::string> fragments;
    // Empty pieces are skipped, so "C..C" yields two fragments although it has two dots.
    size_t start = 0;
    for (;;) {
        const size_t dot = smiles.find('.', start);
        const std::string f = smiles.substr(start, dot == std::string::npos ? std::string::npos
                                                                            : dot - start);
        if (!f.empty())
            fragments.push_back(f);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // The index each fragment's first atom will have in the real store, so that messages can name
    // final atom numbers. In an empty store "CCO.C" reads ethanol from 0 and, with its nine atoms,
    // the methane from 9. The records must therefore be added below in this same order.
    const int base = atom->get_natom();
    int next = base;
    // Running out of memory here ends in a message like other failures. The real store has not
    // been changed yet, so there is nothing to take back.
    try {
        for (const std::string& f : fragments) {
            if (!read_fragment(f, next))
                return;
            next += tmpmolecule.back().natom;
        }
    } catch (const std::bad_alloc&) {
        note(QStringLiteral("There is not enough memory to build this structure."));
        return;
    }

    // Every fragment was read: add them to the store.
    const bool several = ndot > 0;
    // The largest x placed so far, used to set the next fragment beside the earlier ones. It
    // stands for nothing until the first atom is added, which is why a flag goes with it.
    double xmax = 0.0;
    bool added = false;
    for (const TMPMOLE& m : tmpmolecule) {
        double shift = 0.0;
        if (several) {
            double xmin = 100.0;
            for (double v : m.x)
                xmin = std::min(xmin, v);
            // Puts the fragment's left end 2 beyond the right edge so far, with 0 as the edge for
            // the first. A first fragment from -1.5 to 1.5 is shifted by 3.5 and ends at 5.0; a
            // second one starting at -1.0 is then shifted by 8.0 and starts at 7.0.
            shift = std::fabs((added ? xmax : 0.0) - xmin) + 2.0;
        }
        const int first = atom->get_natom();
        for (int j = 0; j < m.natom; ++j) {
            atom->make_atom(m.name[j], m.x[j] + shift, m.y[j], m.z[j]);
            const int ia = first + j;
            atom->set_charge(ia, m.charge[j]);
            atom->set_formal_charge(ia, m.formal[j]);
            // Types and the pi flag found in the scratch store are carried over only for a line
            // with one piece. Of the flags nothing but the pi bit is taken.
            if (!several) {
                atom->set_flags(ia, m.flags[j] & atomflag::PI);
                atom->set_atomtype(ia, m.tkf[j], m.mm3[j], m.mmff[j], m.opls[j], m.oplsua[j]);
                atom->set_type(ia, m.itype[j]);
            }
            // A charged atom starts typing from its charge's types, as one
            // read from a file with its charge does.
            int tkf = 0, mmff = 0;
            // Runs after the types were copied, so for a charged atom the types of its charge
            // replace them. Without a typer, or without a type for this charge, the atom keeps
            // what it has.
            if (m.formal[j] != 0 && atom->typer &&
                atom->typer->get_charge_type(m.name[j], m.formal[j], tkf, mmff)) {
                int mm3 = 0, other = 0, opls = 0, ua = 0;
                atom->typer->tkf_to_other(tkf, mm3, other, opls, ua);
                atom->set_atomtype(ia, tkf, mm3, mmff, opls, ua);
            }
            // The first atom sets the edge whatever its sign; after it only a larger x moves the
            // edge.
            if (!added || atom->get_x(ia) > xmax)
                xmax = atom->get_x(ia);
            added = true;
        }
        // Bonds wait until all atoms of the fragment exist, because both ends are needed. Each
        // bond is listed at both its atoms, and taking it only from the lower index makes it once.
        // Order 9 marks a coordinate bond, which is also entered in the separate list of
        // coordinate bonds.
        for (int j = 0; j < m.natom; ++j)
            for (size_t k = 0; k < m.iat[j].size(); ++k)
                if (m.iat[j][k] > j) {
                    atom->make_bond(first + j, first + m.iat[j][k], m.ibo[j][k]);
                    if (m.ibo[j][k] == 9)
                        atom->cbonds->make_new_coord_bond(first + j, first + m.iat[j][k]);
                }
    }
    // An empty title leaves the title the store already has.
    if (!title.empty())
        atom->set_struct_title(title);
    read = true;
}

void ReadSmiles::note(const QString& text)
{
    // A text already noted is dropped, so two equal fragments with the same trouble give one
    // message.
    if (std::find(notes.begin(), notes.end(), text) == notes.end())
        notes.push_back(text);
}

bool ReadSmiles::fail(const QString& text)
{
    // Returning false lets a caller leave with the message in a single statement.
    note(text);
    return false;
}

bool ReadSmiles::read_fragment(const std::string& text, int firstIndex)
{
    // Runs one fragment through all steps and on success appends exactly one record, which the
    // constructor reads back for its atom count. The order is fixed: hydrogens are counted from
    // the bond orders that the Kekulé pass settles. This index is the offset for atom numbers in
    // messages.
    first = firstIndex;
    // Room for the atoms the text can name with their hydrogens (an atom of
    // one character and four hydrogens at most), so that a fragment does not
    // clear a whole store's worth of slots.
    const int room = static_cast<int>(std::min<size_t>(text.size(), kMaxAtoms)) * 5 + 20;
    // Replaces the scratch store of the fragment before, whose data lives on only in its record.
    // For "CCO" the room is 3 * 5 + 20 = 35 places for nine atoms.
    work = std::make_unique<Atom>(atom->param, atom->ffield, room);
    work->init();
    if (!parse_smiles(text))
        return false;
    // A piece such as "-" parses without error and yet makes no atom.
    if (work->get_natom() == 0)
        return fail(QStringLiteral("\"%1\" holds no atoms.").arg(QString::fromStdString(text)));
    auto too_large = [&]() {
        return fail(QStringLiteral("The structure has %1 atoms with its hydrogens: coordinates "
                                   "are made for at most %2 atoms.")
                        .arg(work->get_natom())
                        .arg(kMaxAtoms));
    };
    // Tested before the ring searches of the Kekulé pass, and again after the hydrogens, since an
    // unbracketed atom can bring up to four more.
    if (work->get_natom() > kMaxAtoms)
        return too_large();
    kekule_pass();
    add_hydrogens();
    if (work->get_natom() > kMaxAtoms)
        return too_large();
    // A bracket atom may be written with more bonds than its element takes
    // ("[SH](=O)(=O)(C)C"); the structure is kept as written and the atom named.
    for (int i = 0; i < work->get_natom(); ++i) {
        // Only a note comes of this, and reading goes on. A bound of 0 means the element has none
        // and is passed over.
        const int most = valence_bound(work->get_atomnum(i), formal[i]);
        const int sum = work->count_bond_order(i);
        if (most > 0 && sum > most)
            note(QStringLiteral("Atom %1 (%2) has bonds of order %3 in all, more than %4 with "
                                "its charge takes (%5); it is kept as written.")
                     .arg(first + i + 1)
                     .arg(QString::fromStdString(work->get_atom_symbol(i)))
                     .arg(sum)
                     .arg(QString::fromStdString(work->get_atom_symbol(i)))
                     .arg(most));
    }
    work->typer->quick_type();
    // A lone atom has no distances to satisfy and stays at the origin, where it was made.
    if (work->get_natom() > 1)
        build_coord(firstIndex);
    save_molecule();
    return true;
}

// ---------------------------------------------------------------- parsing

void ReadSmiles::bond_to_last(int ia)
{
    // The first atom of a fragment has no predecessor and gets no bond. The bond symbol and slash
    // are cleared either way, so each applies to one bond only.
    if (lastatom >= 0)
        make_chain_bond(lastatom, ia, bondtype, slash);
    bondtype = 0;
    slash = 0;
}

void ReadSmiles::make_chain_bond(int from, int to, int bo, int mark)
{
    // Order 0 (nothing written) and 4 (written ":") are stored as single; aromatic bonds are
    // raised later by kekule_pass. The neighbour lists must be filled in the order of the text, as
    // the @ marks are read from them. A slash is kept with its direction, since it means the
    // reverse from the other end.
    work->make_bond(from, to, (bo == 0 || bo == 4) ? 1 : bo);
    order[from].push_back(to);
    order[to].push_back(from);
    if (mark != 0)
        marked.push_back({from, to, mark});
}

bool ReadSmiles::add_atom(const std::string& symbol, bool aromatic, double charge)
{
    // make_atom giving back the old atom count is the sign that it made no atom, so nothing has to
    // be undone on that path.
    const int before = work->get_natom();
    if (work->make_atom(symbol, 0.0, 0.0, 0.0) == before)
        return fail(QStringLiteral("\"%1\" is not an element symbol.")
                        .arg(QString::fromStdString(symbol)));
    // The three lists grow before the bond is made because bonding writes to the new atom's
    // neighbour list. The last atom is moved on only afterwards, or the atom would be bonded to
    // itself.
    order.emplace_back();
    formal.push_back(static_cast<int>(charge));
    organic.push_back(0);
    if (aromatic)
        work->set_flags(before, atomflag::PI);
    if (charge != 0.0)
        work->set_charge(before, charge);
    work->set_formal_charge(before, static_cast<int>(charge));
    bond_to_last(before);
    lastatom = before;
    return true;
}

bool ReadSmiles::parse_smiles(const std::string& text)
{
    // A single pass over the characters, with the last atom, the pending bond order and slash, the
    // branch stack and the open rings as its state; after it the leftover rings, the @ marks and
    // the slashes are worked out. All lists are emptied first because one reader parses several
    // fragments in turn.
    lastatom = -1;
    bondtype = 0;
    slash = 0;
    ring_atoms.clear();
    order.clear();
    centres.clear();
    senses.clear();
    marked.clear();
    formal.clear();
    organic.clear();
    chiral.clear();
    istereo.clear();
    std::vector<int> branch_pt;
    const QString qtext = QString::fromStdString(text);

    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '[') {
            const size_t close = text.find(']', i + 1);
            if (close == std::string::npos)
                return fail(QStringLiteral("\"%1\": a \"[\" without \"]\".").arg(qtext));
            if (!process_atom(text.substr(i + 1, close - i - 1)))
                return false;
            i = close + 1;
            continue;
        }
        if (c == '(') {
            if (lastatom < 0)
                return fail(QStringLiteral("Error parsing branches. Abort!!"));
            // Remembers the atom to return to. In "CC(=O)N" the "(" keeps atom 1, the oxygen
            // becomes atom 2 with a double bond to it, and ")" makes atom 1 the last atom again,
            // so the nitrogen bonds there.
            branch_pt.push_back(lastatom);
            if (static_cast<int>(branch_pt.size()) > MAXBRANCH)
                return fail(QStringLiteral("Too many branches in Smiles. Ending Routine"));
            ++i;
            continue;
        }
        if (c == ')') {
            if (branch_pt.empty())
                return fail(QStringLiteral("Error parsing branches. Abort!!"));
            lastatom = branch_pt.back();
            branch_pt.pop_back();
            // A bond symbol left over inside the branch must not reach the first atom after it.
            bondtype = 0;
            slash = 0;
            ++i;
            continue;
        }
        // A dative bond, "->" or "<-" (RDKit's): a coordinate bond.
        if ((c == '-' && i + 1 < text.size() && text[i + 1] == '>')
            || (c == '<' && i + 1 < text.size() && text[i + 1] == '-')) {
            // This test has to stand before the one for a plain "-", which would take the first
            // character of "->" as a single bond and leave a ">" that is refused.
            bondtype = 9;
            slash = 0;
            i += 2;
            continue;
        }
        if (c == '-' || c == '=' || c == '#' || c == ':') {
            // The codes are 1, 2 and 3 for the written orders, 4 for an aromatic ":" and 0 for no
            // symbol.
            bondtype = c == '-' ? 1 : c == '=' ? 2 : c == '#' ? 3 : 4;
            if (c == '-')
                slash = 0;
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') {
            // A slash also states a single bond. Its sign is read in the direction of writing,
            // from the atom before it to the one after.
            slash = c == '/' ? 1 : -1;
            bondtype = 1;
            ++i;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '%') {
            int rno = 0;
            if (c == '%') {
                if (i + 2 >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i + 1]))
                    || !std::isdigit(static_cast<unsigned char>(text[i + 2])))
                    return fail(QStringLiteral("\"%1\": a \"%\" needs two digits after it.").arg(qtext));
                // Ring numbers are compared as values, so "%01" closes a ring opened with "1". The
                // length test above guarantees that both digits exist.
                rno = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
                i += 3;
            } else {
                rno = c - '0';
                ++i;
            }
            if (lastatom < 0)
                return fail(QStringLiteral("\"%1\": ring closure %2 before any atom.").arg(qtext).arg(rno));
            auto open = std::find_if(ring_atoms.begin(), ring_atoms.end(),
                                     [&](const RINGDATA& r) { return r.rno == rno; });
            if (open != ring_atoms.end()) {
                // The second use of a number closes the ring. A closure onto the same atom, or
                // between atoms already bonded as in "C1C1", would change an existing bond instead
                // of making one and is refused.
                const int partner = open->ratom;
                if (partner == lastatom || work->bond_order(partner, lastatom) != 0)
                    return fail(QStringLiteral("\"%1\": ring closure %2 joins atoms that are "
                                               "already bonded.").arg(qtext).arg(rno));
                // A bond symbol at the closing digit wins over the one at the opening digit; the
                // slash below follows the same preference.
                const int bo = bondtype != 0 ? bondtype : open->order;
                work->make_bond(partner, lastatom, (bo == 0 || bo == 4) ? 1 : bo);
                // The partner goes into the place kept at the opening digit, not at the end,
                // because @ counts neighbours where they are written. In "N[C@]1(F)CCO1" atom 1
                // holds 0, a kept place, 2, 3, and the closing oxygen turns that into 0, 5, 2, 3.
                order[partner][open->slot] = lastatom;
                order[lastatom].push_back(partner);
                if (slash != 0)
                    marked.push_back({lastatom, partner, slash});
                else if (open->mark != 0)
                    marked.push_back({partner, lastatom, open->mark});
                // Erased only after its fields were used; the number is then free again, so a
                // later ring may take the same digit.
                ring_atoms.erase(open);
            } else {
                // The slot is the length of the neighbour list before the placeholder is pushed,
                // so it is the placeholder's own index. The two statements must stay in this
                // order.
                ring_atoms.push_back({rno, lastatom, bondtype, slash,
                                      static_cast<int>(order[lastatom].size())});
                order[lastatom].push_back(PENDING);
            }
            bondtype = 0;
            slash = 0;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string sym(1, c);
            bool aromatic = false;
            if ((c == 'C' && i + 1 < text.size() && text[i + 1] == 'l')
                || (c == 'B' && i + 1 < text.size() && text[i + 1] == 'r')) {
                sym += text[i + 1];
                ++i;
            } else if (std::islower(static_cast<unsigned char>(c))) {
                aromatic = c == 'c' || c == 'n' || c == 'o' || c == 's';
                sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            ++i;
            if (!add_atom(sym, aromatic, 0.0))
                return false;
            // Marks the atom as written without brackets; add_hydrogens completes these only,
            // since a bracket atom states its own hydrogens.
            organic.back() = 1;
            continue;
        }
        return fail(QStringLiteral("\"%1\": the character \"%2\" at place %3 is not SMILES.")
                        .arg(qtext, QString(QLatin1Char(c)))
                        .arg(i + 1));
    }
    if (!ring_atoms.empty()) {
        QStringList open;
        for (const RINGDATA& r : ring_atoms) {
            open << QString::number(r.rno);
            // The kept place is given up: no bond is made.
            auto& o = order[r.ratom];
            // Left in place, the placeholder would count as a neighbour when the centres are read
            // below. Removing it moves later places of the same atom down by one: with open rings
            // in slots 1 and 2, dropping 1 makes the other slot 1, which the inner loop records
            // before its turn comes.
            o.erase(o.begin() + r.slot);
            for (RINGDATA& s : ring_atoms)
                if (s.ratom == r.ratom && s.slot > r.slot)
                    --s.slot;
        }
        note(QStringLiteral("\"%1\": ring closure %2 is never closed; it makes no bond.")
                 .arg(qtext, open.join(QStringLiteral(", "))));
    }

    // Tetrahedral centres: the four neighbours in written order.
    for (size_t k = 0; k < centres.size(); ++k) {
        // Only neighbours written in the text are listed here, as implicit hydrogens come later.
        // In "N[C@H](C)O" the list is N, H, C, O, and that order gives the mark its meaning.
        const int c = centres[k];
        const std::vector<int>& o = order[c];
        if (o.size() != 4) {
            note(QStringLiteral("The @ mark of atom %1 (%2) is not used: the atom has %3 "
                                "neighbours, not four.")
                     .arg(first + c + 1)
                     .arg(QString::fromStdString(work->get_atom_symbol(c)))
                     .arg(o.size()));
            continue;
        }
        chiral.push_back({c, senses[k], QUAD{o[0], o[1], o[2], o[3]}});
    }
    // Double bonds: one marked single bond on each end.
    auto mark_from = [&](int end, int other, int& nbr) {
        // Gives the slash as seen from the double-bond atom outwards, so a mark written towards
        // that atom changes its sign. The double bond's other atom is passed over, the first
        // fitting mark counts, and 0 means the end has none.
        for (const Marked& m : marked) {
            if (m.from == end && m.to != other) {
                nbr = m.to;
                return m.mark;
            }
            if (m.to == end && m.from != other) {
                nbr = m.from;
                return -m.mark;
            }
        }
        return 0;
    };
    if (!marked.empty()) {
        const int n = work->get_natom();
        for (int a = 0; a < n; ++a)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int b = work->get_iat(a, s);
                // Skips empty neighbour places, which are negative, as well as the second sight of
                // a bond from its other end.
                if (b <= a || work->get_bo(a, s) != 2)
                    continue;
                int na = -1, nb = -1;
                // Equal outward signs put both neighbours on one side, code 2 for cis; unequal
                // ones give 3 for trans. In "F/C=C/F" the first mark is turned round to -1 and the
                // second stays +1, so the bond is trans. Both ends need a mark, or nothing is
                // recorded.
                const int va = mark_from(a, b, na);
                const int vb = mark_from(b, a, nb);
                if (va != 0 && vb != 0)
                    istereo.push_back({na, a, b, nb, va == vb ? 2 : 3});
            }
    }
    return true;
}

bool ReadSmiles::process_atom(const std::string& stemp)
{
    // Hydrogen counts and charges of more digits stay at this bound (and are
    // refused or kept as the bound), so that reading them cannot overflow.
    constexpr int kCountLimit = 100000;
    // Reads the parts in their fixed order: isotope, symbol, @ mark, attached atoms, charge,
    // class. Each part may be absent except the symbol, and any text left at the end makes the
    // atom unreadable.
    const QString qtext = QStringLiteral("[%1]").arg(QString::fromStdString(stemp));
    auto bad = [&]() { return fail(QStringLiteral("The bracket atom %1 cannot be read.").arg(qtext)); };
    size_t i = 0;
    while (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i])))
        ++i;  // an isotope: the store keeps none
    if (i >= stemp.size() || !std::isalpha(static_cast<unsigned char>(stemp[i])))
        return bad();
    std::string sym(1, stemp[i++]);
    bool aromatic = false;
    // Two letters are tried before one, so "[se]" is aromatic selenium and not sulfur. When the
    // pair is no element the first letter stands alone, and the unused lower-case letter then
    // fails the test for leftover text.
    if (i < stemp.size() && std::islower(static_cast<unsigned char>(stemp[i]))) {
        const std::string two = sym + stemp[i];
        std::string probe = two;
        probe[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(probe[0])));
        int z = 0, t = 0;
        double w = 0.0;
        if (get_element_data(probe, z, w, t)) {
            aromatic = std::islower(static_cast<unsigned char>(two[0]));
            sym = probe;
            ++i;
        }
    }
    {
        std::string probe = sym;
        probe[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(probe[0])));
        int z = 0, t = 0;
        double w = 0.0;
        if (!get_element_data(probe, z, w, t)) {
            std::string shown = sym;
            if (i < stemp.size() && std::islower(static_cast<unsigned char>(stemp[i])))
                shown += stemp[i];
            return fail(QStringLiteral("\"%1\" is not an element symbol.")
                            .arg(QString::fromStdString(shown)));
        }
    }
    // A two-letter symbol was already capitalised, so this concerns single letters such as the n
    // of "[nH]". The lower case is what marks the atom as aromatic.
    if (sym.size() == 1 && std::islower(static_cast<unsigned char>(sym[0]))) {
        aromatic = true;
        sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
    }
    // The sense is 0 without a mark, -1 for "@" and +1 for "@@"; the sign is used directly as a
    // factor in the checks of the geometry.
    int sense = 0;
    if (i < stemp.size() && stemp[i] == '@') {
        sense = -1;
        ++i;
        if (i < stemp.size() && stemp[i] == '@') {
            sense = 1;
            ++i;
        }
    }
    // Attached atoms: hydrogens (or another element) with their count.
    std::string attached;
    int nattached = 0;
    if (i < stemp.size() && std::isupper(static_cast<unsigned char>(stemp[i]))) {
        attached = std::string(1, stemp[i++]);
        if (i < stemp.size() && std::islower(static_cast<unsigned char>(stemp[i])))
            attached += stemp[i++];
        // No digits mean one attached atom, and a written count replaces this, so "H0" gives none.
        // The bound is applied after each digit, which keeps the product far below overflow.
        nattached = 1;
        if (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i]))) {
            nattached = 0;
            while (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i])))
                nattached = std::min(nattached * 10 + (stemp[i++] - '0'), kCountLimit);
        }
    }
    int charge = 0;
    if (i < stemp.size() && (stemp[i] == '+' || stemp[i] == '-')) {
        const char sign = stemp[i++];
        // Charges may be written with a number or by repeating the sign: "+2" and "++" both give
        // 2, and a lone sign gives 1.
        int size = 1;
        if (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i]))) {
            size = 0;
            while (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i])))
                size = std::min(size * 10 + (stemp[i++] - '0'), kCountLimit);
        } else {
            while (i < stemp.size() && stemp[i] == sign) {
                ++size;
                ++i;
            }
        }
        charge = sign == '+' ? size : -size;
    }
    if (i < stemp.size() && stemp[i] == ':') {  // atom class: not kept
        ++i;
        while (i < stemp.size() && std::isdigit(static_cast<unsigned char>(stemp[i])))
            ++i;
    }
    if (i != stemp.size())
        return bad();
    if (nattached > 8)
        return bad();

    if (!add_atom(sym, aromatic, charge))
        return false;
    // Attached atoms are made directly and not through add_atom, which would move the last atom on
    // to the hydrogen and continue the chain from there. They enter the neighbour list after the
    // preceding atom and before all that follows, as the @ mark expects.
    const int ia = lastatom;
    for (int k = 0; k < nattached; ++k) {
        const int before = work->get_natom();
        if (work->make_atom(attached, 0.0, 0.0, 0.0) == before)
            return fail(QStringLiteral("\"%1\" is not an element symbol.")
                            .arg(QString::fromStdString(attached)));
        order.emplace_back();
        formal.push_back(0);
        organic.push_back(0);
        work->make_bond(ia, before, 1);
        order[ia].push_back(before);
        order[before].push_back(ia);
    }
    if (sense != 0) {
        centres.push_back(ia);
        senses.push_back(sense);
    }
    return true;
}

// ---------------------------------------------------------------- Kekulé bonds

void ReadSmiles::kekule_pass()
{
    // Turns the aromatic flags into alternating single and double bonds. Quick rules place the
    // double bonds in six-rings and then five-rings; each connected ring system is then checked,
    // and an incomplete one is handed to kekule::assign. It needs the bracket hydrogens in place,
    // while those of unbracketed atoms are still to come. The placing relies on make_bond with
    // order 1 raising a single bond to a double one.
    Atom& a = *work;
    const int n = a.get_natom();
    bool anyPi = false;
    for (int i = 0; i < n; ++i)
        anyPi = anyPi || (a.get_flags(i) & atomflag::PI);
    if (!anyPi)
        return;
    auto pi = [&](int i) { return (a.get_flags(i) & atomflag::PI) != 0; };
    auto ndouble = [&](int i) {
        int c = 0;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 2)
                ++c;
        return c;
    };
    a.rings->find_small_rings();
    // Double bonds written between pi atoms are taken back first, so that the placing below does
    // not start from a mixture of written and derived ones. Double bonds to atoms outside the pi
    // set stay.
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            if (j > i && a.get_bo(i, s) == 2 && pi(i) && pi(j))
                a.delete_bond(i, j);
        }

    // Six-rings.
    for (int r = 0; r < a.rings->get_nring6(); ++r) {
        int ring[6];
        a.rings->get_ring6(r, ring);
        int nd[6];
        bool dbl[6];
        int first = -1;
        for (int k = 0; k < 6; ++k) {
            // Counts are taken before this ring is changed. The double bond found first, perhaps
            // placed by a fused neighbour ring, decides the pattern of the rest.
            nd[k] = ndouble(ring[k]);
            dbl[k] = a.bond_order(ring[k], ring[(k + 1) % 6]) == 2;
            if (dbl[k] && first < 0)
                first = k;
        }
        auto allowed = [&](int p, int q) {
            return pi(p) && pi(q) && !(a.get_atomnum(p) == 8 && a.get_atomnum(q) == 8);
        };
        // With no double bond in the ring the sides are taken in turn and the counts asked afresh,
        // so each new double bond blocks the next side. Benzene gets 0-1, 2-3 and 4-5.
        if (first < 0) {
            const int pairs[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {0, 5}};
            for (const auto& p : pairs) {
                const int u = ring[p[0]], v = ring[p[1]];
                if (allowed(u, v) && a.is_bond(u, v) && ndouble(u) == 0 && ndouble(v) == 0)
                    a.make_bond(u, v, 1);
            }
        } else {
            // Steps over every second side in phase with the existing double bond. If side 3-4 is
            // double, the sides visited are 1-2, 3-4 and 5-0, and the two single ones are raised.
            // These sides share no atom, so the counts taken earlier still hold.
            for (int p = first % 2; p < 6; p += 2) {
                const int q = (p + 1) % 6;
                const int u = ring[p], v = ring[q];
                if (a.bond_order(u, v) == 1 && nd[p] == 0 && nd[q] == 0 && allowed(u, v))
                    a.make_bond(u, v, 1);
            }
        }
    }

    // Five-rings. Messages are kept with their ring and shown only when the
    // ring system stays without a complete structure.
    struct RingNote {
        int atom;
        QString text;
    };
    std::vector<RingNote> ringNotes;
    std::vector<int> blocked;  // atoms of rings the pass refuses
    for (int r = 0; r < a.rings->get_nring5(); ++r) {
        int ring[5];
        a.rings->get_ring5(r, ring);
        // Only rings made wholly of pi atoms go on. The element counts then choose which atom
        // gives two electrons to the ring and so takes no double bond.
        bool all = true;
        int nc = 0, nn = 0, no = 0, ns = 0;
        for (int k = 0; k < 5; ++k) {
            all = all && pi(ring[k]);
            switch (a.get_atomnum(ring[k])) {
            case 6: ++nc; break;
            case 7: ++nn; break;
            case 8: ++no; break;
            case 16: ++ns; break;
            default: break;
            }
        }
        if (!all)
            continue;
        auto in_ring = [&](int j) { return std::find(ring, ring + 5, j) != ring + 5; };
        // The atom that gives the ring its electron pair: the one oxygen or sulfur, a charged
        // carbon, or a nitrogen. The breaks in the refusals below end the whole five-ring pass,
        // not just this ring; rings not reached are left to the check of the ring systems.
        int X = -1;
        if (no == 1 && ns == 0) {
            for (int k = 0; k < 5; ++k)
                if (a.get_atomnum(ring[k]) == 8)
                    X = ring[k];
        } else if (no > 1) {
            ringNotes.push_back({ring[0], QStringLiteral("Error - Can not have more than one oxygen "
                                                         "in an aromatic five membered ring \n")
                                              + ring_atoms_line(a, ring, 5)});
            blocked.push_back(ring[0]);
            break;
        } else if (ns == 1 && no == 0) {
            for (int k = 0; k < 5; ++k)
                if (a.get_atomnum(ring[k]) == 16)
                    X = ring[k];
        } else if (ns > 1) {
            ringNotes.push_back({ring[0], QStringLiteral("Error - Can not have more than one sulfur "
                                                         "in an aromatic five membered ring \n")
                                              + ring_atoms_line(a, ring, 5)});
            blocked.push_back(ring[0]);
            break;
        } else if (nn == 0 || (no == 1 && ns == 1)) {
            // A cyclopentadienide: its charged carbon gives the ring's pair.
            for (int k = 0; k < 5 && X < 0 && nn == 0 && no == 0 && ns == 0; ++k)
                if (a.get_formal_charge(ring[k]) < 0 && a.count_attachments(ring[k]) <= 3)
                    X = ring[k];
            // This ring is not added to the blocked list, so kekule::assign may still complete its
            // system, in which case the message is not shown.
            if (X < 0) {
                ringNotes.push_back({ring[0], QStringLiteral("all carbon 5 aromatic = fulvenes and "
                                                             "cyclopentadienyl anions \n")
                                                  + ring_atoms_line(a, ring, 5)});
                break;
            }
        } else {
            // The nitrogen that gives the ring's pair: one of three bonds, or
            // the charged one of an azolide ([n-]).
            for (int k = 0; k < 5 && X < 0; ++k)
                if (a.get_atomnum(ring[k]) == 7 && a.count_attachments(ring[k]) == 3)
                    X = ring[k];
            for (int k = 0; k < 5 && X < 0; ++k)
                if (a.get_atomnum(ring[k]) == 7 && a.get_formal_charge(ring[k]) < 0 && a.count_attachments(ring[k]) == 2)
                    X = ring[k];
            if (X < 0) {
                ringNotes.push_back({ring[0], QStringLiteral("Three coordinate nitrogen not found - Error \n")
                                                  + ring_atoms_line(a, ring, 5)});
                blocked.push_back(ring[0]);
                break;
            }
        }
        // The ring neighbours of X. The double bonds go from each of them to the next atom round,
        // leaving X and the bond opposite it single.
        int a1 = -1, a2 = -1;
        if (a.get_atomnum(X) == 8) {
            if (a.count_attachments(X) != 2) {
                ringNotes.push_back({X, QStringLiteral("Error - oxygen does not have two attachments %1 5 ring aromatic test ").arg(X)});
                continue;
            }
            a1 = a.get_iat(X, 0);
            a2 = a.get_iat(X, 1);
        } else {
            for (int k = 0; k < 5; ++k)
                if (ring[k] != X && a.is_bond(X, ring[k])) {
                    if (a1 < 0)
                        a1 = ring[k];
                    else if (a2 < 0)
                        a2 = ring[k];
                }
            if (a2 < 0) {
                ringNotes.push_back({X, a.get_atomnum(X) == 16
                    ? QStringLiteral("Error - sulfur does not have two attachments %1 5 ring aromatic test ").arg(X)
                    : QStringLiteral("error finding atoms attached to nitrogen %1 in five ring aromatic test ").arg(X)});
                continue;
            }
        }
        if (!in_ring(a1) || !in_ring(a2))
            continue;
        auto other = [&](int at) {
            for (int k = 0; k < 5; ++k)
                if (ring[k] != X && ring[k] != at && a.is_bond(at, ring[k]))
                    return ring[k];
            return -1;
        };
        // For furan written "c1ccoc1" X is atom 3, its neighbours are 2 and 4, and the next atoms
        // are 1 and 0. The double bonds become 2-1 and 4-0, and 1-0 stays single.
        const int b1 = other(a1), b2 = other(a2);
        auto fits = [&](int p, int q) {
            const int zp = a.get_atomnum(p), zq = a.get_atomnum(q);
            // The limit is the bond sum before raising: 3 for carbon and 2 for nitrogen leave room
            // for exactly one more. A carbon shared with a six-ring that already has its double
            // bond stands at 4 and is left alone.
            auto room = [&](int i, int lim) {
                return a.count_attachments(i) <= lim && a.count_bond_order(i) <= lim;
            };
            if (zp == 6 && zq == 6)
                return room(p, 3) && room(q, 3);
            if (zp == 6 && zq == 7)
                return room(p, 3) && room(q, 2);
            if (zp == 7 && zq == 6)
                return room(p, 2) && room(q, 3);
            if (zp == 7 && zq == 7)
                return room(p, 2) && room(q, 2);
            return false;
        };
        for (auto [p, q] : {std::pair<int, int>{a1, b1}, std::pair<int, int>{a2, b2}})
            if (p >= 0 && q >= 0 && a.bond_order(p, q) == 1 && fits(p, q))
                a.make_bond(p, q, 1);
    }

    // Ring systems of pi atoms: components over ring bonds between pi atoms.
    std::vector<std::pair<int, int>> rbonds;
    // Bonds between rings are left out, so the two rings of biphenyl form separate systems and are
    // solved apart. Coordinate bonds do not count either.
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            if (j > i && pi(i) && pi(j) && a.get_bo(i, s) != 9 && ring_bond(a, i, j))
                rbonds.emplace_back(i, j);
        }
    // Atoms are numbered by system, and -1 stays for pi atoms on no such bond; those are neither
    // checked nor named below.
    std::vector<int> sys(n, -1);
    int nsys = 0;
    for (const auto& b0 : rbonds) {
        const int i0 = b0.first;
        if (sys[i0] >= 0)
            continue;
        std::vector<int> stack{i0};
        sys[i0] = nsys;
        while (!stack.empty()) {
            const int w = stack.back();
            stack.pop_back();
            for (const auto& [p, q] : rbonds) {
                const int x = p == w ? q : q == w ? p : -1;
                if (x >= 0 && sys[x] < 0) {
                    sys[x] = nsys;
                    stack.push_back(x);
                }
            }
        }
        ++nsys;
    }
    // A system is complete when no atom still wants a double bond and none has too many. It is
    // evaluated on the present bonds, so it can be asked again after each change.
    auto incomplete = [&](int k) {
        for (int i = 0; i < n; ++i)
            if (sys[i] == k && (lacks_double(a, i, formal[i]) || overfull(a, i, formal[i])))
                return true;
        return false;
    };
    // Systems holding a blocked ring are not passed to the general assignment; their message is
    // shown instead.
    std::vector<char> refused(nsys, 0);
    for (int b : blocked)
        if (sys[b] >= 0)
            refused[sys[b]] = 1;
    for (int k = 0; k < nsys; ++k) {
        if (refused[k] || !incomplete(k))
            continue;
        std::vector<kekule::AromaticBond> bonds;
        for (const auto& [i, j] : rbonds)
            if (sys[i] == k) {
                // The double bonds placed so far are taken back, so that the assignment works on
                // the whole system afresh. A system that the quick rules completed keeps their
                // result.
                if (a.bond_order(i, j) == 2)
                    a.delete_bond(i, j);
                bonds.push_back({i, j});
            }
        kekule::assign(a, bonds, formal);
    }
    std::vector<char> named(nsys, 0);
    // Runs after the assignment, so a complaint of the five-ring pass is dropped when the system
    // ended complete after all. A system named here is not named a second time below.
    for (const RingNote& r : ringNotes) {
        const int k = r.atom >= 0 ? sys[r.atom] : -1;
        if (k < 0 || refused[k] || incomplete(k)) {
            note(r.text);
            if (k >= 0)
                named[k] = 1;
        }
    }
    // A ring system that is still without a complete structure is named,
    // never left saturated in silence.
    for (int k = 0; k < nsys; ++k) {
        if (named[k] || !incomplete(k))
            continue;
        QStringList list;
        // Numbers count from 1 in the final store. They stay right although hydrogens come later,
        // because those are appended after all atoms present now.
        for (int i = 0; i < n; ++i)
            if (sys[i] == k && (lacks_double(a, i, formal[i]) || overfull(a, i, formal[i])))
                list << QString::number(first + i + 1);
        note(QStringLiteral("The aromatic ring atoms %1 could not be given a Kekulé structure.")
                 .arg(list.join(QStringLiteral(", "))));
    }
}

// ---------------------------------------------------------------- hydrogens

// The implicit hydrogens of the atoms written without brackets: enough to
// bring each to the lowest normal valence of its element at or above the
// bonds it has. An aromatic atom that has no double bond in the Kekulé
// structure keeps one valence for its ring (pyrrole-type atoms, or rings
// already named in a message).
void ReadSmiles::add_hydrogens()
{
    // The atom count is taken before the loop, so the new hydrogens at the end are not visited
    // themselves.
    Atom& a = *work;
    const int n = a.get_natom();
    for (int i = 0; i < n; ++i) {
        if (!organic[i])
            continue;
        bool hasDouble = false;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 2)
                hasDouble = true;
        const int used = a.count_bond_order(i);
        // The first valence that holds the present bonds is used. The sulfur of "CS(=O)C" has 1 +
        // 2 + 1 = 4 and gets no hydrogen, while that of "CS" has 1 and gets one to reach 2. With
        // more bonds than the last entry, or an element without entries, none are added.
        std::vector<int> valences;
        switch (a.get_atomnum(i)) {
        case 5: valences = {3}; break;
        case 6: valences = {4}; break;
        case 7: case 15: valences = {3, 5}; break;
        case 8: valences = {2}; break;
        case 16: valences = {2, 4, 6}; break;
        case 9: case 17: case 35: case 53: valences = {1}; break;
        default: break;
        }
        int h = 0;
        for (int v : valences)
            if (v >= used) {
                h = v - used;
                break;
            }
        // The kept valence matters when the ring has no Kekulé structure: an aromatic carbon with
        // two ring bonds would otherwise get two hydrogens and gets one.
        if (h > 0 && (a.get_flags(i) & atomflag::PI) && !hasDouble)
            --h;
        for (int k = 0; k < h; ++k) {
            const int hi = a.get_natom();
            a.make_atom("H", 0.0, 0.0, 0.0);
            a.make_bond(i, hi, 1);
            // The lists must keep pace with the store. The new neighbour list stays empty, which
            // does no harm because the parser has already worked out the centres.
            order.emplace_back();
            formal.push_back(0);
            organic.push_back(0);
        }
    }
}

// ---------------------------------------------------------------- coordinates

void ReadSmiles::build_coord(int firstIndex)
{
    // Makes coordinates by repeated random starts: embed, clean up, check the written
    // configurations and keep the best try. The records prepared first are shared by all tries.
    std::vector<int> c, sense;
    std::vector<QUAD> q;
    std::vector<perception::CentreTarget> centreTargets;
    for (const Chiral& r : chiral) {
        // The embedder names a centre it cannot meet by this number.
        c.push_back(firstIndex + r.centre + 1);
        // The embedder gets the reordered neighbours with the matching sense. The clean-up and the
        // check further down use the written order, and both describe the same handedness.
        QUAD quad = r.nbr;
        int s = r.sense;
        steer_exchange(*work, r.centre, quad, s);
        sense.push_back(s);
        q.push_back(quad);
        centreTargets.push_back({r.centre, {r.nbr.ia, r.nbr.ib, r.nbr.ic, r.nbr.id}, r.sense});
    }
    // A written configuration places every substituent of the bond, not only
    // the two atoms the marks name: a neighbour beside a marked one lies on
    // the other side. Without those pairs the embedder leaves a hydrogen on
    // either side, and flattening such a twisted start turns the bond over
    // about as often as not. The embedder and the clean-up get every pair;
    // the written ones are checked and named below.
    std::vector<STEREO> implied;
    for (const STEREO& s : istereo)
        for (int u = 0; u < MAXNEIGHBOURS; ++u) {
            const int x = work->get_iat(s.ib, u);
            if (x < 0 || x == s.ic)
                continue;
            for (int v = 0; v < MAXNEIGHBOURS; ++v) {
                const int y = work->get_iat(s.ic, v);
                // In a three-membered ring the same atom is bonded to both ends of the double bond
                // and cannot be placed against itself.
                if (y < 0 || y == s.ib || y == x)
                    continue;
                const bool known = std::any_of(implied.begin(), implied.end(), [&](const STEREO& t) {
                    return t.ib == s.ib && t.ic == s.ic && t.ia == x && t.id == y;
                });
                if (known)
                    continue;
                // True when just one of the two atoms is the marked one, which changes the side.
                // For a trans F/C=C/F the pairs F-F and H-H come out trans, and both F-H pairs
                // cis.
                const bool flipped = (x == s.ia) != (y == s.id);
                const bool cis = (s.stereo == 2) != flipped;
                implied.push_back({x, s.ib, s.ic, y, cis ? 2 : 3});
            }
        }
    std::vector<perception::DoubleBondTarget> bondTargets;
    for (const STEREO& s : implied)
        bondTargets.push_back({s.ia, s.ib, s.ic, s.id, s.stereo == 2});
    // A double bond counts as cis within 30 degrees of 0 and as trans within
    // 30 degrees of 180.
    auto wrong_double_bonds = [&]() {
        // Works with the dihedral's size, so the sign does not matter, and returns places in the
        // list of written bonds, which the messages look up later.
        std::vector<int> wrong;
        for (size_t k = 0; k < istereo.size(); ++k) {
            const STEREO& s = istereo[k];
            const double d = std::fabs(work->dihdrl(s.ia, s.ib, s.ic, s.id));
            if (s.stereo == 2 ? d > 30.0 : d < 150.0)
                wrong.push_back(static_cast<int>(k));
        }
        return wrong;
    };
    // A centre as other programs see it: the last three neighbours in
    // written order turn clockwise (@@) or anticlockwise (@) seen from the
    // first, measured from the centre.
    auto wrong_centres = [&]() {
        // The sign of the triple product of three neighbour vectors tells the turn, and multiplied
        // by the sense it must be positive. All four views have to agree, so a centre lying in the
        // plane of its neighbours, where the product is 0, counts as wrong.
        std::vector<int> wrong;
        for (const Chiral& r : chiral) {
            const Atom::Vec3 c0 = work->get_coord(r.centre);
            const int n[4] = {r.nbr.ia, r.nbr.ib, r.nbr.ic, r.nbr.id};
            auto v = [&](int i) -> Atom::Vec3 { return work->get_coord(n[i]) - c0; };
            // Seen from each neighbour in turn (the others in an order of
            // the same parity), so that a flattened centre does not pass.
            const int view[4][3] = {{1, 2, 3}, {0, 3, 2}, {3, 0, 1}, {2, 1, 0}};
            bool ok = true;
            for (const auto& t : view)
                ok = ok && v(t[0]).dot(v(t[1]).cross(v(t[2]))) * r.sense > 0.0;
            if (!ok)
                wrong.push_back(r.centre);
        }
        return wrong;
    };
    // The embedder meets the double-bond records by distances and the
    // centres by the dihedral of their neighbours only, and the clean-up
    // cannot always undo a centre or bond it made the other way round: such
    // a start is embedded again, and the best of the tries is kept.
    constexpr int kTries = 10;
    const int n = work->get_natom();
    // A tangle (an atom through a ring, a ring folded through itself) leaves
    // a strain of some 60 or more; crowded or bridged structures keep a
    // smaller one in every start. Such a least strain, reached again from a
    // second start, is the structure's own and ends the tries: strained
    // polycycles come back from each start to a slightly different strain,
    // so two strains within an eighth of each other count as the same. An
    // untangled structure keeps up to some 0.15 per atom where its rings or
    // crowding leave a bond short of staggered or two hydrogens close.
    const double untangled = 0.15 * n;
    // The two limits serve different ends: the lower one lets a try end the loop at once, the
    // upper one still admits a strain as the structure's own. With 40 atoms they are 6 and 36.
    const double tangle = untangled + 30.0;
    std::vector<double> reached;
    std::vector<int> wrong, wrongCentres;
    std::vector<double> bx, by, bz;
    double best = 1e300;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        {
            lpe embed(work.get(), param);
            // Reports are turned off because a miss in one try may be put right in the next; the
            // messages after the loop speak for the kept try only.
            embed.set_report_unmet(false);
            embed.set_passes(1);
            if (!c.empty())
                embed.set_chirality(static_cast<int>(c.size()), c, sense, q);
            if (!implied.empty())
                embed.set_db_stereochemistry(implied);
            embed.do_lpe();
        }
        // The clean-up moves atoms, so the configurations are checked after it and not on the
        // embedder's raw result.
        const double strain = perception::clean_geometry(*work, centreTargets, bondTargets);
        const std::vector<int> db = wrong_double_bonds();
        const std::vector<int> cs = wrong_centres();
        // A start that leaves the structure tangled (strained) is tried
        // again as well.
        const bool tangled = strain > untangled;
        // Each wrong configuration weighs 1, a tangle 0.5 and the strain at most 0.001, so strain
        // only decides between tries otherwise equal. A tangled try with right configurations
        // scores about 0.5 and beats an untangled one with a wrong centre at about 1.
        const double score = static_cast<double>(db.size() + cs.size()) + (tangled ? 0.5 : 0.0)
            + std::min(strain, 1e6) * 1e-9;
        if (score < best) {
            best = score;
            wrong = db;
            wrongCentres = cs;
            // The next try overwrites the coordinates in the scratch store, so the best ones are
            // copied out together with their lists of misses.
            bx.assign(n, 0.0);
            by.assign(n, 0.0);
            bz.assign(n, 0.0);
            for (int i = 0; i < n; ++i) {
                bx[i] = work->get_x(i);
                by[i] = work->get_y(i);
                bz[i] = work->get_z(i);
            }
        }
        // A score below 0.5 means no wrong configuration and no tangle, so further tries are not
        // needed.
        if (best < 0.5)
            break;
        // With 40 atoms, strains of 20 and then 21 differ by 1, within an eighth of 21, so the
        // second start ends the loop. Had the first been 30, a following 20 would be the least but
        // not a repeat, and the search would go on. Tries with a wrong configuration are not
        // remembered.
        if (db.empty() && cs.empty() && strain <= tangle) {
            auto same = [&](double r) {
                return std::fabs(r - strain) <= 0.125 * std::max(r, strain);
            };
            const bool least = std::all_of(reached.begin(), reached.end(),
                                           [&](double r) { return strain <= r || same(r); });
            if (least && std::any_of(reached.begin(), reached.end(), same))
                break;
            reached.push_back(strain);
        }
    }
    // The store holds the last try, which need not be the best. The lists used in the messages
    // below belong to the coordinates put back here.
    work->restore_coordinates(bx, by, bz);
    if (!wrongCentres.empty()) {
        QStringList list;
        for (int k : wrongCentres)
            list << QString::number(firstIndex + k + 1);
        note(QStringLiteral("The wanted chirality could not be reached at atom(s) %1.")
                 .arg(list.join(QStringLiteral(", "))));
    }
    for (int k : wrong) {
        const STEREO& s = istereo[k];
        note(QStringLiteral("The double bond between atoms %1 and %2 could not be given its "
                            "%3 configuration.")
                 .arg(firstIndex + s.ib + 1)
                 .arg(firstIndex + s.ic + 1)
                 .arg(s.stereo == 2 ? QStringLiteral("cis") : QStringLiteral("trans")));
    }
}

void ReadSmiles::save_molecule()
{
    // Copies the scratch store into plain lists, because the next fragment replaces that store.
    // Neighbour indices stay relative to the fragment, and the constructor adds the offset.
    const Atom& a = *work;
    TMPMOLE m;
    m.natom = a.get_natom();
    for (int j = 0; j < m.natom; ++j) {
        m.name.push_back(a.get_atom_symbol(j));
        m.itype.push_back(a.get_type(j));
        m.tkf.push_back(a.get_tkf_type(j));
        m.mm3.push_back(a.get_mm3_type(j));
        m.mmff.push_back(a.get_mmff_type(j));
        m.opls.push_back(a.get_opls_type(j));
        m.oplsua.push_back(a.get_oplsua_type(j));
        m.flags.push_back(a.get_flags(j));
        m.x.push_back(a.get_x(j));
        m.y.push_back(a.get_y(j));
        m.z.push_back(a.get_z(j));
        m.charge.push_back(a.get_charge(j));
        m.formal.push_back(a.get_formal_charge(j));
        std::vector<int> iat, ibo;
        // Empty places are dropped, so the two lists run in step with each other but not with the
        // store's places. A bond appears at both its atoms.
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(j, s) >= 0) {
                iat.push_back(a.get_iat(j, s));
                ibo.push_back(a.get_bo(j, s));
            }
        m.iat.push_back(iat);
        m.ibo.push_back(ibo);
    }
    tmpmolecule.push_back(std::move(m));
}

// ---------------------------------------------------------------- the hub

bool Finfo::read_smiles_body(const std::string& path, int n)
{
    auto in = open_input(path);
    if (!in)
        return false;
    records::Problems problems;
    std::string line;
    // The test for n below 1 comes first, since smiles_line would accept it and hand back an empty
    // line.
    if (n < 1 || !smiles_line(*in, n, line))
        return problems.fail(path, QStringLiteral("the file has no line %1").arg(n));
    ReadSmiles reader(atom, params, line);
    // Messages are reported after a successful read as well, because notes such as an unused @
    // mark do not stop it. The result comes from the reader and not from whether there were
    // messages.
    for (const QString& m : reader.messages())
        problems.add(records::at_line(n, m));
    problems.report(path);
    return reader.ok();
}
