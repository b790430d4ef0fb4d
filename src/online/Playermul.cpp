// Playermul.cpp - an online seat: the published join order and the seat layout, the seat's
// token records, movable marks and the automatic move.
// Depends on: Playermul.h, cookieMul, DiceRollMultiplayer, OnlineSeats, GameManager, ui.
#include "online/Playermul.h"

#include <charconv>

#include "board/GameManager.h"
#include "online/DiceRollMultiplayer.h"
#include "online/OnlineSeats.h"
#include "online/cookieMul.h"
#include "platform/ui/controls.h"

namespace ys {

namespace {

// Agrees the order of the players with the other devices and drives a seat's tokens during the
// match. The master client's Start sends the join order, checltotalplayer checks it on arrival,
// and LayOut then names the seats; the lookups by seat name in Moveaudtoplayer and SetMasterplayer
// depend on those names. AddchildinList fills the token list and the position list in the same
// order, and Allcookiepos keeps the positions current for MovePlayerAuto. No token is moved
// directly here: a remote move goes into the dice controller's queue, and an automatic one goes
// through the token's own objectmove.
cookieMul* TokenOf(const Ref<GameObject>& obj) { return obj ? obj->GetComponent<cookieMul>() : nullptr; }

// The button and the highlight (child 1) switch together, so a lit token is one that takes a
// press. A token lacking either part just skips it.
void Mark(GameObject* token, bool on) {
  if (!token) return;
  if (auto* b = token->GetComponent<Button>()) b->SetEnabled(on);
  if (GameObject* hl = token->transform().GetChildObject(1))
    if (hl->activeSelf() != on) hl->SetActive(on);
}

// "a_b_c_" -> {"a", "b", "c"}: pieces before each "_"; false when the text does not end in one.
bool SplitQueue(const std::string& text, std::vector<std::string>& out) {
  // An empty text succeeds with no pieces, so the caller has to refuse an empty list itself. After
  // a false return, out may still hold the pieces read so far.
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    const size_t us = text.find('_', i);
    if (us == std::string::npos) return false;
    out.push_back(text.substr(i, us - i));
    i = us + 1;
  }
  return true;
}

constexpr size_t kMaxSeats = 4;

}  // namespace

// Invoke and RPC address methods by these strings, so renaming one means changing its callers'
// text as well.
Playermul::Playermul() {
  Expose("AddchildinList", &Playermul::AddchildinList);
  Expose("colorvalue", &Playermul::colorvalue);
  Expose("checltotalplayer", &Playermul::checltotalplayer);
  Expose("Moveaudtoplayer", &Playermul::Moveaudtoplayer);
  Expose("SetMasterplayer", &Playermul::SetMasterplayer);
  Expose("SetActivePlayers", &Playermul::SetActivePlayers);
  Expose("Deactiveplayers", &Playermul::Deactiveplayers);
  Expose("MovePlayerAuto", &Playermul::MovePlayerAuto);
  Expose("Setdiceandpositon", &Playermul::Setdiceandpositon);
}

// Of the exposed methods only these two may be called from another device; the rest are for local
// use. Both check the sender themselves.
bool Playermul::AcceptsRemoteCall(std::string_view method) const {
  return method == "checltotalplayer" || method == "Moveaudtoplayer";
}

GameObject* Playermul::SeatChild(int index) const {
  GameManager* gm = GamemangerScriptobj.get();
  return gm && gm->playerlistobj ? gm->playerlistobj->transform().GetChildObject(index) : nullptr;
}

// Clearing first lets this run again without doubling entries. Without a colour group the lists
// stay empty.
void Playermul::AddchildinList() {
  cookies.clear();
  playercookie.clear();
  Playermaxpossorting.clear();
  if (!GamemangerScriptobj) GamemangerScriptobj = world().FindObjectOfType<GameManager>();
  if (!SelectedColorcookie) return;
  for (Transform* t : SelectedColorcookie->transform().children()) {
    GameObject& tok = t->gameObject();
    cookies.emplace_back(&tok);
    auto* c = tok.GetComponent<cookieMul>();
    // A child without a token component still gets an entry, 0, so index i means the same child in
    // all three lists.
    const int idx = c ? c->currentStepOnpath : 0;
    playercookie.push_back(idx);
    Playermaxpossorting.push_back(idx);
    // The token finds its seat through this reference; without it objectmove does nothing.
    if (c) c->Playerobj = &gameObject();
  }
  Invoke("colorvalue", 1);
}

