/*
 * Makes repeatable noise from a 64-bit hash. Lattice points are hashed to values, ValueNoise
 * blends the four round a position, and FractalNoise averages several spacings. The only state is
 * the one a caller keeps in its Rng, so noise calls can come in any order.
 */
#include "maker/worldgen/noise.h"

namespace varnholt::worldgen {

namespace {

constexpr std::uint64_t kSeed = 0x5641524E484F4C54ULL;  // the world's one seed

int LatticeValue(int ix, int iy, std::uint32_t salt) {
  const std::uint64_t key = kSeed ^
                            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) ^
                            static_cast<std::uint64_t>(static_cast<std::uint32_t>(iy)) ^
                            (static_cast<std::uint64_t>(salt) * 0x9E3779B97F4A7C15ULL);
  return static_cast<int>(Mix(key) >> 52);  // 0 .. 4095
}

// Smoothstep of t / span, scaled to 0 .. 4096.
std::int64_t Fade(std::int64_t t, std::int64_t span) {
  // Multiplies before dividing to keep the fraction: t = 2 of span 4 gives 4 * 8 * 4096 / 64 =
  // 2048, half way.
  return t * t * (3 * span - 2 * t) * 4096 / (span * span * span);
}

std::int64_t Lerp(std::int64_t a, std::int64_t b, std::int64_t w) { return a + (b - a) * w / 4096; }

}  // namespace

std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t Rng::Next() {
  state += 0x9E3779B97F4A7C15ULL;
  return Mix(state);
}

int Rng::Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

int ValueNoise(int x, int y, int spacing, std::uint32_t salt) {
  const int ix = x / spacing;
  const int iy = y / spacing;
  const std::int64_t wx = Fade(x % spacing, spacing);
  const std::int64_t wy = Fade(y % spacing, spacing);
  const std::int64_t top = Lerp(LatticeValue(ix, iy, salt), LatticeValue(ix + 1, iy, salt), wx);
  const std::int64_t bottom =
      Lerp(LatticeValue(ix, iy + 1, salt), LatticeValue(ix + 1, iy + 1, salt), wx);
  return static_cast<int>(Lerp(top, bottom, wy));
}

int FractalNoise(int x, int y, int coarse_spacing, std::uint32_t salt) {
  std::int64_t sum = 0;
  std::int64_t weights = 0;
  std::int64_t weight = 64;
  // From 16 the spacings are 16, 8 and 4 with weights 64, 32 and 16. A start below 4 would leave
  // weights at 0 for the division.
  for (int spacing = coarse_spacing; spacing >= 4; spacing /= 2) {
    sum += weight * ValueNoise(x, y, spacing, salt);
    weights += weight;
    weight /= 2;
    // A new salt gives the next octave lattice values of its own.
    ++salt;
  }
  return static_cast<int>(sum / weights);
}

}  // namespace varnholt::worldgen
