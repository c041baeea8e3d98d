// The search engine's construction, defaults, random source and file names.

#include "confsearch/ctkf.h"

#include "model/atom.h"

#include <algorithm>

void CtkfRandom::seed_with(unsigned seed)
{
    // The C library's TYPE_3 additive generator: 31 words of state filled by
    // the minimal standard generator, 310 draws discarded.
    std::array<std::int32_t, 344 + 31> w{};
    w[0] = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    for (int k = 1; k < 31; ++k) {
        const long long hi = w[k - 1] / 127773;
        const long long lo = w[k - 1] % 127773;
        long long word = 16807 * lo - 2836 * hi;
        if (word < 0)
            word += 2147483647;
        w[k] = static_cast<std::int32_t>(word);
    }
    for (int k = 31; k < 34; ++k)
        w[k] = w[k - 31];
    for (int k = 34; k < 344; ++k)
        w[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(w[k - 31]) +
                                         static_cast<std::uint32_t>(w[k - 3]));
    // Keep the last 34 words as a ring.
    for (int k = 0; k < 34; ++k)
        r[k] = w[344 - 34 + k];
    i = 0;
}

int CtkfRandom::next()
{
    // r holds the last 34 words, r[i] the oldest.
    const std::uint32_t a = static_cast<std::uint32_t>(r[(i + 34 - 31) % 34]);
    const std::uint32_t b = static_cast<std::uint32_t>(r[(i + 34 - 3) % 34]);
    const std::uint32_t v = a + b;
    r[i] = static_cast<std::int32_t>(v);
    i = (i + 1) % 34;
    return static_cast<int>(v >> 1);
}

Ctkf::Ctkf(Atom* a, Compute* c, Progress* window)
    : atom(a), compute(c), ctkfWindow(window), nsfound(MAXCONF, 0), econf(MAXCONF, 0.0),
      random(SEED)
{
    initialize_ctkf();
}

int Ctkf::count_heavy() const
{
    if (!atom)
        return 0;
    int h = 0;
    for (int i = 0; i < atom->get_natom(); ++i) {
        const int z = atom->get_atomnum(i);
        if (z != 1 && z != 2)
            ++h;
    }
    return h;
}

void Ctkf::set_stop_limits()
{
    const int h = count_heavy();
    kstop = 5;
    kmin = 5 * h;
    kdup = std::min(5 * h / 2, 50);
}

void Ctkf::initialize_ctkf()
{
    ring_atoms.clear();
    for (int r = 0; r < 4; ++r) {
        clo_distance[r] = 0.0;
        clo_ang[0][r] = clo_ang[1][r] = 0.0;
        ring_resolution[r] = 0;
        for (int k = 0; k < 6; ++k)
            clo_bond[k][r] = 0;
    }
    jobname = "Not Named";
    ctkf_abort = 99;
    defaultOutputFormat = 2;
    method = 3;
    check_epimer = check_bstereo = true;
    kstop = kdup = kmin = max_search = 0;
    comp = 0;
    ncompatoms = 0;
    comp_atoms.fill(-1);
    comp_method = 0;
    qpmr = qdist = qang = qdihed = false;
    pmr_atoms.clear();
    dist_atoms.clear();
    ang_atoms.clear();
    dihed_atoms.clear();
    bond_data.clear();
    grid_dihed.clear();
    ewindow = 3.5;
    ewindow2 = 3.0;
    boltz = 300.0;
    bad15_cutoff = 1.0;
    ermsa = 0.1;
    crmsa = 0.25;
    smethod = neminim = nfound = nsfmin = nsflow = ndupl = maxdupl = isitdupl = nsaved = nlast =
        nlastk = 0;
    eminim = ecurrent = 0.0;
    std::fill(nsfound.begin(), nsfound.end(), 0);
    std::fill(econf.begin(), econf.end(), 0.0);
    max_search = 3000;
    knew = 1000;
    set_stop_limits();
    for (auto& l : ring_bond_data)
        l.clear();
}

namespace {
// Position of the first '.' of the file-name part, npos when there is none.
std::size_t first_dot(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.find('.', start);
}
}  // namespace

std::string Ctkf::replace_extension(const std::string& path, const std::string& ext)
{
    const std::size_t dot = first_dot(path);
    if (dot == std::string::npos)
        return path + ext;
    std::string out = path;
    out.replace(dot, std::min<std::size_t>(4, out.size() - dot), ext);
    return out;
}

std::string Ctkf::job_stem(const std::string& path)
{
    const std::size_t dot = first_dot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string Ctkf::job_base(const std::string& path)
{
    const std::string stem = job_stem(path);
    const std::size_t slash = stem.rfind('/');
    return slash == std::string::npos ? stem : stem.substr(slash + 1);
}
