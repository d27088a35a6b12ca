/*
 * Binds an AssetBuffers to the current thread while an ActiveAssets lives; its destructor restores
 * the previous binding, so scopes nest.
 */
#include "assets/asset_buffers.h"

#include <utility>

namespace varnholt {

namespace detail {
constinit thread_local AssetBuffers* bound_assets = nullptr;
}  // namespace detail

ActiveAssets::ActiveAssets(AssetBuffers& assets)
    : previous_(std::exchange(detail::bound_assets, &assets)) {}

ActiveAssets::~ActiveAssets() { detail::bound_assets = previous_; }

}  // namespace varnholt
