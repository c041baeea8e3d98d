#pragma once
// The vibrational and spectroscopic results of the current structure: the
// normal-mode frequencies (cm^-1) and displacement vectors, IR intensities,
// VCD rotational strengths, per-atom NMR values and UV excitations. Fillers
// call set_nvib, then the allocations, then the values; values are stored as
// the filler supplies them.

#include <string>
#include <vector>

class Atom;

class FreqData {
public:
    explicit FreqData(Atom* a = nullptr) : atom(a) {}

    // No vibrations, no spectra (the mode rows stay unreachable until the
    // next allocation).
    void initFreqData();

    // The first store atom the modes belong to (0 unless a file was read in
    // addition to a structure kept on screen); components count from it.
    void set_first_atom(int i) { first_atom = i; }
    int get_first_atom() const { return first_atom; }
    // The mode-vector length; a length other than 3 x the atoms the modes
    // belong to (from the first atom to the end of the store) is reported
    // and kept.
    void set_nvib(int n);
    int get_nvib_length() const { return nvib; }
    // The number of stored frequencies.
    int get_nvib() const { return static_cast<int>(frequencies.size()); }

    void allocate_frequency(int n);
    // n rows of n zeros when n is the mode length, or that many when n is its
    // square; any other count is reported and changes nothing.
    void allocate_normal_modes(int n);
    // Sizes and zeroes both the intensities and the rotational strengths.
    void allocate_intensity(int n);
    void allocate_rot_strength(int n);
    // A whole set of modes of length n belonging to the atoms from `first`
    // on, one per row of `modes` (n at most): mode length, frequencies,
    // intensities (rotational strengths zeroed) and the mode rows, in one
    // step. A row of `modes` may be shorter than n (the rest is zero) or
    // empty (a mode without components).
    void store_modes(int first, int n, const std::vector<double>& freq,
                     const std::vector<double>& inten,
                     const std::vector<std::vector<double>>& modes);

    void set_frequency(int i, double f) { frequencies[i] = f; }
    double get_frequency(int i) const { return frequencies[i]; }
    // Row i must be allocated; a row stored without components is made whole.
    void set_normal_mode(int i, int j, double v);
    // 0 for a component the store holds no row or value for.
    double get_normal_mode(int i, int j) const;
    void set_intensity(int i, double v) { intensity[i] = v; }
    double get_intensity(int i) const { return intensity[i]; }
    void set_rot_strength(int i, double v) { rot_strength[i] = v; }
    double get_rot_strength(int i) const { return rot_strength[i]; }
    int get_nintensity() const { return static_cast<int>(intensity.size()); }
    int get_nrot_strength() const { return static_cast<int>(rot_strength.size()); }
    int get_nmode_rows() const { return static_cast<int>(normal_modes.size()); }

    void set_nmr_shift(double v) { nmrShift.push_back(v); }
    double get_nmr_shift(int i) const;
    int get_num_nmr() const { return static_cast<int>(nmrShift.size()); }
    // Empties the NMR values, or the UV excitations, before a file brings new ones.
    void clear_nmr() { nmrShift.clear(); }
    void clear_uv()
    {
        uvFreq.clear();
        osc_strength.clear();
    }

    void set_uvFreq(double wavelength, double osc);
    double get_uvFreq(int i) const;
    double get_osc_strength(int i) const;
    int get_nuvFreq() const { return static_cast<int>(uvFreq.size()); }

    bool ir_available() const { return !frequencies.empty(); }
    bool vcd_available() const { return !rot_strength.empty(); }
    bool nmr_available() const { return !nmrShift.empty(); }
    bool uv_available() const { return !uvFreq.empty(); }

    std::string get_job_name() const;

    Atom* atom;

private:
    int nvib = 0;
    int first_atom = 0;
    std::vector<double> frequencies;
    std::vector<std::vector<double>> normal_modes;
    std::vector<double> intensity;
    std::vector<double> rot_strength;
    std::vector<double> nmrShift;
    std::vector<double> uvFreq;
    std::vector<double> osc_strength;
};
