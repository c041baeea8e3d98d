#pragma once
// The parameter tables' first-row index, under the name the set-ups use.

#include "params/keyindex.h"

namespace terms {
using KeyIndex = partable::KeyIndex;
}  // namespace terms
