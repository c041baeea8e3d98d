#pragma once
// The log and backup files live under fixed names in a folder of the temporary
// directory that belongs to this user alone, so that nobody else can plant a
// file or link there for the program to overwrite.

#include <QFile>
#include <QString>

namespace runtimefiles {

// The private folder (<temp>/zintary-<uid>), made with owner-only permissions
// when missing. Empty, with the reason in *why, when it cannot be made or is
// not safe to use (a link, another owner, permissions beyond the owner).
QString privateDir(QString* why = nullptr);

QString logName();     // <private>/zinta.out, empty when there is no folder
QString backupName();  // <private>/zinta.bak

// Opens a file of the private folder without following a symbolic link;
// `mode` is WriteOnly (truncating), Append or ReadOnly.
bool openNoFollow(QFile& file, const QString& path, QIODevice::OpenMode mode);

// Creates (or empties) a file in the private folder.
bool createEmpty(const QString& path);

}  // namespace runtimefiles
