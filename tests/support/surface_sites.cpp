#include "support/surface_sites.h"

#include "model/atom.h"
#include "model/elements.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cctype>
#include <cmath>
#include <fstream>

namespace surface_sites {

std::vector<Site> read_pdb(const std::string& path)
{
    std::vector<Site> sites;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 54 || (line.rfind("ATOM  ", 0) != 0 && line.rfind("HETATM", 0) != 0))
            continue;
        std::string el = line.size() >= 78 ? line.substr(76, 2) : line.substr(12, 2);
        el.erase(0, el.find_first_not_of(' '));
        el.erase(el.find_last_not_of(' ') + 1);
        if (el.size() == 2)
            el[1] = char(std::tolower(static_cast<unsigned char>(el[1])));
        const int z = get_element_number(el);
        if (z < 1)
            continue;
        sites.push_back({z, std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                         std::stod(line.substr(46, 8))});
    }
    return sites;
}

void add_to_store(Atom& atom, const std::vector<Site>& sites)
{
    for (const Site& s : sites)
        atom.make_atom(get_element_name(s.atnum), s.x, s.y, s.z);
}

std::vector<Site> rounded(std::vector<Site> sites)
{
    for (Site& s : sites) {
        s.x = std::round(s.x * 1000) / 1000;
        s.y = std::round(s.y * 1000) / 1000;
        s.z = std::round(s.z * 1000) / 1000;
    }
    return sites;
}

QString freesasa_program() { return QStandardPaths::findExecutable(QStringLiteral("freesasa")); }

double freesasa_area(const std::vector<Site>& sites, double probe, int slices, double* seconds)
{
    const QString program = freesasa_program();
    QTemporaryDir dir;
    if (program.isEmpty() || !dir.isValid())
        return -1;
    const QString pdb = dir.filePath(QStringLiteral("atoms.pdb"));
    {
        QFile f(pdb);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        QTextStream out(&f);
        int serial = 0;
        for (const Site& s : sites) {
            const double r = get_element_vdwradius(s.atnum);
            if (std::fabs(r) < 0.1)
                continue;
            ++serial;
            const QByteArray el = QString::fromStdString(get_element_name(s.atnum)).toUpper().toLatin1();
            out << QString::asprintf(
                "HETATM%5d %-4s LIG A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n",
                serial % 100000, el.constData(), serial % 10000, s.x, s.y, s.z, r, 0.0,
                el.constData());
        }
        out << "END\n";
    }
    QStringList args = {QStringLiteral("--hetatm"), QStringLiteral("--hydrogen"),
                        QStringLiteral("--radius-from-occupancy"), QStringLiteral("--lee-richards"),
                        QStringLiteral("--probe-radius=%1").arg(probe, 0, 'g', 10),
                        QStringLiteral("--format=json")};
    if (slices > 0)
        args << QStringLiteral("--resolution=%1").arg(slices);
    args << pdb;
    QProcess proc;
    QElapsedTimer clock;
    clock.start();
    proc.start(program, args);
    if (!proc.waitForFinished(600000) || proc.exitStatus() != QProcess::NormalExit ||
        proc.exitCode() != 0)
        return -1;
    if (seconds)
        *seconds = clock.nsecsElapsed() * 1e-9;
    const QJsonObject top = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
    return top[QStringLiteral("results")].toArray()[0].toObject()[QStringLiteral("structure")]
        .toArray()[0].toObject()[QStringLiteral("area")].toObject()[QStringLiteral("total")]
        .toDouble(-1);
}

}  // namespace surface_sites
