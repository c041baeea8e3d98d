#pragma once
// The readers and writers of quantum-chemistry files: the inputs and results
// of Gaussian, MOPAC, GAMESS, NWChem, TurboMole and ADF, Gaussian cubes and
// checkpoints, the program's own vibration files and the Gaussian control
// file of a batch job.
//
// The readers follow the contract of the file hub's readers (formats/files.h):
// they append to the context's store, return whether they read the structure
// asked for (n from 1), say what is wrong with bad input through the prompt
// interface, and a read that fails leaves the store, the restraints, the unit
// cell and the orbital and vibration stores as they were (ReadTransaction).
// A hub converts to the context of its own stores.

#include "formats/readcontext.h"

#include <QString>

#include <string>

class Atom;
class Finfo;
class gControl;

namespace qmfiles {

// Enters the readers of this folder into the hub's table of file kinds, so
// that Finfo::readfile reads these kinds.
void register_file_kinds(Finfo& hub);

// ---- results and inputs read as structures
bool read_gausjob(const ReadContext& ctx, const std::string& path, int n);
bool read_gauslog(const ReadContext& ctx, const std::string& path, int n);
bool read_gausfchk(const ReadContext& ctx, const std::string& path, int n);
bool read_gauss_cube(const ReadContext& ctx, const std::string& path);
bool read_mopac(const ReadContext& ctx, const std::string& path, int n);
bool read_arcfile(const ReadContext& ctx, const std::string& path, int n);
bool read_auxfile(const ReadContext& ctx, const std::string& path, int n);
bool read_mopac_log(const ReadContext& ctx, const std::string& path, int n);
bool read_gamess_input(const ReadContext& ctx, const std::string& path);
bool read_gamess(const ReadContext& ctx, const std::string& path, int n);
bool read_nwchem_input(const ReadContext& ctx, const std::string& path);
bool read_nwchem_output(const ReadContext& ctx, const std::string& path, int n);
bool read_turbomole(const ReadContext& ctx, const std::string& path, int n);
bool read_vib(const ReadContext& ctx, const std::string& path);
bool read_tm_vib(const ReadContext& ctx, const std::string& path);
bool read_adf(const ReadContext& ctx, const std::string& path, int n);

// ---- the Gaussian control file of a batch job: written whole (replacing
// the file); read into the job only when the whole file reads.
bool read_gaussjob(Finfo& hub, const std::string& path, gControl* job);
bool write_gaussjob(Finfo& hub, const std::string& path, gControl* job);
// One conformer's Gaussian output into record iconf (from 0) of a batch store.
void read_gausslog_batch(Finfo& hub, const std::string& path, gControl* store, int iconf);

// ---- inputs written from a store with the hub's settings and append switch.
// Lone pairs are never written and the store is left as it is; a structure
// that no z-matrix reaches is not written.
bool write_gauss(Finfo& hub, const std::string& path, Atom* store);
// Appends the Gaussian z-matrix block of the structure to the file.
bool gaus_zmat(Finfo& hub, const std::string& path, Atom* store);
bool write_mopac(Finfo& hub, const std::string& path, Atom* store, const std::string& key1,
                 const std::string& key2, const std::string& title, bool cartesian);
bool write_gamess(Finfo& hub, const std::string& path, Atom* store, const QString& control,
                  const QString& system, const QString& basis, const QString& guess,
                  const QString& solvent, const QString& other, const QString& title);
// memoryMb > 0 writes a "memory total ... mb" line: NWChem's own default is
// too small for DFT jobs of a few dozen atoms.
bool write_nwchem(Finfo& hub, const std::string& path, Atom* store, const QString& task,
                  const QString& basis, int method, int charge, int mult, int memoryMb = 0);
// The memory (MB) an NWChem job of `atoms` atoms is given by default:
// 500 MB and 50 MB per atom, in steps of 100 MB.
int nwchem_default_memory(int atoms);

}  // namespace qmfiles
