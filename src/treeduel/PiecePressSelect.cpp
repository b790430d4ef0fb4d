// PiecePressSelect.cpp - selection and deselection of duel nodes by finger.
// Depends on: engine, input, physics3d, ui, treeduel.
#include "treeduel/PiecePressSelect.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/input/input.h"
#include "platform/physics3d/physics3d.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "treeduel/DuelNames.h"
#include "treeduel/DuelView.h"
#include "treeduel/otherGameManager.h"

namespace ys {

using namespace duel;

// Turns each frame's touches, or the mouse when there are none, into selections and releases of
// duel nodes. Update passes the node under a new finger to Select, which checks turn, ownership
// and pending state before recording it in CurrentSelectables. Select also leaves the node and its
// starting position with otherGameManager, which uses them for the drop on a socket and the return
// to the supply. A lift leads to Deselect, which reads that position back.
void PiecePressSelect::Start() { GM = world().Find(kBaseName); }

void PiecePressSelect::Select(std::optional<FingerId> finger, SelectablePiece* selectable) {
  World& w = world();
  otherGameManager* gm = GM ? GM->GetComponent<otherGameManager>() : nullptr;
  if (!gm) gm = otherGameManager::instance(w);
  if (!gm) return;
  auto say = [gm](const char* text) {
    if (Text* t = gm->InGameMessageText.get()) t->text = text;
    gm->DisplayInGameMessage();
  };
  // Tested before the check for an empty press, so out of turn even a press on nothing shows the
  // message.
  if (!gm->IsLocalTurn()) return say(kWaitForTurn);
  if (!selectable) return;
  if (!selectable->OwnedHere()) {
    if (gm->IsNodePlaced) say(kNotYourPiece);
    return;
  }
  // A new selection while a node is pending would overwrite ObjStartPos, which PutBackPending
  // needs to return the pending one.
  if (!gm->IsNodePlaced || !selectable->isActiveAndEnabled()) return;
  // Confirming a node destroys its SelectablePiece, which leaves an empty reference here.
  std::erase_if(CurrentSelectables, [](const Ref<SelectablePiece>& r) { return !r; });
  // A second finger on a node already held must not select it again: ObjStartPos would take the
  // dragged position and another highlight would be hung on it.
  for (const auto& r : CurrentSelectables)
    if (r.get() == selectable) return;
  CurrentSelectables.emplace_back(selectable);
  selectable->Select(finger);
  GameObject& node = selectable->gameObject();
  gm->SelectedNodeObj = &node;
  if (GameObject* fx = w.Instantiate(kHighlightResource, &node.transform())) fx->SetActive(true);
  gm->ObjStartPos = node.transform().localPosition;
  node.transform().SetRotation(glm::quat(1, 0, 0, 0));
}

void PiecePressSelect::Deselect(SelectablePiece* selectable) {
  if (!selectable) return;
  World& w = world();
  GameObject& node = selectable->gameObject();
  // The parent tells where the node hangs; its own tag names its side until the confirmation.
  const Transform* parent = node.transform().parent();
  const std::string parentTag = parent ? parent->gameObject().tag : "";
  if (parentTag == kInTree) return;  // it hangs in the tree now
  if (parentTag == kMasterPiece || parentTag == kClientPiece) {
    otherGameManager* gm = otherGameManager::instance(w);
    const glm::vec3 start = gm ? gm->ObjStartPos : glm::vec3(0.0f);
    Transform& t = node.transform();
    t.localScale = glm::vec3(0.1f);
    t.localPosition = {start.x, 0, start.z};
    // With a = 30 and b = 120 the node tips 90 degrees about z, then 30 about x, then 120 about y.
    const int a = w.random().Range(1, 360), b = w.random().Range(1, 360);
    const glm::vec3 r = glm::radians(glm::vec3(static_cast<float>(a), static_cast<float>(b), 90.0f));
    t.localRotation = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                      glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  }
  // Runs from the back so that an erase shifts only entries already visited; with three entries i
  // is 2, 1, 0.
  for (size_t i = CurrentSelectables.size(); i-- > 0;) {
    SelectablePiece* s = CurrentSelectables[i].get();
    if (!s) {
      CurrentSelectables.erase(CurrentSelectables.begin() + static_cast<long>(i));
    } else if (s == selectable) {
      s->Deselect();
      CurrentSelectables.erase(CurrentSelectables.begin() + static_cast<long>(i));
    }
  }
}

void PiecePressSelect::DeselectAll() {
  // As a finger lift does: a node still in the supply goes back to its spot (a turn that
  // passes while its mover holds a node would leave it hanging in the air).
  auto list = CurrentSelectables;
  // Walks the copy because Deselect erases from CurrentSelectables.
  for (auto& r : list)
    if (SelectablePiece* s = r.get()) Deselect(s);
  for (auto& r : CurrentSelectables)
    if (SelectablePiece* s = r.get()) s->Deselect();  // those that hang in the tree
  CurrentSelectables.clear();
}

SelectablePiece* PiecePressSelect::SelectableUnder(glm::vec2 screen) {
  auto ray = duelview::ScreenPointToRay(world(), screen);
  if (!ray) return nullptr;
  auto hit = Physics3D::Of(world()).Raycast(*ray);
  return hit && hit->gameObject ? hit->gameObject->GetComponentInParent<SelectablePiece>() : nullptr;
}

void PiecePressSelect::Update() {
  World& w = world();
  const Input* in = w.GetService<Input>();
  if (!in) return;
  struct F { FingerId id; glm::vec2 pos; bool down, up; };
  std::vector<F> fingers;
  for (int i = 0; i < in->touchCount(); ++i) {
    const Touch t = in->GetTouch(i);
    fingers.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began,
                       t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled});
  }
  // The release frame is let in by its own test, since the button may no longer count as held and
  // the lift would be missed.
  if (fingers.empty() && (in->GetMouseButton(0) || in->GetMouseButtonUp(0)))
    fingers.push_back({-1, in->mousePosition(), in->GetMouseButtonDown(0), in->GetMouseButtonUp(0)});
  for (const F& f : fingers) {
    if (f.down) {
      EventSystem* es = UiService::Current(w);
      // Only the press is tested against the GUI; a finger lifted over a button still lets its
      // node go.
      if (IgnoreStartedOverGui && es && es->IsPointerOverGameObject(f.id)) continue;
      Select(f.id, SelectableUnder(f.pos));
    } else if (f.up) {
      // Collected first, since Deselect erases from the list being walked. SelectablePiece::Update
      // may already have cleared the finger this frame, so an empty one matches any lift.
      std::vector<SelectablePiece*> lift;
      for (auto& r : CurrentSelectables)
        if (SelectablePiece* s = r.get(); s && (!s->SelectingFinger || s->SelectingFinger == f.id)) lift.push_back(s);
      for (SelectablePiece* s : lift) Deselect(s);
    } else if (DeselectOnExit) {
      SelectablePiece* under = SelectableUnder(f.pos);
      std::vector<SelectablePiece*> lift;
      for (auto& r : CurrentSelectables)
        if (SelectablePiece* s = r.get(); s && (!s->SelectingFinger || (s->SelectingFinger == f.id && s != under)))
          lift.push_back(s);
      for (SelectablePiece* s : lift) Deselect(s);
    }
  }
}

}  // namespace ys
