#pragma once
// The log and backup files live under fixed names in a folder of the temporary
// directory that belongs to this user alone, so that nobody else can plant a
// file or link there for the program to overwrite.

#include <QFile>
#include <QString>
#include <QStringList>

namespace runtimefiles {

// The private folder (<temp>/zintary-<uid>), made with owner-only permissions
// when missing. Empty, with the reason in *why, when it cannot be made or is
// not safe to use (a link, another owner, permissions beyond the owner).
QString privateDir(QString* why = nullptr);

// The log and backup of this running copy: <private>/zinta.out and
// zinta.bak for the first copy, zinta-2.out and zinta-2.bak for a second one
// running at the same time, and so on (each copy keeps a lock file on its
// names while it runs). Empty when there is no folder.
QString logName();
QString backupName();

// A copy that ended without closing (a crash, a kill, a power cut) leaves its
// backup behind under the names the next copy takes over. Called once at
// start, before the backup is first written: a backup left under this copy's
// name is moved to a name of its own, <stem>-crashed-<date>-<time>.bak, so
// that it is not overwritten. Gives the new path, or an empty string when
// there was nothing to keep (or it could not be moved: *why says so).
QString keepCrashedBackup(QString* why = nullptr);

// A save writes a temporary file beside its target and renames it over the
// target; a copy killed between the two (or a power cut) leaves the
// temporary behind. Called once at start: removes such temporaries that no
// running copy can still be writing, and gives their paths.
//  - In the private folder, those of the log and backup (.<name>.XXXXXX
//    beside <name>) of this copy and of copies that no longer run (their
//    lock is free).
//  - In each of `folders`, the temporaries of saved files: <name>.XXXXXX
//    (six random letters of both cases, as the saves make them) beside a
//    name that ends in one of `extensions` (".sdf", ...), not changed for
//    `minAgeSeconds`, so that a save another copy is making is left alone.
// Only plain files of this user are removed, never a link or a folder, and
// nothing outside those folders.
QStringList removeInterruptedSaves(const QStringList& folders, const QStringList& extensions,
                                   qint64 minAgeSeconds = 3600);

// Opens a file of the private folder without following a symbolic link;
// `mode` is WriteOnly (truncating), Append or ReadOnly.
bool openNoFollow(QFile& file, const QString& path, QIODevice::OpenMode mode);

// Whether a save may put a new file at `path`: not when a FIFO, a device, a
// socket or a folder stands there, which is not the user's file and is never
// replaced. On refusal *why says what stands there.
bool plainSaveTarget(const QString& path, QString* why = nullptr);

// Creates (or empties) a file in the private folder.
bool createEmpty(const QString& path);

}  // namespace runtimefiles
