#pragma once
// The colours and finishes a POV-Ray scene can name: identifiers of the
// standard include files (colors.inc, textures.inc, metals.inc) and the
// scene's own "Plastic".

#include <string>
#include <vector>

struct POV_Ray_Col {
    std::string color;  // the identifier, written as stored (some end in a blank)
    double r, g, b;
};

struct POV_Ray_Fin {
    std::string type;
};

const std::vector<POV_Ray_Col>& Colors();  // 129 entries
const std::vector<POV_Ray_Fin>& Finish();  // 14 entries

// Index of a colour identifier in Colors(), -1 when it is not there.
int pov_color_index(const std::string& name);
