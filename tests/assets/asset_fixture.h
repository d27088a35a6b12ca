// A scratch directory of files, a scripted host that opens files in it, a
// machine and asset buffers on it, and a way to
// run a service that should stop the program with a given error.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_buffers.h"
#include "assets/file_services.h"
#include "console/ending.h"
#include "console/machine.h"
#include "host/scripted_host.h"

namespace varnholt {

inline std::filesystem::path MakeScratchDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "varnholt-assets-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// "Bad file mode in module VARNHOLT at address " and so on.
inline std::string ReportOpening(ErrorNumber number) {
  return std::string(ErrorMessage(number)) + " in module VARNHOLT at address ";
}

inline std::string Hex4(unsigned value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

class AssetTest : public ::testing::Test {
 protected:
  AssetTest() : directory_(MakeScratchDirectory()), host_(directory_.string()) {}
  ~AssetTest() override {
    host_.CloseAllFiles();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  void SetUp() override { Install(host_); }

  // A fresh machine on `host` and fresh buffers, allocated and zero-filled as
  // the driver leaves them, as a new program finds them.
  void Install(ScriptedHost& host) {
    bound_.reset();
    host.SetStdoutRedirected(true);  // the report needs no key
    bound_ = std::make_unique<Bound>(host);
    StartUpSettings(bound_->machine);
  }

  // The same on a host of its own on `directory`, which the fixture keeps
  // as long as the machine that refers to it.
  ScriptedHost& InstallOnNewHost(const std::string& directory) {
    bound_.reset();
    other_hosts_.push_back(std::make_unique<ScriptedHost>(directory));
    Install(*other_hosts_.back());
    return *other_hosts_.back();
  }

  [[nodiscard]] Machine& machine() const { return bound_->machine; }
  [[nodiscard]] AssetBuffers& assets() const { return bound_->assets; }

  void Write(const std::string& name, std::string_view bytes) const {
    WriteBytes(directory_ / name, bytes);
  }

  // Runs the action and tells whether it stopped the program with exactly
  // this error's report.
  ::testing::AssertionResult Stops(ErrorNumber number, const std::function<void()>& action,
                                   const ScriptedHost* host = nullptr) {
    const ScriptedHost& observed = host != nullptr ? *host : host_;
    try {
      action();
    } catch (const ProgramExit& exit) {
      const std::string expected = "\r\n" + ReportOpening(number);
      if (exit.code == 0 && observed.Stdout().starts_with(expected)) {
        return ::testing::AssertionSuccess();
      }
      return ::testing::AssertionFailure() << "report was \"" << observed.Stdout() << "\"";
    }
    return ::testing::AssertionFailure() << "the program did not stop";
  }

  struct Bound {
    explicit Bound(Host& host) : machine(host) {
      assets.MapBuffer = std::make_unique<std::int16_t[]>(kMapBufferWords);
      assets.TileImages = std::make_unique<std::int16_t[]>(kBlockWords * kTileSlots);
      assets.ManImages = std::make_unique<std::int16_t[]>(kBlockWords * kManSlots);
    }
    Machine machine;
    AssetBuffers assets;
  };

  std::filesystem::path directory_;
  ScriptedHost host_;
  std::vector<std::unique_ptr<ScriptedHost>> other_hosts_;
  std::unique_ptr<Bound> bound_;
};

}  // namespace varnholt
