#pragma once
// File hub (placeholder until the file formats land): only the log and backup
// names that the calculation driver and the term tables use.

#include <string>

class Finfo {
public:
    Finfo() = default;
    std::string get_zntOutname() const { return zntOutname; }
    std::string get_zntBakname() const { return zntBakname; }
    void set_zntOutname(const std::string& s) { zntOutname = s; }
    void set_zntBakname(const std::string& s) { zntBakname = s; }
    // Placeholder: the native writer does not exist yet, so no backup is made.
    void write_backup(const std::string& path) { (void)path; }

private:
    std::string zntOutname;
    std::string zntBakname;
};
