// The Gaussian control file (.gctrl): the saved form of a Gaussian batch job
// with its structure, bonds and per-conformer results.

#include "formats/files.h"
#include "formats/readtransaction.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/elements.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"

#include <cctype>
#include <iomanip>
#include <limits>
#include <sstream>

namespace {

// Left-justified in `width` columns; a value that fills them is still
// followed by one blank, so that neighbouring values never run together.
std::string left(const std::string& s, int width)
{
    if (static_cast<int>(s.size()) >= width)
        return s + ' ';
    return s + std::string(static_cast<std::size_t>(width) - s.size(), ' ');
}

std::string lfixed(double v, int width, int decimals)
{
    return left(textfile::fixed_plain(v, decimals), width);
}

// Stream conversions: a word that does not start with a number reads as 0.
double number(const std::string& w)
{
    std::istringstream in(w);
    double v = 0.0;
    if (!(in >> v))
        return 0.0;
    return v;
}

int whole(const std::string& w)
{
    std::istringstream in(w);
    int v = 0;
    if (!(in >> v))
        return 0;
    return v;
}

std::vector<std::string> words(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    return tok.split();
}

// The text after the key of a line ("Job_Name: two words" gives "two words").
std::string rest_after(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return std::string();
    return textfile::trim(line.substr(at + key.size()));
}

struct Thermo {
    const char* label;  // as written, padded to 65 columns
    const char* key;    // as searched for when reading
    std::size_t word;   // the word that holds the value
    double gControl::Conformer::*member;
};

const Thermo kThermo[] = {
    {"Zero Point Correction: ", "Zero Point Correction", 3, &gControl::Conformer::zpc},
    {"Thermal Correction to Energy: ", "Thermal Correction to Energy", 4,
     &gControl::Conformer::tc_energy},
    {"Thermal Correction to Enthalpy: ", "Thermal Correction to Enthalpy", 4,
     &gControl::Conformer::tc_enthalpy},
    {"Thermal Correction to Gibbs Free Energy: ", "Thermal Correction to Gibbs Free Energy", 6,
     &gControl::Conformer::tc_gibbs},
    {"Sum of Electronic and Zero-Point Energies: ", "Sum of Electronic and Zero-Point", 6,
     &gControl::Conformer::sum_e_zpc},
    {"Sum of Electronic and Thermal Energies: ", "Sum of Electronic and Thermal Energies", 6,
     &gControl::Conformer::sum_e_tenergy},
    {"Sum of Electronic and Thermal Enthalpies: ", "Sum of Electronic and Thermal Enthalpies", 6,
     &gControl::Conformer::sum_e_tenthalpy},
    {"Sum of Electronic and Thermal Free Energies: ", "Sum of Electronic and Thermal Free Energies",
     7, &gControl::Conformer::sum_e_free_energy},
};

double thermo_value(const gControl& g, int k, std::size_t t)
{
    switch (t) {
    case 0: return g.get_zpc(k);
    case 1: return g.get_tc_energy(k);
    case 2: return g.get_tc_enthalpy(k);
    case 3: return g.get_tc_gibbs(k);
    case 4: return g.get_sum_e_zpc(k);
    case 5: return g.get_sum_e_tenergy(k);
    case 6: return g.get_sum_e_tenthalpy(k);
    default: return g.get_sum_e_free_energy(k);
    }
}

void set_thermo(gControl& g, int k, std::size_t t, double v)
{
    switch (t) {
    case 0: g.set_zpc(k, v); break;
    case 1: g.set_tc_energy(k, v); break;
    case 2: g.set_tc_enthalpy(k, v); break;
    case 3: g.set_tc_gibbs(k, v); break;
    case 4: g.set_sum_e_zpc(k, v); break;
    case 5: g.set_sum_e_tenergy(k, v); break;
    case 6: g.set_sum_e_tenthalpy(k, v); break;
    default: g.set_sum_e_free_energy(k, v); break;
    }
}

// Why a file is refused; thrown by the reader's line source.
struct Malformed {
    QString why;
};

class Lines {
public:
    // The whole file is read at once, so that a count can be checked
    // against the lines that are left before anything is made for it.
    explicit Lines(std::istream& in)
    {
        std::string line;
        while (Finfo::my_getline(in, line))
            all.push_back(line);
    }
    bool next(std::string& line)
    {
        if (static_cast<std::size_t>(number) >= all.size())
            return false;
        line = all[static_cast<std::size_t>(number)];
        ++number;
        return true;
    }
    // The lines not yet read.
    std::size_t left() const { return all.size() - static_cast<std::size_t>(number); }
    // Refuses a count of `per` lines each that the rest of the file cannot hold.
    void check_room(long long count, long long per, const char* what) const
    {
        if (per > 0 && count > static_cast<long long>(left()) / per)
            throw Malformed{QStringLiteral("The file ends before %1.").arg(QLatin1String(what))};
    }
    // The next line, which must be there; `what` names it in the message.
    std::string need(const char* what)
    {
        std::string line;
        if (!next(line))
            throw Malformed{QStringLiteral("The file ends before %1.").arg(QLatin1String(what))};
        return line;
    }
    // The words of the next line, at least `n` of them.
    std::vector<std::string> need_words(const char* what, std::size_t n)
    {
        const std::string line = need(what);
        std::vector<std::string> w = words(line);
        if (w.size() < n)
            short_line(what);
        return w;
    }
    // The words of the line `need_key` gave, at least `n` of them.
    std::vector<std::string> last_words(const char* what, std::size_t n)
    {
        std::vector<std::string> w = words(last);
        if (w.size() < n)
            short_line(what);
        return w;
    }
    // The next line, which must begin with `key`.
    std::string need_key(const char* what, const char* key)
    {
        const std::string line = need(what);
        last = line;
        if (textfile::trim(line).rfind(key, 0) != 0)
            throw Malformed{QStringLiteral("Line %1 should give %2 (\"%3\").")
                                .arg(number)
                                .arg(QLatin1String(what), QLatin1String(key))};
        return line;
    }
    // The count in word 1 of the line `need_key` gave: a whole number, not
    // negative, with nothing after it.
    int count(const char* what)
    {
        const std::string w = last_words(what, 2)[1];
        std::size_t used = 0;
        long v = -1;
        try {
            v = std::stol(w, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != w.size() || v < 0 || v > std::numeric_limits<int>::max())
            throw Malformed{QStringLiteral("Line %1 should give %2 as a whole number, not \"%3\".")
                                .arg(number)
                                .arg(QLatin1String(what), QString::fromStdString(w))};
        return static_cast<int>(v);
    }
    [[noreturn]] void short_line(const char* what) const
    {
        throw Malformed{QStringLiteral("Line %1 (%2) holds too few values.")
                            .arg(number)
                            .arg(QLatin1String(what))};
    }
    int number = 0;

private:
    std::string last;
    std::vector<std::string> all;
};

// The whole file into `g`; throws Malformed.
void parse(std::istream& in, gControl& g)
{
    Lines lines(in);
    g.init();
    g.set_job_name(rest_after(lines.need_key("the job name", "Job_Name:"), "Job_Name:"));
    g.set_gauss_job_file(rest_after(lines.need_key("the Gaussian job file", "Gauss_Job:"), "Gauss_Job:"));
    lines.need_key("the number of atoms", "Number_Atoms:");
    const int n = lines.count("the number of atoms");
    lines.check_room(n, 1, "the last atom line");
    g.set_natom(n);
    lines.need("the atom data header");
    for (int i = 0; i < n; ++i) {
        const std::vector<std::string> w = lines.need_words("an atom line", 6);
        // The symbol as the store takes it (a second letter in lower case).
        std::string symbol = w[0];
        if (symbol.size() == 2)
            symbol[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[1])));
        int z = 0, deftype = 0;
        double weight = 0.0;
        if (!get_element_data(symbol, z, weight, deftype))
            throw Malformed{QStringLiteral("Line %1 names no element (\"%2\").")
                                .arg(lines.number)
                                .arg(QString::fromStdString(w[0]))};
        g.set_atom_information(i, w[0], whole(w[1]), whole(w[2]), number(w[3]), number(w[4]),
                               number(w[5]));
    }
    lines.need_key("the number of bonds", "Number_Bonds:");
    const int nb = lines.count("the number of bonds");
    lines.check_room(nb, 1, "the last bond line");
    g.set_nbond(nb);
    lines.need("the bond data header");
    for (int b = 0; b < nb; ++b) {
        const std::vector<std::string> w = lines.need_words("a bond line", 3);
        const int ia = whole(w[0]), ib = whole(w[1]);
        if (ia < 1 || ia > n || ib < 1 || ib > n || ia == ib)
            throw Malformed{QStringLiteral("Line %1 names a bond between atoms %2 and %3 of %4.")
                                .arg(lines.number)
                                .arg(ia)
                                .arg(ib)
                                .arg(n)};
        g.set_bond_information(ia, ib, whole(w[2]));
    }
    lines.need_key("the number of conformers", "Number_Conformers:");
    const int nc = lines.count("the number of conformers");
    if (nc == 0)
        return;
    // Each conformer's block holds at least its coordinate and shift lines.
    lines.check_room(nc, 2LL * n + 2, "the last conformer's block");
    g.set_nconformer(nc);
    g.set_qm_method(rest_after(lines.need("the Gaussian method"), "Gaussian_Method:"));
    g.set_qm_basis(rest_after(lines.need("the Gaussian basis set"), "Gaussian_BasisSet:"));

