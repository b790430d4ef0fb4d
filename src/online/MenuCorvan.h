// MenuCorvan.h - the lobby controller of the board game: connection, room list, public tables
// by player count and fee, private rooms by name, and the start of an online match.
// Depends on: engine.
//
// SEAM: the lobby arrives with the online issue. Only what match set-up reads is declared
// here: the table fee `_tableentryFee` and `joinRoom()`. Missing until then: connecting with
// the game version, the room list, creating/joining rooms, the nickname, calling
// GameManager::StartGame when a room is full. `joinRoom()` does nothing beyond a log line.
#pragma once
#include <cstdint>

#include "platform/engine/engine.h"

namespace ys {

class MenuCorvan : public Behaviour {
 public:
  MenuCorvan() { Expose("joinRoom", &MenuCorvan::joinRoom); }

  int32_t _tableentryFee = 0;  // coins a table costs; read by set-up for the fee check and debit

  // Joins a matching public room or creates one (online issue). Until then only logs.
  void joinRoom() { world().log().Info("MenuCorvan.joinRoom: online lobby not built yet"); }
};

}  // namespace ys
