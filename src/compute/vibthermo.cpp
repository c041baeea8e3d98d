#include "compute/vibthermo.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numeric>

namespace {
constexpr double kGas = 1.987;
// Wavenumbers below this print as 0.000 and carry no vibrational term.
constexpr double kZeroWavenumber = 0.0005;
}  // namespace

VibThermo vib_thermo(const VibThermoInput& in)
{
    VibThermo t;
    const double temp = t.temp;
    const int n = static_cast<int>(in.freq.size());

    // Translations and rotations: the 5 (linear) or 6 modes nearest zero.
    const int drop = in.ishape == 1 ? 5 : 6;
    if (n > drop) {
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        auto mag = [&](int r) {
            return r < static_cast<int>(in.eigen.size()) ? std::fabs(in.eigen[r])
                                                         : std::fabs(in.freq[r]);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return mag(a) < mag(b); });
        std::vector<char> dropped(n, 0);
        for (int k = 0; k < drop; ++k)
            dropped[order[k]] = 1;
        for (int r = 0; r < n; ++r)
            if (!dropped[r])
                t.listed.push_back(r);
    }

    const double mass = in.mass;
    t.trans.s = 2.2868 * (5.0 * std::log10(temp) + 3.0 * std::log10(mass)) - 2.3135;
    if (!(t.trans.s >= 0.0))
        t.trans.s = 0.0;
    t.trans.e = 0.0029805 * temp;
    t.trans.h = 0.001987 * temp + t.trans.e;
    t.trans.g = t.trans.h - temp * t.trans.s * 0.001;
    t.trans.cp = 4.9675;

    if (in.ishape == 1) {
        // A linear molecule has one moment about every axis through it at
        // right angles to the line (the two equal principal moments) and
        // none about the line itself.
        const double I = std::max({in.momX, in.momY, in.momZ});
        t.rot.s = 4.5736 * (std::log10(I) + std::log10(temp) - 0.6049) + kGas;
        t.rot.e = 0.001987 * temp;
        t.rot.cp = 1.987;
    } else {
        const double I = in.momX * in.momY * in.momZ;
        t.rot.s = 2.9805 + 2.2868 * (std::log10(I) + 3.0 * std::log10(temp) - 1.3176);
        t.rot.e = 0.001987 * temp * 1.5;
        t.rot.cp = 2.9805;
    }
    if (!(t.rot.s >= 0.0))
        t.rot.s = 0.0;
    int sigma = in.numsym;
    if (sigma < 1) {
        sigma = 1;
        t.sigma_replaced = true;
    }
    t.rot.s -= 4.5736 * std::log10(static_cast<double>(sigma));
    t.rot.h = t.rot.e;
    t.rot.g = t.rot.h - temp * t.rot.s * 0.001;

    double sum_e = 0.0, sum_ln = 0.0, sum_cp = 0.0;
    for (int r : t.listed) {
        const double nu = in.freq[r];
        if (std::fabs(nu) < kZeroWavenumber) {
            t.zero.push_back(r);
            continue;
        }
        if (nu < 0.0) {
            t.imaginary.push_back(r);
            continue;
        }
        const double x = std::fabs(nu) / temp;
        const double ek = std::exp(-1.43893 * x);
        t.ezpe += 0.5 * 0.0028591 * nu;
        sum_e += nu * ek / (1.0 - ek);
        sum_ln += std::log(1.0 - ek);
        sum_cp += nu * nu * (4.111 / (temp * temp)) * ek / ((1.0 - ek) * (1.0 - ek));
    }
    t.vib.e = 0.0028591 * sum_e + t.ezpe;
    t.vib.s = (1.438903 * sum_e / temp - sum_ln) * kGas;
    t.vib.h = t.vib.e;
    t.vib.g = t.vib.h - temp * t.vib.s * 0.001;
    t.vib.cp = sum_cp;

    const double imix = in.chiral ? 2.0 : 1.0;
    t.mix.s = 4.5736 * std::log10(imix);
    t.mix.g = -temp * t.mix.s * 0.001;

    t.tot.e = in.ester + t.trans.e + t.rot.e + t.vib.e + t.mix.e;
    t.tot.h = in.ester + t.trans.h + t.rot.h + t.vib.h + t.mix.h;
    t.tot.s = t.trans.s + t.rot.s + t.vib.s + t.mix.s;
    t.tot.g = in.ester + t.trans.g + t.rot.g + t.vib.g + t.mix.g;
    t.tot.cp = t.trans.cp + t.rot.cp + t.vib.cp + t.mix.cp;
    return t;
}

