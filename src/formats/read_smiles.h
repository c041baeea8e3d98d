#pragma once
// The SMILES reader: one line of a SMILES file (the string, then a blank or a
// tab and the title) becomes atoms and bonds of the store with 3D
// coordinates.
//
// Each fragment of the string (the text between "." characters) is parsed
// into a scratch store of its own: atoms of the organic subset and bracket
// atoms (with their written hydrogens, charges and @/@@ marks), bonds,
// branches and ring closures (a bond symbol before a ring-closure digit gives
// the ring bond its order), and the / and \ marks of double bonds. Aromatic
// atoms get the pi-atom bit and their rings a Kekulé structure; atoms of the
// organic subset then get their implicit hydrogens (after the atoms written,
// so that these keep their numbers). The fragment is typed quickly, embedded
// by the coordinate embedder with the written configurations and cleaned up
// (bond lengths, angles, flat trigonal centres); every centre and double
// bond that still lacks its written configuration is named in a message.
// Fragments larger than kMaxAtoms atoms (hydrogens included) are refused:
// the embedder's time grows with the cube of the size. The fragments are then
// added to the store side by side along x. A line that cannot be read whole
// adds nothing; what went wrong is collected in messages().

#include "model/zinta.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class Atom;
class Parameters;

class ReadSmiles {
public:
    ReadSmiles(Atom* inA, Parameters* inP, const std::string& line);
    ~ReadSmiles();
    ReadSmiles(const ReadSmiles&) = delete;
    ReadSmiles& operator=(const ReadSmiles&) = delete;

    // Whether the line was read (its atoms are in the store).
    bool ok() const { return read; }
    // Every message of the read, in order (also when it was read).
    const std::vector<QString>& messages() const { return notes; }

    // The most atoms (hydrogens included) of one fragment that are given
    // coordinates: some half a minute of embedding.
    static constexpr int kMaxAtoms = 1000;

    // 0 for an empty string; otherwise *nstruct is the number of "." in it
    // and the result 1 when it holds a carbon atom anywhere.
    static int check_smiles(const std::string& smiles, int* nstruct);

    // The four neighbours of a written centre and its sense (+1 "@@",
    // -1 "@"): the centre is met when the signed dihedral of the four
    // neighbours, in this order, has the sign of the sense.
    struct Chiral {
        int centre;
        int sense;
        QUAD nbr;
    };
    // The records of the last fragment read, in its own numbering.
    const std::vector<Chiral>& chiral_records() const { return chiral; }
    const std::vector<STEREO>& stereo_records() const { return istereo; }

private:
    struct RINGDATA {
        int rno;    // ring-closure number as written
        int ratom;  // the atom that opened it
        int order;  // bond symbol written at the opening (0 none)
        int mark;   // / (+1) or \ (-1) written at the opening, 0 none
        int slot;   // the place kept in the opener's neighbour order
    };
    // A single bond carrying a / or \ mark, as written from `from` to `to`.
    struct Marked {
        int from, to, mark;
    };
    struct TMPMOLE {
        int natom = 0;
        std::vector<int> itype, tkf, mm3, mmff, opls, oplsua, flags;
        std::vector<std::vector<int>> iat, ibo;
        std::vector<double> x, y, z, charge;
        std::vector<int> formal;  // formal charge of each atom
        std::vector<std::string> name;
    };

    bool read_fragment(const std::string& text, int firstIndex);
    bool parse_smiles(const std::string& text);
    bool process_atom(const std::string& stemp);
    bool add_atom(const std::string& symbol, bool aromatic, double charge);
    void bond_to_last(int ia);
    void make_chain_bond(int from, int to, int order, int mark);
    void kekule_pass();
    void add_hydrogens();
    void build_coord(int firstIndex);
    void save_molecule();
    bool fail(const QString& text);
    void note(const QString& text);

    Atom* atom;
    Parameters* param;
    std::unique_ptr<Atom> work;  // scratch store of one fragment
    std::vector<TMPMOLE> tmpmolecule;
    std::vector<QString> notes;
    bool read = false;

    // Parse state of one fragment.
    int first = 0;  // store number of its first atom once added
    int lastatom = -1;
    int bondtype = 0;  // bond symbol pending: 0 none, 1 -, 2 =, 3 #, 4 :
    int slash = 0;     // mark pending: +1 /, -1 \, 0 none
    std::vector<RINGDATA> ring_atoms;
    std::vector<std::vector<int>> order;  // neighbours of each atom in written order
    std::vector<int> centres, senses;     // bracket atoms with @ (-1) or @@ (+1)
    std::vector<Marked> marked;
    std::vector<int> formal;  // written charge of each atom
    std::vector<char> organic;  // written without brackets: gets implicit hydrogens
    std::vector<Chiral> chiral;
    std::vector<STEREO> istereo;
};
