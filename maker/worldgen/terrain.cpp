#include "maker/worldgen/terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>

#include "maker/worldgen/noise.h"

namespace varnholt::worldgen {

namespace {

constexpr int kW = kMapWidth;
constexpr int kH = kMapHeight;
constexpr int kCells = kW * kH;

// The engine's first view is centred on this cell.
constexpr int kStartX = 7;
constexpr int kStartY = 6;

constexpr int kVillages = 11;
constexpr int kRiverArea = 260;       // cells draining into a cell that make it a river
constexpr int kWideRiverArea = 1600;  // ... and a river two cells wide
constexpr int kBeachRise = 160;       // land up to about this above the sea by the coast is sand
constexpr int kPondDepth = 16;        // a hollow this deep holds a lake
constexpr int kTilt = 6;              // height gained per cell away from the water
constexpr int kUnreachable = 1 << 30;

constexpr std::array<int, 4> kDx = {1, 0, -1, 0};
constexpr std::array<int, 4> kDy = {0, 1, 0, -1};

enum class Ground : std::uint8_t { kOcean, kLake, kRiver, kLand };

int Index(int x, int y) { return x + kW * y; }
bool Inside(int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH; }
std::size_t At(int i) { return static_cast<std::size_t>(i); }
int BorderDistance(int x, int y) { return std::min({x, kW - 1 - x, y, kH - 1 - y}); }

int IntSqrt(std::int64_t v) {
  // The floating-point root is only a first guess; the integer steps make
  // the result exact whatever the machine's rounding.
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<int>(r);
}

// Distance in whole cells from (x, y) to the segment from a to b.
int SegmentDistance(int x, int y, Place a, Place b) {
  const std::int64_t vx = b.x - a.x;
  const std::int64_t vy = b.y - a.y;
  const std::int64_t wx = x - a.x;
  const std::int64_t wy = y - a.y;
  const std::int64_t length2 = vx * vx + vy * vy;
  const std::int64_t dot = wx * vx + wy * vy;
  if (length2 == 0 || dot <= 0) return IntSqrt(wx * wx + wy * wy);
  if (dot >= length2) return IntSqrt((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y));
  const std::int64_t cross = wx * vy - wy * vx;
  return IntSqrt(cross * cross / length2);
}

struct Shaper {
  std::vector<int> height = std::vector<int>(kCells);
  int sea_level = 0;
  std::vector<Ground> ground = std::vector<Ground>(kCells, Ground::kLand);
  std::vector<std::uint8_t> tile = std::vector<std::uint8_t>(kCells, kGrass);
  std::vector<bool> road = std::vector<bool>(kCells, false);
  std::vector<int> shore = std::vector<int>(kCells, 0);  // steps to the sea or a lake
  std::vector<Place> villages;

  Ground& GroundAt(int x, int y) { return ground[At(Index(x, y))]; }
  [[nodiscard]] Ground GroundAt(int x, int y) const { return ground[At(Index(x, y))]; }
  std::uint8_t& TileAt(int x, int y) { return tile[At(Index(x, y))]; }
  [[nodiscard]] bool IsWater(int i) const { return ground[At(i)] != Ground::kLand; }
};

// Value at the given per-mille rank of a list (the list is reordered).
int Percentile(std::vector<int> values, int per_mille) {
  const auto rank = values.size() * static_cast<std::size_t>(per_mille) / 1000;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank),
                   values.end());
  return values[rank];
}

// The 4-connected region of cells around seed that satisfy member(i),
// marking them in seen.
std::vector<int> Region(int seed, const std::function<bool(int)>& member, std::vector<bool>& seen) {
  std::vector<int> cells{seed};
  seen[At(seed)] = true;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const int x = cells[k] % kW;
    const int y = cells[k] / kW;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[At(d)];
      const int ny = y + kDy[At(d)];
      if (!Inside(nx, ny)) continue;
      const int n = Index(nx, ny);
      if (seen[At(n)] || !member(n)) continue;
      seen[At(n)] = true;
      cells.push_back(n);
    }
  }
  return cells;
}

