// Placeholder bodies of the readers and writers that other subsystems add to
// the file hub (SMILES, Tinker, LAMMPS, ChemDraw, the quantum-chemistry
// files, CIF and Gaussian control files). Each subsystem replaces its own
// entries here with the real reader when it lands.
#include "formats/files.h"

#include "formats/textfile.h"
#include "model/prompt.h"

void Finfo::not_available(const char* what)
{
    prompt::information(QStringLiteral("Not Available"),
                        QStringLiteral("%1 cannot be read or written yet.").arg(QLatin1String(what)));
}

// ---- SMILES (placeholder)
bool Finfo::read_smiles(const std::string&, int) { not_available("SMILES"); return false; }
bool Finfo::write_smiles(const std::string&) { not_available("SMILES"); return false; }
// ---- Gaussian (placeholder)
bool Finfo::read_gausjob(const std::string&, int) { not_available("Gaussian input"); return false; }
bool Finfo::read_gauslog(const std::string&, int) { not_available("Gaussian output"); return false; }
bool Finfo::read_gausfchk(const std::string&, int) { not_available("A Gaussian checkpoint file"); return false; }
bool Finfo::read_gauss_cube(const std::string&) { not_available("A Gaussian cube file"); return false; }
// ---- MOPAC (placeholder)
bool Finfo::read_mopac(const std::string&, int) { not_available("MOPAC input"); return false; }
bool Finfo::read_arcfile(const std::string&, int) { not_available("A MOPAC archive"); return false; }
bool Finfo::read_auxfile(const std::string&, int) { not_available("A MOPAC aux file"); return false; }
bool Finfo::read_mopac_log(const std::string&, int) { not_available("MOPAC output"); return false; }
// ---- GAMESS (placeholder)
bool Finfo::read_gamess_input(const std::string&) { not_available("GAMESS input"); return false; }
bool Finfo::read_gamess(const std::string&, int) { not_available("GAMESS output"); return false; }
// ---- NWChem (placeholder)
bool Finfo::read_nwchem_input(const std::string&) { not_available("NWChem input"); return false; }
bool Finfo::read_nwchem_output(const std::string&, int) { not_available("NWChem output"); return false; }
// ---- TURBOMOLE (placeholder)
bool Finfo::read_turbomole(const std::string&, int) { not_available("TURBOMOLE coordinates"); return false; }
bool Finfo::read_tm_vib(const std::string&) { not_available("TURBOMOLE vibrations"); return false; }
// ---- Vibration reports (placeholder)
bool Finfo::read_vib(const std::string&) { not_available("A vibration file"); return false; }
// ---- ADF (placeholder)
bool Finfo::read_adf(const std::string&, int) { not_available("ADF output"); return false; }
// ---- CIF (placeholder)
bool Finfo::read_cif(const std::string&, int) { not_available("CIF"); return false; }
// ---- Gaussian control files (placeholder)
bool Finfo::read_gaussjob(const std::string&, gControl*) { not_available("A Gaussian control file"); return false; }
