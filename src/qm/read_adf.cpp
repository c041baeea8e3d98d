// ADF output: the Cartesian coordinates of one "Coordinates (Cartesian)" table.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

namespace {

bool read_adf_body(const ReadContext& ctx, const std::string& path, int isel)
{
    const QString title = QStringLiteral("Read ADF Output");
    auto in = qmread::open(path);
    if (!in) {
        prompt::information(title, QStringLiteral("Error opening ADF Output File: ") +
                                       QString::fromStdString(path));
        return false;
    }
    const int ibotptr = ctx.atom->get_natom();
    std::string line;
    int found = 0;
    const int want = std::max(isel, 1);
    while (found < want && qmread::line(*in, line))
        if (qmread::contains(line, "Coordinates (Cartesian)"))
            ++found;
    if (found == 0) {
        prompt::information(title, QStringLiteral("No structure found in ADF file ") +
                                       QString::fromStdString(path));
        return false;
    }
    if (found == want) {
        for (int k = 0; k < 5; ++k)
            qmread::line(*in, line);
        bool closed = false;  // the table ends before the file does
        while (qmread::line(*in, line)) {
            const auto f = qmread::fields(line);
            if (f.size() != 11) {
                closed = true;
                break;
            }
            const std::string label = f[1];
            const std::string symbol = label.substr(0, label.find('.'));
            qmread::add_atom(*ctx.atom, symbol, qmread::number(f[5]), qmread::number(f[6]),
                             qmread::number(f[7]));
        }
        if (!closed) {
            records::Problems problems;
            return problems.fail(path, qmread::cut_short(*in, QStringLiteral("the coordinates")));
        }
    }
    in.reset();
    if (ctx.atom->get_natom() > ibotptr)
        ctx.atom->mopaco(ibotptr, ctx.atom->get_natom());
    ctx.atom->centerMolecule();
    return ctx.atom->get_natom() > ibotptr;
}

}  // namespace

bool qmfiles::read_adf(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_adf_body(ctx, path, n); });
}
