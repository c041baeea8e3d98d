#pragma once
// Angle-bending parameter tables: for each triple of atom types a force
// constant and up to three natural angles (degrees), in twelve sub-tables:
// general angles, angles in three-, four- and five-membered rings, the MMFF94
// angle types that depend on the bond types of the two bonds, and angles at pi
// atoms. Keys are nine-character parameter keys (params/keys.h), compared as
// exact text and never reordered.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "params/keyindex.h"
#include "params/tables.h"

#include "model/zinta.h"

struct ParamImageTables;

class Angle_k {
public:
    struct AngleRow {
        std::string key;
        double con = 0.0;
        tripleF ang{0.0, 0.0, 0.0};  // a1, a2, a3
    };
    // The rows of one sub-table: held in memory, or read in place from a
    // parameter image (records of kRecordBytes bytes: the key, up to
    // kRecordKey characters, padded with zero bytes, its length in one
    // byte, then con, a1, a2, a3 as doubles), with their first-row index
    // made ahead. The first change copies rows read in place into memory.
    class Rows {
    public:
        static constexpr std::size_t kRecordKey = 15;
        static constexpr std::size_t kRecordNumbers = 16;  // where con, a1, a2, a3 start
        static constexpr std::size_t kRecordBytes = kRecordNumbers + 4 * 8;
        // Lays one row out as a record (key.size() <= kRecordKey).
        static void write_record(char (&r)[kRecordBytes], const std::string& key, double con,
                                 const tripleF& a)
        {
            std::memset(r, 0, sizeof r);
            std::memcpy(r, key.data(), key.size());
            r[kRecordKey] = static_cast<char>(key.size());
            const double v[4] = {con, a.ia, a.ib, a.ic};
            std::memcpy(r + kRecordNumbers, v, sizeof v);
        }

        Rows() = default;
        Rows(const Rows&) = default;
        Rows& operator=(const Rows&) = default;
        // Rows moved from are left empty, never viewing bytes they no
        // longer keep.
        Rows(Rows&& o) noexcept { *this = std::move(o); }
        Rows& operator=(Rows&& o) noexcept
        {
            if (this != &o) {
                held = std::move(o.held);
                records = o.records;
                count = o.count;
                index = o.index;
                keep = std::move(o.keep);
                o.held.clear();
                o.records = nullptr;
                o.count = 0;
                o.index = partable::FirstRows{};
                o.keep.reset();
            }
            return *this;
        }

        std::size_t size() const { return records ? count : held.size(); }
        bool empty() const { return size() == 0; }
        std::string key(std::size_t i) const
        {
            if (!records)
                return held[i].key;
            const char* r = records + i * kRecordBytes;
            return std::string(r, static_cast<unsigned char>(r[kRecordKey]));
        }
        double con(std::size_t i) const { return records ? number(i, 0) : held[i].con; }
        tripleF ang(std::size_t i) const
        {
            if (!records)
                return held[i].ang;
            return tripleF{number(i, 1), number(i, 2), number(i, 3)};
        }
        // The first row with key k, -1 when none.
        int first(const std::string& k) const;
        // The rows to change (copied into memory first when read in place).
        std::vector<AngleRow>& edit();
        // The index made ahead; nullptr when there is none.
        const partable::FirstRows* first_rows() const { return index.at ? &index : nullptr; }
        // Rows in place: `n` records at `at`, their index, and what keeps
        // the bytes where they are.
        void use_in_place(const char* at, std::size_t n, partable::FirstRows made,
                          std::shared_ptr<const void> keeper);

    private:
        double number(std::size_t i, int k) const
        {
            double v;
            std::memcpy(&v, records + i * kRecordBytes + kRecordNumbers + 8 * k, sizeof v);
            return v;
        }
        std::vector<AngleRow> held;
        const char* records = nullptr;
        std::size_t count = 0;
        partable::FirstRows index;
        std::shared_ptr<const void> keep;
    };
    struct ang_def {
        Rows angle, angle3, angle4, angle5;
        Rows angledel, angledel1, angledel2, angledel31, angledel32, angledel41, angledel42;
        Rows piangle;
        // The twelve sub-tables in this order (that of Sub below).
        template <class D>
        static auto subs(D& d)
        {
            return std::array{&d.angle,      &d.angle3,     &d.angle4,     &d.angle5,
                              &d.angledel,   &d.angledel1,  &d.angledel2,  &d.angledel31,
                              &d.angledel32, &d.angledel41, &d.angledel42, &d.piangle};
        }
    };

    Angle_k() = default;

