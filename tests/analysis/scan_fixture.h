#pragma once
// A calculation driver with the five real parameter files, a start structure
// of tests/data/analysis/scans read through the file hub as the program reads
// it, and a save file in a temporary folder, for the drive and scan tests.

#include "analysis/scans.h"
#include "model/progress.h"
#include "support/calc_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <string>
#include <vector>

struct ScanFixture : CalcFixture {
    ScanFixture()
    {
        const std::pair<const char*, int> files[] = {{"tkfconst.prm", 1}, {"mm3.prm", 3},
                                                     {"oplsaa.prm", 9}, {"oplsua.prm", 8},
                                                     {"mmff94.prm", 7}};
        for (const auto& [file, id] : files) {
            params->readfile(file);
            params->save_parameters(id);
        }
        ff->set_field(7);
        ff->set_field_type(7);
        params->get_parameters(7);
        compute->set_output_level(false);
    }

    static QString data(const std::string& name)
    {
        return QString::fromStdString(std::string(ZIN_TEST_DATA) + "/analysis/scans/" + name);
    }

    // Reads tests/data/analysis/scans/<name>.mol into an empty store.
    bool load(const std::string& name)
    {
        atom->init();
        fixed->init_fixed();
        const QString path = data(name + ".mol");
        finfo->set_read_file(QFileInfo(path).fileName(), path, 2);
        finfo->check_numstr();
        return finfo->readfile(1) && atom->get_natom() > 0;
    }

    void use_field(int id)
    {
        ff->set_field_type(id);
        ff->set_field(id);
    }

    // The save file of a run, as SDF unless told.
    QString save_to(const QString& name, int type = 2)
    {
        const QString path = dir.filePath(name);
        finfo->set_write_file(name, path, type);
        return path;
    }

    // The structure titles of an SDF file's records (the NAME data item the
    // program writes).
    static std::vector<std::string> sdf_titles(const QString& path)
    {
        std::vector<std::string> t;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return t;
        QTextStream in(&f);
        bool next = false;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (next)
                t.push_back(line.toStdString());
            next = line.trimmed() == QLatin1String(">  <NAME>");
        }
        return t;
    }
};

// Records the progress lines; asks to stop once `stop_after` points are
// reported.
struct PointRecorder : Progress {
    int stop_after = 1 << 30;
    std::vector<QString> lines;
    int yields = 0;
    void text(const QString& line) override { lines.push_back(line); }
    bool stop_requested() override { return static_cast<int>(lines.size()) >= stop_after; }
    void yield() override { ++yields; }
};

// Degrees brought into (-180, 180].
inline double wrap180(double a)
{
    while (a > 180.0)
        a -= 360.0;
    while (a <= -180.0)
        a += 360.0;
    return a;
}
