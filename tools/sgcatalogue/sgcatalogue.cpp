// Writes the built-in space-group data of the crystal code from the list of
// space-group settings (settings.txt beside this file):
//
//   src/crystal/symops.h      the catalogue: number, Hall symbol, H-M name and
//                             the general positions of every setting, each
//                             expanded from its Hall symbol;
//   src/crystal/t6_data.cpp   the settings table: compact H-M names with the
//                             Hall symbol they stand for.
//
// Usage: sgcatalogue SETTINGS OUTDIR   (writes OUTDIR/symops.h, OUTDIR/t6_data.cpp)
//
// Hall symbols are read by the rules of International Tables for
// Crystallography Vol. B, section A1.4.2: lattice symbol with its centring
// vectors, matrix symbols (order, screw, axis, translation letters) with the
// default axes, and a trailing change of origin "(p q r)" in twelfths.
// Translations are held in twelfths, so all arithmetic is exact.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Mat = std::array<std::array<int, 3>, 3>;
using Vec = std::array<int, 3>;  // twelfths of a cell edge

struct Op {
    Mat r{};
    Vec t{};
    bool operator<(const Op& o) const { return r != o.r ? r < o.r : t < o.t; }
    bool operator==(const Op& o) const { return r == o.r && t == o.t; }
};

int mod12(int v) { return ((v % 12) + 12) % 12; }

Mat identity() { return Mat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Op compose(const Op& a, const Op& b)  // a after b
{
    Op c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int s = 0;
            for (int k = 0; k < 3; ++k)
                s += a.r[i][k] * b.r[k][j];
            c.r[i][j] = s;
        }
        int s = a.t[i];
        for (int k = 0; k < 3; ++k)
            s += a.r[i][k] * b.t[k];
        c.t[i] = mod12(s);
    }
    return c;
}

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "sgcatalogue: " << what << std::endl;
    std::exit(1);
}

