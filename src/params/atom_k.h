#pragma once
// Atom-type table (placeholder).

#include <string>

class Atom_k {
public:
    int get_default_tkf_type(const std::string&) const { return 1; }
    int get_default_mm3_type(const std::string&) const { return 1; }
    int get_default_mmff_type(const std::string&) const { return 1; }
    int get_default_opls_type(const std::string&) const { return 1; }
    int get_default_oplsua_type(const std::string&) const { return 0; }
};