// Rolling fractal land, pressed down towards the border of the map so that
// the world is one continent in an open sea, with a few islands; around the
// start position it is shaped into a coast along the top and left edges.
void ShapeHeights(Shaper& w) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int detail = FractalNoise(x, y, 64, 1);
      const int continent = ValueNoise(x, y, 100, 20);
      int h = (detail * 2 + continent) / 3;
      // The coast's distance from the border wanders, for bays and capes.
      const int d = BorderDistance(x, y) + (ValueNoise(x, y, 36, 30) - 2048) / 130;
      const int inward = 26 - std::max(d, -10);
      if (inward > 0) h -= inward * inward * 2;
      const int near = BorderDistance(x, y);
      if (near < 8) h -= (8 - near) * 220;  // and it keeps clear of the border itself
      w.height[At(Index(x, y))] = h;
    }
  }
  w.sea_level = Percentile(w.height, 440);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int& h = w.height[At(Index(x, y))];
      if (BorderDistance(x, y) <= 2) h = std::min(h, w.sea_level - 60);  // open sea all round
    }
  }

  // Islands out in the sea, away from the start and from each other.
  Rng rng{0x15A1D5};
  std::vector<Place> islands;
  for (int attempt = 0; attempt < 400 && islands.size() < 8; ++attempt) {
    const int cx = rng.Below(kW);
    const int cy = rng.Below(kH);
    const int radius = 3 + rng.Below(5);
    const int base = w.height[At(Index(cx, cy))];
    if (BorderDistance(cx, cy) < radius + 4 || (cx < 60 && cy < 45)) continue;
    if (base > w.sea_level - 150) continue;
    const bool crowded = std::any_of(islands.begin(), islands.end(), [&](const Place& o) {
      return (o.x - cx) * (o.x - cx) + (o.y - cy) * (o.y - cy) < 30 * 30;
    });
    if (crowded) continue;
    islands.push_back({cx, cy});
    const int lift = w.sea_level - base + 260;
    for (int y = cy - radius; y <= cy + radius; ++y) {
      for (int x = cx - radius; x <= cx + radius; ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (!Inside(x, y) || d2 > radius * radius) continue;
        w.height[At(Index(x, y))] += (radius * radius - d2) * lift / (radius * radius);
      }
    }
  }

  // The start: sea along the top and left edges, a beach, then rising land.
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int dx = x - kStartX;
      const int dy = y - kStartY;
      const int r = IntSqrt(dx * dx + dy * dy);
      if (r >= 26) continue;
      const int weight = r <= 10 ? 256 : (26 - r) * 256 / 16;
      const int designed =
          w.sea_level + (std::min(x, y) * 2 - 5) * 90 + (ValueNoise(x, y, 7, 41) - 2048) / 6;
      int& h = w.height[At(Index(x, y))];
      h = (h * (256 - weight) + designed * weight) / 256;
    }
  }
}

// Ocean is the water that reaches the border; enclosed water is a lake.
// Specks of land in the sea and puddles on land are smoothed away.
void FindWater(Shaper& w) {
  const auto below = [&w](int i) { return w.height[At(i)] < w.sea_level; };
  std::vector<bool> seen(kCells, false);
  std::vector<std::vector<int>> specks;
  for (int i = 0; i < kCells; ++i) {
    if (seen[At(i)]) continue;
    const bool water = below(i);
    const auto cells = Region(
        i, [&](int n) { return below(n) == water; }, seen);
    if (!water) {
      if (cells.size() < 10) specks.push_back(cells);
      continue;
    }
    const bool touches_border = std::any_of(
        cells.begin(), cells.end(), [](int n) { return BorderDistance(n % kW, n / kW) == 0; });
    const Ground kind =
        touches_border ? Ground::kOcean : (cells.size() < 10 ? Ground::kLand : Ground::kLake);
    for (int n : cells) w.ground[At(n)] = kind;
  }
  // A speck of land sinks into the water around it.
  for (const auto& cells : specks) {
    Ground kind = Ground::kLand;
    for (int n : cells) {
      for (int d = 0; d < 4; ++d) {
        const int nx = n % kW + kDx[At(d)];
        const int ny = n / kW + kDy[At(d)];
        if (Inside(nx, ny) && w.GroundAt(nx, ny) != Ground::kLand) kind = w.GroundAt(nx, ny);
      }
    }
    for (int n : cells) w.ground[At(n)] = kind;
  }
}

