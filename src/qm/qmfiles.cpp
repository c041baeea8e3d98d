// The quantum-chemistry kinds of the file hub's table, each with its reader.
#include "qm/qmfiles.h"

#include "formats/files.h"
#include "model/prompt.h"

namespace {

template <bool (*Read)(const ReadContext&, const std::string&)>
bool whole_file(const ReadContext& ctx, const std::string& path, int)
{
    return Read(ctx, path);
}

bool control_file(const ReadContext& ctx, const std::string& path, int)
{
    if (!ctx.gaussJob) {
        prompt::warning(QStringLiteral("Read Error"),
                        QStringLiteral("Files of this kind cannot be read as structures."));
        return false;
    }
    return qmfiles::read_gaussjob(ctx.hub, path, ctx.gaussJob);
}

}  // namespace

void qmfiles::register_file_kinds(Finfo& hub)
{
    hub.set_reader(ftype::MOPAC_INPUT, &read_mopac);
    hub.set_reader(ftype::MOPAC_ARCHIVE, &read_arcfile);
    hub.set_reader(ftype::MOPAC_AUX, &read_auxfile);
    hub.set_reader(ftype::GAUSS_INPUT, &read_gausjob);
    hub.set_reader(ftype::GAUSS_OUTPUT, &read_gauslog);
    hub.set_reader(ftype::GAUSS_FCHK, &read_gausfchk);
    hub.set_reader(ftype::GAMESS_INPUT, &whole_file<&read_gamess_input>);
    hub.set_reader(ftype::GAMESS_OUTPUT, &read_gamess);
    hub.set_reader(ftype::TURBOMOLE, &read_turbomole);
    hub.set_reader(ftype::MOPAC_OUTPUT, &read_mopac_log);
    hub.set_reader(ftype::GAUSS_CONTROL, &control_file);
    hub.set_reader(ftype::VIBRATION, &whole_file<&read_vib>);
    hub.set_reader(ftype::TURBOMOLE_VIB, &whole_file<&read_tm_vib>);
    hub.set_reader(ftype::ADF_OUTPUT, &read_adf);
    hub.set_reader(ftype::GAUSS_CUBE, &whole_file<&read_gauss_cube>);
    hub.set_reader(ftype::NWCHEM_INPUT, &whole_file<&read_nwchem_input>);
    hub.set_reader(ftype::NWCHEM_OUTPUT, &read_nwchem_output);
}