    const int m = 3 * n - 6;
    // The parts of each conformer's block read so far; a file that ends
    // before every block is whole is refused.
    enum { Number = 1, Coordinates = 2, Modes = 4, Nmr = 8 };
    const int whole_block = Number | Coordinates | Nmr | (m > 0 ? Modes : 0);
    std::vector<int> seen(static_cast<std::size_t>(nc), 0);
    int k = 0;
    std::string line;
    while (lines.next(line)) {
        const std::vector<std::string> w = words(line);
        auto word = [&](std::size_t i, const char* what) {
            if (w.size() <= i)
                lines.short_line(what);
            return w[i];
        };
        if (line.find("Conformer_Number:") != std::string::npos) {
            const int c = whole(word(1, "a conformer number"));
            if (c < 1 || c > nc)
                throw Malformed{QStringLiteral("Line %1 names conformer %2 of %3.")
                                    .arg(lines.number)
                                    .arg(c)
                                    .arg(nc)};
            k = c - 1;
            seen[static_cast<std::size_t>(k)] |= Number;
        }
        if (line.find("CheckPt:") != std::string::npos)
            g.set_conformer_checkpoint(k, rest_after(line, "CheckPt:"));
        if (line.find("MM_energy:") != std::string::npos)
            g.set_mm_energy(k, number(word(1, "an MM energy")));
        if (line.find("QM_energy:") != std::string::npos)
            g.set_qm_energy(k, number(word(1, "a QM energy")));
        for (std::size_t t = 0; t < std::size(kThermo); ++t)
            if (line.find(kThermo[t].key) != std::string::npos)
                set_thermo(g, k, t, number(word(kThermo[t].word, kThermo[t].key)));
        if (line.find("Conformer_Coordinates") != std::string::npos ||
            line.find("Confomer_Coordinates") != std::string::npos) {
            for (int i = 0; i < n; ++i) {
                const std::vector<std::string> c = lines.need_words("a coordinate line", 3);
                g.set_conformer_coordinates(k, i, number(c[0]), number(c[1]), number(c[2]));
            }
            seen[static_cast<std::size_t>(k)] |= Coordinates;
        }
        if (line.find("VCD Data:") != std::string::npos && m > 0) {
            using Setter = void (gControl::*)(int, int, double);
            const Setter setters[3] = {&gControl::set_conformer_frequency,
                                       &gControl::set_conformer_ir_intensity,
                                       &gControl::set_conformer_rot_strength};
            for (int grp = 0; grp < m / 8; ++grp)
                for (Setter set : setters) {
                    const std::vector<std::string> v = lines.need_words("a mode line", 9);
                    for (int j = 0; j < 8; ++j)
                        (g.*set)(k, 8 * grp + j, number(v[static_cast<std::size_t>(j) + 1]));
                }
            const int r = m % 8;
            if (r != 0)
                for (Setter set : setters) {
                    const std::vector<std::string> v = lines.need_words("a mode line", r + 1);
                    if (static_cast<int>(v.size()) != r + 1)
                        throw Malformed{QStringLiteral("Line %1 holds %2 mode values where %3 "
                                                       "remain.")
                                            .arg(lines.number)
                                            .arg(v.size() - 1)
                                            .arg(r)};
                    for (int j = 0; j < r; ++j)
                        (g.*set)(k, 8 * (m / 8) + j, number(v[static_cast<std::size_t>(j) + 1]));
                }
            seen[static_cast<std::size_t>(k)] |= Modes;
        }
        if (line.find("NMR Data:") != std::string::npos) {
            for (int i = 0; i < n; ++i)
                g.set_conformer_nmrShift(k, i, number(lines.need_words("an NMR line", 1)[0]));
            seen[static_cast<std::size_t>(k)] |= Nmr;
        }
    }
    for (int c = 0; c < nc; ++c)
        if ((seen[static_cast<std::size_t>(c)] & whole_block) != whole_block)
            throw Malformed{QStringLiteral("The file ends before the data of conformer %1 of %2.")
                                .arg(c + 1)
                                .arg(nc)};
}

}  // namespace

