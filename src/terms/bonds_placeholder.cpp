#include "model/atom.h"
#include "terms/bonds.h"

void Bonds::get_bonds()
{
    i12.clear();
    for (int i = 0; i < atom->get_natom(); ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j > i && atom->get_bo(i, s) != 9)
                i12.push_back({i, j});
        }
}
