#pragma once
// A file hub over a structure store, as the main window builds them, with a
// folder for written files; shared by the format tests.

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/coordbonds.h"
#include "model/elements.h"
#include "model/fix.h"
#include "params/atom_k.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// A few atom-type rows per force field (type, element symbol, atomic
// number), enough for the readers that name atoms by their type.
inline void load_type_rows(Parameters& p)
{
    struct Row {
        int type;
        const char* sym;
        int z;
    };
    const std::map<int, std::vector<Row>> rows = {
        {1, {{1, "C", 6}, {2, "C", 6}, {3, "C", 6}, {4, "C", 6}, {5, "H", 1}, {6, "O", 8},
             {7, "O", 8}, {8, "N", 7}, {9, "N", 7}, {12, "Cl", 17}, {20, "LP", 104}, {21, "H", 1},
             {29, "C", 6}, {30, "C", 6}, {37, "N", 7}, {41, "N", 7}, {42, "O", 8}, {48, "C", 6},
             {66, "O", 8}, {316, "Zn", 30}, {312, "Fe", 26}}},
        {3, {{1, "C", 6}, {2, "C", 6}, {5, "H", 1}, {6, "O", 8}, {7, "O", 8}, {8, "N", 7},
             {21, "H", 1}, {50, "C", 6}}},
        {7, {{1, "C", 6}, {2, "C", 6}, {3, "C", 6}, {5, "H", 1}, {6, "O", 8}, {7, "O", 8},
             {8, "N", 7}, {21, "H", 1}, {37, "C", 6}, {38, "N", 7}}},
        {8, {{1, "C", 6}, {5, "O", 8}}},
        {9, {{1, "C", 6}, {2, "H", 1}}},
    };
    Atom_k& k = *p.atom_k;
    for (const auto& [field, list] : rows) {
        k.clear();
        for (const Row& r : list)
            k.make_atom_constant(r.type, r.sym, r.sym, r.z, 1.0, 4, r.type, 4, 0);
        k.save_parameters(field);
    }
    k.clear();
}

struct Hub : StoreFixture {
    Fixed fixed;
    Compute compute{atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr};
    Ctkf ctkf;
    gControl gaussJob{atom.get()};
    std::unique_ptr<Finfo> hub;
    QTemporaryDir tmp;

    Hub()
    {
        load_type_rows(*params);
        fixed.init_fixed();
        hub = std::make_unique<Finfo>(atom.get(), ff.get(), params.get(), &fixed, nullptr, nullptr,
                                      nullptr, &gaussJob);
        wire();
    }

    // What the main window does for its hub: the quantum-chemistry readers
    // in the table, the driver and the search writing through the hub, and
    // the search's conformers in native files.
    void wire()
    {
        qmfiles::register_file_kinds(*hub);
        compute.set_file_info(hub.get());
        ctkf.set_file_info(hub.get());
        hub->conformer_note = [search = &ctkf] {
            return ConformerNote{search->get_nfound(), search->get_ecurrent()};
        };
    }

    static std::string data(const std::string& name)
    {
        return std::string(ZIN_TEST_DATA) + "/formats/" + name;
    }
    std::string out(const std::string& name) const
    {
        return (tmp.path() + "/" + QString::fromStdString(name)).toStdString();
    }
    // Reads structure n of a file through the hub's read pipeline.
    bool read(const std::string& path, int type, int n = 1)
    {
        const QString p = QString::fromStdString(path);
        hub->set_read_file(QFileInfo(p).fileName(), p, type);
        return hub->readfile(n);
    }
    bool write(const std::string& path, int type)
    {
        const QString p = QString::fromStdString(path);
        hub->set_write_file(QFileInfo(p).fileName(), p, type);
        return hub->writefile();
    }
    // Empties the store and the restraints as File New does.
    void clear()
    {
        hub->clear_atom_data();
        fixed.init_fixed();
    }
    static std::string slurp(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            return std::string();
        return f.readAll().toStdString();
    }
    static void spit(const std::string& path, const std::string& text)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // A coordinate bond as the editors make it.
    void cbonds_pair(int a, int b)
    {
        atom->cbonds->make_new_coord_bond(a, b);
        atom->make_bond(a, b, 9);
    }

    // ---- looking at the store
    int count_bonds(int order = -1) const
    {
        int n = 0;
        for (int i = 0; i < atom->get_natom(); ++i)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                if (j > i && (order < 0 || atom->get_bo(i, s) == order))
                    ++n;
            }
        return n;
    }
    // Every bond is on both atoms, to atoms of the store, with one order.
    bool consistent() const
    {
        const int n = atom->get_natom();
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                const int j = atom->get_iat(i, s);
                if (j < 0)
                    continue;
                if (j >= n || j == i || atom->get_atomnum(j) == 0)
                    return false;
                if (atom->bond_order(j, i) != atom->get_bo(i, s))
                    return false;
            }
        return true;
    }
    // Element counts of atoms from..to-1 as "C2H6O" (Hill order).
    std::string formula(int from = 0, int to = -1) const
    {
        if (to < 0)
            to = atom->get_natom();
        std::map<std::string, int> c;
        for (int i = from; i < to; ++i)
            ++c[atom->get_atom_symbol(i).empty() ? "?" : get_element_name(atom->get_atomnum(i))];
        std::string f;
        auto put = [&](const std::string& e) {
            auto it = c.find(e);
            if (it == c.end())
                return;
            f += e + (it->second > 1 ? std::to_string(it->second) : "");
            c.erase(it);
        };
        if (c.count("C")) {
            put("C");
            put("H");
        }
        for (const auto& [e, k] : c)
            f += e + (k > 1 ? std::to_string(k) : "");
        return f;
    }
};
