#pragma once
// The dihedral drive and the distance and angle scans: one calculation is set
// up for the whole run; at every point a restraint holds the driven
// coordinate at its target while the structure is minimised, the coordinate
// reached and the total energy are recorded in the constraints store, and the
// point's structure is titled and written to the save file chosen beforehand.
//
// The driven atoms are named by their store numbers as the structure stood
// when the run began; the set-up may add or take out lone pairs and hydrogens
// and renumber the store, so each atom is found again after it by its element
// and position. A run reports "point k of n" through the progress interface
// after every point and lets the event loop run; a stop request ends it after
// the current point.

#include <QString>

class Compute;
class Fixed;
class Progress;

namespace scans {

// The points of a range start, start + step, ... up to stop: the step count
// (stop - start) / step, with a margin of 1e-9 for a quotient that falls just
// short of a whole number, plus one. 0 when the step is 0 or leads away from
// stop, or the count does not fit an int.
int point_count(double start, double stop, double step);
// Whole degrees: the quotient truncated, plus one; 0 as above.
int point_count(int start, int stop, int step);

struct Outcome {
    int points = 0;        // points recorded by this run
    bool ran = false;      // the calculation was set up and points were visited
    bool stopped = false;  // the user asked to stop
    QString error;         // why the run ended early; already told to the user
};

// The save file of a run: the file hub's write file, which the caller has
// set. append: the first point adds to the existing file instead of starting
// it afresh (the answer to the overwrite-or-append question).
struct SaveFile {
    bool append = false;
};

// Drives the one or two live torsions of `fixed` (atoms and ranges as
// set_fixed_tor_data entered them) over their ranges, the first torsion in
// the outer loop. from_original: every point starts from the structure the
// run began with (restored after the last point), else from the previous
// point. Nothing happens unless one or two torsions are live with non-zero
// steps that lead to their stops.
Outcome drive_dihedrals(Compute* compute, Fixed* fixed, bool from_original, SaveFile save,
                        Progress* progress);

// Scans the one or two distance-scan definitions of `fixed`; with two, in
// step (sync) or nested (distance 1 outer).
Outcome scan_distances(Compute* compute, Fixed* fixed, bool sync, SaveFile save,
                       Progress* progress);

// Scans the angle-scan definition of `fixed`.
Outcome scan_angle(Compute* compute, Fixed* fixed, SaveFile save, Progress* progress);

// The force constant of the scans' distance and angle restraints.
constexpr double kScanForceConstant = 20.0;

}  // namespace scans
