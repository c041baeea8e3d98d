// LAMMPS dump files, read as a structure and frame by frame as a trajectory
// (the data files are written by compute/lammps_data.cpp).
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "perception/nearpairs.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <cmath>

namespace tf = textfile;

namespace {

// ------------------------------------------------------------ dump files

// One frame of a dump: the atoms by id (from 1), with mass when asked.
struct Frame {
    int natom = 0;
    std::vector<double> x, y, z, mass;
    std::vector<int> row;  // per id: its atom line, from 0
};

enum class FrameRead { Ok, End, Empty, Bad };

// Frames counting more atoms than this are checked against the bytes left
// before room is made for them.
constexpr int kCountChecked = 1 << 16;

std::vector<std::string> tokens(const std::string& line)
{
    Tokenizer tok;
    tok.set(line);
    return tok.split();
}

// The fields of an atom line, split as the tokenizer splits (views into
// the line, which must outlive them); the atom lines of large frames are
// split this way for speed.
void split_fields(const std::string& line, std::vector<std::string_view>& out)
{
    out.clear();
    const std::string_view v(line);
    size_t b = 0;
    while (b < v.size()) {
        b = v.find_first_not_of(DEFAULT_DELIMITER, b);
        if (b == std::string_view::npos)
            break;
        size_t e = v.find_first_of(DEFAULT_DELIMITER, b);
        if (e == std::string_view::npos)
            e = v.size();
        out.push_back(v.substr(b, e - b));
        b = e;
    }
}

// A whole field as a number.
template <class T>
bool whole(std::string_view w, T& value)
{
    if (!w.empty() && w[0] == '+')
        w.remove_prefix(1);
    if (w.empty())
        return false;
    T v{};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(w.data(), w.data() + w.size(), v, std::chars_format::general);
    else
        r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            return false;
    value = v;
    return true;
}

// Reads the next frame: three lines, the atom count, lines up to the atoms
// header, then the atom lines. The frame is taken only when it is whole:
// the header names id, x, y and z unscaled (or xu, yu, zu) and, when
// needMass, mass; there are as many atom lines as the count, with every id
// from 1 to the count once. `fourth` keeps the count line.
FrameRead read_frame(records::Lines& lines, bool needMass, Frame& f, std::string& fourth,
                     QString& why)
{
    std::string line, third;
    int got = 0;
    for (int k = 0; k < 4; ++k) {
        if (!lines.next(line))
            break;
        if (k == 2)
            third = line;
        ++got;
    }
    if (got == 0)
        return FrameRead::End;
    if (got < 4) {
        why = QStringLiteral("the file ends in the head of a frame");
        return FrameRead::Bad;
    }
    // The atom count stands under its own item line; a head of other lines
    // gives no count to trust.
    if (tf::trim(third).rfind("ITEM: NUMBER OF ATOMS", 0) != 0) {
        why = records::at_line(lines.number() - 1,
                               QStringLiteral("the frame's third line is not \"ITEM: NUMBER OF ATOMS\""));
        return FrameRead::Bad;
    }
    fourth = line;
    const std::vector<std::string> cw = tokens(line);
    int n = 0;
    if (cw.empty() || !tf::to_int(cw[0], n) || n <= 0)
        return FrameRead::Empty;
    const int countLine = lines.number();
    // Up to the atoms header; the box lines lie between.
    std::vector<std::string> head;
    for (;;) {
        if (!lines.next(line)) {
            why = records::at_line(countLine, QStringLiteral("the frame has no atoms header"));
            return FrameRead::Bad;
        }
        head = tokens(line);
        if (head.size() >= 2 && head[1] == "ATOMS")
            break;
        if (head.size() >= 2 && head[0] == "ITEM" && head[1] == "TIMESTEP") {
            why = records::at_line(lines.number(),
                                   QStringLiteral("the frame before has no atoms header"));
            return FrameRead::Bad;
        }
    }
    const int headerLine = lines.number();
    int cid = -1, cmass = -1, cx = -1, cy = -1, cz = -1;
    bool scaled = false;
    for (size_t k = 2; k < head.size(); ++k) {
        const std::string& c = head[k];
        const int col = static_cast<int>(k) - 2;
        if (c == "id")
            cid = col;
        else if (c == "mass")
            cmass = col;
        else if (c == "x" || c == "xu")
            cx = col;
        else if (c == "y" || c == "yu")
            cy = col;
        else if (c == "z" || c == "zu")
            cz = col;
        else if (c == "xs" || c == "ys" || c == "zs" || c == "xsu" || c == "ysu" || c == "zsu")
            scaled = true;
    }
    if (cx < 0 || cy < 0 || cz < 0) {
        why = records::at_line(headerLine, scaled ? QStringLiteral("the coordinates are scaled; "
                                                                   "only x y z or xu yu zu are read")
                                                  : QStringLiteral("the atoms header names no "
                                                                   "x y z columns"));
        return FrameRead::Bad;
    }
    if (cid < 0 || (needMass && cmass < 0)) {
        why = records::at_line(headerLine, needMass ? QStringLiteral("the atoms header names no "
                                                                     "id and mass columns")
                                                    : QStringLiteral("the atoms header names no "
                                                                     "id column"));
        return FrameRead::Bad;
    }
    const int ncol = std::max({cid, cmass, cx, cy, cz}) + 1;
    // An atom line takes at least two bytes a column (a character and a
    // space or the line's end). A count the rest of the file cannot hold
    // makes no room for its atoms: the frame is read to where it breaks,
    // as any frame, its ids kept apart from the arrays.
    bool fits = true;
    if (n > kCountChecked) {
        const long long left = lines.bytes_left();
        fits = left < 0 || n <= (left + 1) / (2 * static_cast<long long>(ncol));
    }
    const int room = fits ? n : 0;
    f.natom = n;
    f.x.assign(room, 0.0);
    f.y.assign(room, 0.0);
    f.z.assign(room, 0.0);
    f.mass.assign(needMass ? room : 0, 0.0);
    f.row.assign(room, 0);
    std::vector<char> seen(static_cast<size_t>(room), 0);
    std::unordered_set<int> seenApart;
    auto seen_before = [&](int id) {
        if (!fits)
            return !seenApart.insert(id).second;
        const bool was = seen[id - 1] != 0;
        seen[id - 1] = 1;
        return was;
    };
    std::vector<std::string_view> w;
    for (int i = 0; i < n; ++i) {
        if (!lines.next(line)) {
            why = QStringLiteral("the file ends after %1 of the %2 atoms of the frame at line %3")
                      .arg(i)
                      .arg(n)
                      .arg(countLine);
            return FrameRead::Bad;
        }
        split_fields(line, w);
        int id = 0;
        double x = 0, y = 0, z = 0, m = 0;
        if (static_cast<int>(w.size()) < ncol || !whole(w[cid], id) || !whole(w[cx], x) ||
            !whole(w[cy], y) || !whole(w[cz], z) || (needMass && !whole(w[cmass], m))) {
            why = records::at_line(lines.number(), QStringLiteral("\"%1\" is no atom line")
                                                       .arg(QString::fromStdString(tf::trim(line))));
            return FrameRead::Bad;
        }
        if (id < 1 || id > n || seen_before(id)) {
            why = records::at_line(lines.number(),
                                   QStringLiteral("bad index %1 %2 (the ids of a frame of %3 "
                                                  "atoms are 1 to %3, each once)")
                                       .arg(id)
                                       .arg(i)
                                       .arg(n));
            return FrameRead::Bad;
        }
        if (!fits)
            continue;
        f.row[id - 1] = i;
        f.x[id - 1] = x;
        f.y[id - 1] = y;
        f.z[id - 1] = z;
        if (needMass)
            f.mass[id - 1] = m;
    }
    if (!fits) {
        // Only where the input told its size wrong: the rest of the file
        // was too short for the count, yet held it.
        why = records::at_line(countLine, QStringLiteral("the frame counts more atoms than the "
                                                         "file holds"));
        return FrameRead::Bad;
    }
    return FrameRead::Ok;
}

// The element of a mass: the nearest of the element weights and the united
// CH, CH2 and CH3 groups (carbon), within 0.1; 0 when none is that near.
int element_of_mass(double mass)
{
    int best = 0;
    double diff = 0.1;
    for (int z = 1; z <= 103; ++z) {
        const double d = std::fabs(get_element_weight(z) - mass);
        if (d < diff) {
            diff = d;
            best = z;
        }
    }
    for (double group : {14.027, 13.019, 15.035}) {
        const double d = std::fabs(group - mass);
        if (d < diff) {
            diff = d;
            best = 6;
        }
    }
    return best;
}

}  // namespace

