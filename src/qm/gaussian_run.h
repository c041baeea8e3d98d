#pragma once
// Starts the Gaussian executable on one input file, detached: Gaussian runs
// on its own and may outlive the program.

#include <QString>

namespace gaussian_run {

// The output Gaussian is asked to write: the extension of the file name (from
// its first '.') replaced by ".out", or ".out" appended to a name without
// one; dots in the folders do not count ("/w/run.1/mol.opt.gjf" gives
// "/w/run.1/mol.out").
QString output_name(const QString& input);

// Starts `program` with the input path, a single blank and the output path.
// False, with the reason in *why, when it could not be started.
bool start(const QString& program, const QString& input, QString* why);

}  // namespace gaussian_run
