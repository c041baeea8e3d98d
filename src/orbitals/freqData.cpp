#include "orbitals/freqData.h"

#include "model/atom.h"
#include "model/prompt.h"

#include <algorithm>

namespace {
const QString kTitle = QStringLiteral("Processing Frequency Data");

double at(const std::vector<double>& v, int i)
{
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0.0;
}
}  // namespace

void FreqData::initFreqData()
{
    nvib = 0;
    first_atom = 0;
    frequencies.clear();
    intensity.clear();
    rot_strength.clear();
    nmrShift.clear();
    uvFreq.clear();
    osc_strength.clear();
}

void FreqData::set_nvib(int n)
{
    nvib = n;
    const int natom = atom ? atom->get_natom() - first_atom : 0;
    if (n != 3 * natom)
        prompt::information(kTitle,
                            QStringLiteral("Nvibrations is not equal to 3*number of atoms. The "
                                           "data may be corrupted."));
}

void FreqData::allocate_frequency(int n) { frequencies.assign(std::max(n, 0), 0.0); }

void FreqData::allocate_normal_modes(int n)
{
    if (nvib >= 0 && (n == nvib || (static_cast<long long>(nvib) * nvib == n))) {
        normal_modes.assign(nvib, std::vector<double>(nvib, 0.0));
        return;
    }
    prompt::information(kTitle,
                        QStringLiteral("Error allocating space for normal modes. Nvib and "
                                       "requested space are not consistent . The data may be "
                                       "corrupted."));
}

void FreqData::allocate_intensity(int n)
{
    intensity.assign(std::max(n, 0), 0.0);
    rot_strength.assign(std::max(n, 0), 0.0);
}

void FreqData::allocate_rot_strength(int n) { rot_strength.assign(std::max(n, 0), 0.0); }

void FreqData::store_modes(int first, int n, const std::vector<double>& freq,
                           const std::vector<double>& inten,
                           const std::vector<std::vector<double>>& modes)
{
    // As many modes as given (up to n): fewer when some coordinates take no
    // mode of their own.
    const int count = std::min(n, static_cast<int>(modes.size()));
    set_first_atom(first);
    set_nvib(n);
    allocate_frequency(count);
    allocate_intensity(count);
    // A row is made only for a mode the reader gave components for: a file
    // of many atoms and few modes takes no n x n block of zeros.
    normal_modes.assign(static_cast<std::size_t>(std::max(n, 0)), std::vector<double>());
    for (int m = 0; m < count; ++m) {
        set_frequency(m, freq[m]);
        set_intensity(m, inten[m]);
        const std::vector<double>& given = modes[m];
        if (given.empty())
            continue;
        std::vector<double>& row = normal_modes[static_cast<std::size_t>(m)];
        row.assign(static_cast<std::size_t>(n), 0.0);
        std::copy(given.begin(), given.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(given.size())),
                  row.begin());
    }
}

void FreqData::set_normal_mode(int i, int j, double v)
{
    std::vector<double>& row = normal_modes[static_cast<std::size_t>(i)];
    if (row.size() <= static_cast<std::size_t>(j))
        row.resize(std::max<std::size_t>(static_cast<std::size_t>(std::max(nvib, 0)),
                                         static_cast<std::size_t>(j) + 1),
                   0.0);
    row[static_cast<std::size_t>(j)] = v;
}

double FreqData::get_normal_mode(int i, int j) const
{
    if (i < 0 || i >= static_cast<int>(normal_modes.size()))
        return 0.0;
    return at(normal_modes[static_cast<std::size_t>(i)], j);
}

double FreqData::get_nmr_shift(int i) const { return at(nmrShift, i); }

void FreqData::set_uvFreq(double wavelength, double osc)
{
    uvFreq.push_back(wavelength);
    osc_strength.push_back(osc);
}

double FreqData::get_uvFreq(int i) const { return at(uvFreq, i); }
double FreqData::get_osc_strength(int i) const { return at(osc_strength, i); }

std::string FreqData::get_job_name() const { return atom ? atom->get_struct_title() : std::string(); }