// ------------------------------------------------------------ dump files

void quick_bonds(Atom* atom, int start, int finish)
{
    start = std::max(start, 0);
    finish = std::min(finish, atom->get_natom());
    if (finish <= start)
        return;
    // Every slot of the range is emptied, on both atoms of each bond.
    for (int i = start; i < finish; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom->get_iat(i, s);
            if (j >= 0 && (j < start || j >= finish))
                for (int t = 0; t < MAXNEIGHBOURS; ++t)
                    if (atom->get_iat(j, t) == i) {
                        atom->set_iat(j, t, -1);
                        atom->set_bo(j, t, 0);
                    }
            atom->set_iat(i, s, -1);
            atom->set_bo(i, s, 0);
        }
    double rmax = 0.0;
    for (int i = start; i < finish; ++i)
        rmax = std::max(rmax, get_element_radius(atom->get_atomnum(i)));
    // No pair 3 A apart along an axis is ever bonded.
    const double cutoff = std::min(2.0 * rmax + 0.2, 3.0 * std::sqrt(3.0));
    perception::for_near_pairs(*atom, start, finish, cutoff, [&](int i, int j) {
        const double dx = atom->get_x(i) - atom->get_x(j);
        const double dy = atom->get_y(i) - atom->get_y(j);
        const double dz = atom->get_z(i) - atom->get_z(j);
        if (!(std::fabs(dx) < 3.0 && std::fabs(dy) < 3.0 && std::fabs(dz) < 3.0))
            return;
        const double limit = get_element_radius(atom->get_atomnum(i)) +
                             get_element_radius(atom->get_atomnum(j)) + 0.2;
        if (dx * dx + dy * dy + dz * dz < limit * limit && !atom->bond_order(i, j))
            atom->make_bond(i, j, 1);
    });
}

