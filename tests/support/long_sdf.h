#pragma once
// A long multi-structure SDF text for the tests of the structure picker.

#include <string>

// `n` records cycling through the ethanol, acetone and benzene of
// tests/data/app/three.sdf (9, 10 and 12 atoms), record k titled "mol<k>".
std::string long_sdf(int n);
