// ConnectionWatch.cpp - reconnecting within the window, the line and the card. See
// ConnectionWatch.h.
#include "online/ConnectionWatch.h"

#include <algorithm>
#include <cmath>

#include "online/DiceRollMultiplayer.h"
#include "online/MenuCorvan.h"
#include "online/OnlineSeats.h"
#include "platform/net/client.h"
#include "platform/net/local_host.h"

namespace ys {

ConnectionWatch* ConnectionWatchOf(World& w) { return w.FindObjectOfType<ConnectionWatch>(true); }

double ConnectionWatch::Now() const { return world().time().unscaledTime; }

bool ConnectionWatch::Serving() const {
  const LocalRoomHost* host = world().GetService<LocalRoomHost>();
  return host && host->Serving();
}

void ConnectionWatch::Start() {
  if (GameObject* b = banner.get()) b->SetActive(false);
  if (GameObject* c = card.get()) c->SetActive(false);
}

void ConnectionWatch::SetLine(std::string text) {
  if (text == line_) return;
  line_ = std::move(text);
  if (Text* t = bannerText.get()) t->text = line_;
  if (GameObject* b = banner.get()) b->SetActive(!line_.empty());
}

void ConnectionWatch::OnDisconnected(const std::string&) {
  if (state_ == State::Over) return;
  if (state_ == State::Quiet || state_ == State::CatchingUp) {
    // Only a running match is worth coming back to.
    DiceRollMultiplayer* dice = OnlineDiceOf(world());
    if (!dice || !dice->isActiveAndEnabled() || !dice->isGameStart || dice->GameIsOver()) return;
    // The countdown is the service's own figure, which its operator may have changed.
    window_ = Net().RejoinWindow();
    if (window_ <= 0) {
      Finish("The room service keeps no seat for a dropped connection.");
      return;
    }
    state_ = State::Reconnecting;
    SetUpdateAsleep(false);
    droppedAt_ = Now();
    nextTry_ = droppedAt_ + firstTry;
    gap_ = 1;
    servedAtDrop_ = Serving();
  }
  // While reconnecting, a try that could not connect just waits for the next one.
}

void ConnectionWatch::Release() {
  hold = false;
  if (state_ == State::Reconnecting) nextTry_ = Now();
}

void ConnectionWatch::Attempt() {
  NetClient& net = Net();
  ++tries_;
  nextTry_ = Now() + gap_;
  gap_ = std::min(gap_ * 2, longestGap);
  if (!net.ReconnectAndRejoin())
    world().log().Info("connection: try {} to come back could not start; next in {:.0f} s", tries_, nextTry_ - Now());
}

void ConnectionWatch::OnJoinedRoom() {
  if (state_ == State::Reconnecting && Net().Rejoined()) state_ = State::CatchingUp;
}

void ConnectionWatch::OnJoinRoomFailed(const std::string& reason) {
  if (state_ != State::Reconnecting) return;
  // A service that answers but has no seat for us: most often a fresh one, after the window
  // that served the room was closed (this window may be serving the new one itself).
  if (Serving() && !servedAtDrop_)
    Finish("The game window that served the room was closed, and the room went with it.");
  else
    Finish("The room service no longer holds your seat (" + reason + ").");
}

void ConnectionWatch::Finish(std::string why) {
  state_ = State::Over;
  reason_ = std::move(why);
  NetClient& net = Net();
  // A try still on its way must not bring the player back into a match it has been told is over.
  const bool ready = net.IsConnectedAndReady() && !net.InRoom();
  if (net.IsConnected() && !ready) net.Disconnect();
  SetLine("");
  if (Text* t = cardReason.get()) t->text = reason_;
  if (Text* t = backLabel.get()) t->text = ready ? "Back to the lobby" : "Start screen";
  if (GameObject* c = card.get()) c->SetActive(true);
  world().log().Info("connection: the match is over for this player: {}", reason_);
}

void ConnectionWatch::Back() {
  if (state_ != State::Over) return;
  if (MenuCorvan* lobby = world().FindObjectOfType<MenuCorvan>(true)) {
    lobby->ResetToMenu();
    return;
  }
  world().LoadScene(0);
}

void ConnectionWatch::Update() {
  NetClient& net = Net();
  switch (state_) {
    case State::Quiet:
    case State::Over:
      SetUpdateAsleep(true);  // nothing to watch until the connection drops in a match
      return;
    case State::CatchingUp: {
      DiceRollMultiplayer* dice = OnlineDiceOf(world());
      if (!dice || dice->GameIsOver() || !dice->AwaitingBoard()) {
        state_ = State::Quiet;
        SetLine("");
        return;
      }
      SetLine("Back at the table — catching up…");
      return;
    }
    case State::Reconnecting: break;
  }
  const double left = window_ - (Now() - droppedAt_);
  if (left <= 0) {
    Finish("The connection did not come back within " + std::to_string(static_cast<int>(std::ceil(window_))) +
           " seconds, so your seat was given up.");
    return;
  }
  if (!hold && !net.IsConnected() && Now() >= nextTry_) Attempt();
  SetLine("Connection lost — reconnecting… " + std::to_string(static_cast<int>(std::ceil(left))) + " s left");
}

}  // namespace ys
