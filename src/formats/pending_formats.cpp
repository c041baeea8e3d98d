// Placeholder bodies of the readers and writers that other subsystems add to
// the file hub (Tinker, LAMMPS, ChemDraw, the quantum-chemistry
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

// ---- Tinker (placeholder)
bool Finfo::read_tinker(const std::string&, int) { not_available("Tinker XYZ"); return false; }
bool Finfo::write_tinker(const std::string&) { not_available("Tinker XYZ"); return false; }
// ---- LAMMPS (placeholder)
bool Finfo::read_lammp_dump(const std::string&) { not_available("A LAMMPS dump file"); return false; }
// ---- ChemDraw (placeholder)
bool Finfo::read_chemdrawcdx(const std::string&, int) { not_available("ChemDraw CDX"); return false; }
bool Finfo::read_chemdrawcdxml(const std::string&, int) { not_available("ChemDraw CDXML"); return false; }
// ---- CIF (placeholder)
bool Finfo::read_cif(const std::string&, int) { not_available("CIF"); return false; }
// ---- Gaussian control files (placeholder)
bool Finfo::read_gaussjob(const std::string&, gControl*) { not_available("A Gaussian control file"); return false; }
