#pragma once
// Aromaticity finder of the store (placeholder).

class Atom;
class Rings;

class Aromatic {
public:
    Aromatic(Atom* a, Rings* r) : atom(a), rings(r) {}
    Atom* atom;
    Rings* rings;
};
