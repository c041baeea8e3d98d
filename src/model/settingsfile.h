#pragma once
// The settings file kept between runs is looked over before Qt reads it: Qt
// blocks on a FIFO in its place and throws, past any catch, on a stored
// list that claims more entries than there is memory for. A file that
// cannot be read safely is moved aside, so that the run starts with the
// default settings and the old file is kept for the user to look at.

#include <QString>

namespace settingsfile {

// The settings file of the program's organisation and application names, at
// the place Qt's native settings take on this system.
QString path();

// What `vet` did: `setAside` is the file's new name, empty when the file
// was left as it is (sound, or absent); `why` the reason it was moved.
struct Vetted {
    QString setAside;
    QString why;
};

// Moves the file at `file` to a name of its own beside it (<name>.unreadable,
// then <name>.unreadable-2, ...) when it is not a plain file, is larger
// than a settings file can be, cannot be read, or holds a stored value
// whose counts run past its own bytes or of a kind the program never keeps.
Vetted vet(const QString& file);

// The message that tells the user what `vet` did; empty when nothing was done.
QString message(const QString& file, const Vetted& v);

}  // namespace settingsfile
