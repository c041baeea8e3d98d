#pragma once
// A structure store with its force-field settings and parameter tables, as the
// main window builds them, for tests.

#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"

#include <memory>

struct StoreFixture {
    std::unique_ptr<ForceField> ff = std::make_unique<ForceField>();
    std::unique_ptr<Parameters> params = std::make_unique<Parameters>(ff.get());
    std::unique_ptr<Atom> atom = std::make_unique<Atom>(params.get(), ff.get());

    StoreFixture() { atom->init(); }
};
