// ConnectionWatch.h - a dropped connection during an online match, as the player meets it. A
// line over the board says the connection is lost and counts down the service's reconnection
// window while the game tries to come back into its own seat: soon after the drop, then less
// and less often. Back in the room, the board comes from the master client as for any
// returning player and the line goes. When the window passes, or the service no longer holds
// the room (the window that served it was closed and a fresh service answers), a card says
// the match is over for this player, with a way back to the lobby or the start screen.
// Outside a running online match it does nothing: single-device modes never see it.
// Depends on: engine, net (NetworkBehaviour, LocalRoomHost), ui; DiceRollMultiplayer,
// MenuCorvan (online).
#pragma once
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"
#include "platform/ui/graphic.h"

namespace ys {

class ConnectionWatch : public NetworkBehaviour {
 public:
  enum class State {
    Quiet,         // connected, or no online match running
    Reconnecting,  // the connection dropped: trying to come back within the window
    CatchingUp,    // back in the room, waiting for the board
    Over,          // the seat is lost: the card is shown
  };

  double firstTry = 0.5;   // a closing service says goodbye first: the first try waits that long
  double longestGap = 4;   // the back-off between tries grows up to this
  bool hold = false;       // no tries while set (the headless runner keeps a device away)

  // The line over the board and the final card (set by the scene).
  Ref<GameObject> banner;
  Ref<Text> bannerText;
  Ref<GameObject> card;
  Ref<Text> cardReason;
  Ref<Text> backLabel;

  // Lets the tries go again and makes the next one at once.
  void Release();
  // The card's control: the lobby of the mode when still connected, else the start screen.
  void Back();

  [[nodiscard]] State state() const { return state_; }
  // What the line over the board says now ("" while quiet).
  [[nodiscard]] const std::string& line() const { return line_; }
  // Why the match is over for this player (on the card).
  [[nodiscard]] const std::string& reason() const { return reason_; }
  [[nodiscard]] int tries() const { return tries_; }
  // Seconds the service keeps this player's seat, as it announced when the connection was made.
  [[nodiscard]] double window() const { return window_; }

  void Start() override;
  void Update() override;
  void OnDisconnected(const std::string& reason) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(const std::string& reason) override;
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view) const override { return false; }

 private:
  [[nodiscard]] double Now() const;
  [[nodiscard]] bool Serving() const;
  void Attempt();
  void Finish(std::string why);
  void SetLine(std::string text);

  State state_ = State::Quiet;
  double droppedAt_ = 0;
  double window_ = 0;
  double nextTry_ = 0;
  double gap_ = 1;
  int tries_ = 0;
  bool servedAtDrop_ = false;  // this window served the rooms itself when the drop came
  std::string line_, reason_;
};

// The scene's connection watch, or nullptr.
[[nodiscard]] ConnectionWatch* ConnectionWatchOf(World& w);

}  // namespace ys
