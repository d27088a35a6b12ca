#include "console/console.h"
#include "engine/engine.h"
#include "host/scripted_host.h"
#include "tests/tool/engine_run.h"

namespace varnholt::tool::testing {

EngineRun RunEngine(const std::filesystem::path& dir, const std::string& keys) {
  EngineRun run;
  ScriptedHost host(dir.string());
  host.SetStdoutRedirected(true);
  std::uint64_t tick = 1;
  host.KeyDownAt(tick, static_cast<KeyWord>(' '));
  for (const char c : keys) host.KeyDownAt(++tick, static_cast<KeyWord>(c));
  InstallHost(&host);
  try {
    RunProgram();
  } catch (const ScriptEnded&) {
  } catch (const ProgramExit&) {
  }
  std::copy(Display.plane.begin(), Display.plane.end(), run.plane.begin());
  run.redraws = host.Presents();
  std::string out = host.Stdout();
  while (!out.empty() && (out.front() == '\r' || out.front() == '\n')) out.erase(0, 1);
  run.report = out.substr(0, out.find_first_of("\r\n"));
  InstallHost(nullptr);
  return run;
}

}  // namespace varnholt::tool::testing
