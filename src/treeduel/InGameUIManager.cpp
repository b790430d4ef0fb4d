// InGameUIManager.cpp - names and turn bars.
// Depends on: engine, net, ui, treeduel.
#include "treeduel/InGameUIManager.h"

#include <algorithm>

#include "platform/net/client.h"
#include "platform/ui/graphic.h"
#include "treeduel/DuelNames.h"
#include "treeduel/otherGameManager.h"

namespace ys {

void InGameUIManager::Start() {
  NetClient& net = NetClientOf(world());
  for (NetPlayer* p : net.PlayerList())
    if (std::find(playersConnected.begin(), playersConnected.end(), p->NickName()) == playersConnected.end())
      playersConnected.push_back(p->NickName());
  if (playersConnected.size() == 1) {
    if (Text* t = Myname.get()) t->text = playersConnected[0];
  } else if (playersConnected.size() == 2) {
    // Each device shows its own player under its own bar: the list is in join order, so
    // taking entry 1 as "mine" would show the master client its opponent's name.
    const std::string& me = net.LocalPlayer().NickName();
    const bool firstIsMe = playersConnected[0] == me;
    if (Text* t = Myname.get()) t->text = firstIsMe ? playersConnected[0] : playersConnected[1];
    if (Text* t = OpponentName.get()) t->text = firstIsMe ? playersConnected[1] : playersConnected[0];
  }
}

void InGameUIManager::Update() {
  otherGameManager* gm = GM.get();
  Image* mine = MyTimeImg.get();
  Image* theirs = OpponentTimeImg.get();
  if (!gm || !mine || !theirs) return;
  if (gm->IsGameOver) return;  // the bars stand still once the duel is over
  const float dt = world().time().deltaTime;
  if (!gm->IsLocalTurn()) {
    theirs->SetFill(theirs->fillAmount - dt / kTurnSeconds);
    mine->SetFill(1);
    // Once a turn: a refused takeover is not sent again every frame.
    if (gm->SecondsIntoTurn() >= kTurnSeconds + kTakeoverSeconds && gm->TurnStartedAt() != tookOver_) {
      tookOver_ = gm->TurnStartedAt();
      TimeOut();
    }
    return;
  }
  mine->SetFill(mine->fillAmount - dt / kTurnSeconds);
  theirs->SetFill(1);
  if (mine->fillAmount <= 0) TimeOut();
}

void InGameUIManager::TimeOut() {
  otherGameManager* gm = GM.get();
  if (!gm) return;
  GameObject* base = gm->Parent.get();
  if (base) {
    std::vector<GameObject*> stack{base};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (!g->activeInHierarchy()) continue;
      if (g->CompareTag(duel::kMasterPiece) || g->CompareTag(duel::kClientPiece)) {
        gm->Confirm();  // confirms the last placed node, whichever tagged object was found
        return;
      }
      const auto& kids = g->transform().children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
  }
  gm->ChangeTurn(!gm->IsMasterTurn);
}

}  // namespace ys
