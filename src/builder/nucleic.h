#pragma once
// Nucleic-acid building: single nucleotides and strands from internal
// coordinates (a z-matrix per build), and the DNA duplex, whose two strands
// are docked as rigid bodies under phosphorus-phosphorus, base-pair
// hydrogen-bond and base-pair torsion restraints.

#include "model/zinta.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

class Atom;

namespace nucleic {
// Sugars.
constexpr int DNA = 1;
constexpr int RNA = 2;
// Helix forms.
constexpr int ALPHA = 1;
constexpr int BETA = 2;
constexpr int ZED = 3;
// Residue codes.
constexpr int A = 1;
constexpr int T = 2;
constexpr int C = 3;
constexpr int G = 4;
constexpr int dA = 5;
constexpr int dG = 6;
constexpr int dC = 7;
constexpr int U = 8;
constexpr int U1 = 9;
constexpr int U2 = 10;

// The residue code of a sequence letter for a sugar; 0 for another letter.
int letter_code(QChar letter, int dnatype);
// The complementary strand of a sequence, read 5' to 3' (A-T, C-G, U-A).
QString complement(const QString& residues);
}  // namespace nucleic

struct NUCLEO {
    int restype = 0;
    int c1i = 0, c2i = 0, c3i = 0, c4i = 0, c5i = 0;
    int o3i = 0, o4i = 0, o5i = 0;
    int p1 = 0;
    double a1 = 0, b1 = 0, c1 = 0, d1 = 0, e1 = 0, f1 = 0;
    double pucker = 0;
    double base = 0;
    // Rows of the sugar's hydrogens (and of O2' in RNA, in place of H2'').
    int h5a = 0, h5b = 0, h4i = 0, h1i = 0, h3i = 0, h2a = 0, h2b = 0;
};

class NucBuilder {
public:
    explicit NucBuilder(Atom* store) : atom(store) {}

    // ---- strands (the caller opens a molecule first, types afterwards)
    void zatom(int type, double bd, double angle, double dih, int ia, int ib, int ic);
    // The base rows of residue code `type` on C1' (row ia), O4' (ib), C2' (ic),
    // with glycosidic torsion chi.
    void add_base(int type, int ia, int ib, int ic, double chi);
    void build_one_residue(int restype, int dnatype, int angle);
    void build_one_strand(const QString& residues, int dnatype, int angle);

    // ---- duplex
    // The Watson-Crick double helix of `residues` (5' to 3'; A, C, G and T
    // for DNA, U for RNA) in the A or B fibre form (RNA in the A form
    // whichever is asked), as two new molecules
    // with their hydrogens. False (with the reason, nothing built) for a
    // letter without a partner or a sequence shorter than two.
    bool build_fibre_duplex(const QString& residues, int dnatype, int form, QString* why);
    // The steps of a double-strand build of DNA: both strands as two new
    // molecules, the second moved by 15 Å along each axis, then the fit.
    // False (with the reason) when the fit could not be set up (the strands
    // are then left where they were built) or when it leaves a base-pair
    // hydrogen bond open (the strands are then left as fitted).
    bool build_double(const QString& residues, int nucAngle, QString* why);
    // The panel's Build Double: DNA in the A and B forms from the fibre
    // models and in the Z form by the fit above; RNA in the A form whichever
    // form is asked, `note` then saying so (empty otherwise). Hydrogens of
    // the two strands that meet are bent apart (spread_hydrogen_pairs). False
    // with the reason in `why` (naming the residue) when the letters allow
    // no duplex, a Z-form pairing fails, or atoms still stand too close
    // (model/contacts.h): the store is then as it was before.
    bool build_duplex(const QString& residues, int dnatype, int form, QString* why,
                      QString* note);
    // Restraints for nresid pairs of the two strand molecules (mol0, mol1),
    // the fit, and the new coordinates in the store.
    bool align_strands(int nresid, const std::vector<std::vector<int>>& res_list, int nucAngle,
                       QString* why);
    // The base-pair hydrogen bonds (restraints shorter than 2 Å) of the
    // strands as they stand: how many, how many end longer than
    // kPairedHBond, and the longest.
    static constexpr double kPairedHBond = 2.7;
    // A Z-form duplex is kept only with every such bond shorter than this.
    static constexpr double kZPairedHBond = 2.5;
    // "residue 3 of strand 2": the residue (counted from 1 along its strand)
    // of a duplex atom.
    QString residue_name(int ia) const;
    // Bends the hydrogens of each close hydrogen pair among the atoms from
    // `first` on apart about their own atoms (by at most 12 degrees).
    void spread_hydrogen_pairs(int first);
    void hbond_check(int* open, int* bonds, double* worst) const;
    bool hbonds_open() const;
    void xyz_rigid();
    void orient_rigid();
    void rigid_xyz();
    double watson1(std::vector<double>& xx, std::vector<double>& g);
    double ocvm_grad();
    void egeom1();

    Atom* atom;

    // The z-matrix of the latest build (rows counted from 1).
    std::vector<double> bond, ang, dihedral;
    std::vector<int> atype, na, nb, nc;
    std::vector<std::string> atchar;
    int niatom = 0;
    std::vector<NUCLEO> nucleo;
    // Store index of the first atom of the latest build.
    int ibotptr = 0;
    bool deoxy = true;

    // Restraints of the latest duplex fit.
    int mol0 = -1, mol1 = -1;
    int nvar = 0;
    int nfixdis = 0;
    std::vector<std::pair<int, int>> ifxstr;
    std::vector<double> fixdis, fixconst;
    int nfixtor = 0;
    std::vector<QUAD> ifxtor;
    std::vector<double> fixtor_angle, fixtor_const;
    std::vector<double> xrb, yrb, zrb;
    double rbc[6][2] = {};
    double eg = 0.0;
    std::vector<tripleF> degeom;

private:
    void set_form(NUCLEO& r, int angle, bool purineSet) const;
    // The backbone and base rows of residue k of nucleo (a first residue
    // when k is 0).
    void write_residue(int k);
    // The hydrogen of the last residue's 3'-hydroxyl, the strand's last row.
    void write_three_prime_hydrogen();
    void convert_and_append();
    // Bonds of the atoms from ibotptr on, perceived from their coordinates,
    // and their phosphate groups marked.
    void perceive_new_atoms();
    // Sets the angle and dihedral of the sugar's hydrogen rows (and O2') so
    // that each stands where a tetrahedral centre puts it on the ring and
    // backbone atoms in (xt, yt, zt), the converted rows.
    void tidy_sugar_rows(const std::vector<double>& xt, const std::vector<double>& yt,
                         const std::vector<double>& zt);
    int strand_of(int ia) const;
};
