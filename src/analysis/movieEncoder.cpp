/*
 * Prepares and runs the joining of movie frames with ffmpeg. A recording gets its folder from
 * frame_folder and its file names from frame_name; encode then runs the program that find_encoder
 * returned inside that folder and reports the outcome in a Result. An empty program path may be
 * passed straight on to encode, which answers it with a message. The frames are left on disk
 * whether encoding works or not, and nothing is kept here between calls.
 */
#include "analysis/movieEncoder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace movie {

QString find_encoder(const QString& programDir)
{
    // A copy beside the program wins over the search path, but only when it is a file that may be
    // executed.
    if (!programDir.isEmpty()) {
        const QFileInfo beside(QDir(programDir).filePath(QStringLiteral("ffmpeg")));
        if (beside.isFile() && beside.isExecutable())
            return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The width pads and never cuts: 12 gives test00012, 123456 gives test123456. The extension is
// left to the caller.
QString frame_name(int n)
{
    return QStringLiteral("test%1").arg(n, 5, 10, QLatin1Char('0'));
}

QString frame_folder(const QString& movieFile, const QStringList& own, QString* why)
{
    const QFileInfo info(movieFile);
    // Only the last extension is dropped, so "run.v2.avi" gives "run.v2". A name like ".avi" has
    // nothing before its extension and is used whole.
    const QString stem = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    const QDir parent = info.absoluteDir();
    for (int k = 1; k < 10000; ++k) {
        const QString name = k == 1 ? stem : QStringLiteral("%1_%2").arg(stem).arg(k);
        const QString path = parent.filePath(name);
        const QFileInfo fi(path);
        // A plain file has the name, for example a movie without an extension; try the next
        // number.
        if (fi.exists() && !fi.isDir())
            continue;
        if (fi.isDir()) {
            bool foreign = false;
            // Hidden and system entries count too, so a folder with just a dot file in it is not
            // taken for empty. An empty folder, or one holding only names from own, is used again;
            // its files are not removed here.
            for (const QString& f : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                         QDir::Hidden | QDir::System))
                if (!own.contains(f)) {
                    foreign = true;
                    break;
                }
            if (foreign)
                continue;
            return fi.absoluteFilePath();
        }
        // A folder that cannot be made ends the search at once instead of trying further numbers.
        // mkdir makes one level, so the movie's own folder must exist.
        if (parent.mkdir(name))
            return fi.absoluteFilePath();
        if (why)
            *why = QStringLiteral("The folder %1 for the movie frames cannot be made.").arg(path);
        return QString();
    }
    if (why)
        *why = QStringLiteral("No free folder name for the movie frames beside %1.").arg(movieFile);
    return QString();
}

QString last_lines(const QString& text, int n)
{
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    // With 9 lines and n = 6 the list is cut from index 3; with fewer than n lines it is returned
    // whole.
    return lines.mid(std::max(0, static_cast<int>(lines.size()) - n)).join(QLatin1Char('\n'));
}

// movieFile should be an absolute path: the encoder resolves a relative one against frameDir,
// while the checks here use the directory of this process.
Result encode(const QString& program, const QString& frameDir, const QString& pattern,
              const QString& movieFile, int frameRate)
{
    Result r;
    if (program.isEmpty()) {
        r.message = QStringLiteral("The movie encoder ffmpeg was found neither beside the program "
                                   "nor on the search path. The frames are kept in %1.")
                        .arg(frameDir);
        return r;
    }
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-y")};
    // The rate must stand before -i, where ffmpeg applies it to the input frames.
    if (frameRate > 0)
        args << QStringLiteral("-framerate") << QString::number(frameRate);
    args << QStringLiteral("-i") << pattern << QStringLiteral("-vcodec") << QStringLiteral("mpeg4")
         << movieFile;
    QProcess p;
    p.setWorkingDirectory(frameDir);
    // ffmpeg writes its messages to standard error; merging the channels lets readAll() below
    // return them for the failure text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    // A program that fails to start never emits finished, so without this the loop would not end.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&loop, &p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart || p.state() == QProcess::NotRunning)
            loop.quit();
    });
    const QFileInfo before(movieFile);
    const QDateTime oldTime = before.exists() ? before.lastModified() : QDateTime();
    p.start(program, args);
    // With an application the window stays live while the encoder works;
    // without one (a batch caller) this simply waits.
    if (p.waitForStarted(30000) && QCoreApplication::instance() &&
        p.state() != QProcess::NotRunning)
        loop.exec();
    // Reached with a running process when there is no application or when the loop was left early.
    // The wait has no time limit, so the results below are those of a finished process.
    if (p.state() != QProcess::NotRunning)
        p.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(p.readAll());
    const QFileInfo after(movieFile);
    // Has to be tested first: a process that never started still reports a normal exit with code
    // 0.
    if (p.error() == QProcess::FailedToStart) {
        r.message = QStringLiteral("The movie encoder %1 could not be started: %2. The frames are "
                                   "kept in %3.")
                        .arg(program, p.errorString(), frameDir);
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // A crash has no useful exit code and is shown as -1. The encoder's lines go in through
        // the last arg call, so percent signs in them are not taken for place markers.
        r.message = QStringLiteral("The movie encoder %1 failed (exit status %2). The frames are "
                                   "kept in %3.\n%4")
                        .arg(program)
                        .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                        .arg(frameDir, last_lines(output));
    } else if (!after.exists() || after.size() == 0 ||
               (oldTime.isValid() && after.lastModified() < oldTime)) {
        r.message = QStringLiteral("The movie encoder %1 wrote no movie %2. The frames are kept "
                                   "in %3.\n%4")
                        .arg(program, movieFile, frameDir, last_lines(output));
    } else {
        r.ok = true;
    }
    return r;
}

}  // namespace movie
