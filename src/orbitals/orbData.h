#pragma once
// The orbital store (placeholder: the file hub only keeps a pointer).

class Atom;

class OrbData {
public:
    OrbData() = default;
    explicit OrbData(Atom* a) : atom(a) {}
    // Resets the counts and flags of the store.
    void clear() {}
    Atom* atom = nullptr;
};
