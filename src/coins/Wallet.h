// Wallet.h - the coin-balance conventions every caller follows. There is no wallet object:
// the live balance is GameManager::mycoins and every change is written straight through to
// the key "coins" of the World's Prefs.
// Depends on: engine, prefs, board/GameManager.h.
#pragma once
#include <cstdint>

namespace ys {

class GameManager;
class Text;

inline constexpr const char* kCoinsKey = "coins";

// Adds `amount` (possibly negative) to the balance and stores it under "coins". The sum
// saturates at the limits of a 32-bit balance instead of wrapping round. Labels are the
// caller's business.
void ChangeCoins(GameManager& gm, int32_t amount);
// Shows a balance as decimal text in a label (nothing when the label is missing).
void ShowCoins(Text* label, int32_t coins);
// a + b held to the 32-bit range.
[[nodiscard]] int32_t SaturatingAdd(int32_t a, int32_t b);

}  // namespace ys
