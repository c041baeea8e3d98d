#pragma once
// The points of a MOPAC reaction path (IRC) or dynamic reaction path (DRC)
// from the run's AUX file: the atoms, their coordinates at every point and
// each point's potential energy, with evenly spaced reaction coordinates.

#include <QString>

#include <string>
#include <vector>

struct MopacPath {
    int natom = 0;
    std::vector<std::string> symbols;
    std::vector<double> atomX, atomY, atomZ;  // the atom list's coordinates (A)
    // natom coordinates per point, point after point (A).
    std::vector<double> x, y, z;
    std::vector<double> energy;   // kcal/mol, as the file gives them
    std::vector<double> rxcoord;  // i / N
    int npoints() const { return static_cast<int>(energy.size()); }
};

// Reads the AUX file of an IRC (`irc` true) or DRC run. Every point block
// takes the coordinates that follow its bracketed header; a block without
// an energy is dropped whole. The atoms are those of "ATOM_X_OPT", or else
// of "ATOM_X". In an IRC file a run numbered from 0 is the path in file
// order; runs that begin at 1 are two branches, the first reversed and the
// second appended without its first point. False, with the reason in *why,
// when the file cannot be read, a number does not convert or the atoms are
// incomplete.
bool read_mopac_path(const std::string& path, bool irc, MopacPath& out, QString* why);