// Land rises with its distance from the water, so that it drains towards
// the coasts and the lakes instead of pooling in shallow hollows.
void TiltLand(Shaper& w) {
  std::vector<int> distance(kCells, -1);
  std::vector<int> queue;
  for (int i = 0; i < kCells; ++i) {
    if (!w.IsWater(i)) continue;
    distance[At(i)] = 0;
    queue.push_back(i);
  }
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const int i = queue[k];
    for (int d = 0; d < 4; ++d) {
      const int nx = i % kW + kDx[At(d)];
      const int ny = i / kW + kDy[At(d)];
      if (!Inside(nx, ny) || distance[At(Index(nx, ny))] >= 0) continue;
      distance[At(Index(nx, ny))] = distance[At(i)] + 1;
      queue.push_back(Index(nx, ny));
    }
  }
  for (int i = 0; i < kCells; ++i) w.height[At(i)] += kTilt * distance[At(i)];
}

// Fills every hollow of a height field so that all land drains to the sea:
// a priority flood from the ocean. Each cell's parent is the neighbour that
// its water runs to; order lists the land cells from the coast upwards.
struct Flood {
  std::vector<int> filled = std::vector<int>(kCells, 0);
  std::vector<int> parent = std::vector<int>(kCells, -1);
  std::vector<int> order;
};

Flood PriorityFlood(const Shaper& w, const std::vector<int>& level) {
  constexpr int kOffset = 1 << 20;
  Flood f;
  std::vector<bool> done(kCells, false);
  // Keys (filled level, cell) are unique, so the pop order is fixed.
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> open;
  const auto push = [&open](int value, int i) {
    open.push((static_cast<std::uint64_t>(value + kOffset) << 17) | static_cast<std::uint64_t>(i));
  };
  for (int i = 0; i < kCells; ++i) {
    if (w.ground[At(i)] != Ground::kOcean) continue;
    done[At(i)] = true;
    f.filled[At(i)] = level[At(i)];
    push(level[At(i)], i);
  }
  while (!open.empty()) {
    const int i = static_cast<int>(open.top() & 0x1FFFF);
    open.pop();
    if (w.ground[At(i)] != Ground::kOcean) f.order.push_back(i);
    const int x = i % kW;
    const int y = i / kW;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[At(d)];
      const int ny = y + kDy[At(d)];
      if (!Inside(nx, ny)) continue;
      const int n = Index(nx, ny);
      if (done[At(n)]) continue;
      done[At(n)] = true;
      f.parent[At(n)] = i;
      f.filled[At(n)] = std::max(level[At(n)], f.filled[At(i)]);
      push(f.filled[At(n)], n);
    }
  }
  return f;
}

// Hollows deep enough to hold a pond become lakes, with rounded shores.
void FormLakes(Shaper& w) {
  const Flood f = PriorityFlood(w, w.height);
  std::vector<bool> seen(kCells, false);
  const auto hollow = [&](int n) {
    return w.ground[At(n)] == Ground::kLand && f.filled[At(n)] - w.height[At(n)] >= kPondDepth;
  };
  for (int i = 0; i < kCells; ++i) {
    if (seen[At(i)] || !hollow(i)) continue;
    const auto cells = Region(i, hollow, seen);
    if (cells.size() < 12) continue;
    for (int n : cells) w.ground[At(n)] = Ground::kLake;
  }
  // Land and lake cells follow the majority of their 3 x 3 block.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Ground> next = w.ground;
    for (int y = 1; y < kH - 1; ++y) {
      for (int x = 1; x < kW - 1; ++x) {
        const Ground g = w.GroundAt(x, y);
        if (g != Ground::kLand && g != Ground::kLake) continue;
        int wet = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            wet += w.GroundAt(x + dx, y + dy) == Ground::kLake ? 1 : 0;
          }
        }
        if (wet >= 5) next[At(Index(x, y))] = Ground::kLake;
        if (wet <= 3) next[At(Index(x, y))] = Ground::kLand;
      }
    }
    w.ground = next;
  }
}