bool qmfiles::write_gaussjob(Finfo& hub, const std::string& path, gControl* job)
{
    const gControl& g = *job;
    const int n = g.get_natom();
    std::ostringstream out;
    out << "Job_Name: " << g.get_job_name() << '\n';
    out << "Gauss_Job: " << g.get_gauss_job_file() << '\n';
    out << "Number_Atoms: " << n << '\n';
    out << "Atom_Data: atom_symbol type, atomic_number coords\n";
    for (int i = 0; i < n; ++i)
        out << textfile::pad_left(g.get_atom_name(i), 3) << textfile::integer(g.get_atom_type(i), 4)
            << textfile::integer(g.get_atomnum(i), 4) << textfile::fixed(g.get_atom_x(i), 10, 4)
            << textfile::fixed(g.get_atom_y(i), 10, 4) << textfile::fixed(g.get_atom_z(i), 10, 4)
            << '\n';
    std::ostringstream bonds;
    int nb = 0;
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < gControl::NSLOT; ++s) {
            int ia, ib, order;
            g.get_bond_information(i, s, ia, ib, order);
            if (ib > i + 1 && ib <= n) {
                bonds << textfile::integer(ia, 5) << textfile::integer(ib, 5)
                      << textfile::integer(order, 5) << '\n';
                ++nb;
            }
        }
    out << "Number_Bonds: " << nb << '\n';
    out << "Bond_Data: first_atom  second_atom  bond_order\n";
    out << bonds.str();
    const int nc = g.get_nconformer();
    out << "Number_Conformers: " << nc << '\n';
    if (nc > 0) {
        out << "Gaussian_Method: " << g.get_qm_method() << '\n';
        out << "Gaussian_BasisSet: " << g.get_qm_basis() << '\n';
        const int m = 3 * n - 6;
        for (int k = 0; k < nc; ++k) {
            out << "Conformer_Number: " << k + 1 << '\n';
            out << "CheckPt: " << g.get_conformer_checkpoint(k) << '\n';
            // Eight decimals: the duplicate test and the populations work on
            // differences far below a ten-thousandth of a hartree.
            out << "MM_energy: " << textfile::fixed_plain(g.get_mm_energy(k), 8) << '\n';
            out << "QM_energy: " << textfile::fixed_plain(g.get_qm_energy(k), 8) << '\n';
            for (std::size_t t = 0; t < std::size(kThermo); ++t)
                out << left(kThermo[t].label, 65) << lfixed(thermo_value(g, k, t), 12, 6) << '\n';
            out << "Conformer_Coordinates\n";
            for (int i = 0; i < n; ++i)
                out << lfixed(g.get_conformer_xcoord(k, i), 10, 4)
                    << lfixed(g.get_conformer_ycoord(k, i), 10, 4)
                    << lfixed(g.get_conformer_zcoord(k, i), 10, 4) << '\n';
            out << "Gaussian IR and VCD Data: (8 per line)\n";
            auto modes = [&](int from, int count) {
                auto row = [&](const char* label, double (gControl::*get)(int, int) const) {
                    out << label;
                    for (int j = from; j < from + count; ++j)
                        out << lfixed((g.*get)(k, j), 10, 4);
                    out << '\n';
                };
                row("Freq:     ", &gControl::get_conformer_frequency);
                row("Ir_inten: ", &gControl::get_conformer_ir_intensity);
                row(count >= 5 && count <= 7 ? "Rot_str: " : "Rot_str:  ",
                    &gControl::get_conformer_rot_strength);
            };
            if (m > 0) {
                for (int grp = 0; grp < m / 8; ++grp)
                    modes(8 * grp, 8);
                if (m % 8 != 0)
                    modes(8 * (m / 8), m % 8);
            }
            out << "NMR Data:\n";
            for (int i = 0; i < n; ++i)
                out << lfixed(g.get_conformer_nmrShift(k, i), 10, 4) << '\n';
        }
    }
    return hub.save_new_text(path, out.str());
}

bool qmfiles::read_gaussjob(Finfo& hub, const std::string& path, gControl* job)
{
    QString why;
    std::unique_ptr<std::istream> in = textfile::open(path, false, &why);
    if (!in) {
        textfile::read_error(path, why);
        return false;
    }
    // Read into a copy: a file that is refused leaves the job as it was.
    gControl read(job->atom);
    try {
        parse(*in, read);
    } catch (const Malformed& bad) {
        textfile::read_error(path, bad.why);
        return false;
    }
    *job = read;
    if (job->get_nconformer() > 0)
        job->read_structure(0);
    return true;
}
