#pragma once
// The normal-mode store (placeholder: the file hub only keeps a pointer).

class Atom;

class FreqData {
public:
    FreqData() = default;
    explicit FreqData(Atom* a) : atom(a) {}
    // Empties the spectra; no vibrations.
    void initFreqData() {}
    Atom* atom = nullptr;
};