void write_vib_report(std::ostream& out, const VibThermoInput& in, const VibThermo& t,
                      const std::string& group)
{
    out << "========================================================== " << std::endl;
    out << "Normal Mode Vibrational Analysis" << std::endl << std::endl;
    switch (in.ishape) {
    case 1: out << "Molecular Shape: LINEAR " << std::endl; break;
    case 2: out << "Molecular Shape: ASYMMETRIC ROTOR" << std::endl; break;
    case 3: out << "Molecular Shape: PROLATE SYMMETRIC ROTOR" << std::endl; break;
    case 4: out << "Molecular Shape: OBLATE SYMMETRIC ROTOR" << std::endl; break;
    case 5: out << "Molecular Shape: SPHERICAL ROTOR" << std::endl; break;
    case 6: out << "Molecular Shape: PLANAR" << std::endl; break;
    default: break;
    }
    out << "Symmetry Point Group: " << group << std::endl;
    out << "Symmetry Number: " << in.numsym << std::endl;
    out << (in.chiral ? "Chirality: Yes" : "Chirality: No") << std::endl;
    out << "==========================================================" << std::endl;
    out << "\nFundmental Normal Vibrational Frequencies" << std::endl;
    out << std::fixed;
    int k = 0;
    for (int r : t.listed) {
        const std::string sp = r < static_cast<int>(in.species.size()) ? in.species[r] : "A";
        const double inten = r < static_cast<int>(in.intensity.size()) ? in.intensity[r] : 0.0;
        out << std::left << std::setw(5) << k++ << std::right << std::setw(8)
            << std::setprecision(3) << in.freq[r] << "  " << std::left << std::setw(6) << sp
            << std::right << std::setw(8) << inten << std::endl;
    }
    if (!t.listed.empty())
        out << std::setprecision(3);
    for (int r : t.imaginary)
        out << "Imaginary frequency " << std::setprecision(3) << in.freq[r]
            << " left out of the thermodynamic sums" << std::endl;
    for (int r : t.zero)
        out << "Mode " << r << " of zero frequency left out of the thermodynamic sums"
            << std::endl;
    if (t.sigma_replaced)
        out << "Symmetry number not found; 1 used for the rotational entropy" << std::endl;
    out << std::endl << "Moments of Inertia" << std::endl;
    out << " IX = " << in.momX << "   IY = " << in.momY << "  IZ = " << in.momZ << std::endl;
    out << std::endl << "Temperature: " << t.temp << " K " << std::endl;
    out << std::endl << "Zero Point Energy: " << t.ezpe << " kcal/mol " << std::endl;
    out << std::endl
        << "                            Energy        Enthalpy        Entropy       Free Energy"
           "       Heat Capacity"
        << std::endl
        << "                             kcal/mol      kcal/mol        eu            kcal/mol"
           "          cal/mol/deg"
        << std::endl;
    auto row = [&](const char* label, const ThermoRow& v, int first_decimals) {
        out << std::left << std::setw(20) << label << std::right << std::setprecision(first_decimals)
            << std::setw(15) << v.e << std::setprecision(4) << std::setw(15) << v.h
            << std::setw(15) << v.s << std::setw(15) << v.g << std::setw(15) << v.cp << std::endl;
    };
    row("Translational: ", t.trans, 5);
    row("Rotational:    ", t.rot, 4);
    row("Vibrational:   ", t.vib, 4);
    row("Mixing:        ", t.mix, 4);
    row("Total:         ", t.tot, 4);
}
