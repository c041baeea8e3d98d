// Perception and typing of a 10,000-atom protein-like structure with all its
// hydrogens: a chain of residues with aromatic, charged, hydroxyl and
// heterocyclic side chains. Prints the time of each step and of the whole
// AtomTyper::type() call (best of several runs).
//
//   ./bin/typing_bench [atoms]
#include "model/atom.h"
#include "perception/aromatic.h"
#include "perception/atomType.h"
#include "perception/rings.h"
#include "support/store_fixture.h"
#include "support/testmol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Appends atoms and bonds to a table; coordinates only spread the atoms out.
struct Builder {
    testmol::Mol mol;
    int add(const char* sym)
    {
        const int n = static_cast<int>(mol.atoms.size());
        mol.atoms.push_back({sym, n * 0.7, (n % 7) * 0.9, (n % 5) * 1.1, 0});
        return n;
    }
    int add(const char* sym, int to, int order = 1)
    {
        const int n = add(sym);
        bond(to, n, order);
        return n;
    }
    void bond(int a, int b, int order = 1) { mol.bonds.push_back({a, b, order}); }
    void hydrogens(int at, int count)
    {
        for (int k = 0; k < count; ++k)
            add("H", at);
    }
    int ch2(int to)
    {
        const int c = add("C", to);
        hydrogens(c, 2);
        return c;
    }
};

void set_charge(Builder& b, int atom, int charge) { b.mol.atoms[atom].charge = charge; }

// Side chains hung on the alpha carbon.
void alanine(Builder& b, int ca) { b.hydrogens(b.add("C", ca), 3); }
void serine(Builder& b, int ca) { b.hydrogens(b.add("O", b.ch2(ca)), 1); }
void phenylalanine(Builder& b, int ca)
{
    const int c1 = b.add("C", b.ch2(ca));
    int prev = c1;
    int ring[6] = {c1};
    for (int k = 1; k < 6; ++k) {
        ring[k] = b.add("C", prev, k % 2 ? 2 : 1);
        b.hydrogens(ring[k], 1);
        prev = ring[k];
    }
    b.bond(ring[5], c1, 1);
}
void lysine(Builder& b, int ca)
{
    int c = ca;
    for (int k = 0; k < 4; ++k)
        c = b.ch2(c);
    set_charge(b, b.add("N", c), 1);
    b.hydrogens(static_cast<int>(b.mol.atoms.size()) - 1, 3);
}
void aspartate(Builder& b, int ca)
{
    const int c = b.add("C", b.ch2(ca));
    b.add("O", c, 2);
    set_charge(b, b.add("O", c), -1);
}
void histidine(Builder& b, int ca)
{
    // CG=CD2-NE2=CE1-ND1(H)-CG
    const int cg = b.add("C", b.ch2(ca));
    const int cd2 = b.add("C", cg, 2);
    b.hydrogens(cd2, 1);
    const int ne2 = b.add("N", cd2);
    const int ce1 = b.add("C", ne2, 2);
    b.hydrogens(ce1, 1);
    const int nd1 = b.add("N", ce1);
    b.hydrogens(nd1, 1);
    b.bond(nd1, cg);
}

testmol::Mol protein(int targetAtoms)
{
    Builder b;
    const std::function<void(Builder&, int)> sides[] = {alanine, serine, phenylalanine,
                                                        lysine, aspartate, histidine};
    int prevC = -1;
    for (int r = 0; static_cast<int>(b.mol.atoms.size()) < targetAtoms - 30; ++r) {
        const int n = b.add("N");
        if (prevC >= 0)
            b.bond(prevC, n);
        else
            b.hydrogens(n, 1);  // N terminus: NH2
        b.hydrogens(n, 1);
        const int ca = b.add("C", n);
        b.hydrogens(ca, 1);
        sides[r % 6](b, ca);
        const int c = b.add("C", ca);
        b.add("O", c, 2);
        prevC = c;
    }
    // C terminus: carboxylic acid.
    b.hydrogens(b.add("O", prevC), 1);
    return b.mol;
}

double best_ms(int runs, const std::function<void()>& f)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int target = argc > 1 ? std::atoi(argv[1]) : 10000;
    StoreFixture s;
    Atom& a = *s.atom;
    testmol::add_to_store(a, protein(target));
    std::printf("structure: %d atoms, %d bonds\n", a.get_natom(), a.get_nbond());

    const int runs = 5;
    const double rings = best_ms(runs, [&] { a.rings->find_small_rings(); });
    const double arom = best_ms(runs, [&] { a.aromatic->find_aromaticity(); });
    const double full = best_ms(runs, [&] { a.typer->full_type(); });
    const double quick = best_ms(runs, [&] { a.typer->quick_type(); });
    const double whole = best_ms(runs, [&] { a.typer->type(); });
    std::printf("find_small_rings   %8.2f ms  (%d five-rings, %d six-rings)\n", rings,
                a.rings->get_nring5(), a.rings->get_nring6());
    int aromatic = 0;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_flags(i) & atomflag::AROMATIC)
            ++aromatic;
    std::printf("find_aromaticity   %8.2f ms  (%d aromatic atoms)\n", arom, aromatic);
    std::printf("full_type          %8.2f ms\n", full);
    std::printf("quick_type         %8.2f ms\n", quick);
    std::printf("type (whole)       %8.2f ms\n", whole);
    return whole < 1000.0 ? 0 : 1;
}
