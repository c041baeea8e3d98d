#pragma once
// What a reader works on: the hub whose helpers it uses (its input streams,
// the structure counts) and the stores a read may change, the same that the
// reading transaction keeps and puts back (ReadTransaction): the structure
// store, the restraints, the orbital and vibration stores, the unit cell,
// the panel values of the read and the Gaussian job. The side stores may be
// missing (nullptr).

#include <string>

class Atom;
class Finfo;
class Fixed;
class FreqData;
class OrbData;
class UnitCell;
class gControl;
struct QmProperties;

struct ReadContext {
    // The hub's own stores; a reader called with a hub reads into them.
    ReadContext(Finfo& hub);  // NOLINT(google-explicit-constructor)

    Finfo& hub;
    Atom* atom;
    Fixed* fixed;
    OrbData* curOrb;
    FreqData* curVib;
    UnitCell* unitCell;
    QmProperties& qmProps;
    gControl* gaussJob;

    // Called before the orbital store changes: when the read then fails, the
    // orbitals are put back as they were.
    void keep_orbitals() const;
};
