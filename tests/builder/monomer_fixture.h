#pragma once
// Monomer files of the test molecules, tagged so that a chain grown from
// them runs all-anti through each unit.

#include "builder/monomer.h"
#include "build_fixtures.h"

#include "model/atom.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The hydrogen on `c` anti to `far` about the bond c-mid (1-based numbers
// of the fixture's rows in, 1-based out).
inline int anti_hydrogen(const Atom& at, int c, int mid, int far)
{
    int best = -1;
    double bestDev = 1e9;
    for (int j = 0; j < MAXNEIGHBOURS; ++j) {
        const int h = at.get_iat(c - 1, j);
        if (h < 0 || at.get_atomnum(h) != 1)
            continue;
        const double dev = 180.0 - std::fabs(at.dihdrl(h, c - 1, mid - 1, far - 1));
        if (dev < bestDev) {
            bestDev = dev;
            best = h + 1;
        }
    }
    return best;
}

// The monomer of a two-ended molecule whose first row is its start atom S
// and row `e` its end atom E: SA and EA are the heavy neighbours along the
// chain; ER a hydrogen of E (anti to S about E-EA when EA is not S) and SR
// the hydrogen of S anti to it (or to E) about S-SA, so that the chain runs
// all-anti through each unit.
struct Unit {
    std::string name;
    int e;
    int sa, ea;
};

inline QString save_unit(StoreFixture& s, const Unit& u, const QString& path)
{
    testmol::add_to_store(*s.atom, build_mol(u.name));
    Atom& at = *s.atom;
    monomer::Tags t;
    t.s = 1;
    t.e = u.e;
    t.sa = u.sa;
    t.ea = u.ea;
    if (t.ea == t.s) {
        // S and E bonded (ethane): SR and ER anti about S-E.
        for (int j = 0; j < MAXNEIGHBOURS && t.er < 0; ++j) {
            const int h = at.get_iat(t.e - 1, j);
            if (h >= 0 && at.get_atomnum(h) == 1)
                t.er = h + 1;
        }
        t.sr = anti_hydrogen(at, t.s, t.e, t.er);
    } else {
        t.er = anti_hydrogen(at, t.e, t.ea, t.s);
        t.sr = anti_hydrogen(at, t.s, t.sa, t.e);
    }
    EXPECT_TRUE(monomer::save_problems(at, t).isEmpty());
    QString err;
    EXPECT_TRUE(monomer::save(at, t, path, &err)) << err.toStdString();
    return path;
}

