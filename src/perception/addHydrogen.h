#pragma once
// Hydrogen and lone-pair adder of the store (placeholder).

class Atom;
class ForceField;

class AddHydrogen {
public:
    AddHydrogen(Atom* a, ForceField* f) : atom(a), ffield(f) {}
    Atom* atom;
    ForceField* ffield;
};
