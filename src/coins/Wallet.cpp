// Wallet.cpp - balance changes made against the store, and the balance following it.
// Depends on: Wallet.h, board/GameManager.h, prefs, ui (Text).
#include "coins/Wallet.h"

#include <limits>
#include <string>

#include "board/GameManager.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"

namespace ys {

int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t s = int64_t{a} + int64_t{b};
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

void ChangeCoins(GameManager& gm, int32_t amount) {
  gm.mycoins = gm.world().Service<Prefs>().AddInt(kCoinsKey, amount);
}

int32_t LoadCoins(GameManager& gm) {
  Prefs& prefs = gm.world().Service<Prefs>();
  if (prefs.HasKey(kCoinsKey)) gm.mycoins = prefs.GetInt(kCoinsKey, gm.mycoins);
  return gm.mycoins;
}

void ShowCoins(Text* label, int32_t coins) {
  if (label) label->text = std::to_string(coins);
}

void CoinSync::OnPreUpdate(World& w) {
  Prefs* prefs = w.GetService<Prefs>();
  if (!prefs) return;
  const uint64_t v = prefs->OthersVersion();
  // The first look only learns the version: the GameManager read the balance as it started.
  if (started_ && v == seen_) return;
  const bool first = !started_;
  started_ = true;
  seen_ = v;
  if (first) return;
  GameManager* gm = w.FindObjectOfType<GameManager>();
  if (!gm) return;
  const int32_t before = gm->mycoins;
  if (LoadCoins(*gm) != before) ShowCoins(gm->mycointxt.get(), gm->mycoins);
}

}  // namespace ys
