#pragma once
// Ring finder of the store (placeholder until ring perception lands).

class Atom;

class Rings {
public:
    explicit Rings(Atom* a) : atom(a) {}
    Atom* atom;
};
