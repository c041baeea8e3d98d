#pragma once
// The element table: symbol, atomic number, weight, radii and the default TKF
// type of elements 1 to 103, with row 104 the lone-pair pseudo-element "LP".

#include <string>

struct ElementType {
    std::string symbol;
    int atnum;
    double weight;
    double covradius;
    double vdwradius;
    double electronegativity;
    int s, p, d, f;
    int type;
};

constexpr int NELEMENTS = 104;

// Row k holds atomic number k + 1.
extern const ElementType Elements[NELEMENTS];

// By symbol: a two-character symbol has its second letter lowered and a
// trailing sign dropped ("CL", "C+"). Returns 1 and fills the outputs on a
// match, 0 otherwise (outputs untouched).
int get_element_data(std::string symbol, int& atnum, double& weight, int& type);
// First row whose default type equals type.
int get_metal_data(int type, int& atnum, double& weight, std::string& symbol);
std::string get_element_name(int atnum);        // "" outside 1..104
int get_element_number(const std::string& symbol);  // exact match, -1 if none
double get_element_radius(int atnum);           // covalent; 0 outside 1..104
double get_element_vdwradius(int atnum);
double get_element_weight(int atnum);
std::string get_element_name_from_mass(double mass);  // within 0.1, first row
