// Out-of-plane parameters: which angle entries carry an out-of-plane term, with
// its constant, and the extra entries of square-planar metal centres.

#include <algorithm>
#include <initializer_list>

#include "model/atom.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "terms/angles.h"
#include "terms/keyindex.h"

void Angles::kopbend()
{
    const Crossterm_k* t = param->crossterm_k;
    const int ff = field->get_type();
    if (t->get_nopbend() <= 0) {
        field->set_opbend(0);
        return;
    }
    bool found = false;
    thread_local terms::KeyIndex index;
    index.use(t, t->stamp(), t->get_nopbend(), [t](int j) { return t->get_iopb(j); });
    const terms::KeyIndex& rows = index;
    for (int i = 0; i < get_nang(); ++i) {
        angin[i] = 0;
        const QUAD q = i13[i];
        if (q.id == -1)
            continue;
        const int tb = atom->get_type(q.ib), td = atom->get_type(q.id);
        PackedKey k1;
        if (ff == ffid::MMFF94) {
            int n[3] = {atom->get_type(q.ia), atom->get_type(q.ic), td};
            std::sort(n, n + 3);
            k1 = PackedKey(n[0], tb, n[1], n[2]);
        } else if (ff == ffid::TKF || ff == ffid::MM3) {
            k1 = PackedKey(0, tb, td, 0);
        }
        const PackedKey k2(0, tb, td, 0);
        const PackedKey k3(0, tb, 0, 0);
        // The first row equal to any of the three keys.
        const int row = rows.first_of_any({&k1, &k2, &k3});
        if (row >= 0) {
            copb[i] = t->get_copb(row);
            angin[i] = 1;
            found = true;
        } else {
            // No row: the bend of this atom out of the plane is left out.
            defaults.add(atom, "Out-of-plane bend", {q.id, q.ib}, "none, term left out");
        }
    }
    const PackedKey metal_key(0, 300, 0, 0);
    const int natom = atom->get_natom();
    for (int i = 0; i < natom; ++i) {
        if (atom->get_type(i) <= 299 || atom->count_attachments(i) != 4)
            continue;
        const int fl = atom->get_flags(i);
        if (!(fl & 32) || !(fl & 128))
            continue;
        const int row = rows.first(metal_key);
        if (row < 0)
            continue;
        const int l[4] = {atom->get_iat(i, 0), atom->get_iat(i, 1), atom->get_iat(i, 2),
                          atom->get_iat(i, 3)};
        // The four ligands are expected in slots 0 to 3; a centre whose slots
        // have gaps there gets no entries rather than entries naming no atom.
        if (l[0] < 0 || l[1] < 0 || l[2] < 0 || l[3] < 0)
            continue;
        const int e[6][3] = {{0, 1, 2}, {0, 2, 1}, {0, 3, 1}, {1, 2, 0}, {1, 3, 0}, {2, 3, 0}};
        for (const auto& s : e) {
            i13.push_back({l[s[0]], i, l[s[1]], l[s[2]]});
            copb.push_back(t->get_copb(row));
            angin.push_back(1);
            acon.push_back(0.001);
            anat.push_back(90.0);
        }
        found = true;
    }
    if (!found)
        field->set_opbend(0);
}