// Rivers: count the cells whose water runs through each cell and make water
// of the cells that collect enough of them. The water runs over the heights
// roughened cell by cell, so that it wanders instead of following the
// grid's axes; it crosses the lakes on its way to the sea.
void CarveRivers(Shaper& w) {
  std::vector<int> rough(kCells);
  for (int i = 0; i < kCells; ++i) {
    rough[At(i)] =
        w.height[At(i)] * 4 + static_cast<int>(Mix(static_cast<std::uint64_t>(i) + 77) % 400);
  }
  const Flood f = PriorityFlood(w, rough);
  std::vector<int> drainage(kCells, 0);
  for (auto it = f.order.rbegin(); it != f.order.rend(); ++it) {
    drainage[At(*it)] += 1;
    const int p = f.parent[At(*it)];
    if (w.ground[At(p)] != Ground::kOcean) drainage[At(p)] += drainage[At(*it)];
  }
  for (int i = 0; i < kCells; ++i) {
    if (w.ground[At(i)] != Ground::kLand || drainage[At(i)] < kRiverArea) continue;
    w.ground[At(i)] = Ground::kRiver;
  }
  // Lower reaches run two cells wide: widen towards the lower neighbour.
  for (int i = 0; i < kCells; ++i) {
    if (w.ground[At(i)] != Ground::kRiver || drainage[At(i)] < kWideRiverArea) continue;
    const int x = i % kW;
    const int y = i / kW;
    int best = -1;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[At(d)];
      const int ny = y + kDy[At(d)];
      if (!Inside(nx, ny)) continue;
      const int n = Index(nx, ny);
      if (w.ground[At(n)] != Ground::kLand) continue;
      if (best < 0 || w.height[At(n)] < w.height[At(best)]) best = n;
    }
    if (best >= 0) w.ground[At(best)] = Ground::kRiver;
  }
}

// Tiles from the ground: water, beaches along low coasts, forest in patches
// where the land is moist or high, grass elsewhere.
void ClotheLand(Shaper& w) {
  std::vector<int> wetness(kCells, 0);
  std::vector<int> land_wetness;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int i = Index(x, y);
      if (w.IsWater(i)) {
        w.tile[At(i)] = kWater;
        continue;
      }
      bool by_sea = false;
      for (int dy = -2; dy <= 2 && !by_sea; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          if (Inside(x + dx, y + dy) && w.GroundAt(x + dx, y + dy) == Ground::kOcean) by_sea = true;
        }
      }
      int rise = (FractalNoise(x, y, 32, 90) - 2000) * kBeachRise / 400;
      const int sx = x - kStartX;
      const int sy = y - kStartY;
      if (sx * sx + sy * sy < 20 * 20) rise = 100;  // a narrow strand at the start
      if (by_sea && w.height[At(i)] < w.sea_level + rise) {
        w.tile[At(i)] = kPath;
        continue;
      }
      wetness[At(i)] = FractalNoise(x, y, 24, 60) + (w.height[At(i)] - w.sea_level) / 4;
      // A grove east of the start village.
      const int gx = x - kStartX - 6;
      const int gy = y - kStartY - 2;
      if (gx * gx + gy * gy < 30) wetness[At(i)] += 1200;
      land_wetness.push_back(wetness[At(i)]);
    }
  }
  const int forest_line = Percentile(land_wetness, 640);
  for (int i = 0; i < kCells; ++i) {
    if (w.tile[At(i)] == kGrass && wetness[At(i)] > forest_line) w.tile[At(i)] = kForest;
  }
  // Round the patches off: a cell follows the majority of its 3 x 3 block.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::uint8_t> next = w.tile;
    for (int y = 1; y < kH - 1; ++y) {
      for (int x = 1; x < kW - 1; ++x) {
        const std::uint8_t t = w.TileAt(x, y);
        if (t != kGrass && t != kForest) continue;
        int trees = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) trees += w.TileAt(x + dx, y + dy) == kForest ? 1 : 0;
        }
        if (trees >= 5) next[At(Index(x, y))] = kForest;
        if (trees <= 3) next[At(Index(x, y))] = kGrass;
      }
    }
    w.tile = next;
  }
}

