/*
 * Runs an external program on one input file and judges the outcome by the files it leaves. run()
 * derives the result paths from the absolute input path, stamps the AUX and output files, starts
 * the process, waits, and stamps them again; the first stamps are useless unless taken before the
 * start. A failed start, a stop and a crash return before the comparison, so Finished means a
 * normal exit with a changed AUX file. jobs_run() works separately, on the text of an output file.
 */
#include "qm/mopac_run.h"

#include "model/progress.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace mopac_run {

QString result_name(const QString& input, const QString& ending)
{
    const QString name = QFileInfo(input).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // With dot > 0 a name that is only an ending, such as ".mop", is kept whole and gets the new
    // ending appended.
    if (dot > 0) {
        const QString ext = name.mid(dot).toLower();
        if (ext == QLatin1String(".mop") || ext == QLatin1String(".dat"))
            return input.left(input.size() - (name.size() - dot)) + ending;
    }
    return input + ending;
}

namespace {

// What identifies one version of a file: absent, or its time and size.
struct Stamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = 0;
    bool operator==(const Stamp& o) const
    {
        return exists == o.exists && modified == o.modified && size == o.size;
    }
};

Stamp stamp(const QString& path)
{
    QFileInfo fi(path);
    Stamp s;
    s.exists = fi.exists();
    // An absent file keeps the default time and size, so two stamps of an absent file compare
    // equal.
    if (s.exists) {
        s.modified = fi.lastModified();
        s.size = fi.size();
    }
    return s;
}

// The first lines with text of the file at `path` (at most n); empty when
// it holds none or cannot be read.
QString first_lines(const QString& path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QStringList lines;
    while (lines.size() < n && !f.atEnd()) {
        // A line longer than the limit arrives in pieces, and each piece with text counts towards
        // n.
        const QString line = QString::fromLocal8Bit(f.readLine(4096)).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// What MOPAC printed, kept in the file named: its first lines, or that it
// printed nothing.
QString printed(const QString& path)
{
    const QString head = first_lines(path, 6);
    if (head.isEmpty())
        return QStringLiteral("It printed nothing.");
    return QStringLiteral("It printed (kept in %1):\n%2").arg(path, head);
}

}  // namespace

Result run(const QString& program, const QString& input, Progress* progress)
{
    Result r;
    const QString path = QFileInfo(input).absoluteFilePath();
    r.aux = aux_name(path);
    r.out = out_name(path);
    r.printed = result_name(path, QStringLiteral(".err"));
    const Stamp before = stamp(r.aux);
    const Stamp outBefore = stamp(r.out);

    QProcess proc;
    proc.setProgram(program);
    proc.setArguments({path});
    // MOPAC writes its results into its output file; what it prints besides
    // (a licence or start-up error among it) is kept beside the input.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.setStandardOutputFile(r.printed);
    proc.start();
    if (!proc.waitForStarted(-1)) {
        r.status = Status::NotStarted;
        r.message = QStringLiteral("Mopac could not be started from %1: %2")
                        .arg(program, proc.errorString());
        return r;
    }
    bool stopped = false;
    // With progress each wait lasts at most 50 ms, so that events and a stop request are handled
    // in between; without it one wait has no time limit. The wait also returns false for a process
    // that has already ended, which the state test below catches.
    while (!proc.waitForFinished(progress ? 50 : -1)) {
        if (proc.state() == QProcess::NotRunning)
            break;
        if (progress) {
            progress->yield();
            if (progress->stop_requested()) {
                proc.kill();
                proc.waitForFinished(-1);
                stopped = true;
                break;
            }
        }
    }
    // Tested before the exit status, because a killed process also reports CrashExit and would be
    // taken for a crash.
    if (stopped) {
        r.status = Status::Stopped;
        r.message = QStringLiteral("The Mopac job was stopped; nothing was read.");
        return r;
    }
    if (proc.exitStatus() == QProcess::CrashExit) {
        r.status = Status::Crashed;
        r.message = QStringLiteral("Mopac ended abnormally (it was killed or crashed). %1")
                        .arg(printed(r.printed));
        return r;
    }
    const Stamp after = stamp(r.aux);
    // An AUX file left by an earlier run has an unchanged stamp and does not count as a result.
    if (!after.exists || after == before) {
        r.status = Status::NoResult;
        const Stamp outAfter = stamp(r.out);
        const bool wroteOut = outAfter.exists && !(outAfter == outBefore);
        r.message = QStringLiteral("Mopac ended with exit status %1 and wrote no Aux file for "
                                   "this job. ")
                        .arg(proc.exitCode());
        if (wroteOut)
            r.message += QStringLiteral("See %1 for the reason.").arg(r.out);
        else
            r.message += QStringLiteral("It wrote no output file. %1").arg(printed(r.printed));
        return r;
    }
    r.status = Status::Finished;
    return r;
}

int jobs_run(const QString& out)
{
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    int ran = 0;
    for (int at = text.indexOf("CALCULATION DONE"); at >= 0;) {
        const int next = text.indexOf("CALCULATION DONE", at + 1);
        const int heat = text.indexOf("HEAT OF FORMATION", at);
        // A heat counts only before the next mark. With marks at 100 and 900 and one heat at 1200,
        // the first job fails the test (1200 is past 900), the second has no next mark and counts,
        // and the result is 1.
        ran += heat >= 0 && (next < 0 || heat < next);
        at = next;
    }
    return ran;
}

}  // namespace mopac_run
