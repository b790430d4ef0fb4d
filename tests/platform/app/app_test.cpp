// Opening web addresses (never through a shell), quitting and the device facts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/app/app.h"
#include "platform/app/share.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/prefs/temp_dir.h"

using namespace ys;
namespace fs = std::filesystem;

namespace {

// A stand-in opener that writes its arguments, one per line, to "args" beside itself.
std::string MakeRecordingOpener(const TempDir& tmp) {
  const std::string script = tmp / "opener.sh";
  std::ofstream(script) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                           "mv \"$d/args.tmp\" \"$d/args\"\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Waits (bounded) for the opener to write its arguments, and returns them.
std::string WaitForArgs(const TempDir& tmp) {
  for (int i = 0; i < 500 && !fs::exists(tmp / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream f(tmp / "args");
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

const std::string kHostile = "https://example.com/a;touch${IFS}pwned1;$(touch pwned2)`touch pwned3`&x='|y";

}  // namespace

TEST(App, IsWebAddress) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://Example.com", true},
      {"https://e.com/?q=a;b&c=$(x)", true},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-https://example.com", false},
      {"example.com", false},
      {"https://example.com/a b", true},  // the opener gets it as one argument either way
      {"https://example.com/\nx", false},
  };
  for (auto [url, want] : cases) EXPECT_EQ(App::IsWebAddress(url), want) << url;
}

TEST(App, OpenUrlRecordsVerbatimAndRunsNothingWhenLaunchIsOff) {
  TempDir tmp;
  World w;
  w.log().SetSink({});
  App& app = AppOf(w);
  EXPECT_FALSE(app.launchEnabled());  // the default
  app.opener().SetProgram(MakeRecordingOpener(tmp));
  EXPECT_TRUE(app.OpenURL(kHostile));
  EXPECT_TRUE(app.OpenURL("https://example.com/privacy"));
  ASSERT_EQ(app.openedUrls().size(), 2u);
  EXPECT_EQ(app.openedUrls()[0], kHostile);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(tmp / "args"));
  EXPECT_EQ(app.opener().running(), 0u);
}

TEST(App, OpenUrlRefusesOtherSchemesAndLogsIt) {
  World w;
  w.log().SetSink({});
  w.log().Capture(true);
  App& app = AppOf(w);
  app.SetLaunchEnabled(true);
  app.opener().SetProgram("/nonexistent/never-run");
  for (const char* url : {"file:///etc/passwd", "sh -c 'id'", "ftp://x", ""}) {
    EXPECT_FALSE(app.OpenURL(url)) << url;
  }
  EXPECT_TRUE(app.openedUrls().empty());
  EXPECT_EQ(w.log().Captured().size(), 4u);
  EXPECT_TRUE(w.log().Contains("file:///etc/passwd"));
}

// With launching on, the opener gets the address as one argument; a shell never sees it.
TEST(App, OpenUrlPassesTheAddressAsOneArgument) {
  TempDir tmp;
  World w;
  w.log().SetSink({});
  App& app = AppOf(w);
  app.SetLaunchEnabled(true);
  app.opener().SetProgram(MakeRecordingOpener(tmp));
  const auto cwd = fs::current_path();
  fs::current_path(tmp.path());  // where an injected "touch" would land
  EXPECT_TRUE(app.OpenURL(kHostile));
  const std::string args = WaitForArgs(tmp);
  fs::current_path(cwd);
  EXPECT_EQ(args, kHostile + "\n");
  for (const char* f : {"pwned1", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(tmp / f)) << f;
}

TEST(App, MissingOpenerIsLoggedNotFatal) {
  World w;
  w.log().SetSink({});
  w.log().Capture(true);
  App& app = AppOf(w);
  app.SetLaunchEnabled(true);
  app.opener().SetProgram("yardstar-no-such-opener");
  EXPECT_TRUE(app.OpenURL("https://example.com"));
  EXPECT_TRUE(w.log().Contains("yardstar-no-such-opener"));
}

TEST(App, QuitStopsTheWorld) {
  World w;
  EXPECT_FALSE(w.quitRequested());
  AppOf(w).Quit();
  EXPECT_TRUE(w.quitRequested());
}

TEST(App, DeviceInfoTellsWhatTheDesktopKnows) {
  World w;
  App& app = AppOf(w);
  app.SetScreenSize(1280, 720);
  const DeviceInfo d = app.deviceInfo();
  EXPECT_EQ(d.screenWidth, 1280);
  EXPECT_EQ(d.screenHeight, 720);
  EXPECT_NE(d.operatingSystem, DeviceInfo::kUnknown);
  EXPECT_GT(d.processorCount, 0);
  // What a desktop cannot read is said to be unknown, not guessed.
  EXPECT_EQ(d.batteryLevel, DeviceInfo::kUnknown);
  EXPECT_EQ(d.graphicsDeviceId, DeviceInfo::kUnknown);
}
