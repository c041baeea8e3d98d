#pragma once
// Joining numbered PNG frames into a movie with the outside encoder, and the
// frame folder a recording writes into. The encoder runs as a process of its
// own with an argument list (never through a shell); the caller's event loop
// keeps running while it works.

#include <QString>
#include <QStringList>

namespace movie {

// The encoder program: `ffmpeg` in the program folder when it is there, else
// the one on the search path; empty when there is neither.
QString find_encoder(const QString& programDir);

// The folder for the frames of `movieFile`: the folder beside it named like
// the movie without its extension, or, when that one already holds files
// other than `own` (names without folder), the first free "<stem>_2",
// "<stem>_3", ...; made when missing. Empty, with the reason in *why, when
// it cannot be made.
QString frame_folder(const QString& movieFile, const QStringList& own, QString* why);

// The name of frame n: "test" and n in five digits (test00012).
QString frame_name(int n);

struct Result {
    bool ok = false;
    QString message;  // what failed, with the program's last error lines
};

// Runs `program` in `frameDir` on the frames `pattern` (test%5d.png) into
// `movieFile` as MPEG-4, replacing a movie already there (the caller has
// asked about that), and checks its exit status and the movie it wrote.
// `frameRate` 0 leaves the encoder's own rate.
Result encode(const QString& program, const QString& frameDir, const QString& pattern,
              const QString& movieFile, int frameRate = 0);

// The last `n` non-empty lines of a program's output.
QString last_lines(const QString& text, int n = 6);

}  // namespace movie
