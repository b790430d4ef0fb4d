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

// Polls up to 500 times, 10 ms apart, so a launch that never happens ends after about five seconds
// instead of hanging. The file then fails to open and the result is an empty string, which makes
// the caller's comparison fail.
std::string ReadArgsWhenReady(const TempDir& tmp) {
  for (int i = 0; i < 500 && !fs::exists(tmp / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream f(tmp / "args");
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void MakeRecordingOpener(const std::string& script) {
  // The script writes to args.tmp and then renames it, so a poller that sees "args" finds it
  // complete. The temporary stream closes at the end of this statement, before the script can be
  // run.
  std::ofstream(script) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
                           "mv \"$d/args.tmp\" \"$d/args\"\n";
  fs::permissions(script, fs::perms::owner_all);
}

// A bridge a test (or a phone build) installs in place of the desktop one.
class CountingBridge : public ShareBridge {
 public:
  void Send(const ShareRequest&) override { ++calls; }
  int calls = 0;
};

ShareRequest PictureAt(const std::string& path) {
  ShareRequest r;
  r.stream = "file://" + path;
  r.type = "image/jpeg";
  r.text = "Can you see my Tree !!!";
  return r;
}

}  // namespace

TEST(Share, DesktopBridgeRecordsEveryRequestAndSaysWhereThePictureIs) {
  TempDir tmp;
  const std::string shot = tmp / "2026-03-07-181502.png";
  { std::ofstream(shot) << "png"; }
  World w;
  w.log().Capture(true);
  // The pointer form of the cast gives null for another kind of bridge, which the next assertion
  // reports.
  auto* desk = dynamic_cast<DesktopShareBridge*>(&ShareBridgeOf(w));
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(&ShareBridgeOf(w), desk);
  desk->Send(PictureAt(shot));
  EXPECT_EQ(desk->lastNotice(), "Picture saved to " + shot);
  EXPECT_TRUE(w.log().Contains(shot));
  // The path passed here is overwritten below; only the type and text of this request survive.
  ShareRequest noFile = PictureAt("/missing.png");
  noFile.stream = "content://elsewhere";
  desk->Send(noFile);
  EXPECT_EQ(desk->lastNotice(), "");  // nothing was saved there
  ASSERT_EQ(desk->requests().size(), 2u);
  EXPECT_EQ(desk->requests()[0].action, "ACTION_SEND");
  EXPECT_EQ(desk->requests()[0].FilePath(), shot);
  EXPECT_EQ(desk->requests()[1].FilePath(), "");
}

TEST(Share, DesktopBridgeOpensTheFolderOnlyWhenLaunching) {
  TempDir tmp;
  MakeRecordingOpener(tmp / "opener.sh");
  // The folder name contains shell syntax, so it reaches the opener unchanged only if nothing
  // expands it on the way.
  const std::string folder = tmp / "pics;$(touch pwned)";
  const std::string shot = folder + "/shot.png";
  fs::create_directories(folder);
  { std::ofstream(shot) << "png"; }
  World w;
  w.log().SetSink({});
  auto& desk = dynamic_cast<DesktopShareBridge&>(ShareBridgeOf(w));
  desk.opener().SetProgram(tmp / "opener.sh");

  desk.Send(PictureAt(shot));
  // The launch would be asynchronous, so allow time for an unwanted opener to leave its file
  // before checking for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(tmp / "args"));  // launching is off by default

  AppOf(w).SetLaunchEnabled(true);
  desk.Send(PictureAt(tmp / "not-there.png"));  // nothing to hand over
  desk.Send(PictureAt(shot));
  // The script prints one argument per line, so this exact match shows that the folder, not the
  // picture, arrived as a single argument.
  EXPECT_EQ(ReadArgsWhenReady(tmp), folder + "\n");
  EXPECT_FALSE(fs::exists(tmp / "pwned"));
  // One request was sent with launching off and two with it on; the one whose picture is missing
  // is recorded too.
  EXPECT_EQ(desk.requests().size(), 3u);
}

TEST(Share, AnInstalledBridgeReplacesTheDesktopOne) {
  World w;
  // The World takes ownership, so this pointer is good only while w lives. It has the base type,
  // hence the cast below to read the counter.
  auto* mine = w.AddService<ShareBridge>(std::make_unique<CountingBridge>());
  ShareBridgeOf(w).Send(PictureAt("a"));
  EXPECT_EQ(&ShareBridgeOf(w), mine);
  EXPECT_EQ(static_cast<CountingBridge*>(mine)->calls, 1);
}
