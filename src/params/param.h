#pragma once
// Parameter store (placeholder until the tables are complete).

#include <string>

class ForceField;
class Atom_k;

class Parameters {
public:
    explicit Parameters(ForceField* field);
    ~Parameters();
    ForceField* field_k;
    Atom_k* atom_k = nullptr;
};