bool Finfo::read_lammp_dump_body(const std::string& path)
{
    auto in = open_input(path);
    if (!in)
        return false;
    records::Problems problems;
    records::Lines lines(*in);
    Frame f;
    std::string fourth;
    QString why;
    switch (read_frame(lines, true, f, fourth, why)) {
    case FrameRead::Ok: break;
    case FrameRead::End:
    case FrameRead::Empty:
        return problems.fail(path, QStringLiteral("the first frame holds no atoms"));
    case FrameRead::Bad: return problems.fail(path, why);
    }
    std::vector<int> element(f.natom);
    for (int k = 0; k < f.natom; ++k) {
        element[k] = element_of_mass(f.mass[k]);
        if (element[k] == 0)
            problems.add(QStringLiteral("atom %1: the mass %2 is that of no element")
                             .arg(k + 1)
                             .arg(f.mass[k]));
    }
    if (!problems.empty()) {
        problems.report(path);
        return false;
    }
    const int offset = atom->get_natom();
    for (int k = 0; k < f.natom; ++k) {
        atom->make_atom(get_element_name(element[k]), f.x[k], f.y[k], f.z[k]);
        atom->set_atomwt(offset + k, f.mass[k]);
    }
    atom->mopaco(offset, atom->get_natom());
    return true;
}

int Finfo::read_lammp_movie(const std::string& path, int mode, QString* message)
{
    auto say = [&](const QString& text) {
        if (message)
            *message = text;
    };
    if (message)
        message->clear();
    switch (mode) {
    case -1: {
        lammps_movie = tf::open(path, false, nullptr);
        lammps_movie_line = 0;
        if (!lammps_movie) {
            say(QStringLiteral("Error opening Lammps movie file"));
            return 0;
        }
        return 1;
    }
    case 0: break;
    case 1:
        lammps_movie.reset();
        return 1;
    default: return 0;
    }
    if (!lammps_movie) {
        say(QStringLiteral("file not open "));
        return 0;
    }
    auto close = [&]() { lammps_movie.reset(); };
    Frame f;
    std::string fourth;
    QString why;
    records::Lines lines(*lammps_movie, lammps_movie_line);
    const FrameRead got = read_frame(lines, false, f, fourth, why);
    lammps_movie_line = lines.number();
    switch (got) {
    case FrameRead::Ok: break;
    case FrameRead::End:
    case FrameRead::Empty:
        say(QStringLiteral("niatom = 0") + QString::fromStdString(fourth));
        close();
        return 0;
    case FrameRead::Bad:
        say(why);
        close();
        return 0;
    }
    const int natom = atom->get_natom();
    if (f.natom > natom) {
        say(QStringLiteral("bad index %1 %2").arg(natom + 1).arg(f.row[natom]));
        close();
        return 0;
    }
    for (int k = 0; k < f.natom; ++k) {
        atom->set_x(k, f.x[k]);
        atom->set_y(k, f.y[k]);
        atom->set_z(k, f.z[k]);
    }
    quick_bonds(atom, 0, natom);
    return 1;
}
