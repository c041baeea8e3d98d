#pragma once
// Batch submission: the chosen structures of a multi-structure file (the
// file hub's current read file) written as inputs of MOPAC, Gaussian, GAMESS
// or TURBOMOLE, one file per structure or, for MOPAC and Gaussian, all in
// one file; for Gaussian the batch job is recorded in the batch-job store and
// written as its control file beside the inputs. The structure on screen
// comes back when the batch ends, also when it stops early, and the hub's
// append switch is off afterwards.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class Finfo;
class gControl;

namespace batch_submit {

enum Program { Mopac = 1, Gaussian = 2, Gamess = 3, Turbomole = 4 };
enum FileType { OneFile = 1, FilePerConformer = 2 };

// A save path with its extension: P with the default extension appended
// when its file name holds no '.', and E, the file name's text from its first
// '.' ("/w.d/job" with ".gjf" gives "/w.d/job.gjf" and ".gjf").
struct Naming {
    QString path;
    QString ext;
};
Naming input_naming(const QString& save, const QString& defaultExt);
// The file of structure i: the final extension replaced by "_c" + i + it.
QString conformer_name(const QString& path, const QString& ext, int i);

// The checkpoint base K and its numbering extension X, from the setup
// dialog's checkpoint text (K itself when not empty) or else the job file's
// name: ".chk" is appended to a name without '.'; with the checkpoint option
// a ".gjf" or ".com" extension becomes ".chk", without it the four
// characters from the name's first '.' become ".chk".
struct Checkpoint {
    QString base;
    QString ext;
};
Checkpoint checkpoint_naming(const QString& dialogText, const QString& jobFile, bool ticked);

// The force-field energy in a structure title such as
// "conformer 3 Energy: -12.5"; 0 when there is none.
double title_energy(const std::string& title);

struct Job {
    int program = Mopac;
    int file_type = OneFile;
    QString save_path;       // as chosen in the save dialog
    std::vector<bool> use;   // one flag per structure of the file, from 0
    // MOPAC
    std::string key1, key2;
    bool cartesian = false;
    // Gaussian (the other job settings are the hub's)
    bool chkpt = false;
    QString checkpt;         // the setup dialog's checkpoint text
    std::string route;
    // GAMESS
    QString control, system, basis, guess, solvent, other;
};

struct Outcome {
    bool ok = true;          // false when a structure could not be read or written
    QStringList files;       // the inputs written, in order
    QString control_file;    // Gaussian
    QString path;            // P
    int jobs = 0;            // the jobs written; a MOPAC FORCE follow-up is a job of its own
};

// Writes the batch. The hub's read file must be the structure file.
Outcome submit(Finfo& hub, gControl& store, const Job& job);

}  // namespace batch_submit
