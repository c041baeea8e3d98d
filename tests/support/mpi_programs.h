#pragma once
// LAMMPS and NWChem are Open MPI programs. Started by hand as single
// processes, each makes an MPI job of its own; on a busy machine several at
// once can run out of MPI resources. The tests that run them take one lock
// (shared by every test process of the suite) and give each run an
// environment that keeps Open MPI's single-process start to itself.

#include <QDir>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QString>

// The environment for one MPI program run as a single process: no helper
// daemon, no binding to cores, more processes than cores allowed.
inline QProcessEnvironment mpi_environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMPI_MCA_ess_singleton_isolated"), QStringLiteral("1"));
    env.insert(QStringLiteral("OMPI_MCA_rmaps_base_oversubscribe"), QStringLiteral("1"));
    env.insert(QStringLiteral("OMPI_MCA_hwloc_base_binding_policy"), QStringLiteral("none"));
    env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    env.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    return env;
}

// Held while a test runs MPI programs: the other test processes of the suite
// wait for it (a lock left by a process that died is taken over).
class MpiProgramLock {
public:
    MpiProgramLock() : lock_(QDir::temp().filePath(QStringLiteral("zintary-tests-mpi.lock")))
    {
        lock_.setStaleLockTime(0);
        locked_ = lock_.lock();
    }
    bool locked() const { return locked_; }

private:
    QLockFile lock_;
    bool locked_ = false;
};

// True when an MPI program's output says the machine lacked the resources
// for it (rather than the program failing on its input).
inline bool mpi_out_of_resources(const QString& output)
{
    return output.contains(QStringLiteral("OUT-OF-RESOURCE"), Qt::CaseInsensitive) ||
           output.contains(QStringLiteral("OUT_OF_RESOURCE"), Qt::CaseInsensitive) ||
           output.contains(QStringLiteral("not enough slots"), Qt::CaseInsensitive);
}

inline bool is_mpi_program(const QString& program)
{
    return program == QLatin1String("lmp") || program == QLatin1String("nwchem");
}
