// GAMESS input files: the writer and the reader of the $DATA group.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "qm/qm_input.h"
#include "qm/qmfiles.h"

#include <QString>

#include <cctype>
#include <cmath>
#include <sstream>

namespace tf = textfile;

bool qmfiles::write_gamess(Finfo& hub, const std::string& path, Atom* store, const QString& control,
                           const QString& system, const QString& basis, const QString& guess,
                           const QString& solvent, const QString& other, const QString& title)
{
    const records::Numbering num = records::number_atoms(*store, false);
    std::ostringstream out;
    out << " $CONTRL " << control.toStdString() << " COORD=UNIQUE $END\n";
    if (system.isEmpty())
        out << " $SYSTEM mwords=200  $END\n";
    else
        out << " $SYSTEM " << system.toStdString() << " $END\n";
    out << " $BASIS " << basis.toStdString() << " $END\n";
    if (!guess.isEmpty())
        out << " $GUESS " << guess.toStdString() << " $END\n";
    if (!solvent.isEmpty())
        out << " $PCM " << solvent.toStdString() << " $END\n";
    if (!other.isEmpty())
        out << " $" << other.toStdString() << " $END\n";
    out << " $DATA \n" << title.toStdString() << "\n Cn 1 \n\n";
    for (int i : num.atoms) {
        const int z = store->get_atomnum(i);
        out << get_element_name(z) << ' ' << tf::general6(static_cast<double>(z)) << ' '
            << tf::general6(store->get_x(i)) << ' ' << tf::general6(store->get_y(i)) << ' '
            << tf::general6(store->get_z(i)) << '\n';
    }
    out << "$END \n";
    return hub.save_text(path, out.str());
}

namespace {

// Whether a line holds a group marker ("$DATA", "$END") in any letter case,
// as GAMESS reads its input.
bool has_marker(const std::string& line, const char* marker)
{
    return tf::upper(line).find(marker) != std::string::npos;
}

bool read_gamess_input_body(const ReadContext& ctx, const std::string& path)
{
    auto in
        = qminput::open(path, ctx.hub.is_runtime_file(path), "Error opening gamess input file ");
    if (!in)
        return false;
    const std::vector<std::string> lines = qminput::read_lines(*in);
    const size_t nl = lines.size();
    records::Problems problems;
    size_t k = 0;
    while (k < nl && !has_marker(lines[k], "$DATA"))
        ++k;
    if (k == nl)
        return problems.fail(path, QStringLiteral("the file holds no $DATA group"));
    // Only Cartesian atom lines are read: a z-matrix group is refused.
    for (size_t c = 0; c < k; ++c)
        if (has_marker(lines[c], "COORD=ZMT"))
            return problems.fail(path, QStringLiteral("the $DATA group is a z-matrix "
                                                      "(COORD=ZMT), which is not read; only "
                                                      "Cartesian atom lines are"));
    // A group in any point group but C1 (or CN 1) lists only the
    // symmetry-unique atoms, unless $CONTRL's COORD asks for another form
    // (CART, PRINAXIS: every atom); the atoms symmetry makes of them are not
    // made here, and the read says so.
    std::string coord;
    for (size_t c = 0; c < k; ++c) {
        const std::string up = tf::upper(lines[c]);
        const size_t at = up.find("COORD=");
        if (at != std::string::npos && coord.empty()) {
            const std::vector<std::string> w = qminput::split(up.substr(at + 6));
            coord = w.empty() ? std::string() : w[0];
        }
    }
    QString uniqueOnly;
    if (k + 2 < nl && (coord.empty() || coord == "UNIQUE")) {
        const std::vector<std::string> w = qminput::split(lines[k + 2]);
        const std::string group = w.empty() ? std::string() : tf::upper(w[0]);
        const bool trivial = group == "C1" || (group == "CN" && w.size() > 1 && w[1] == "1");
        if (!group.empty() && !trivial)
            uniqueOnly = QString::fromStdString(tf::trim(lines[k + 2]));
    }
    // The title and the symmetry line, then the empty line that follows the
    // symmetry line of every group but C1.
    k += 3;
    if (k < nl && tf::blank(lines[k]))
        ++k;
    std::vector<int> atnum;
    std::vector<double> x, y, z;
    bool closed = false;
    for (; k < nl; ++k) {
        if (has_marker(lines[k], "$END")) {
            closed = true;
            break;
        }
        const std::vector<std::string> w = qminput::split(lines[k]);
        // Shorter lines inside the group (basis-set lines given with the
        // atoms) are passed over.
        if (w.size() < 5)
            continue;
        double xyz[3], znuc = 0;
        if (!qminput::number(w[2], xyz[0]) || !qminput::number(w[3], xyz[1]) ||
            !qminput::number(w[4], xyz[2]))
            return problems.fail(path, records::at_line(static_cast<int>(k) + 1,
                                                        QStringLiteral("\"%1\" is no atom with x, y and z")
                                                            .arg(QString::fromStdString(tf::trim(lines[k])))));
        // The name when it is an element symbol, else the nuclear charge.
        int an = 0, type = 0;
        double weight = 0;
        std::string sym = w[0];
        sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
        if (sym.size() == 2)
            sym[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(sym[1])));
        if (!get_element_data(sym, an, weight, type) || an < 1 || an > 103) {
            an = 0;
            if (qminput::number(w[1], znuc) && znuc == std::floor(znuc) && znuc >= 1 && znuc <= 103)
                an = static_cast<int>(znuc);
        }
        if (an == 0)
            continue;
        atnum.push_back(an);
        x.push_back(xyz[0]);
        y.push_back(xyz[1]);
        z.push_back(xyz[2]);
    }
    if (!closed)
        return problems.fail(path, QStringLiteral("the $DATA group has no $END line (the file is cut short)"));
    if (atnum.empty())
        return problems.fail(path, QStringLiteral("the $DATA group holds no atom"));
    qminput::append_atoms(*ctx.atom, atnum, x, y, z);
    if (!uniqueOnly.isEmpty()) {
        problems.note(QStringLiteral("the $DATA group lists the symmetry-unique atoms of point "
                                     "group %1 only (COORD=UNIQUE); the atoms symmetry makes "
                                     "of them are not made")
                          .arg(uniqueOnly));
        problems.report(path);
    }
    return true;
}

}  // namespace

bool qmfiles::read_gamess_input(const ReadContext& ctx, const std::string& path)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gamess_input_body(ctx, path); });
}
