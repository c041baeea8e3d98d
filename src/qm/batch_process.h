#pragma once
// Batch processing: the Gaussian control file of a batch read back into the
// batch-job store, every conformer's Gaussian output read into its record,
// conformers with imaginary frequencies and later duplicates dropped, and the
// result saved as a new control file. All questions and file choices go
// through the prompt handler, so that the whole step runs without a window.

#include <QString>
#include <QStringList>

#include <deque>
#include <string>

class Ctkf;
class Finfo;
class gControl;

namespace batch_process {

// The output of a conformer: its checkpoint name with everything from the
// first ".chk" on replaced by `ext` (".out", ".log"), or with `ext` appended
// when the name holds no ".chk" ("a.chk.bak" gives "a.out").
QString output_name(const std::string& checkpoint, const QString& ext);

// Narrows the store to the conformers whose flag is set, in store order;
// the job, its structure and bonds and the kept conformers' values stay as
// they were. Flags past the conformer count are ignored, missing ones count
// as set. Nothing changes when every flag is set.
void keep_conformers(gControl& store, const std::deque<bool>& keep);

// Clears the flag of every conformer with a frequency below -1 cm-1 among
// its first 3N - 6 modes.
void drop_imaginary(const gControl& store, std::deque<bool>& keep);

// Clears the flag of every later conformer that lies within 1e-4 hartree of
// a kept earlier one and that the search's comparison finds the same; the
// comparison takes the structure store's atoms as its template.
void drop_duplicates(const gControl& store, Ctkf& search, std::deque<bool>& keep);

struct Outcome {
    bool finished = false;    // every step ran: the control panel shows the store
    std::deque<bool> keep;    // the flags the conformers ended with
    QStringList unreadable;   // outputs that could not be read (dropped)
    QString written;          // the new control file, empty when none was written
};

// The whole step on the hub's structure store and the batch-job store.
Outcome run(Finfo& hub, gControl& store, Ctkf& search);

}  // namespace batch_process
