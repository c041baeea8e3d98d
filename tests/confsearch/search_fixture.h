#pragma once
// A search engine beside a store, MMFF94 parameters, a driver and a file hub,
// with helpers to load a fixture molecule and to read the result files.

#include "confsearch/ctkf.h"
#include "params/startup.h"
#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

struct SearchFixture : CalcFixture {
    RecordingPrompt prompts;
    std::unique_ptr<Ctkf> ctkf;

    SearchFixture()
    {
        EXPECT_EQ(params->readfile("mmff94.prm"), 1);
        params->save_parameters(7);
        ff->set_field(7);
        compute->set_output_level(false);
        ctkf = std::make_unique<Ctkf>(atom.get(), compute.get());
        ctkf->set_file_info(finfo.get());
        finfo->conformer_note = [search = ctkf.get()] {
            return ConformerNote{search->get_nfound(), search->get_ecurrent()};
        };
        ctkf->fixed = fixed.get();
    }

    static std::string data(const std::string& name)
    {
        return std::string(ZIN_TEST_DATA) + "/confsearch/" + name;
    }
    std::string out(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Reads structure n of an SDF file into an empty store.
    void load(const std::string& path, int n = 1)
    {
        const QString q = QString::fromStdString(path);
        finfo->set_read_file(QFileInfo(q).fileName(), q, 2);
        finfo->check_numstr();
        atom->init();
        ASSERT_TRUE(finfo->readfile(n));
        ASSERT_GT(atom->get_natom(), 0);
    }

    // Settings of a search on the store's structure, its files in the
    // fixture's folder.
    void name_job(const std::string& stem)
    {
        ctkf->jobfile = out(stem + ".ctkf");
        ctkf->foname = out(stem + "1.sdf");
        ctkf->foname2 = out(stem + "2.sdf");
    }

    // The rotatable C-C bonds between carbons that carry further carbons or
    // hydrogens at both ends, resolution `res`.
    void add_chain_bonds(int res)
    {
        atom->generate_bonds();
        for (int k = 0; k < atom->get_nbond(); ++k) {
            const BondList b = atom->get_bond(k);
            if (atom->get_atomnum(b.ia1) != 6 || atom->get_atomnum(b.ia2) != 6)
                continue;
            auto heavy = [&](int a, int other) {
                int n = 0;
                for (int s = 0; s < MAXNEIGHBOURS; ++s) {
                    const int j = atom->get_iat(a, s);
                    if (j >= 0 && j != other && atom->get_atomnum(j) == 6)
                        ++n;
                }
                return n;
            };
            if (heavy(b.ia1, b.ia2) > 0 && heavy(b.ia2, b.ia1) > 0)
                ctkf->bond_data.push_back({b.ia1, b.ia2, 120});
        }
        (void)res;
    }

    // The titles of the records of an SDF file and their energies.
    struct Result {
        std::string title;
        double energy;
    };
    static std::vector<Result> results(const std::string& path)
    {
        std::vector<Result> r;
        std::ifstream in(path);
        std::string line, first;
        bool at_start = true;
        while (std::getline(in, line)) {
            if (at_start) {
                first = line;
                at_start = false;
            }
            if (line.find("<NAME>") != std::string::npos)
                std::getline(in, first);
            if (line.find("<energy>") != std::string::npos) {
                std::string v;
                std::getline(in, v);
                r.push_back({first, std::stod(v)});
            }
            if (line == "$$$$")
                at_start = true;
        }
        return r;
    }
    // The energies of an RDKit reference set, relative to its lowest.
    static std::vector<double> reference(const std::string& name)
    {
        const auto r = results(data(name + "_ref.sdf"));
        std::vector<double> e;
        for (const auto& x : r)
            e.push_back(x.energy - r.front().energy);
        return e;
    }
    static bool exists(const std::string& p) { return QFileInfo::exists(QString::fromStdString(p)); }
};
