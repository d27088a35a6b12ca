/*
 * Holds the one Host, which InstallHost must set before TheHost dereferences it.
 */
#include "host/host.h"

namespace varnholt {
namespace {
Host* installed = nullptr;
}  // namespace

Host& TheHost() { return *installed; }
void InstallHost(Host* host) { installed = host; }

}  // namespace varnholt
