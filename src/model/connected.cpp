#include "model/connected.h"

#include "model/atom.h"

namespace connected {

Molecules molecules(const Atom& atom)
{
    const int n = atom.get_natom();
    Molecules m;
    m.of.assign(static_cast<std::size_t>(n), -1);
    std::vector<int> todo;
    for (int first = 0; first < n; ++first) {
        if (m.of[first] >= 0 || atom.get_atomnum(first) == 0)
            continue;
        m.of[first] = m.count;
        todo.assign(1, first);
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom.get_iat(i, s);
                if (j >= 0 && j < n && m.of[j] < 0 && atom.get_atomnum(j) != 0) {
                    m.of[j] = m.count;
                    todo.push_back(j);
                }
            }
        }
        ++m.count;
    }
    return m;
}

}  // namespace connected
