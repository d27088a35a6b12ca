/*
 * Scripts all the keys before the engine starts, lets it run until it returns or the script ends,
 * then copies the plane, the redraw count and any error report into a result that outlives host
 * and machine.
 */
#include <memory>

#include "console/ending.h"
#include "engine/run.h"
#include "host/scripted_host.h"
#include "tests/tool/engine_run.h"

namespace varnholt::tool::testing {

EngineRun RunEngine(const std::filesystem::path& dir, const std::string& keys) {
  EngineRun result;
  ScriptedHost host(dir.string());
  host.SetStdoutRedirected(true);
  std::uint64_t tick = 1;
  host.KeyDownAt(tick, static_cast<KeyWord>(' '));
  // For keys "48" the space falls on tick 1, '4' on 2 and '8' on 3.
  for (const char c : keys) host.KeyDownAt(++tick, static_cast<KeyWord>(c));
  const auto run = std::make_unique<Run>(host);
  try {
    // ScriptEnded is an ordinary end here, so the results are read either way.
    varnholt::RunEngine(*run);
  } catch (const ScriptEnded&) {
  }
  std::copy(run->machine.Video.plane.begin(), run->machine.Video.plane.end(), result.plane.begin());
  result.redraws = host.Presents();
  if (run->machine.LastError) result.report = ErrorReportLine(*run->machine.LastError);
  return result;
}

}  // namespace varnholt::tool::testing