    // The sub-tables in the order of ang_def.
    enum Sub {
        ANGLE, ANGLE3, ANGLE4, ANGLE5, ANGLEDEL, ANGLEDEL1, ANGLEDEL2, ANGLEDEL31, ANGLEDEL32,
        ANGLEDEL41, ANGLEDEL42, PIANGLE, SUBS
    };
    // The first-row index of live sub-table s made ahead (its rows read in
    // place from an image); nullptr when there is none.
    const partable::FirstRows* first_rows(Sub s) const;

    // Empties every live sub-table; snapshots stay.
    void clear() { live_.clear(); }
    // Room in the live sub-tables for n[k] more rows of sub-table k, in the
    // order of ang_def (angle, angle3, angle4, angle5, angledel, angledel1,
    // angledel2, angledel31, angledel32, angledel41, angledel42, piangle).
    void reserve(const std::size_t (&n)[12]);
    // Changes whenever the live rows do (indexes kept beside them).
    unsigned long stamp() const { return live_.stamp(); }
    void save_parameters(int id);
    void get_parameters(int id);
    // Every field keeps angle .. angle5; MMFF94 alone the seven MMFF94
    // sub-tables; TKF and MM3 the pi angles. A restore empties every live
    // sub-table first.
    // The live rows move into the snapshot, and the live rows are then the
    // snapshot's own, shared rather than copied (the first edit copies).
    void copy_to_tkf() { save_into(tkf_ang_def, false, true); }
    void copy_to_mm3() { save_into(mm3_ang_def, false, true); }
    void copy_to_mmff() { save_into(mmff_ang_def, true, false); }
    void copy_to_oplsaa() { save_into(oplsaa_ang_def, false, false); }
    void copy_to_oplsua() { save_into(oplsua_ang_def, false, false); }
    void copy_from_tkf() { live_.share(tkf_ang_def); }
    void copy_from_mm3() { live_.share(mm3_ang_def); }
    void copy_from_mmff() { live_.share(mmff_ang_def); }
    void copy_from_oplsaa() { live_.share(oplsaa_ang_def); }
    void copy_from_oplsua() { live_.share(oplsua_ang_def); }

