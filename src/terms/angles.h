#pragma once
// Angle terms (placeholder until the bonded terms land): no angles, no metal
// triples, empty energy routines.

#include "model/zinta.h"

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Bonds;
class Fixed;
class Finfo;

class Angles {
public:
    Angles(Atom*, Parameters*, ForceField*, Derivs*, Bonds*, Fixed*, Finfo*) {}
    void get_angles() {}
    int get_nmetal_ang() const { return 0; }
    QUAD get_imetal13(int) const { return {-1, -1, -1, -1}; }
    void kangle() {}
    void kopbend() {}
    void kstrbnd() {}
    void kangang() {}
    void kimptor() {}
#define ZIN_PLACEHOLDER_FAMILY(name) \
    void name() {}                   \
    void name##1() {}                \
    void name##2(int) {}             \
    void name##3() {}
    ZIN_PLACEHOLDER_FAMILY(eangle)
    ZIN_PLACEHOLDER_FAMILY(eangang)
    ZIN_PLACEHOLDER_FAMILY(eopbend)
    ZIN_PLACEHOLDER_FAMILY(eopbend_wilson)
    ZIN_PLACEHOLDER_FAMILY(estrbnd)
    ZIN_PLACEHOLDER_FAMILY(eimptors)
#undef ZIN_PLACEHOLDER_FAMILY
};
