// The share bridge: requests are recorded, and handed to the opener only when launching.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/app/app.h"
#include "platform/app/share.h"
#include "platform/engine/engine.h"
#include "platform/prefs/temp_dir.h"

using namespace ys;
namespace fs = std::filesystem;

namespace {

std::string ReadArgsWhenReady(const TempDir& tmp) {
  for (int i = 0; i < 500 && !fs::exists(tmp / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream f(tmp / "args");
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void MakeRecordingOpener(const std::string& script) {
  std::ofstream(script) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                           "mv \"$d/args.tmp\" \"$d/args\"\n";
  fs::permissions(script, fs::perms::owner_all);
}

// A bridge a test (or a phone build) installs in place of the desktop one.
class CountingBridge : public ShareBridge {
 public:
  void ShareFile(const std::string&, const std::string&, const std::string&, const std::string&) override { ++calls; }
  int calls = 0;
};

}  // namespace

TEST(Share, DesktopBridgeRecordsEveryRequest) {
  World w;
  w.log().SetSink({});
  auto* desk = dynamic_cast<DesktopShareBridge*>(&ShareBridgeOf(w));
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(&ShareBridgeOf(w), desk);
  desk->ShareFile("/data/2026-03-07-181502.png", "image/jpeg", "", "Can you see my Tree !!!");
  desk->ShareFile("/missing.png", "image/png", "s", "t");
  ASSERT_EQ(desk->requests().size(), 2u);
  EXPECT_EQ(desk->requests()[0].path, "/data/2026-03-07-181502.png");
  EXPECT_EQ(desk->requests()[0].mimeType, "image/jpeg");
  EXPECT_EQ(desk->requests()[0].text, "Can you see my Tree !!!");
  EXPECT_EQ(desk->requests()[1].subject, "s");
}

TEST(Share, DesktopBridgeFollowsTheAppLaunchSetting) {
  TempDir tmp;
  MakeRecordingOpener(tmp / "opener.sh");
  const std::string shot = tmp / "shot;$(touch pwned).png";
  { std::ofstream(shot) << "png"; }
  World w;
  w.log().SetSink({});
  auto& desk = dynamic_cast<DesktopShareBridge&>(ShareBridgeOf(w));
  desk.opener().SetProgram(tmp / "opener.sh");

  desk.ShareFile(shot, "image/jpeg", "", "");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(tmp / "args"));  // launching is off by default

  AppOf(w).SetLaunchEnabled(true);
  desk.ShareFile(tmp / "not-there.png", "image/png", "", "");  // nothing to hand over
  desk.ShareFile(shot, "image/jpeg", "", "");
  EXPECT_EQ(ReadArgsWhenReady(tmp), shot + "\n");
  EXPECT_FALSE(fs::exists(tmp / "pwned"));
  EXPECT_EQ(desk.requests().size(), 3u);
}

TEST(Share, AnInstalledBridgeReplacesTheDesktopOne) {
  World w;
  auto* mine = w.AddService<ShareBridge>(std::make_unique<CountingBridge>());
  ShareBridgeOf(w).ShareFile("a", "b", "c", "d");
  EXPECT_EQ(&ShareBridgeOf(w), mine);
  EXPECT_EQ(static_cast<CountingBridge*>(mine)->calls, 1);
}