    void make_angle_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angle, k, con, a1, a2, a3);
    }
    bool find_angle(const std::string& k) const { return has(live().angle, k); }
    void update_angle(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angle, k, con, a1, a2, a3);
    }
    int get_nang() const { return static_cast<int>(live().angle.size()); }
    std::string get_ktype(int i) const { return live().angle.key(i); }
    double get_con(int i) const { return live().angle.con(i); }
    tripleF get_ang(int i) const { return live().angle.ang(i); }

    void make_angle3_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angle3, k, con, a1, a2, a3);
    }
    bool find_angle3(const std::string& k) const { return has(live().angle3, k); }
    void update_angle3(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angle3, k, con, a1, a2, a3);
    }
    int get_nang3() const { return static_cast<int>(live().angle3.size()); }
    std::string get_ktype3(int i) const { return live().angle3.key(i); }
    double get_con3(int i) const { return live().angle3.con(i); }
    tripleF get_ang3(int i) const { return live().angle3.ang(i); }

    void make_angle4_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angle4, k, con, a1, a2, a3);
    }
    bool find_angle4(const std::string& k) const { return has(live().angle4, k); }
    void update_angle4(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angle4, k, con, a1, a2, a3);
    }
    int get_nang4() const { return static_cast<int>(live().angle4.size()); }
    std::string get_ktype4(int i) const { return live().angle4.key(i); }
    double get_con4(int i) const { return live().angle4.con(i); }
    tripleF get_ang4(int i) const { return live().angle4.ang(i); }

    void make_angle5_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angle5, k, con, a1, a2, a3);
    }
    bool find_angle5(const std::string& k) const { return has(live().angle5, k); }
    void update_angle5(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angle5, k, con, a1, a2, a3);
    }
    int get_nang5() const { return static_cast<int>(live().angle5.size()); }
    std::string get_ktype5(int i) const { return live().angle5.key(i); }
    double get_con5(int i) const { return live().angle5.con(i); }
    tripleF get_ang5(int i) const { return live().angle5.ang(i); }

    void make_angledel_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel, k, con, a1, a2, a3);
    }
    bool find_angledel(const std::string& k) const { return has(live().angledel, k); }
    void update_angledel(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel, k, con, a1, a2, a3);
    }

    void make_angledel1_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel1, k, con, a1, a2, a3);
    }
    bool find_angledel1(const std::string& k) const { return has(live().angledel1, k); }
    void update_angledel1(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel1, k, con, a1, a2, a3);
    }
    int get_ndel1() const { return static_cast<int>(live().angledel1.size()); }
    std::string get_kdel1(int i) const { return live().angledel1.key(i); }
    double get_condel1(int i) const { return live().angledel1.con(i); }
    tripleF get_angledel1(int i) const { return live().angledel1.ang(i); }

    void make_angledel2_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel2, k, con, a1, a2, a3);
    }
    bool find_angledel2(const std::string& k) const { return has(live().angledel2, k); }
    void update_angledel2(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel2, k, con, a1, a2, a3);
    }
    int get_ndel2() const { return static_cast<int>(live().angledel2.size()); }
    std::string get_kdel2(int i) const { return live().angledel2.key(i); }
    double get_condel2(int i) const { return live().angledel2.con(i); }
    tripleF get_angledel2(int i) const { return live().angledel2.ang(i); }

    void make_angledel31_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel31, k, con, a1, a2, a3);
    }
    bool find_angledel31(const std::string& k) const { return has(live().angledel31, k); }
    void update_angledel31(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel31, k, con, a1, a2, a3);
    }
    int get_ndel31() const { return static_cast<int>(live().angledel31.size()); }
    std::string get_kdel31(int i) const { return live().angledel31.key(i); }
    double get_condel31(int i) const { return live().angledel31.con(i); }
    tripleF get_angledel31(int i) const { return live().angledel31.ang(i); }

    void make_angledel32_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel32, k, con, a1, a2, a3);
    }
    bool find_angledel32(const std::string& k) const { return has(live().angledel32, k); }
    void update_angledel32(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel32, k, con, a1, a2, a3);
    }
    int get_ndel32() const { return static_cast<int>(live().angledel32.size()); }
    std::string get_kdel32(int i) const { return live().angledel32.key(i); }
    double get_condel32(int i) const { return live().angledel32.con(i); }
    tripleF get_angledel32(int i) const { return live().angledel32.ang(i); }

    void make_angledel41_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel41, k, con, a1, a2, a3);
    }
    bool find_angledel41(const std::string& k) const { return has(live().angledel41, k); }
    void update_angledel41(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel41, k, con, a1, a2, a3);
    }
    int get_ndel41() const { return static_cast<int>(live().angledel41.size()); }
    std::string get_kdel41(int i) const { return live().angledel41.key(i); }
    double get_condel41(int i) const { return live().angledel41.con(i); }
    tripleF get_angledel41(int i) const { return live().angledel41.ang(i); }

    void make_angledel42_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().angledel42, k, con, a1, a2, a3);
    }
    bool find_angledel42(const std::string& k) const { return has(live().angledel42, k); }
    void update_angledel42(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().angledel42, k, con, a1, a2, a3);
    }
    int get_ndel42() const { return static_cast<int>(live().angledel42.size()); }
    std::string get_kdel42(int i) const { return live().angledel42.key(i); }
    double get_condel42(int i) const { return live().angledel42.con(i); }
    tripleF get_angledel42(int i) const { return live().angledel42.ang(i); }

    void make_piangle_constant(const std::string& k, double con, double a1, double a2, double a3)
    {
        append(edit().piangle, k, con, a1, a2, a3);
    }
    bool find_piangle(const std::string& k) const { return has(live().piangle, k); }
    void update_piangle(const std::string& k, double con, double a1, double a2, double a3)
    {
        update(edit().piangle, k, con, a1, a2, a3);
    }
    int get_npiang() const { return static_cast<int>(live().piangle.size()); }
    std::string get_kpa(int i) const { return live().piangle.key(i); }
    double get_pacon(int i) const { return live().piangle.con(i); }
    tripleF get_panat(int i) const { return live().piangle.ang(i); }

private:
    friend struct ParamImageTables;  // params/tableimage.cpp
    static void append(Rows& rows, const std::string& k, double con, double a1, double a2,
                       double a3);
    static bool has(const Rows& rows, const std::string& k);
    static void update(Rows& rows, const std::string& k, double con, double a1, double a2,
                       double a3);
    void save_into(std::shared_ptr<const ang_def>& d, bool mmff_types, bool pi);

    partable::Live<ang_def> live_;
    const ang_def& live() const { return live_.get(); }
    ang_def& edit() { return live_.edit(); }
    std::shared_ptr<const ang_def> tkf_ang_def = std::make_shared<const ang_def>(),
                                   mm3_ang_def = std::make_shared<const ang_def>(),
                                   mmff_ang_def = std::make_shared<const ang_def>(),
                                   oplsaa_ang_def = std::make_shared<const ang_def>(),
                                   oplsua_ang_def = std::make_shared<const ang_def>();
};
