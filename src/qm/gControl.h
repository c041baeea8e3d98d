/*
 * Holds job data as plain state behind mostly inline accessors: per-atom vectors that share one
 * index, and a vector of Conformer records picked by conformer index and then by entry index. The
 * vectors start empty and no inline setter grows them, so they must be sized before the first
 * indexed read or write. The counts natom, nbond and nconformer are stored beside the vectors, and
 * their getters return the stored number, not a vector length. Submitted and conformer coordinates
 * are separate storage, so an inline write to a conformer leaves the submitted ones as they were.
 */
#pragma once
// One Gaussian batch job in memory: the submitted structure (symbols, types,
// atomic numbers, base coordinates and bond slots), the job's names, and one
// record per conformer with its energies, thermochemistry, coordinates,
// frequencies, IR intensities, VCD rotational strengths and NMR values.
// Atoms are 0-based except in set_bond_information / get_bond_information.
// No operation checks its indices: callers keep them in range.

#include <string>
#include <vector>

class Atom;

class gControl {
public:
    static constexpr int NSLOT = 15;

    // Scalars start at 0.0, so an energy that was not filled in reads the same as a true zero. The
    // vectors start empty and each has its own length.
    struct Conformer {
        double mm_energy = 0.0;
        double qm_energy = 0.0;
        double zpc = 0.0;
        double tc_energy = 0.0;
        double tc_enthalpy = 0.0;
        double tc_gibbs = 0.0;
        double sum_e_zpc = 0.0;
        double sum_e_tenergy = 0.0;
        double sum_e_tenthalpy = 0.0;
        double sum_e_free_energy = 0.0;
        std::string checkpoint;
        // Entry j of all three belongs to the same atom, and set_conformer_coordinates writes the
        // three together, so they need equal lengths.
        std::vector<double> x, y, z;
        std::vector<double> nmrShift;
        std::vector<double> frequency;
        std::vector<double> ir_intensity;
        std::vector<double> rot_strength;
    };

    explicit gControl(Atom* a = nullptr);
    void init();

    void set_gauss_job_file(std::string s) { gauss_job_file = std::move(s); }
    std::string get_gauss_job_file() const { return gauss_job_file; }
    void set_job_name(std::string s) { job_name = std::move(s); }
    std::string get_job_name() const { return job_name; }
    void set_qm_method(std::string s) { qm_method = std::move(s); }
    std::string get_qm_method() const { return qm_method; }
    void set_qm_basis(std::string s) { qm_basis = std::move(s); }
    std::string get_qm_basis() const { return qm_basis; }
    void set_qm_checkpoint(std::string s) { qm_checkpoint = std::move(s); }
    std::string get_qm_checkpoint() const { return qm_checkpoint; }
    void set_gaussian_data(std::string keywords);

    void set_natom(int n);
    int get_natom() const { return natom; }
    void copyAtom();
    void set_atom_information(int i, std::string name, int type, int atnum, double x, double y,
                              double z);
    std::string get_atom_name(int i) const { return aname[i]; }
    int get_atom_type(int i) const { return type[i]; }
    int get_atomnum(int i) const { return atnum[i]; }
    double get_atom_x(int i) const { return x[i]; }
    double get_atom_y(int i) const { return y[i]; }
    double get_atom_z(int i) const { return z[i]; }
    // Stores the count alone; iat and bo are not resized or cleared to match.
    void set_nbond(int n) { nbond = n; }
    int get_nbond() const { return nbond; }
    void set_bond_information(int ia, int ib, int order);
    void get_bond_information(int i, int j, int& ia, int& ib, int& order) const;

    void set_nconformer(int n);
    int get_nconformer() const { return nconformer; }

// Makes a setter and getter pair for one Conformer field. The argument is pasted into the names
// and also used as the member, so it must be spelled exactly like the field: zpc gives set_zpc(i,
// e) and get_zpc(i), both on confData[i].zpc.
#define ZIN_GCONTROL_ENERGY(m)                                  \
    void set_##m(int i, double e) { confData[i].m = e; }       \
    double get_##m(int i) const { return confData[i].m; }
    ZIN_GCONTROL_ENERGY(mm_energy)
    ZIN_GCONTROL_ENERGY(qm_energy)
    ZIN_GCONTROL_ENERGY(zpc)
    ZIN_GCONTROL_ENERGY(tc_energy)
    ZIN_GCONTROL_ENERGY(tc_enthalpy)
    ZIN_GCONTROL_ENERGY(tc_gibbs)
    ZIN_GCONTROL_ENERGY(sum_e_zpc)
    ZIN_GCONTROL_ENERGY(sum_e_tenergy)
    ZIN_GCONTROL_ENERGY(sum_e_tenthalpy)
    ZIN_GCONTROL_ENERGY(sum_e_free_energy)
#undef ZIN_GCONTROL_ENERGY
    double get_conformer_mm_energy(int i) const { return confData[i].mm_energy; }
    // Reads the same field as get_qm_energy, so a value stored with set_qm_energy shows under both
    // names.
    double get_conformer_qm_energy(int i) const { return confData[i].qm_energy; }

    void set_conformer_checkpoint(int i, std::string name);
    std::string get_conformer_checkpoint(int i) const { return confData[i].checkpoint; }
    void set_conformer_structure(int i, Atom* store);
    void set_conformer_coordinates(int i, int j, double cx, double cy, double cz)
    {
        confData[i].x[j] = cx;
        confData[i].y[j] = cy;
        confData[i].z[j] = cz;
    }
    double get_conformer_xcoord(int i, int j) const { return confData[i].x[j]; }
    double get_conformer_ycoord(int i, int j) const { return confData[i].y[j]; }
    double get_conformer_zcoord(int i, int j) const { return confData[i].z[j]; }
    // Frequencies, IR intensities and rotational strengths sit in separate vectors, so entry j
    // must exist in each one that is written.
    void set_conformer_frequency(int i, int j, double v) { confData[i].frequency[j] = v; }
    double get_conformer_frequency(int i, int j) const { return confData[i].frequency[j]; }
    void set_conformer_ir_intensity(int i, int j, double v) { confData[i].ir_intensity[j] = v; }
    double get_conformer_ir_intensity(int i, int j) const { return confData[i].ir_intensity[j]; }
    void set_conformer_rot_strength(int i, int j, double v) { confData[i].rot_strength[j] = v; }
    double get_conformer_rot_strength(int i, int j) const { return confData[i].rot_strength[j]; }
    void set_conformer_nmrShift(int i, int j, double v) { confData[i].nmrShift[j] = v; }
    double get_conformer_nmrShift(int i, int j) const { return confData[i].nmrShift[j]; }
    // Counts the entries the vector has room for, including those no setter has written yet.
    int get_nir_intensity(int i) const { return static_cast<int>(confData[i].ir_intensity.size()); }
    int get_nvcd_intensity(int i) const { return static_cast<int>(confData[i].rot_strength.size()); }

    void read_structure(int isel);

    // A plain pointer that the class does not delete: the Atom has to outlive its use here, and a
    // copied gControl points to the same one.
    Atom* atom;

private:
    std::string gauss_job_file;
    std::string job_name;
    std::string qm_method;
    std::string qm_basis;
    std::string qm_checkpoint;
    int natom = 0;
    int nbond = 0;
    std::vector<std::string> aname;
    std::vector<int> type;
    std::vector<int> atnum;
    std::vector<std::vector<int>> iat;
    std::vector<std::vector<int>> bo;
    std::vector<double> atomwt;
    std::vector<double> x, y, z;
    int nconformer = 0;
    std::vector<Conformer> confData;
};
