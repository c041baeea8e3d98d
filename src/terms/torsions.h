#pragma once
// Torsion terms (placeholder until the bonded terms land): empty routines.

class Atom;
class Parameters;
class ForceField;
class Derivs;
class Bonds;
class Fixed;
class Finfo;

class Torsions {
public:
    Torsions(Atom*, Parameters*, ForceField*, Derivs*, Bonds*, Fixed*, Finfo*) {}
    void get_torsions() {}
    void ktorsion() {}
    void kstrtor() {}
    void etorsion() {}
    void etorsion1() {}
    void etorsion2(int) {}
    void etorsion3() {}
    void estrtor() {}
    void estrtor1() {}
    void estrtor2(int) {}
    void estrtor3() {}
};
