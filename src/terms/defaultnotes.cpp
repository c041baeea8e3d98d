#include "terms/defaultnotes.h"

#include <cstdio>
#include <utility>

#include "model/atom.h"

namespace terms {

std::string num3(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

void DefaultNotes::add(const Atom* atom, const char* kind, std::initializer_list<int> at,
                       const std::string& values)
{
    std::string set, types;
    for (int i : at) {
        if (!set.empty()) {
            set += '-';
            types += ' ';
        }
        set += atom->get_atom_symbol(i) + std::to_string(i + 1);
        types += std::to_string(atom->get_type(i));
    }
    const std::string tail = " (types " + types + "): " + values;
    const std::string head = std::string(kind) + tail;
    for (Entry& e : entries)
        if (e.head == head) {
            e.sets.push_back(set);
            return;
        }
    entries.push_back({head, kind, tail, {set}});
}

std::vector<std::string> DefaultNotes::take()
{
    std::vector<std::string> lines;
    for (const Entry& e : entries) {
        std::string line = e.kind + ' ';
        for (std::size_t k = 0; k < e.sets.size(); ++k)
            line += (k ? ", " : "") + e.sets[k];
        lines.push_back(line + e.tail);
    }
    entries.clear();
    return lines;
}

}  // namespace terms
