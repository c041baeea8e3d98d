#include "model/ftrim.h"

std::string ftrim(std::string iline)
{
    const std::string::size_type first = iline.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    iline.erase(0, first);
    return iline;
}