// Land cells that the start reaches on foot, rivers allowed.
std::vector<bool> Mainland(const Shaper& w) {
  std::vector<bool> seen(kCells, false);
  const auto walkable = [&w](int n) {
    return w.ground[At(n)] == Ground::kLand || w.ground[At(n)] == Ground::kRiver;
  };
  Region(Index(kStartX, kStartY), walkable, seen);
  return seen;
}

// Villages spread over the mainland: each new one as far from the others as
// the land allows, on firm dry ground.
void FoundVillages(Shaper& w) {
  const std::vector<bool> mainland = Mainland(w);
  w.villages.push_back({kStartX, kStartY});
  std::vector<bool> site(kCells, false);
  for (int y = 12; y < kH - 12; ++y) {
    for (int x = 12; x < kW - 12; ++x) {
      bool dry = mainland[At(Index(x, y))];
      for (int dy = -7; dy <= 7 && dry; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
          const int n = Index(x + dx, y + dy);
          if (w.ground[At(n)] == Ground::kOcean || w.TileAt(x + dx, y + dy) == kPath) dry = false;
          if (std::abs(dx) <= 3 && std::abs(dy) <= 3 && w.IsWater(n)) dry = false;
        }
      }
      site[At(Index(x, y))] = dry;
    }
  }
  while (static_cast<int>(w.villages.size()) < kVillages) {
    int best = -1;
    std::int64_t best_score = -1;
    for (int i = 0; i < kCells; ++i) {
      if (!site[At(i)]) continue;
      std::int64_t score = -1;
      for (const Place& v : w.villages) {
        const std::int64_t dx = i % kW - v.x;
        const std::int64_t dy = i / kW - v.y;
        const std::int64_t d2 = dx * dx + dy * dy;
        if (score < 0 || d2 < score) score = d2;
      }
      if (score > best_score) {
        best_score = score;
        best = i;
      }
    }
    if (best < 0) break;
    w.villages.push_back({best % kW, best / kW});
  }
  // Each village sits in a clearing: a square of lanes round four orchards.
  for (const Place& v : w.villages) {
    for (int dy = -5; dy <= 5; ++dy) {
      for (int dx = -5; dx <= 5; ++dx) {
        const int x = v.x + dx;
        const int y = v.y + dy;
        if (!Inside(x, y) || w.IsWater(Index(x, y))) continue;
        if (dx * dx + dy * dy <= 26 && w.TileAt(x, y) == kForest) w.TileAt(x, y) = kGrass;
        if (std::abs(dx) > 2 || std::abs(dy) > 2) continue;
        if (dx % 2 == 0 || dy % 2 == 0) {
          w.TileAt(x, y) = kPath;
          w.road[At(Index(x, y))] = true;
        } else {
          w.TileAt(x, y) = kForest;
        }
      }
    }
  }
}

// The cost of stepping onto a cell for a road: roads like open grass, avoid
// forest and steep ground, bridge rivers only where they must, and never
// enter the sea or a lake.
int StepCost(const Shaper& w, int from, int to) {
  const Ground g = w.ground[At(to)];
  if (g == Ground::kOcean || g == Ground::kLake) return kUnreachable;
  int cost = 3;
  if (w.road[At(to)]) {
    cost = 1;
  } else if (g == Ground::kRiver) {
    cost = 80;
  } else if (w.tile[At(to)] == kForest) {
    cost = 14;
  } else if (w.tile[At(to)] == kPath) {
    cost = 10;
  }
  const int x = to % kW;
  const int y = to / kW;
  cost += std::max(0, 3 - w.shore[At(to)]) * 6;  // keep off the shore
  // Rough ground, in broad winding bands: the roads follow the easy ground
  // between them.
  const int rough = std::abs(FractalNoise(x, y, 32, 80) - 2048) >> 4;
  cost += rough * rough / 256;
  cost += static_cast<int>(Mix(static_cast<std::uint64_t>(to) + 991) % 3);
  return cost + std::abs(w.height[At(to)] - w.height[At(from)]) / 8;
}

// A road leg keeps near the straight line between its ends.
struct Corridor {
  bool on = false;
  Place a{};
  Place b{};
};

