// varnholt-play: the window of `varnholt-tool play`, which starts it with
// the command's own arguments. A program apart so that only this one loads
// the window's libraries; it is installed beside the programs that only other
// programs start, not on the PATH.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "apps/varnholt-tool/flags.h"
#include "apps/varnholt-tool/run_command_line.h"
#include "host/sdl_host.h"
#include "host/standard_streams.h"
#include "maker/commands/play.h"
#include "maker/outputs/tool_error.h"

namespace {

int Main(int argc, char** argv) {
  CLI::App app{"The window of varnholt-tool play; run that instead.", "varnholt-tool play"};
  auto options = std::make_shared<varnholt::tool::PlayOptions>();
  varnholt::tool::AddPlayOptions(app, *options);
  app.callback([options] {
    // The preview's keys are its window's: standard input is whatever the
    // editor, the launcher or the shell that started it left there, unless
    // the user asks for it.
    varnholt::SdlHost host({}, options->stdin_keys ? varnholt::KeySource::kRedirectedInput
                                                   : varnholt::KeySource::kWindow);
    host.SetMessagePrefix("varnholt-tool: play: ");
    const int code = varnholt::tool::Play(
        *options, host, [&host] { host.Wake(); },
        [&host](const std::string& title) { host.SetWindowTitle(title); });
    if (code != 0) throw varnholt::tool::ExitStatus{code};
  });
  return varnholt::tool::RunCommandLine(app, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  varnholt::OpenClosedStandardStreams(varnholt::ClosedOutputs::kWritesFail);
  return varnholt::tool::GuardedMain(Main, argc, argv);
}
