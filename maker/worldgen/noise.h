// Integer hashing, a small random generator and value noise. Everything is
// integer arithmetic so that the world comes out the same on every machine.
#pragma once

#include <cstdint>

namespace varnholt::worldgen {

// The splitmix64 finaliser: a good 64-bit mix of its argument.
std::uint64_t Mix(std::uint64_t z);

// splitmix64 as a sequence generator.
struct Rng {
  std::uint64_t state;
  std::uint64_t Next();
  // A number from 0 to bound - 1 (bound > 0).
  int Below(int bound);
};

// Smooth value noise, 0 to 4095, over a lattice of the given spacing in
// cells. Coordinates must be 0 or more.
int ValueNoise(int x, int y, int spacing, std::uint32_t salt);

// Octaves of value noise from the coarse spacing down to 4 cells, each half
// the spacing and half the weight of the one before; 0 to 4095.
int FractalNoise(int x, int y, int coarse_spacing, std::uint32_t salt);

}  // namespace varnholt::worldgen