// Cheapest route from one cell to another (Dijkstra on the 4-neighbour
// grid); returns the cells of the route, empty when there is none.
std::vector<int> Route(const Shaper& w, int from, int to, int* total,
                       const Corridor& corridor = {}) {
  std::vector<int> cost(kCells, kUnreachable);
  std::vector<int> back(kCells, -1);
  using Entry = std::pair<int, int>;  // (cost, cell): unique, so the order is fixed
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  cost[At(from)] = 0;
  open.push({0, from});
  while (!open.empty()) {
    const auto [c, i] = open.top();
    open.pop();
    if (c != cost[At(i)]) continue;
    if (i == to) break;
    const int x = i % kW;
    const int y = i / kW;
    for (int d = 0; d < 4; ++d) {
      const int nx = x + kDx[At(d)];
      const int ny = y + kDy[At(d)];
      if (!Inside(nx, ny) || BorderDistance(nx, ny) == 0) continue;
      const int n = Index(nx, ny);
      int step = StepCost(w, i, n);
      if (corridor.on && step < kUnreachable) {
        step += std::max(0, SegmentDistance(nx, ny, corridor.a, corridor.b) - 1) * 3;
      }
      if (step >= kUnreachable || c + step >= cost[At(n)]) continue;
      cost[At(n)] = c + step;
      back[At(n)] = i;
      open.push({c + step, n});
    }
  }
  if (total != nullptr) *total = cost[At(to)];
  if (cost[At(to)] >= kUnreachable) return {};
  std::vector<int> cells;
  for (int i = to; i >= 0; i = back[At(i)]) cells.push_back(i);
  return cells;
}

void LayRoad(Shaper& w, const std::vector<int>& cells) {
  for (int i : cells) {
    w.road[At(i)] = true;
    w.tile[At(i)] = kPath;  // over a river this is the bridge
  }
}

// A road from village a to village b along a gentle arc with a little
// wobble: waypoints about every ten cells, pushed off the straight line to
// one side (most in the middle), each leg drawn close to its own straight
// line, so that the road runs in even steps instead of the grid's long
// straight runs and sharp corners.
void LayArcRoad(Shaper& w, Place a, Place b, std::uint64_t salt) {
  const int dx = b.x - a.x;
  const int dy = b.y - a.y;
  const int length = std::max(1, IntSqrt(dx * dx + dy * dy));
  Rng rng{Mix(salt)};
  int bend = (length / 8 + rng.Below(length / 8 + 1)) * (rng.Below(2) == 0 ? 1 : -1);
  // Bend inland rather than out over the water.
  const auto inland = [&](int off) {
    const int x = (a.x + b.x) / 2 - dy * off / length;
    const int y = (a.y + b.y) / 2 + dx * off / length;
    return Inside(x, y) ? w.shore[At(Index(x, y))] : -1;
  };
  if (inland(bend) < 4 && inland(-bend) > inland(bend)) bend = -bend;
  const int legs = std::max(2, length / 10);
  std::vector<Place> points{a};
  for (int k = 1; k < legs; ++k) {
    const int mx = a.x + dx * k / legs;
    const int my = a.y + dy * k / legs;
    const int wobble = rng.Below(5) - 2;
    for (int off = bend * 4 * k * (legs - k) / (legs * legs) + wobble;; off /= 2) {
      const Place p{mx - dy * off / length, my + dx * off / length};
      if (Inside(p.x, p.y) && BorderDistance(p.x, p.y) > 0 && !w.IsWater(Index(p.x, p.y))) {
        points.push_back(p);
        break;
      }
      if (off == 0) break;
    }
  }
  points.push_back(b);
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    const Corridor corridor{true, points[k], points[k + 1]};
    LayRoad(w, Route(w, Index(points[k].x, points[k].y), Index(points[k + 1].x, points[k + 1].y),
                     nullptr, corridor));
  }
}

// Steps from every cell to the nearest sea or lake cell.
void MeasureShore(Shaper& w) {
  std::vector<int> queue;
  for (int i = 0; i < kCells; ++i) {
    const bool open_water = w.ground[At(i)] == Ground::kOcean || w.ground[At(i)] == Ground::kLake;
    w.shore[At(i)] = open_water ? 0 : kUnreachable;
    if (open_water) queue.push_back(i);
  }
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const int i = queue[k];
    for (int d = 0; d < 4; ++d) {
      const int nx = i % kW + kDx[At(d)];
      const int ny = i / kW + kDy[At(d)];
      if (!Inside(nx, ny) || w.shore[At(Index(nx, ny))] != kUnreachable) continue;
      w.shore[At(Index(nx, ny))] = w.shore[At(i)] + 1;
      queue.push_back(Index(nx, ny));
    }
  }
}

