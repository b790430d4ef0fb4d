// A scene reload starts every field afresh while the key-value store keeps its values, also
// across a restart of the World (a new process would see the same file).
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/engine/engine.h"
#include "platform/prefs/prefs.h"

using namespace ys;

namespace {
class Wallet : public Behaviour {
 public:
  int coins = 0;
  int taps = 0;
  void Start() override { coins = world().Service<Prefs>().GetInt("coins", 0); }
  void Earn(int n) {
    coins += n;
    ++taps;
    world().Service<Prefs>().SetInt("coins", coins);
  }
};

void Build(World& w) { w.CreateGameObject("Wallet")->AddComponent<Wallet>(); }

std::unique_ptr<World> Boot(const std::string& dir) {
  auto w = std::make_unique<World>();
  auto opened = Prefs::Open(dir, &w->log());
  EXPECT_TRUE(opened.prefs) << opened.error;
  w->AddService(std::move(opened.prefs));
  w->RegisterScene(0, "Board", Build);
  w->LoadScene(0);
  w->Step(1.0f / 60);
  w->Step(1.0f / 60);
  return w;
}
}  // namespace

TEST(Persistence, ReloadResetsFieldsAndTheStoreKeepsValuesAcrossRestarts) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("ys-persist-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir);
  {
    auto w = Boot(dir);
    auto* wallet = w->FindObjectOfType<Wallet>();
    wallet->Earn(150);
    wallet->Earn(50);
    EXPECT_EQ(wallet->taps, 2);
    w->LoadScene(0);  // restart the match
    w->Step(1.0f / 60);
    w->Step(1.0f / 60);
    auto* again = w->FindObjectOfType<Wallet>();
    EXPECT_EQ(again->taps, 0) << "fields start afresh";
    EXPECT_EQ(again->coins, 200) << "the balance comes back from the store";
  }
  {
    auto w = Boot(dir);  // a new World on the same data directory
    EXPECT_EQ(w->FindObjectOfType<Wallet>()->coins, 200);
  }
  std::filesystem::remove_all(dir);
}
