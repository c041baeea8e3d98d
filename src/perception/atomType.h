#pragma once
// The typing service of the store: conversions between the force fields'
// types and (later) the typing driver.

#include <string>

class Atom;
class Rings;
class ForceField;

class AtomTyper {
public:
    AtomTyper(Atom* a, Rings* r, ForceField* f) : atom(a), rings(r), ffield(f) {}
    ~AtomTyper() = default;

    bool get_charge_type(const std::string& name, int chrg, int& tkf, int& mmff) const;
    void tkf_to_other(int t, int& mm3, int& mmff, int& opls, int& oplsua) const;
    void mm3_to_other(const std::string& name, int& tkf, int& mmff, int& opls, int& oplsua) const;
    void mmff_to_other(const std::string& name, int m, int& tkf, int& mm3, int& opls,
                       int& oplsua) const;
    void opls_to_other(const std::string& name, int& tkf, int& mm3, int& mmff, int& oplsua) const;
    void oplsua_to_other(const std::string& name, int& tkf, int& mm3, int& mmff, int& opls) const;
    int get_generic_tkf(const std::string& name) const;
    int get_generic_mm3(const std::string& name) const;
    int get_generic_mmff(const std::string& name) const;
    int get_generic_opls(const std::string& name) const;
    int get_generic_oplsua(const std::string& name) const;

    Atom* atom;
    Rings* rings;
    ForceField* ffield;
};
