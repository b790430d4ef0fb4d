// Wallet.cpp - balance changes written through to the store.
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
  gm.mycoins = SaturatingAdd(gm.mycoins, amount);
  gm.world().Service<Prefs>().SetInt(kCoinsKey, gm.mycoins);
}

void ShowCoins(Text* label, int32_t coins) {
  if (label) label->text = std::to_string(coins);
}

}  // namespace ys
