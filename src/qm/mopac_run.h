#pragma once
// Runs the MOPAC executable on one input file and tells whether the run left
// a result. MOPAC exits with status 0 also when it stops on an error in the
// input, so a run succeeded only when it wrote its AUX file anew.

#include <QString>

class Progress;

namespace mopac_run {

// The files MOPAC writes beside an input: "run.mop", "run.MOP", "run.dat" and
// "run.Dat" give "run.aux" (the ending replaced, whatever its case); every
// other name, "run.inp" among them, gets the ending appended ("run.inp.aux").
QString result_name(const QString& input, const QString& ending);
inline QString aux_name(const QString& input) { return result_name(input, QStringLiteral(".aux")); }
inline QString out_name(const QString& input) { return result_name(input, QStringLiteral(".out")); }

enum class Status {
    Finished,    // the AUX file was written by this run
    NotStarted,  // the program could not be started
    Crashed,     // the program ended abnormally
    Stopped,     // the user stopped it
    NoResult,    // it ended without writing the AUX file
};

struct Result {
    Status status = Status::NotStarted;
    QString aux;      // the AUX file of the input
    QString out;      // the output file of the input
    QString printed;  // what MOPAC printed to its output and error streams
    QString message;  // why there is no result; empty when Finished
};

// Runs `program` with the full path of `input` as its one argument and waits
// for it to end. What it prints is kept beside the input ("run.mop" gives
// "run.err"); a run without a result names its exit status and the first
// lines it printed, or the output file when it wrote one. While it waits the event loop runs through `progress`
// (when given), whose stop request ends the program.
Result run(const QString& program, const QString& input, Progress* progress = nullptr);

// The jobs of a multi-job input that MOPAC ran to a result, counted in its
// output file `out`: each job's head carries "CALCULATION DONE", and a job
// that stopped on an error ("GEOMETRY IN ERROR") prints no heat of formation
// after it; 0 when the file cannot be read.
int jobs_run(const QString& out);

}  // namespace mopac_run