void Playermul::colorvalue() {}  // a display colour nothing reads

void Playermul::Start() {
  if (!GamemangerScriptobj) GamemangerScriptobj = world().FindObjectOfType<GameManager>();
  isStartMove = false;
  numofcookieReachedHome = 0;
  NetClient& net = Net();
  // The master client moves first.
  if (NetPlayer* master = net.FindPlayer(net.MasterClientActor()))
    if (CurrentplayerName.empty()) CurrentplayerName = std::to_string(master->ActorNumber()) + master->NickName();
  GameObject* rpcpass = GamemangerScriptobj && GamemangerScriptobj->playerlistobj
                            ? [&]() -> GameObject* {
                                Transform* t = GamemangerScriptobj->playerlistobj->transform().Find("rpcpass");
                                return t ? &t->gameObject() : nullptr;
                              }()
                            : nullptr;
  if (net.IsMasterClient()) {
    // The room's players in join order, with their current nicknames: every device gets the
    // same complete queue, the master client's own entry included.
    setvalue.clear();
    playersname.clear();
    // Both texts grow in one loop, so entry i of each belongs to the same player. Actors 1 and 2
    // with nicknames A and B give "1_2_" and "A_B_".
    for (NetPlayer* p : net.PlayerList()) {
      setvalue += std::to_string(p->ActorNumber()) + "_";
      playersname += p->NickName() + "_";
    }
    if (rpcpass) rpcpass->SetActive(true);
    if (NetworkView* v = View()) v->RPC("checltotalplayer", Target::All, {setvalue, playersname});
  } else {
    if (rpcpass) rpcpass->SetActive(false);
    if (GameObject* c8 = SeatChild(0) ? SeatChild(0)->transform().GetChildObject(8) : nullptr)
      if (auto* b = c8->GetComponent<Button>()) b->interactable = false;
  }
  // The delay leaves time for the queue to arrive and name the seats. If they are still unnamed by
  // then, SetMasterplayer finds no turn holder and shows no face.
  Invoke("SetMasterplayer", 0.5f);
}

// Nothing is stored until every check has passed, so a refused queue leaves LaidOut false and a
// correct one can still be accepted later.
void Playermul::checltotalplayer(std::string questring, std::string playerstring) {
  DiceRollMultiplayer* dice = OnlineDiceOf(world());
  NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  auto drop = [&](const char* why) {
    // The controller limits the log to one line per sender and call; without a controller each
    // refusal is logged.
    if (dice) dice->dropped.Drop(world(), "Playermul", "checltotalplayer", sender, why);
    else world().log().Warn("Playermul: checltotalplayer from actor {} dropped: {}", sender, why);
  };
  if (sender != net.MasterClientActor()) return drop("not the master client");
  // Later calls address seats by name, so a second queue must not rename them during play.
  if (LaidOut()) return drop("the queue is published once per match");
  std::vector<std::string> actors, names;
  if (!SplitQueue(questring, actors) || !SplitQueue(playerstring, names) || actors.size() != names.size() ||
      actors.empty() || actors.size() > kMaxSeats)
    return drop("malformed queue");
  // Without a manager the count is 0, which no queue matches at this point, since empty ones are
  // already refused.
  const int players = GamemangerScriptobj ? GamemangerScriptobj->numofplayerSelectedinGame : 0;
  if (static_cast<int>(actors.size()) != players) return drop("the queue does not fill the table");
  std::vector<int32_t> que;
  for (const std::string& a : actors) {
    int v = 0;
    auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
    // The whole piece has to be a number: "2x" stops the parse early and is refused.
    if (a.empty() || ec != std::errc() || end != a.data() + a.size()) return drop("malformed queue");
    // An entry recorded before the room existed (-1) stands for the publisher itself.
    if (v == -1) v = sender;
    // The comparison comes after -1 is replaced, so "-1_3_" sent by actor 3 is caught as a repeat.
    // PositionOf returns the first match and relies on actors being unique.
    for (int32_t q : que)
      if (q == v) return drop("an actor appears twice");
    que.push_back(v);
  }
  const int local = net.LocalPlayer().ActorNumber();
  int position = -1;
  for (size_t i = 0; i < que.size(); ++i)
    if (que[i] == local) position = static_cast<int>(i);
  if (position < 0) return drop("this device is not in the queue");
  playerque = std::move(que);
  playerslist = std::move(names);
  playerindexfromlist = local;
  LayOut(position);
  // The controller is told last, when the seats already have their names and positions.
  if (dice) dice->OnQueuePublished();
}

