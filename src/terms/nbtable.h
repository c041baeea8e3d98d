#pragma once
// The printed tables of the nonbonded, hydrogen-bond and coordination-bond
// terms: the log file opened for one table.

#include <fstream>
#include <iomanip>
#include <memory>
#include <string>

namespace nbscan {

// The log file `logname` opened for appending, with an empty line, the table's title
// and its column header written, numbers set to fixed notation with three
// decimals; null when the log cannot be opened (the table routine then
// computes its energy without a table).
inline std::unique_ptr<std::ofstream> open_table(const std::string& logname,
                                                 const std::string& title,
                                                 const std::string& header)
{
    auto out = std::make_unique<std::ofstream>(logname, std::ios::app);
    if (!out->is_open())
        return nullptr;
    *out << "\n" << title << "\n" << header << "\n";
    *out << std::fixed << std::setprecision(3);
    return out;
}

}  // namespace nbscan
