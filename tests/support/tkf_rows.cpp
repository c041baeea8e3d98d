#include "support/tkf_rows.h"

#include "model/atom.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/param.h"

void load_tkf_rows(Parameters& p)
{
    struct TypeRow {
        int type;
        const char* symbol;
        const char* what;
        int number;
        double weight;
        int ligands;
        int valency;
    };
    // ligands: attached atoms the type takes; valency: the geometry code.
    const TypeRow types[] = {
        {1, "C", "CSP3 ALKANE", 6, 12.011, 4, 4},
        {2, "C", "CSP2 ALKENE", 6, 12.011, 3, 3},
        {3, "C", "CSP2 CARBONYL", 6, 12.011, 3, 3},
        {4, "C", "CSP ALKYNE", 6, 12.011, 2, 2},
        {5, "H", "H EXCEPT ON N,O", 1, 1.008, 1, 1},
        {6, "O", "O C-O-H, C-O-C", 8, 15.999, 2, 4},
        {7, "O", "O =O CARBONYL", 8, 15.999, 1, 3},
        {8, "N", "NSP3", 7, 14.007, 3, 4},
        {9, "N", "NSP2 AMIDE", 7, 14.007, 3, 3},
        {10, "N", "NSP", 7, 14.007, 1, 2},
        {20, "LP", "LONE PAIR", 104, 0.0001, 1, 1},
        {21, "H", "H-O ALCOHOL", 1, 1.008, 1, 1},
        {23, "H", "H-N AMINE", 1, 1.008, 1, 1},
        {28, "H", "H-N AMIDE", 1, 1.008, 1, 1},
    };
    for (const TypeRow& t : types)
        p.atom_k->make_atom_constant(t.type, t.symbol, t.what, t.number, t.weight, t.ligands,
                                     t.type, t.valency, t.type);
    struct LenRow {
        const char* key;
        double t;
    };
    const LenRow bonds[] = {
        {"001001", 1.523}, {"001002", 1.497}, {"001003", 1.509}, {"001004", 1.470},
        {"001005", 1.113}, {"001006", 1.402}, {"001008", 1.438}, {"001009", 1.448},
        {"002002", 1.337}, {"002005", 1.101}, {"003007", 1.208}, {"003006", 1.338},
        {"003009", 1.368}, {"004004", 1.212}, {"004010", 1.158}, {"006021", 0.942},
        {"008023", 1.015}, {"009028", 1.028}, {"005003", 1.118},
    };
    for (const LenRow& b : bonds)
        p.bond_k->make_bond_constant(b.key, 4.5, b.t);
    const LenRow angles[] = {
        {"001001001", 109.5}, {"001001005", 109.4}, {"005001005", 109.4},
        {"001002002", 121.4}, {"002002005", 120.0}, {"005002005", 118.2},
        {"001003007", 122.5}, {"001003009", 116.6}, {"007003009", 122.5},
        {"001003006", 111.0}, {"006003007", 122.5}, {"003006021", 106.9},
        {"001001003", 107.8}, {"003001005", 109.5}, {"001001008", 109.5},
        {"001001009", 109.5}, {"003001008", 109.5}, {"003001009", 109.5},
        {"005001008", 109.5}, {"005001009", 109.5}, {"001008023", 109.5},
        {"023008023", 106.4}, {"001009003", 121.0}, {"001009028", 118.0},
        {"003009028", 119.0}, {"001006021", 106.9}, {"001001006", 107.5},
        {"005001006", 108.9}, {"001004004", 180.0}, {"001004010", 180.0},
        {"001002005", 118.0},
    };
    for (const LenRow& a : angles)
        p.angle_k->make_angle_constant(a.key, 0.5, a.t, 0.0, 0.0);
    p.save_parameters(1);
}

void assign_simple_tkf_types(Atom& a)
{
    const int n = a.get_natom();
    auto neighbours_with = [&](int i, int z, int order) {
        int k = 0;
        for (int s = 0; s < 15; ++s) {
            const int j = a.get_iat(i, s);
            if (j >= 0 && a.get_atomnum(j) == z && (order == 0 || a.get_bo(i, s) == order))
                ++k;
        }
        return k;
    };
    auto carbonyl = [&](int c) { return a.get_atomnum(c) == 6 && neighbours_with(c, 8, 2) > 0; };
    std::vector<int> t(n, 0);
    for (int i = 0; i < n; ++i) {
        const int att = a.count_attachments(i);
        const int sum = a.count_bond_order(i);
        switch (a.get_atomnum(i)) {
        case 6:
            if (carbonyl(i))
                t[i] = 3;
            else if (sum - att >= 2)
                t[i] = 4;
            else if (sum > att)
                t[i] = 2;
            else
                t[i] = 1;
            for (int s = 0; s < 15; ++s)
                if (a.get_iat(i, s) >= 0 && a.get_bo(i, s) == 3)
                    t[i] = 4;
            break;
        case 8:
            t[i] = (att == 1 && sum == 2) ? 7 : 6;
            break;
        case 7: {
            bool amide = false;
            bool triple = false;
            for (int s = 0; s < 15; ++s) {
                const int j = a.get_iat(i, s);
                if (j >= 0 && carbonyl(j))
                    amide = true;
                if (j >= 0 && a.get_bo(i, s) == 3)
                    triple = true;
            }
            t[i] = triple ? 10 : amide ? 9 : 8;
            break;
        }
        default:
            t[i] = a.get_tkf_type(i);
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (a.get_atomnum(i) != 1)
            continue;
        const int j = a.get_iat(i, 0);
        t[i] = 5;
        if (j >= 0 && a.get_atomnum(j) == 8)
            t[i] = 21;
        if (j >= 0 && a.get_atomnum(j) == 7)
            t[i] = t[j] == 9 ? 28 : 23;
    }
    for (int i = 0; i < n; ++i) {
        if (a.get_tkf_type(i) == 20 || t[i] == 0)
            continue;
        a.set_tkf_type(i, t[i]);
        a.set_type(i, t[i]);
    }
}