// The name joins actor number and nickname, as in "2B", and is the key SeatNamed looks for; the
// label in child 2 shows the nickname alone. Checking the index against playerque covers
// playerslist too, because only queues of equal length are accepted.
void Playermul::NameSeat(GameObject* seat, int position) {
  if (!seat || position < 0 || static_cast<size_t>(position) >= playerque.size()) return;
  seat->name = std::to_string(playerque[static_cast<size_t>(position)]) + playerslist[static_cast<size_t>(position)];
  if (GameObject* label = seat->transform().GetChildObject(2))
    if (auto* t = label->GetComponent<Text>()) t->text = playerslist[static_cast<size_t>(position)];
}

// Every device shows the same cyclic order of players, turned so that it sits in seat 0.
void Playermul::LayOut(int i) {
  const int n = static_cast<int>(playerque.size());
  // Positions start as empty references, so SeatOfPosition answers nullptr for one that gets no
  // seat.
  seatOfPosition_.assign(static_cast<size_t>(n), Ref<GameObject>());
  auto put = [&](int seatIndex, int position) {
    GameObject* seat = SeatChild(seatIndex);
    NameSeat(seat, position);
    seatOfPosition_[static_cast<size_t>(position)] = seat;
  };
  if (n == 2) {
    // Two players use seats 0 and 2, which face each other. The device at position 1 puts itself
    // in seat 0 and position 0 in seat 2.
    put(0, i);
    put(2, (i + 1) % 2);
  } else if (n == 4) {
    // For the device at position 2, seats 0 to 3 show positions 2, 3, 0 and 1.
    for (int j = 0; j < 4; ++j) put(j, (i + j) % 4);
  }
}

int Playermul::PositionOf(int actor) const {
  for (size_t i = 0; i < playerque.size(); ++i)
    if (playerque[i] == actor) return static_cast<int>(i);
  return -1;
}

// Before the layout the list is empty, so every position gives nullptr.
GameObject* Playermul::SeatOfPosition(int p) const {
  if (p < 0 || static_cast<size_t>(p) >= seatOfPosition_.size()) return nullptr;
  return seatOfPosition_[static_cast<size_t>(p)].get();
}

// The call carries no throw: the value checked and queued is the one this device's controller
// holds.
void Playermul::Moveaudtoplayer(int32_t indexcountcookie, std::string PlayerName) {
  DiceRollMultiplayer* dice = OnlineDiceOf(world());
  if (!dice) return;
  const int sender = Net().CurrentRpcSender();
  if (const char* why = dice->RefuseMove(sender, PlayerName, dice->number)) {
    dice->dropped.Drop(world(), "Playermul", "Moveaudtoplayer", sender, why);
    return;
  }
  // The index counts from 0 and token numbers from 1, so index 2 means token 3. Index -1 becomes
  // number 0, which TokenOfSeat refuses.
  if (!TokenOfSeat(SeatNamed(GamemangerScriptobj.get(), PlayerName), indexcountcookie + 1)) {
    dice->dropped.Drop(world(), "Playermul", "Moveaudtoplayer", sender, "no such token");
    return;
  }
  dice->QueueMove(PlayerName, indexcountcookie + 1, dice->number, sender);
}

