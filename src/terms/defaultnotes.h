#pragma once
// The parameters a set-up took by default because the parameter file has no
// row for a term: one line for each kind of term, atom types and values, with
// every set of atoms that took it ("Angle C2-S1-C5, C3-S1-C4 (types 40 15 40):
// default k 0.200, 109.5°").

#include <initializer_list>
#include <string>
#include <vector>

class Atom;

namespace terms {

class DefaultNotes {
public:
    // `kind` names the term ("Bond", "Angle", "Torsion"), `at` its atoms in
    // order and `values` the wording of what was taken.
    void add(const Atom* atom, const char* kind, std::initializer_list<int> at,
             const std::string& values);
    bool empty() const { return entries.empty(); }
    // The lines gathered so far, in the order their first atoms came; the
    // collector is empty afterwards.
    std::vector<std::string> take();

private:
    struct Entry {
        std::string head;  // kind, types and values: identical ones share a line
        std::string kind;
        std::string tail;
        std::vector<std::string> sets;
    };
    std::vector<Entry> entries;
};

// "%.3f".
std::string num3(double v);

}  // namespace terms
