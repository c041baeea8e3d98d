#pragma once
// Leading-blank trim of fixed-width text fields (parameter-file names, CIF
// values).

#include <string>

// `iline` without its leading blanks; only the space character counts, tabs
// and trailing blanks stay. Empty or all-blank text gives "".
std::string ftrim(std::string iline);
