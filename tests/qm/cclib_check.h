/*
 * Runs a short Python script through cclib in a child process and parses what it prints into a
 * plain struct. Any failure to find, run or finish Python leaves ok false, so a caller has to look
 * at ok before the vectors.
 */
#pragma once
// cclib (a test tool) as an independent reader of output fixtures: atoms,
// last coordinates, energies and frequencies of a file.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sstream>
#include <string>
#include <vector>

struct CclibData {
    bool ok = false;
    std::vector<int> atomnos;
    std::vector<double> coords;  // last geometry, Å
    std::vector<double> scf_ev;  // SCF energies, eV
    std::vector<double> freqs;   // cm^-1
};

inline CclibData cclib_read(const std::string& path)
{
    CclibData d;
    // Only /usr/bin is searched, so a python3 elsewhere on PATH is not used.
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                      {QStringLiteral("/usr/bin")});
    if (py.isEmpty())
        return d;
    const char* script =
        "import sys, cclib\n"
        "d = cclib.io.ccread(sys.argv[1])\n"
        "g = lambda n: list(getattr(d, n, []))\n"
        "print(' '.join(str(int(z)) for z in g('atomnos')))\n"
        "print(' '.join(repr(float(c)) for c in (d.atomcoords[-1].ravel() if hasattr(d, 'atomcoords') else [])))\n"
        "print(' '.join(repr(float(e)) for e in g('scfenergies')))\n"
        "print(' '.join(repr(float(f)) for f in g('vibfreqs')))\n";
    QProcess p;
    p.start(py, {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromStdString(path)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return d;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    std::string line;
    // Each call takes exactly one output line, so the calls below must keep the order of the
    // script's print statements. A missing attribute prints a blank line, which gives an empty
    // vector without shifting the later ones.
    auto nums = [&](auto& v) {
        std::getline(in, line);
        std::istringstream w(line);
        typename std::decay_t<decltype(v)>::value_type x;
        while (w >> x)
            v.push_back(x);
    };
    nums(d.atomnos);
    nums(d.coords);
    nums(d.scf_ev);
    nums(d.freqs);
    d.ok = !d.atomnos.empty();
    return d;
}