// Roads: a spanning tree over the villages by road cost (Prim, from the
// start village), then loops where the way round through the tree is far
// longer than a direct road. They are laid in the order found, so that
// later roads can join earlier ones.
void BuildRoads(Shaper& w) {
  const int n = static_cast<int>(w.villages.size());
  std::vector<std::vector<int>> cost(At(n), std::vector<int>(At(n), kUnreachable));
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      int c = kUnreachable;
      Route(w, Index(w.villages[At(a)].x, w.villages[At(a)].y),
            Index(w.villages[At(b)].x, w.villages[At(b)].y), &c);
      cost[At(a)][At(b)] = c;
      cost[At(b)][At(a)] = c;
    }
  }
  std::vector<bool> joined(At(n), false);
  joined[0] = true;
  std::vector<std::pair<int, int>> links;
  for (int round = 1; round < n; ++round) {
    int best_a = -1;
    int best_b = -1;
    for (int a = 0; a < n; ++a) {
      if (!joined[At(a)]) continue;
      for (int b = 0; b < n; ++b) {
        if (joined[At(b)] || cost[At(a)][At(b)] >= kUnreachable) continue;
        if (best_a < 0 || cost[At(a)][At(b)] < cost[At(best_a)][At(best_b)]) {
          best_a = a;
          best_b = b;
        }
      }
    }
    if (best_a < 0) break;
    joined[At(best_b)] = true;
    links.emplace_back(best_a, best_b);
  }
  // Loops: a pair of villages whose way round through the tree is more than
  // twice their direct road cost gets a road of its own, cheapest first.
  std::vector<std::vector<int>> tree(At(n), std::vector<int>(At(n), kUnreachable));
  const auto measure_tree = [&]() {
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) tree[At(a)][At(b)] = a == b ? 0 : kUnreachable;
    }
    for (const auto& [a, b] : links) {
      tree[At(a)][At(b)] = cost[At(a)][At(b)];
      tree[At(b)][At(a)] = cost[At(a)][At(b)];
    }
    for (int k = 0; k < n; ++k) {
      for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
          if (tree[At(a)][At(k)] >= kUnreachable || tree[At(k)][At(b)] >= kUnreachable) continue;
          tree[At(a)][At(b)] =
              std::min(tree[At(a)][At(b)], tree[At(a)][At(k)] + tree[At(k)][At(b)]);
        }
      }
    }
  };
  for (;;) {
    measure_tree();
    int best_a = -1;
    int best_b = -1;
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        if (cost[At(a)][At(b)] >= kUnreachable || tree[At(a)][At(b)] <= 2 * cost[At(a)][At(b)]) {
          continue;
        }
        if (best_a < 0 || cost[At(a)][At(b)] < cost[At(best_a)][At(best_b)]) {
          best_a = a;
          best_b = b;
        }
      }
    }
    if (best_a < 0) break;
    links.emplace_back(best_a, best_b);
  }
  for (const auto& [a, b] : links) {
    LayArcRoad(w, w.villages[At(a)], w.villages[At(b)],
               static_cast<std::uint64_t>(a) * 16 + static_cast<std::uint64_t>(b));
  }
}

// A jetty of path cells from a shore cell out over the water beside it,
// towards the first open water found from the given direction on.
void LayJetty(Shaper& w, int shore, int length, int first_direction = 0) {
  const int x = shore % kW;
  const int y = shore / kW;
  for (int turn = 0; turn < 4; ++turn) {
    const int d = (first_direction + turn) % 4;
    const int nx = x + kDx[At(d)];
    const int ny = y + kDy[At(d)];
    if (!Inside(nx, ny) || !w.IsWater(Index(nx, ny)) || w.GroundAt(nx, ny) == Ground::kRiver) {
      continue;
    }
    for (int k = 1; k <= length; ++k) {
      const int jx = x + kDx[At(d)] * k;
      const int jy = y + kDy[At(d)] * k;
      if (!Inside(jx, jy) || BorderDistance(jx, jy) == 0 || !w.IsWater(Index(jx, jy))) break;
      w.TileAt(jx, jy) = kPath;
    }
    return;
  }
}

