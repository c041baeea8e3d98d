#pragma once
// Hands what the last read of the file hub found for the properties panel
// (energies, dipole, the marks of the data read) to the panel.

struct QmProperties;
class dlgProperties;

void hand_properties(const QmProperties& r, dlgProperties* panel);
