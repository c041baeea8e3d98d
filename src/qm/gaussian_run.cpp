/*
 * Derives an output path from the input path and launches the program as a detached process,
 * reporting only whether the launch itself worked.
 */
#include "qm/gaussian_run.h"

#include <QProcess>

namespace gaussian_run {

QString output_name(const QString& input)
{
    const int slash = input.lastIndexOf(QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so slash + 1 starts the search at 0 and a bare name
    // works too.
    const int dot = input.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? input : input.left(dot)) + QStringLiteral(".out");
}

bool start(const QString& program, const QString& input, QString* why)
{
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments({input, QStringLiteral(" "), output_name(input)});
    if (!proc.startDetached()) {
        if (why)
            *why = QStringLiteral("Gaussian could not be started from %1. Check the path to the Gaussian "
                               "executable in the Options Menu.").arg(program);
        return false;
    }
    return true;
}

}  // namespace gaussian_run
