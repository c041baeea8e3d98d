#pragma once
// The Gaussian batch store (placeholder: the file hub only keeps a pointer).

class Atom;

class gControl {
public:
    gControl() = default;
    explicit gControl(Atom* a) : atom(a) {}
    Atom* atom = nullptr;
};
