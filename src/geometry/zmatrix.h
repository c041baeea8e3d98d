#pragma once
// Z-matrices: the conversion of internal coordinates into Cartesian ones, the
// check a z-matrix read from a file passes before it is converted, and the
// choice of rows and references when a structure is written as a z-matrix.

#include <QString>

#include <string>
#include <vector>

class Atom;

// Rows are numbered from 1; vector index i holds row i+1. bl[i] is the bond
// length (Å) of row i+1 to row na[i], ang[i] the angle (degrees) at row na[i]
// towards row nb[i], dihed[i] the dihedral towards row nc[i]. Read are bl
// from index 1, ang and na from 2, dihed, nb and nc from 3; row 2 lies on +x
// and row 3 in the xy plane. The dihedral sign is that of Atom::dihdrl, so a
// z-matrix measured on a structure converts back into the same shape.
void z2xyz_2(int nat, std::vector<double> bl, std::vector<double> ang, std::vector<double> dihed,
             std::vector<int> na, std::vector<int> nb, std::vector<int> nc,
             std::vector<double>& xtmp, std::vector<double>& ytmp, std::vector<double>& ztmp);

namespace zmatrix {

// The first row whose references do not name earlier, distinct rows as the
// conversion reads them (row 3: its bond row is 1 or 2; later rows: three
// different earlier rows); -1 when every row is sound. `why` says what is
// wrong with that row.
int first_bad_row(int nat, const std::vector<int>& na, const std::vector<int>& nb,
                  const std::vector<int>& nc, QString* why);

// One row of a z-matrix written from the store: the atom and its bond, angle
// and dihedral reference atoms (store indices, -1 where the row has none or
// names the dummy atom), the same references as row numbers (from 1, 0:
// none) and the values measured on the structure: bond length (Å), angle
// and dihedral (degrees, the dihedral with the sign of Atom::dihdrl).
// A dummy row (atom -1) stands for a point off a line of atoms, which the
// rows after it need as a dihedral reference.
struct Row {
    int atom = -1, bond = -1, angle = -1, dihedral = -1;
    bool dummy = false;
    int bondRow = 0, angleRow = 0, dihedralRow = 0;
    double length = 0.0, bendAngle = 0.0, torsion = 0.0;
};

// The rows of the written atoms: `written` lists their store indices in file
// order and `number` gives each store atom its 1-based file number (0: not
// written). Rows are in atom order, or, when three or more of them are picked, by a walk over the bonds from the first three picked
// atoms, heavy atoms before hydrogens. Neighbours are the filled neighbour
// slots in slot order; coordinate bonds count only with `withCoordinate`.
// False (and `why`) when the walk cannot give every atom a row.
// A dihedral reference on the line of the row's bond and angle atoms is
// replaced by an earlier row off that line; when the first three rows lie on
// one line, a dummy row 1 Å from row 2 at 90 degrees to row 1 becomes row 3,
// so that every dihedral is defined.
bool build(const Atom& atom, const std::vector<int>& written, const std::vector<int>& number,
           bool withCoordinate, std::vector<Row>& rows, QString* why);

// Row numbers (from 1) of the rows' atoms, by store index (0: no row; a
// dummy row has none).
std::vector<int> row_numbers(const Atom& atom, const std::vector<Row>& rows);

}  // namespace zmatrix
