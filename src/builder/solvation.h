#pragma once
// Solvent boxes: the solvents file beside the executable (native structures
// with TKF types, one per solvent), copies of the structure in the store, and
// the mixture of up to ten components that the solvent dialog asks for,
// either set molecule by molecule beside the structure or packed into one
// box by the embedding from connectivity.
//
// Every molecule of a mixture keeps its own geometry: the structure and its
// copies their coordinates, each solvent its file coordinates. The embedding
// only chooses where each molecule goes (its atoms' embedded places take the
// molecule's own coordinates by a rigid fit), and molecules that still come
// closer than the embedding's 2.5 Å are pushed apart rigidly.

#include <QString>
#include <QStringList>

#include <vector>

class Atom;
class Parameters;
class Progress;

namespace solvation {

// The largest number of components of one mixture.
constexpr int kMaxComponents = 10;
// The closest approach of atoms of two molecules of an embedded box (Å).
constexpr double kMinContact = 2.5;
// In a box of more than kEmbedLimit atoms, packed at liquid density, a pair
// of molecules' atoms with a hydrogen in it may come as close as this (Å):
// hydrogen bonds of the liquid end near 1.8 Å.
constexpr double kMinHydrogenContact = 1.5;
// The largest store packed by the embedding; larger boxes are packed on a
// grid at the solvents' liquid densities, each molecule at a random turn
// (the embedding's work grows with the cube of the atom count).
constexpr int kEmbedLimit = 300;

// The liquid density (g/cm3, 298 K) of a solvent of the solvents file by its
// title (blanks around it ignored); 1 for a title the table does not hold.
// A box of more than kEmbedLimit atoms is packed at these densities.
double liquid_density(const QString& name);

// The solvents file in the program directory `dir`.
QString file_path(const QString& dir);

// The names of the file's structures in file order: each title line (first
// blank-separated word "{ZNT") from its fifth character on, unchanged. False
// when the file cannot be opened.
bool read_names(const QString& path, QStringList* names);

// One structure of the solvents file: its atoms in record order (TKF types,
// coordinates in Å) and its bonds once each (record atoms from 0).
struct SolventRecord {
    struct Bond {
        int a, b, order;
    };
    QString name;
    std::vector<int> types;
    std::vector<double> x, y, z;
    std::vector<Bond> bonds;
};

enum class ReadResult {
    Ok,
    Unreadable,  // the file cannot be opened
    Missing,     // fewer structures than asked for
    MetalAtom,   // an atom record whose type is not an integer
    Damaged,     // a record that cannot be read (what and where in *detail)
};

// Reads the n-th structure of the file (n from 1). A bond may be listed on
// either of its atoms or on both; it is kept once. An atom record of type 0
// gives no atom (its bonds are dropped). Short or unreadable atom records,
// types the TKF table does not know, bonds to atoms outside the structure
// and a structure without atoms are Damaged.
ReadResult read_record(const QString& path, int n, SolventRecord* rec, QString* detail = nullptr);

// The "Read Solvents" message of a failed read; nothing for Ok and Missing.
void report(ReadResult r, const QString& detail);

// Appends the record's atoms (lone pairs for TKF type 20, otherwise the
// element of the TKF type) and bonds to the store in the current molecule;
// returns the number of atoms added.
int append_record(Atom& atom, Parameters* params, const SolventRecord& rec);

// Reads the n-th structure and appends it; a failed read gives its message
// and adds nothing. Returns the number of atoms added.
int read_solvent(Atom& atom, Parameters* params, const QString& path, int n);

// Extends the store so that it holds ncopy copies of what it holds now:
// every atom (lone pairs included) with its element, coordinates and five
// types, every bond with its order. The copies lie on the structure and keep
// the current molecule number. Nothing for ncopy 1 or less.
void make_copies(Atom& atom, int ncopy);

// The stereocentres of the store: carbons with four attachments and at most
// one hydrogen, in atom order, each with the sign (+1 or -1) of the dihedral
// through the atoms of its neighbour slots 0 to 3.
struct Stereocentres {
    std::vector<int> centers;
    std::vector<int> chirality;
};
Stereocentres check_chirality(const Atom& atom);

// One component of a mixture: the structure in the store, or the solvent at
// 0-based position `index` of the file, with its number of copies (a count
// below 0 counts 0).
struct Component {
    bool current = false;
    int index = -1;
    int copies = 0;
};

// How a mixture was built.
enum class Path {
    None,          // nothing was added
    Copies,        // copies of the structure only, packed by the embedding
    Placed,        // at most 9 molecules, each set beside the ones before it
    Embedded,      // the whole store packed into one box by the embedding
};

struct Outcome {
    bool ok = false;
    Path path = Path::None;
    QString message;  // why nothing was added (already shown)
};

// Adds the mixture to the store. The structure takes part when component 0
// is `current`; it is then component 0 only. With the structure and other
// components of 9 molecules in all (the structure's count included), the
// copies and the solvents are set one by one beside the atoms before them;
// otherwise every molecule of the store is placed by the embedding. The
// store ends typed for all fields with its bond lists rebuilt and centred.
// A solvent that cannot be read gives its message once and nothing is added;
// a build that the progress object stops leaves the store as it was.
Outcome build_mixture(Atom& atom, Parameters* params, const QString& path,
                      const std::vector<Component>& components, Progress* progress);

}  // namespace solvation
