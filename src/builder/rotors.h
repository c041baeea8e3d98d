#pragma once
// Terminal groups turned clear after a join: a join leaves the methyls,
// hydroxyls and amines it did not make where they were, and their hydrogens
// may point at the atoms it brought.

#include <functional>

class Atom;

// Turns each methyl, and each hydroxyl or amine on a tetrahedral atom, among
// the atoms `member` accepts about its bond in 10 degree steps to where its
// hydrogens stand furthest from the other atoms `member` accepts. Groups
// `keep` accepts (by their heavy atom) stay as they are.
void turn_terminal_groups(Atom& atom, const std::function<bool(int)>& member,
                          const std::function<bool(int)>& keep = {});
