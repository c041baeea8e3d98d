#pragma once
// What the dihedral-driver and scan dialogs share: the choice of the save
// file, the reading of their number fields, and how a run is wrapped.

#include <QString>

#include <functional>

class Finfo;
class QLabel;
class QLineEdit;

namespace scanform {

// Wraps a run (the main window locks its other commands around it); without
// one the run is called directly.
using Runner = std::function<void(const std::function<void()>&)>;

// The save dialog "Write ScanAngle File" with the native and SDF filters. On
// a choice the file becomes the hub's write file, `label` shows its path and
// `append` keeps the answer to the overwrite-or-append question; true then.
// A cancelled dialog changes nothing and gives false.
bool choose_save_file(Finfo* finfo, QLabel* label, bool& append);

// A field read as a whole number or a number: false (value untouched) when
// its text is not one.
bool read_whole(const QLineEdit* field, int& value);
bool read_number(const QLineEdit* field, double& value);

}  // namespace scanform
