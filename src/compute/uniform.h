#pragma once
// The uniform random numbers of the dynamics and docking runs. Each run (and
// each docking object) owns one generator seeded with its own fixed seed, so a
// run never depends on, or disturbs, random numbers drawn elsewhere in the
// program.

#include <cstdint>
#include <random>

class UniformDraw {
public:
    explicit UniformDraw(std::uint32_t seed = 1u) : gen(seed) {}
    void seed(std::uint32_t s) { gen.seed(s); }
    // u in [0, 1): the generator's 32-bit value over 2^32.
    double next() { return static_cast<double>(gen()) * (1.0 / 4294967296.0); }

private:
    std::mt19937 gen;
};
