// coins_fixture.h - a small menu scene for the coin tests: a canvas, the match controller
// with its coin label, and the real coin panels built and connected as the game does it;
// the store is a real SQLite file (so a test can restart the device) and the clock is fixed.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "board/GameManager.h"
#include "coins/DailyRewards.h"
#include "coins/DailyRewardsInterface.h"
#include "coins/PlayOrvoAd.h"
#include "coins/RewardTotalListener.h"
#include "coins/WheelControl.h"
#include "platform/app/clock.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/coins_panels.h"
#include "scenes/store_status.h"

namespace ys::test {

constexpr float kFrame = 1.0f / 60;

// A fresh folder for a store, removed with the object.
class StoreDir {
 public:
  StoreDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ys-coins-XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    path_ = tmpl;
  }
  ~StoreDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  StoreDir(const StoreDir&) = delete;
  StoreDir& operator=(const StoreDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Local time from calendar fields (the test's own known values).
inline DateTime At(int y, int mo, int d, int h, int mi, int s, int offsetMinutes) {
  auto t = DateTime::FromCivil({y, mo, d, h, mi, s, 0}, offsetMinutes);
  EXPECT_TRUE(t.has_value());
  return *t;
}

// One device: opens the store in `dir`, fixes the clock, lets `before` seed the store or the
// services, builds the scene (`configure` may change the panels as scene data would) and
// runs its first frame with no time passing, so the calendar's clock reads exactly `now`.
struct CoinsDevice {
  World w;
  Clock* clock = nullptr;
  Prefs* prefs = nullptr;
  GameManager* gm = nullptr;
  Text* menuCoins = nullptr;
  StoreStatusLine* storeStatus = nullptr;
  CoinsPanels panels;

  CoinsDevice(const std::string& dir, DateTime now, const std::function<void(CoinsDevice&)>& before = {},
              uint64_t seed = 1, const std::function<void(CoinsPanels&)>& configure = {})
      : w(WorldDef{seed}) {
    w.log().SetSink({});
    w.log().Capture(true);
    auto opened = Prefs::Open(dir, &w.log());
    EXPECT_TRUE(opened.prefs) << opened.error;
    prefs = w.AddService(std::move(opened.prefs));
    prefs->SetLog(&w.log());
    clock = w.AddService(std::make_unique<Clock>(now));
    if (before) before(*this);
    w.RegisterScene(0, "Menu", [this, configure](World& world) {
      GameObject* canvas = world.CreateGameObject("Canvas");
      canvas->AddComponent<Canvas>();
      GameObject* gmObj = world.CreateGameObject("GameManager");
      gm = gmObj->AddComponent<GameManager>();
      GameObject* label = world.CreateGameObject("CoinText", &canvas->transform());
      label->AddComponent<RectTransform>();
      menuCoins = label->AddComponent<Text>();
      gm->mycointxt = menuCoins;
      panels = BuildCoinsPanels(world, &canvas->transform());
      storeStatus = BuildStoreStatusLine(world, &canvas->transform())->GetComponent<StoreStatusLine>();
      ConnectCoinsPanels(panels, gm);
      if (configure) configure(panels);
    });
    w.LoadScene(0);
    w.Step(0);
  }

  void Step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) w.Step(dt);
  }
  // Steps whole frames until `seconds` of frame time have passed.
  void Run(float seconds, float dt = kFrame) { Step(static_cast<int>(std::lround(seconds / dt)), dt); }

  // What the saved-values status line says; empty while it is hidden.
  [[nodiscard]] std::string StoreLine() const {
    GameObject* bar = storeStatus->bar.get();
    return bar && bar->activeInHierarchy() ? storeStatus->text->text : std::string();
  }

  [[nodiscard]] DailyRewardsInterface& panel() const { return *panels.calendarPanel; }
  [[nodiscard]] DailyRewards& calendar() const { return *panels.calendar; }
  [[nodiscard]] WheelControl& wheel() const { return *panels.wheel; }
  [[nodiscard]] Button& spinButton() const { return *panels.wheel->spinbtn; }
};

// True when the button's object is shown.
inline bool Shown(const Ref<Button>& b) { return b && b->gameObject().activeSelf(); }

}  // namespace ys::test