// The start village: a jetty into the bay to the north, and a trail south
// to a cove on the far shore of its cape, with a landing stage.
void BuildStartWays(Shaper& w) {
  int y = kStartY - 2;
  while (y > 1 && !w.IsWater(Index(kStartX, y))) w.TileAt(kStartX, y--) = kPath;
  LayJetty(w, Index(kStartX, y + 1), 2, 3);

  int cove = -1;
  for (int cy = kStartY + 12; cy < kStartY + 60; ++cy) {
    for (int cx = 2; cx < kStartX + 30; ++cx) {
      const int i = Index(cx, cy);
      if (w.IsWater(i) || w.shore[At(i)] != 1 || w.road[At(i)]) continue;
      cove = i;  // the southernmost, then the easternmost
    }
  }
  if (cove < 0) return;
  LayArcRoad(w, {kStartX, kStartY + 1}, {cove % kW, cove / kW}, 0xC0FE);
  LayJetty(w, cove, 2, 1);
}

// Fishing jetties: every lake of some size gets one, on the shore nearest to
// a road, with a trail to it when the road passes further away.
void BuildLakeJetties(Shaper& w) {
  std::vector<int> distance(kCells, kUnreachable);
  std::vector<int> origin(kCells, -1);
  std::vector<int> queue;
  for (int i = 0; i < kCells; ++i) {
    if (!w.road[At(i)]) continue;
    distance[At(i)] = 0;
    origin[At(i)] = i;
    queue.push_back(i);
  }
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const int i = queue[k];
    for (int d = 0; d < 4; ++d) {
      const int nx = i % kW + kDx[At(d)];
      const int ny = i / kW + kDy[At(d)];
      if (!Inside(nx, ny)) continue;
      const int n = Index(nx, ny);
      if (w.IsWater(n) || distance[At(n)] != kUnreachable) continue;
      distance[At(n)] = distance[At(i)] + 1;
      origin[At(n)] = origin[At(i)];
      queue.push_back(n);
    }
  }
  std::vector<bool> seen(kCells, false);
  const auto lake = [&w](int n) { return w.ground[At(n)] == Ground::kLake; };
  for (int i = 0; i < kCells; ++i) {
    if (seen[At(i)] || !lake(i)) continue;
    const auto cells = Region(i, lake, seen);
    if (cells.size() < 16) continue;
    int best = -1;
    for (int c : cells) {
      for (int d = 0; d < 4; ++d) {
        const int nx = c % kW + kDx[At(d)];
        const int ny = c / kW + kDy[At(d)];
        if (!Inside(nx, ny)) continue;
        const int n = Index(nx, ny);
        if (w.IsWater(n) || distance[At(n)] == kUnreachable) continue;
        if (best < 0 || distance[At(n)] < distance[At(best)] ||
            (distance[At(n)] == distance[At(best)] && n < best)) {
          best = n;
        }
      }
    }
    if (best < 0 || distance[At(best)] > 30) continue;
    if (distance[At(best)] > 0) {
      const int from = origin[At(best)];
      LayArcRoad(w, {from % kW, from / kW}, {best % kW, best / kW}, static_cast<std::uint64_t>(i));
    }
    w.tile[At(best)] = kPath;
    LayJetty(w, best, 2);
  }
}

}  // namespace

World GenerateWorld() {
  Shaper w;
  ShapeHeights(w);
  FindWater(w);
  TiltLand(w);
  FormLakes(w);
  CarveRivers(w);
  ClotheLand(w);
  FoundVillages(w);
  MeasureShore(w);
  BuildRoads(w);
  BuildStartWays(w);
  BuildLakeJetties(w);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (BorderDistance(x, y) == 0) w.TileAt(x, y) = kWater;  // never shown
    }
  }
  return World{w.tile, w.villages};
}

}  // namespace varnholt::worldgen
