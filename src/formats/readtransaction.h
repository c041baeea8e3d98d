#pragma once
// One structure read as a whole: what a reader may change (the structure
// store with its coordinate bonds, the restraints, the vibration store, the
// unit cell and, once a reader asks, the orbital store) is kept when the read
// starts, and put back when it fails. The panel values of the read
// (Finfo::qmProps) are the hub's to empty. A read that
// succeeds is refused after all when a new atom has no usable coordinates.
//
// Reads nest: only the outermost one keeps and restores, so a reader that
// calls another, or the hub's read pipeline calling a reader, costs one
// copy.

#include "model/atom.h"

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

class Finfo;
class Fixed;
class FreqData;
class OrbData;
class UnitCell;

class ReadTransaction {
public:
    // The side stores a read may be known to leave alone (bits of `leaves`):
    // those are not copied, as the read cannot change them.
    enum Leaves : unsigned { LeavesRestraints = 1u, LeavesModes = 2u, LeavesCell = 4u };

    ReadTransaction(Finfo& hub, const std::string& path, unsigned leaves = 0);
    // A transaction not finished puts the state back.
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Ends the read: a success is kept (after the coordinate check), a
    // failure puts everything back. Gives whether the read stands.
    bool finish(bool ok);
    // The coordinate check of finish, ahead of it: for the steps a caller
    // takes on a read structure before it is kept. Gives whether it stands.
    bool check(bool ok);
    // Keeps the orbital store, when it is not kept yet.
    void keep_orbitals();
    bool outermost() const { return outer; }

private:
    void restore();

    Finfo& hub;
    std::string path;
    bool outer = false;
    bool done = false;
    bool checked = false;
    int before = 0;
    std::optional<Atom::Saved> store;
    std::unique_ptr<Fixed> fixed;
    std::unique_ptr<FreqData> vib;
    std::unique_ptr<UnitCell> cell;
    std::unique_ptr<OrbData> orb;
};

// Reports a read that ran out of memory (a file announcing more values
// than can be held) as a read error of the file.
void report_read_exhausted(const std::string& path);
// The same for a structure read whole that there is not memory enough to
// check, type and place.
void report_settle_exhausted(const std::string& path);

// Runs a reader (read() gives whether it read the structure) inside a
// transaction of the hub: its failure leaves the hub's stores as they were.
// A reader that cannot allocate what the file asks for fails with a message.
template <class Read> bool read_in_transaction(Finfo& hub, const std::string& path, Read&& read)
{
    ReadTransaction t(hub, path);
    bool ok = false;
    try {
        ok = read();
    } catch (const std::bad_alloc&) {
        report_read_exhausted(path);
    } catch (const std::length_error&) {
        report_read_exhausted(path);
    }
    return t.finish(ok);
}
