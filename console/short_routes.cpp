/*
 * Gives each thread its own switch, false until that thread sets it.
 */
#include "console/short_routes.h"

namespace varnholt {

constinit thread_local bool GeneralRoutesOnly = false;

}  // namespace varnholt
