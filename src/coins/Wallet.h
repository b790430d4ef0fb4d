// Wallet.h - the coin-balance conventions every caller follows. The live balance is
// GameManager::mycoins; the truth is the key "coins" of the World's Prefs, which another
// window on the same data folder may change too. So every change is made against the
// stored value in one transaction, and mycoins follows the store when another window
// commits (CoinSync).
// Depends on: engine, prefs, board/GameManager.h.
#pragma once
#include <cstdint>

#include "platform/engine/service.h"

namespace ys {

class GameManager;
class Text;

inline constexpr const char* kCoinsKey = "coins";

// Adds `amount` (possibly negative) to the stored balance inside one transaction and sets
// mycoins to the result, so a change another window made meanwhile is kept. The sum
// saturates at the limits of a 32-bit balance instead of wrapping round. Labels are the
// caller's business.
void ChangeCoins(GameManager& gm, int32_t amount);
// Reads the stored balance into mycoins (kept as it is while nothing is stored).
int32_t LoadCoins(GameManager& gm);
// Shows a balance as decimal text in a label (nothing when the label is missing).
void ShowCoins(Text* label, int32_t coins);
// a + b held to the 32-bit range.
[[nodiscard]] int32_t SaturatingAdd(int32_t a, int32_t b);

// Before each frame's Update: when another window has committed to the store since the
// last frame, the scene's GameManager reloads its balance and its menu label shows it, so
// every label that follows mycoins shows the other window's change the next time it is
// drawn. The menu-and-board scene installs it.
class CoinSync : public WorldService {
 public:
  void OnPreUpdate(World& w) override;
  // The other windows' commit mark as read before this frame's Update (one store read a
  // frame, shared by everything that asks during the frame).
  [[nodiscard]] uint64_t othersVersion() const { return seen_; }

 private:
  bool started_ = false;
  uint64_t seen_ = 0;
};

}  // namespace ys