// Rotation matrices of International Tables Vol. B, Table A1.4.2.4.
Mat rotation(int order, char axis, char previousAxis)
{
    if (order == 1)
        return identity();
    if (axis == '*') {
        if (order != 3)
            fail("body-diagonal axis of order other than 3");
        return Mat{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    }
    if (axis == '\'' || axis == '"') {
        if (order != 2)
            fail("face-diagonal axis of order other than 2");
        const bool prime = axis == '\'';
        switch (previousAxis) {
        case 'x': return prime ? Mat{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}
                               : Mat{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
        case 'y': return prime ? Mat{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}
                               : Mat{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
        default: return prime ? Mat{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}
                              : Mat{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
        }
    }
    static const std::map<std::pair<int, char>, Mat> table = {
        {{2, 'x'}, Mat{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
        {{3, 'x'}, Mat{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}},
        {{4, 'x'}, Mat{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {{6, 'x'}, Mat{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}},
        {{2, 'y'}, Mat{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        {{3, 'y'}, Mat{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {{4, 'y'}, Mat{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {{6, 'y'}, Mat{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}}},
        {{2, 'z'}, Mat{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
        {{3, 'z'}, Mat{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}},
        {{4, 'z'}, Mat{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
        {{6, 'z'}, Mat{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
    };
    const auto it = table.find({order, axis});
    if (it == table.end())
        fail(std::string("no rotation of order ") + char('0' + order) + " about " + axis);
    return it->second;
}

Vec letter_translation(char c)
{
    switch (c) {
    case 'a': return {6, 0, 0};
    case 'b': return {0, 6, 0};
    case 'c': return {0, 0, 6};
    case 'n': return {6, 6, 6};
    case 'u': return {3, 0, 0};
    case 'v': return {0, 3, 0};
    case 'w': return {0, 0, 3};
    case 'd': return {3, 3, 3};
    default: fail(std::string("unknown translation symbol ") + c);
    }
}

std::vector<Vec> centring(char lattice)
{
    switch (lattice) {
    case 'P': return {};
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}};
    default: fail(std::string("unknown lattice symbol ") + lattice);
    }
}

std::vector<std::string> words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;)
        w.push_back(x);
    return w;
}

bool is_identity_rotation(const Op& o) { return o.r == identity(); }

bool has_rotation(const std::vector<Op>& list, const Mat& r)
{
    for (const Op& o : list)
        if (o.r == r)
            return true;
    return false;
}

// The general positions of a Hall symbol, the identity first: the rotation
// parts from the generators' powers in turn (the inversion of a centred
// symbol last), then that block again with each centring vector.
std::vector<Op> expand_hall(const std::string& hall)
{
    std::string body = hall;
    Vec shift{0, 0, 0};
    const size_t open = hall.find('(');
    if (open != std::string::npos) {
        const size_t close = hall.find(')', open);
        if (close == std::string::npos || open == 0 || hall[open - 1] != ' ')
            fail("bad change of basis in " + hall);
        const auto v = words(hall.substr(open + 1, close - open - 1));
        if (v.size() != 3)
            fail("bad change of basis in " + hall);
        for (int i = 0; i < 3; ++i)
            shift[i] = std::atoi(v[i].c_str());
        body = hall.substr(0, open - 1);
    }
    const auto parts = words(body);
    if (parts.empty())
        fail("empty Hall symbol");
    std::string lat = parts[0];
    const bool centro = lat[0] == '-';
    if (centro)
        lat = lat.substr(1);
    if (lat.size() != 1)
        fail("bad lattice symbol in " + hall);
    const std::vector<Vec> centres = centring(lat[0]);

    std::vector<Op> generators;
    int previousOrder = 0;
    char previousAxis = 'z';
    for (size_t k = 1; k < parts.size(); ++k) {
        const std::string& m = parts[k];
        size_t p = 0;
        const bool minus = m[p] == '-';
        if (minus)
            ++p;
        if (p >= m.size() || std::string("12346").find(m[p]) == std::string::npos)
            fail("bad matrix symbol " + m + " in " + hall);
        const int order = m[p++] - '0';
        int screw = 0;
        if (p < m.size() && m[p] >= '1' && m[p] <= '5')
            screw = m[p++] - '0';
        char axis = 0;
        if (p < m.size() && std::string("xyz'\"*").find(m[p]) != std::string::npos)
            axis = m[p++];
        Vec t{0, 0, 0};
        for (; p < m.size(); ++p) {
            const Vec d = letter_translation(m[p]);
            for (int i = 0; i < 3; ++i)
                t[i] += d[i];
        }
        const size_t place = k - 1;
        if (!axis && order != 1) {
            if (place == 0)
                axis = 'z';
            else if (place == 1 && order == 2 && (previousOrder == 2 || previousOrder == 4))
                axis = 'x';
            else if (place == 1 && order == 2 && (previousOrder == 3 || previousOrder == 6))
                axis = '\'';
            else if (place == 2 && order == 3)
                axis = '*';
            else
                fail("no default axis for " + m + " in " + hall);
        }
        const char relativeTo = previousAxis;
        Op g;
        g.r = rotation(order, axis, relativeTo == '*' ? 'z' : relativeTo);
        if (minus)
            for (auto& row : g.r)
                for (int& v : row)
                    v = -v;
        if (screw) {
            const int step = screw * 12 / order;
            const int i = axis == 'x' ? 0 : axis == 'y' ? 1 : 2;
            if (axis != 'x' && axis != 'y' && axis != 'z')
                fail("screw about a diagonal in " + hall);
            t[i] += step;
        }
        for (int i = 0; i < 3; ++i)
            g.t[i] = mod12(t[i]);
        generators.push_back(g);
        previousOrder = order;
        if (axis == 'x' || axis == 'y' || axis == 'z' || axis == '*')
            previousAxis = axis;
    }
    if (centro) {
        Op inv;
        inv.r = Mat{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        generators.push_back(inv);
    }

    Op e;
    e.r = identity();
    std::vector<Op> reps{e};
    for (const Op& g : generators) {
        if (has_rotation(reps, g.r))
            continue;
        const std::vector<Op> block = reps;
        Op power = g;
        int guard = 0;
        while (!is_identity_rotation(power)) {
            for (const Op& h : block) {
                const Op q = compose(power, h);
                if (!has_rotation(reps, q.r))
                    reps.push_back(q);
            }
            power = compose(power, g);
            if (++guard > 12)
                fail("generator of infinite order in " + hall);
        }
    }
    // Products the blocks did not reach.
    for (bool grown = true; grown;) {
        grown = false;
        const std::vector<Op> now = reps;
        for (const Op& a : now)
            for (const Op& b : now) {
                const Op q = compose(a, b);
                if (!has_rotation(reps, q.r)) {
                    reps.push_back(q);
                    grown = true;
                }
            }
        if (reps.size() > 48)
            fail("point group larger than 48 in " + hall);
    }
    std::vector<Op> all = reps;
    for (const Vec& c : centres)
        for (const Op& r : reps) {
            Op o = r;
            for (int i = 0; i < 3; ++i)
                o.t[i] = mod12(o.t[i] + c[i]);
            all.push_back(o);
        }
    // The set must be a group: closed, with every element once.
    std::set<Op> set(all.begin(), all.end());
    if (set.size() != all.size())
        fail("repeated operator in " + hall);
    for (const Op& a : all)
        for (const Op& b : all)
            if (!set.count(compose(a, b)))
                fail("operators not closed in " + hall);
    if (shift != Vec{0, 0, 0})
        for (Op& o : all)
            for (int i = 0; i < 3; ++i) {
                int rv = 0;
                for (int k = 0; k < 3; ++k)
                    rv += o.r[i][k] * shift[k];
                o.t[i] = mod12(o.t[i] + shift[i] - rv);
            }
    return all;
}

// The one written form of an operator.
std::string write_op(const Op& o)
{
    static const char letter[3] = {'x', 'y', 'z'};
    std::string s;
    for (int i = 0; i < 3; ++i) {
        if (i)
            s += ',';
        const int t = mod12(o.t[i]);
        std::string frac;
        if (t) {
            const int g = std::gcd(t, 12);
            frac = std::to_string(t / g) + "/" + std::to_string(12 / g);
        }
        std::vector<int> cols;
        for (int k = 0; k < 3; ++k)
            if (o.r[i][k])
                cols.push_back(k);
        s += frac;
        if (cols.size() == 1) {
            const int v = o.r[i][cols[0]];
            if (v != 1 && v != -1)
                fail("rotation entry other than +1 or -1");
            if (!frac.empty() || v < 0)
                s += v > 0 ? '+' : '-';
            s += letter[cols[0]];
        } else if (cols.size() == 2) {
            const int a = cols[0], b = cols[1];
            if (o.r[i][a] + o.r[i][b] != 0 || (a != 0 || b != 1))
                fail("two-term row other than x-y or y-x");
            const int plus = o.r[i][a] > 0 ? a : b, minus = plus == a ? b : a;
            if (!frac.empty())
                s += '+';
            s += letter[plus];
            s += '-';
            s += letter[minus];
        } else {
            fail("row with no or three coordinates");
        }
    }
    return s;
}

struct Setting {
    int number;
    std::string hall, hm;
    int order;
};

std::string compact(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Row {
    int number;
    std::string name, hall;
};

// The unique axis of a monoclinic setting: that of its one matrix symbol.
char unique_axis(const std::string& hall)
{
    const auto w = words(hall);
    const std::string& m = w.at(1);
    if (m.find('x') != std::string::npos)
        return 'a';
    if (m.find('y') != std::string::npos)
        return 'b';
    return 'c';
}

std::vector<Row> settings_table(const std::vector<Setting>& list)
{
    static const std::map<int, std::string> shortName = {
        {3, "P2"},    {4, "P21"},   {5, "C2"},    {6, "Pm"},    {7, "Pc"},
        {8, "Cm"},    {9, "Cc"},    {10, "P2/m"}, {11, "P21/m"}, {12, "C2/m"},
        {13, "P2/c"}, {14, "P21/c"}, {15, "C2/c"}};
    static const std::vector<std::string> codes9 = {"b1", "b2", "b3", "c1", "c2",
                                                    "c3", "a1", "a2", "a3"};
    static const std::vector<std::string> codes18 = {
        "b1", "b2", "b3", "-b1", "-b2", "-b3", "c1", "c2", "c3",
        "-c1", "-c2", "-c3", "a1", "a2", "a3", "-a1", "-a2", "-a3"};
    static const std::set<std::pair<int, std::string>> aliased = {
        {5, "c2"}, {7, "c3"}, {8, "c2"}, {9, "-c1"}, {12, "c2"}, {13, "c3"}, {14, "c3"}, {15, "-c1"}};
    static const std::set<int> rhombohedral = {146, 148, 155, 160, 161, 166, 167};

    std::vector<Row> rows;
    for (size_t b = 0; b < list.size();) {
        size_t e = b;
        while (e < list.size() && list[e].number == list[b].number)
            ++e;
        const int n = list[b].number;
        std::vector<const Setting*> group;
        for (size_t k = b; k < e; ++k)
            group.push_back(&list[k]);
        if (n >= 3 && n <= 15) {
            std::vector<std::pair<std::string, const Setting*>> coded;
            if (group.size() == 3) {
                for (char ax : {'b', 'c', 'a'})
                    for (const Setting* s : group)
                        if (unique_axis(s->hall) == ax)
                            coded.push_back({std::string(1, ax), s});
            } else {
                const auto& codes = group.size() == 9 ? codes9 : codes18;
                if (codes.size() != group.size())
                    fail("unexpected number of monoclinic settings");
                for (size_t k = 0; k < group.size(); ++k)
                    coded.push_back({codes[k], group[k]});
            }
            if (coded.size() != group.size())
                fail("monoclinic settings without a unique axis");
            for (const auto& [code, s] : coded) {
                const size_t comma = s->hm.find(',');
                const std::string full =
                    compact(comma == std::string::npos ? s->hm : s->hm.substr(comma + 1));
                rows.push_back({n, shortName.at(n) + ":" + code, s->hall});
                rows.push_back({n, full, s->hall});
                if (aliased.count({n, code})) {
                    std::string alias = full;
                    for (int cut = 0; cut < 2; ++cut)
                        alias.erase(alias.find('1'), 1);
                    rows.push_back({n, alias, s->hall});
                }
            }
        } else {
            std::vector<std::string> names;
            for (const Setting* s : group) {
                std::string hm = s->hm;
                const size_t colon = hm.find(':');
                if (colon != std::string::npos)
                    hm = hm.substr(0, colon);
                names.push_back(compact(hm));
            }
            std::map<std::string, int> seen;
            for (size_t k = 0; k < group.size(); ++k) {
                const int times = static_cast<int>(std::count(names.begin(), names.end(), names[k]));
                std::string name = names[k];
                if (times == 2) {
                    const int nth = ++seen[name];
                    if (rhombohedral.count(n))
                        name += nth == 1 ? ":H" : ":R";
                    else
                        name += nth == 1 ? ":1" : ":2";
                } else if (times != 1) {
                    fail("name standing more than twice in group " + std::to_string(n));
                }
                rows.push_back({n, name, group[k]->hall});
            }
        }
        b = e;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sgcatalogue SETTINGS OUTDIR" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in)
        fail(std::string("cannot read ") + argv[1]);
    std::vector<Setting> list;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::string cur;
        for (char c : line) {
            if (c == '|') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        f.push_back(cur);
        if (f.size() != 4)
            fail("bad line: " + line);
        list.push_back({std::atoi(f[0].c_str()), f[1], f[2], std::atoi(f[3].c_str())});
    }

    const std::string outdir = argv[2];
    std::ostringstream cat;
    cat << "#pragma once\n"
           "// The space-group catalogue: for each of the 530 settings its number,\n"
           "// Hall symbol, Hermann-Mauguin name(s) and general positions (identity\n"
           "// first), each record ended by an empty string. Written by\n"
           "// tools/sgcatalogue from tools/sgcatalogue/settings.txt; do not edit.\n\n"
           "#include <string>\n#include <vector>\n\n";
    std::ostringstream body;
    int strings = 0, operators = 0;
    for (const Setting& s : list) {
        const auto ops = expand_hall(s.hall);
        if (static_cast<int>(ops.size()) != s.order)
            fail(s.hall + ": " + std::to_string(ops.size()) + " operators, the list says " +
                 std::to_string(s.order));
        body << "    " << quoted(std::to_string(s.number)) << ", " << quoted(s.hall) << ", "
             << quoted(s.hm) << ",\n";
        std::string line = "   ";
        for (const Op& o : ops) {
            const std::string q = " " + quoted(write_op(o)) + ",";
            if (line.size() + q.size() > 90) {
                body << line << "\n";
                line = "   ";
            }
            line += q;
        }
        body << line << " \"\",\n";
        strings += 4 + static_cast<int>(ops.size());
        operators += static_cast<int>(ops.size());
    }
    cat << "constexpr int symops_size = " << strings << ";  // " << list.size() << " records, "
        << operators << " operators\n\n";
    cat << "static const char* const symops_text[symops_size] = {\n" << body.str() << "};\n";

    const std::vector<Row> rows = settings_table(list);
    std::ostringstream t6;
    t6 << "// The space-group settings table: the compact Hermann-Mauguin names of\n"
          "// the settings with their Hall symbols. Written by tools/sgcatalogue from\n"
          "// tools/sgcatalogue/settings.txt; do not edit.\n\n"
          "#include \"crystal/unitCell.h\"\n\n"
          "const Table6 t6[t6_size] = {\n";
    for (const Row& r : rows)
        t6 << "    {" << r.number << ", " << quoted(r.name) << ", " << quoted(r.hall) << "},\n";
    t6 << "};\n";
    if (rows.size() != 643)
        fail("settings table of " + std::to_string(rows.size()) + " rows");

    for (const auto& [name, text] : {std::pair<std::string, std::string>{"symops.h", cat.str()},
                                     {"t6_data.cpp", t6.str()}}) {
        std::ofstream out(outdir + "/" + name, std::ios::binary);
        out << text;
        if (!out)
            fail("cannot write " + outdir + "/" + name);
    }
    return 0;
}
