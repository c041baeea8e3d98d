// Species of a normal mode from the point group of the molecule and that of
// the structure displaced along the mode; an inversion test or a mirror test
// (z -> -z in the store's frame) of the displaced structure settles some
// choices.

#include "compute/vibsym.h"

#include "geometry/ptgrp.h"
#include "compute/compute.h"

#include <initializer_list>
#include <utility>

const std::array<const char*, 46> symname = {
    "A",   "A'",   "A''",  "Ag",   "Au",   "A1",  "A2",  "A1'", "A2'", "A1''", "A2''", "A1g",
    "A1u", "A2g",  "A2u",  "B",    "B1",   "B2",  "B3",  "Bg",  "Bu",  "B1g",  "B1u",  "B2g",
    "B2u", "B3g",  "B3u",  "E",    "E1",   "E2",  "E3",  "E'",  "E''", "Eg",   "Eu",   "E1'",
    "E1''", "E2'", "E2''", "E1g",  "E1u",  "E2g", "E2u", "T",   "Tg",  "Tu"};

int symname_index(const std::string& name)
{
    for (std::size_t i = 0; i < symname.size(); ++i)
        if (name == symname[i])
            return static_cast<int>(i);
    return -1;
}

void Compute::assign_vibsym(std::string ngrp, std::string vsym, int* nsym,
                            std::vector<std::array<double, 3>> a, Ptgrp* newPtgrp)
{
    *nsym = 0;
    const CoordSet work(a.size(), {0.0, 0.0, 0.0});
    auto inversion = [&] { return newPtgrp->findi(a, work); };
    auto mirror = [&] { return newPtgrp->findh(a, work, 3); };
    auto idx = [](const char* s) { return symname_index(s); };
    // The first group of `tests` equal to vsym gives its species; else `other`.
    using Row = std::initializer_list<std::pair<const char*, const char*>>;
    auto pick = [&](Row tests, const char* other) {
        for (const auto& [g, s] : tests)
            if (vsym == g)
                return idx(s);
        return idx(other);
    };
    auto is = [&](std::initializer_list<const char*> gs) {
        for (const char* g : gs)
            if (vsym == g)
                return true;
        return false;
    };

    int r = 0;
    if (ngrp == "C1") {
        r = idx("A");
    } else if (ngrp == "Cs") {
        r = pick({{"Cs", "A'"}}, "A''");
    } else if (ngrp == "Ci") {
        r = pick({{"Ci", "Ag"}}, "Au");
    } else if (ngrp == "C2") {
        r = pick({{"C2", "A"}}, "B");
    } else if (ngrp == "C3") {
        r = pick({{"C3", "A"}}, "E");
    } else if (ngrp == "C4") {
        r = pick({{"C4", "A"}, {"C2", "B"}}, "E");
    } else if (ngrp == "C5") {
        r = pick({{"C5", "A"}}, "E1");
    } else if (ngrp == "C6") {
        r = pick({{"C6", "A"}, {"C3", "B"}}, "E");
    } else if (ngrp == "C2v") {
        if (is({"C2v"}))
            r = idx("A1");
        else if (is({"C2"}))
            r = idx("A2");
        else
            r = mirror() ? idx("B1") : idx("B2");
    } else if (ngrp == "C3v") {
        r = pick({{"C3v", "A1"}, {"C3", "A2"}}, "E");
    } else if (ngrp == "C4v") {
        r = pick({{"C4v", "A1"}, {"C4", "A2"}, {"C2v", "B1"}}, "E");
    } else if (ngrp == "C5v") {
        r = pick({{"C5v", "A1"}, {"C5", "A2"}}, "E1");
    } else if (ngrp == "C6v") {
        r = pick({{"C6v", "A1"}, {"C6", "A2"}, {"C3v", "B1"}}, "E1");
    } else if (ngrp == "C2h") {
        r = pick({{"C2h", "Ag"}, {"C2", "Au"}, {"Ci", "Bg"}}, "Bu");
    } else if (ngrp == "C3h") {
        r = pick({{"C3h", "A'"}, {"C3", "A''"}, {"Cs", "E'"}}, "E''");
    } else if (ngrp == "C4h") {
        if (is({"C4h", "C2h", "C4", "S4"}))
            r = pick({{"C4h", "Ag"}, {"C2h", "Bg"}, {"C4", "Au"}, {"S4", "Bu"}}, "A");
        else
            r = inversion() ? idx("Eg") : idx("Eu");
    } else if (ngrp == "C5h") {
        r = pick({{"C5h", "A'"}, {"C5", "A''"}, {"Cs", "E1'"}}, "E1''");
    } else if (ngrp == "C6h") {
        if (is({"C6h", "C6", "S6", "C3h"}))
            r = pick({{"C6h", "Ag"}, {"C6", "Au"}, {"S6", "Bg"}, {"C3h", "Bu"}}, "A");
        else if (is({"C2"}))
            r = inversion() ? idx("E2g") : idx("E2u");
        else
            r = inversion() ? idx("E1g") : idx("E1u");
    } else if (ngrp == "D2") {
        r = pick({{"D2", "A"}, {"C2", "B1"}}, "A");
    } else if (ngrp == "D3") {
        r = pick({{"D3", "A1"}, {"C3", "A2"}}, "E");
    } else if (ngrp == "D4") {
        r = pick({{"D4", "A1"}, {"C4", "A2"}, {"C1", "E"}, {"D2", "B1"}}, "B2");
    } else if (ngrp == "D5") {
        r = pick({{"D5", "A1"}, {"C5", "A2"}}, "E1");
    } else if (ngrp == "D6") {
        r = pick({{"D6", "A1"}, {"C6", "A2"}, {"D3", "B1"}, {"C3", "B2"}, {"C2", "E2"}}, "E1");
    } else if (ngrp == "D2h") {
        if (is({"D2h", "D2"}))
            r = pick({{"D2h", "Ag"}, {"D2", "Au"}}, "A");
        else
            r = inversion() ? idx("B1g") : idx("B1u");
    } else if (ngrp == "D3h") {
        r = pick({{"D3h", "A1'"}, {"C3h", "A2'"}, {"Cs", "E'"}, {"D3", "A1''"}, {"C3v", "A2''"}},
                 "E''");
    } else if (ngrp == "D4h") {
        if (is({"D4h", "C4h", "D4", "C4v"}))
            r = pick({{"D4h", "A1g"}, {"C4h", "A2g"}, {"D4", "A1u"}, {"C4v", "A2u"}}, "A");
        else if (inversion())
            r = is({"D2h"}) ? idx("B1g") : idx("Eg");
        else
            r = is({"D2d"}) ? idx("B1u") : idx("Eu");
    } else if (ngrp == "D5h") {
        r = pick({{"D5h", "A1'"}, {"C5h", "A2'"}, {"D5", "A1''"}, {"C5v", "A2''"}}, "E1''");
    } else if (ngrp == "D6h") {
        if (is({"D6h", "C6h", "D3d", "D6", "C6v", "D3h"}))
            r = pick({{"D6h", "A1g"},
                      {"C6h", "A2g"},
                      {"D3d", "B1g"},
                      {"D6", "A1u"},
                      {"C6v", "A2u"},
                      {"D3h", "B1u"}},
                     "A");
        else if (is({"C2", "D2", "C2h"}))
            r = inversion() ? idx("E2g") : idx("E2u");
        else
            r = inversion() ? idx("E1g") : idx("E1u");
    } else if (ngrp == "D2d") {
        r = pick({{"D2d", "A1"}, {"S4", "A2"}, {"D2", "B1"}, {"C2v", "B2"}}, "E");
    } else if (ngrp == "D3d") {
        if (inversion())
            r = pick({{"D3d", "A1g"}, {"S6", "A2g"}}, "Eg");
        else
            r = pick({{"D3", "A1u"}, {"C3v", "A2u"}}, "Eu");
    } else if (ngrp == "D4d") {
        r = pick({{"D4d", "A1"}, {"S8", "A2"}, {"D4", "B1"}, {"C4v", "B2"}}, "E");
    } else if (ngrp == "D5d") {
        if (inversion())
            r = pick({{"D5d", "A1g"}, {"S10", "A2g"}}, "Eg");
        else
            r = pick({{"D5", "A1u"}, {"C5v", "A2u"}}, "Eu");
    } else if (ngrp == "D6d") {
        r = pick({{"D6d", "A1"}, {"S12", "A2"}, {"D6", "B1"}, {"C6v", "B2"}}, "E");
    } else if (ngrp == "S4") {
        r = pick({{"S4", "A"}, {"C2", "B"}}, "E");
    } else if (ngrp == "S6") {
        if (inversion())
            r = pick({{"S6", "Ag"}}, "Eg");
        else
            r = pick({{"C3", "Au"}}, "Eu");
    } else if (ngrp == "S8") {
        r = pick({{"S8", "A"}, {"C4", "B"}}, "E");
    } else if (ngrp == "T") {
        if (is({"T", "C3"}))
            r = idx("A");
        else if (is({"D2", "C2"}))
            r = idx("E");
        else
            r = idx("T");
    } else if (ngrp == "Th") {
        if (is({"Th"}))
            r = idx("Ag");
        else if (is({"T"}))
            r = idx("Au");
        else if (inversion())
            r = is({"D2h", "D2"}) ? idx("Eg") : idx("Tg");
        else
            r = is({"D2", "C2"}) ? idx("Eu") : idx("Tu");
    } else if (ngrp == "Td") {
        if (is({"Td"}))
            r = idx("A1");
        else if (is({"T"}))
            r = idx("A2");
        else if (is({"D2", "D2d"}))
            r = idx("E");
        else
            r = idx("T");
    } else if (ngrp == "O") {
        r = pick({{"O", "A1"}, {"T", "A2"}, {"D2", "E"}}, "T");
    } else {
        r = idx("A");
    }
    *nsym = r < 0 ? 0 : r;
}