void Playermul::SetMasterplayer() {
  GameObject* holder = SeatNamed(GamemangerScriptobj.get(), CurrentplayerName);
  if (DiceRollMultiplayer* dice = OnlineDiceOf(world()); dice && holder)
    if (auto* pm = holder->GetComponent<Playermul>(); pm && pm->SelectedColorcookie) dice->ShowFaceOf(pm->SelectedColorcookie->name);
  // Only the local player's own tokens respond at first.
  if (!GamemangerScriptobj) return;
  const auto& all = GamemangerScriptobj->AllPlayers;
  // Starts at 1 to leave the first seat's tokens responsive. It works through each seat's cookies,
  // so AddchildinList must have filled them beforehand.
  for (size_t s = 1; s < all.size(); ++s)
    if (auto* pm = all[s] ? all[s]->GetComponent<Playermul>() : nullptr)
      for (const auto& tok : pm->cookies)
        if (tok)
          if (auto* b = tok->GetComponent<Button>()) b->SetEnabled(false);
}

// Every token is set, not just the movable ones, which also clears marks left from an earlier
// throw. A token in the yard lights up only for a six, and one three squares from the end does not
// for a four.
void Playermul::SetActivePlayers(int32_t Dicevalue) {
  for (const auto& tok : cookies) {
    cookieMul* c = TokenOf(tok);
    Mark(tok.get(), c && c->Movable(Dicevalue));
  }
}

void Playermul::Deactiveplayers() {
  for (const auto& tok : cookies) Mark(tok.get(), false);
}

// Tokens report here after a walk with the square they reached, and after a capture with 0. The
// token is matched by name within this seat, and the copy is then refreshed as a whole.
void Playermul::Allcookiepos(Ref<GameObject> lastmoveobj, int32_t currentStepPath) {
  if (!lastmoveobj) return;
  const size_t n = std::min(cookies.size(), playercookie.size());
  for (size_t i = 0; i < n; ++i)
    if (cookies[i] && cookies[i]->name == lastmoveobj->name) playercookie[i] = currentStepPath;
  Playermaxpossorting = playercookie;
}

// Leaving the yard sets the flag, but a capture can take the last token off the path, so it is
// worked out afresh. It reads the tokens' own positions, which must be updated before the call.
void Playermul::RecountStartMove() {
  isStartMove = false;
  for (const auto& tok : cookies)
    if (cookieMul* c = TokenOf(tok); c && c->currentStepOnpath > 0 && !c->IsHome()) isStartMove = true;
}

void Playermul::MovePlayerAuto(int32_t DiceValuepass) {
  // Counted anew on each call, so changes made to the counter when a token got home do not carry
  // over.
  numofplayeroutofhome = 0;
  moveautocookieobj = nullptr;
  const size_t n = std::min(cookies.size(), playercookie.size());
  for (size_t i = 0; i < n; ++i) {
    cookieMul* c = TokenOf(cookies[i]);
    const int last = c ? static_cast<int>(c->path.size()) - 1 : 0;
    // Index 0 is the yard and the last index is home; neither counts. Positions {0, 7, 0, last}
    // leave one candidate, the token at 7.
    if (playercookie[i] > 0 && playercookie[i] != last) {
      moveautocookieobj = cookies[i];
      numofplayeroutofhome += 1;
    }
  }
  if (numofplayeroutofhome != 1) return;  // a choice, or nothing on the path: the player taps
  // objectmove checks the turn and the throw again and announces the move to all devices, so the
  // automatic move follows the same route as a tap.
  if (cookieMul* c = TokenOf(moveautocookieobj); c && c->Movable(DiceValuepass)) c->objectmove();
}

// All seats share the one "rpcpass" object under the seat list, and its state follows the seat
// this is called on. An empty turn holder name never counts as this seat's turn.
void Playermul::Setdiceandpositon() {
  DiceRollMultiplayer* dice = OnlineDiceOf(world());
  if (!dice) return;
  GameObject* rpcpass = nullptr;
  if (GamemangerScriptobj && GamemangerScriptobj->playerlistobj)
    if (Transform* t = GamemangerScriptobj->playerlistobj->transform().Find("rpcpass")) rpcpass = &t->gameObject();
  // "Your turn" only while this device can act on it: not with the connection lost, not once
  // the match is over.
  const bool mine = !CurrentplayerName.empty() && CurrentplayerName == gameObject().name && !dice->AwaitingBoard() &&
                    !dice->GameIsOver();
  if (rpcpass && rpcpass->activeSelf() != mine) rpcpass->SetActive(mine);
}

}  // namespace ys
