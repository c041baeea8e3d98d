// Protein backbone: residue lists (alpha carbon, amide nitrogen, carbonyl
// carbon and oxygen) and chain ranges, from PDB names or from the bonds.

#include "model/atom.h"

namespace {

// Out-of-range positions, negative ones included, give -1, so the four getters below accept any k
// and callers must test for -1 before using the result as an atom index.
int list_entry(const std::vector<int>& v, int k)
{
    return (k < 0 || k >= static_cast<int>(v.size())) ? -1 : v[k];
}

}  // namespace

// Opens the first chain at residue 0 and resets the running count. From here chain_start stays one
// entry ahead of chain_end until finalize_chain closes the last chain.
void Atom::initialize_chain()
{
    chain_start.clear();
    chain_end.clear();
    chain_start.push_back(0);
    chain_counted = 0;
    chain_calphas = 0;
}

namespace {

// Covers the half-open range [from, to); an atom counts once if it has at least one bit of mask.
int count_flagged(const int* flags, int from, int to, int mask)
{
    int k = 0;
    for (int i = from; i < to; ++i)
        if (flags[i] & mask)
            ++k;
    return k;
}

}  // namespace

// Keeps a running total, so closing many chains does not rescan the whole store. An atom's
// BACKBONE_CA flag must therefore be set before the count passes it, since a later change to it
// goes unseen.
int Atom::calphas_so_far()
{
    // Only the atoms made since the last count are looked at; a store that
    // shrank since then is counted afresh.
    if (chain_counted > natom) {
        chain_counted = 0;
        chain_calphas = 0;
    }
    chain_calphas += count_flagged(flags.data(), chain_counted, natom, atomflag::BACKBONE_CA);
    chain_counted = natom;
    return chain_calphas;
}

// Ranges are half-open in residue numbers. With 5 alpha carbons at this call and 8 in all at
// finalize_chain, the starts are {0, 5} and the ends {5, 8}.
void Atom::increment_chain()
{
    // The next chain starts with the residue right after the last one closed.
    const int k = calphas_so_far();
    chain_end.push_back(k);
    chain_start.push_back(k);
}

void Atom::finalize_chain()
{
    chain_end.push_back(calphas_so_far());
}

int Atom::get_calpha(int k) const
{
    return list_entry(calpha, k);
}

int Atom::get_namide(int k) const
{
    return list_entry(namide, k);
}

int Atom::get_ccarb(int k) const
{
    return list_entry(ccarb, k);
}

int Atom::get_ocarb(int k) const
{
    return list_entry(ocarb, k);
}

// Tests only for a double bond to oxygen and does not check that ia is itself carbon; callers
// check the element first.
bool Atom::is_ccarb(int ia) const
{
    const int k = count_attachments(ia);
    for (int s = 0; s < k && s < MAXNEIGHBOURS; ++s) {
        const int n = iat[ia][s];
        if (n >= 0 && atomnum[n] == 8 && bo[ia][s] == 2)
            return true;
    }
    return false;
}

// Needs a nitrogen and a carbonyl carbon among the direct neighbours; a side-chain carbon next to
// a carbonyl but without a nitrogen fails.
bool Atom::is_calpha(int ia) const
{
    const int k = count_attachments(ia);
    bool nitrogen = false;
    bool carbonyl = false;
    for (int s = 0; s < k && s < MAXNEIGHBOURS; ++s) {
        const int n = iat[ia][s];
        if (n < 0)
            continue;
        if (atomnum[n] == 7)
            nitrogen = true;
        if (atomnum[n] == 6 && is_ccarb(n))
            carbonyl = true;
    }
    return nitrogen && carbonyl;
}

// Needs an alpha carbon on one side and a carbonyl carbon on the other, so the free nitrogen that
// begins a chain does not match.
bool Atom::is_namide(int ia) const
{
    const int k = count_attachments(ia);
    bool ca = false;
    bool cc = false;
    for (int s = 0; s < k && s < MAXNEIGHBOURS; ++s) {
        const int n = iat[ia][s];
        if (n < 0 || atomnum[n] != 6)
            continue;
        if (is_calpha(n))
            ca = true;
        if (is_ccarb(n))
            cc = true;
    }
    return ca && cc;
}

bool Atom::is_ocarb(int ia) const
{
    const int k = count_attachments(ia);
    for (int s = 0; s < k && s < MAXNEIGHBOURS; ++s) {
        const int n = iat[ia][s];
        if (n >= 0 && atomnum[n] == 6 && bo[ia][s] == 2)
            return true;
    }
    return false;
}

