#pragma once
// Running the independent programs the format tests compare with (Open
// Babel, LAMMPS, RDKit's Python), by argument list and in a given folder.

#include "support/mpi_programs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

struct ProgramRun {
    bool ok = false;  // ran to the end with exit code 0
    QString out, err;
};

inline bool have_program(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

inline ProgramRun run_program(const QString& name, const QStringList& args,
                              const QString& dir = QString(), const QByteArray& input = {})
{
    std::unique_ptr<MpiProgramLock> lock;
    if (is_mpi_program(name))
        lock = std::make_unique<MpiProgramLock>();
    ProgramRun r;
    // An MPI program that found the machine short of resources is given one
    // more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        r = ProgramRun{};
        QProcess p;
        p.setProcessEnvironment(mpi_environment());
        if (!dir.isEmpty())
            p.setWorkingDirectory(dir);
        p.start(name, args);
        if (!p.waitForStarted(30000))
            return r;
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        if (!lock || !mpi_out_of_resources(r.out + r.err))
            break;
    }
    return r;
}