namespace {

// Chain ranges when none were recorded: one chain of all residues and an empty
// one; and never more starts than ends, nor the reverse.
void settle_chains(std::vector<int>& start, std::vector<int>& end, int n)
{
    // For n = 4 this gives [0, 4) and the empty [5, 5).
    if (start.empty()) {
        start = {0, n + 1};
        end = {n, n + 1};
    }
    // A chain left open, as when finalize_chain was not called, is closed at the last residue.
    while (end.size() < start.size())
        end.push_back(n);
    if (end.size() > start.size())
        end.resize(start.size());
}

}  // namespace

void Atom::make_calpha()
{
    calpha.clear();
    namide.clear();
    ccarb.clear();
    ocarb.clear();
    // Works from flags already set and keeps atom order. The else-if chain puts an atom in at most
    // one list, alpha carbon first.
    for (int i = 0; i < natom; ++i) {
        const int f = flags[i];
        if (f & atomflag::BACKBONE_CA)
            calpha.push_back(i);
        else if (f & atomflag::BACKBONE_N)
            namide.push_back(i);
        else if (f & atomflag::BACKBONE_C)
            ccarb.push_back(i);
        else if (f & atomflag::BACKBONE_O)
            ocarb.push_back(i);
    }
    nresidue = static_cast<int>(calpha.size());
    settle_chains(chain_start, chain_end, nresidue);
}

// Works from bonds in two passes: flag every atom by its neighbours, then walk carbonyl carbon to
// nitrogen to alpha carbon, so the lists follow the chain rather than atom order. Flags are only
// added, so those set earlier still count.
void Atom::find_calpha()
{
    calpha.clear();
    namide.clear();
    ccarb.clear();
    ocarb.clear();
    for (int i = 0; i < natom; ++i) {
        switch (atomnum[i]) {
        case 6:
            if (is_calpha(i))
                flags[i] |= atomflag::BACKBONE_CA;
            if (is_ccarb(i))
                flags[i] |= atomflag::BACKBONE_C;
            break;
        case 7:
            if (is_namide(i))
                flags[i] |= atomflag::BACKBONE_N;
            break;
        case 8:
            if (is_ocarb(i))
                flags[i] |= atomflag::BACKBONE_O;
            break;
        default:
            break;
        }
    }

    int start = -1;
    for (int i = 0; i < natom && start < 0; ++i)
        if (flags[i] & atomflag::BACKBONE_CA)
            start = i;

    if (start >= 0) {
        calpha.push_back(start);
        // Without a flagged carbonyl carbon cc stays -1, the walk is skipped and the start is the
        // only residue.
        int cc = -1;
        int nn = -1;
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int n = iat[start][s];
            if (n < 0)
                continue;
            if (flags[n] & atomflag::BACKBONE_C) {
                ccarb.push_back(n);
                cc = n;
            }
            if (flags[n] & atomflag::BACKBONE_N)
                nn = n;
        }
        if (nn >= 0)
            namide.push_back(nn);

        // Returns the last matching neighbour in slot order, or -1 when none has the flag.
        auto last_flagged = [this](int a, int mask) {
            int found = -1;
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = iat[a][s];
                if (n >= 0 && (flags[n] & mask))
                    found = n;
            }
            return found;
        };
        // Each residue is visited once; a cyclic chain ends where it began.
        std::vector<char> seen(natom, 0);
        seen[start] = 1;
        while (cc >= 0) {
            const int n = last_flagged(cc, atomflag::BACKBONE_N);
            // Reaching the first nitrogen again means the ring has closed. If the start had no
            // flagged nitrogen, the seen test below stops the walk instead.
            if (n < 0 || (!namide.empty() && n == namide.front()))
                break;
            const int a = last_flagged(n, atomflag::BACKBONE_CA);
            if (a < 0 || seen[a])
                break;
            seen[a] = 1;
            const int c = last_flagged(a, atomflag::BACKBONE_C);
            // Appended only after both atoms passed the checks, so a broken link never leaves a
            // nitrogen without its alpha carbon.
            namide.push_back(n);
            calpha.push_back(a);
            if (c >= 0)
                ccarb.push_back(c);
            // A missing carbonyl carbon makes this -1, which ends the walk with the current
            // residue kept.
            cc = c;
        }
        // Oxygens are taken by element and bond order, not by flag, in the order of ccarb; the
        // single-bonded oxygen of an end carboxyl group is left out.
        for (int c : ccarb)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int n = iat[c][s];
                if (n >= 0 && atomnum[n] == 8 && bo[c][s] == 2)
                    ocarb.push_back(n);
            }
    }
    nresidue = static_cast<int>(calpha.size());
    settle_chains(chain_start, chain_end, nresidue);
}
