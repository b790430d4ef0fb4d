// otherGameManager.cpp - the duel controller: start routine, pointer input, remote calls.
// Depends on: engine, net, physics3d, input, prefs, ui, treeduel.
#include "treeduel/otherGameManager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/input/input.h"
#include "platform/media/meshrenderer.h"
#include "platform/physics3d/physics3d.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/eventsystem.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "treeduel/CorvanRaceManager.h"
#include "treeduel/DuelInstances.h"
#include "treeduel/DuelNames.h"
#include "treeduel/DuelView.h"
#include "treeduel/InGameUIManager.h"
#include "treeduel/JointBreakInfo.h"
#include "treeduel/PiecePressSelect.h"
#include "treeduel/PieceSelectionColor.h"
#include "treeduel/PieceTranslate.h"
#include "treeduel/SelectablePiece.h"

namespace ys {

using namespace duel;

namespace {

// Euler angles in degrees, applied z, then x, then y.
glm::quat Euler(glm::vec3 deg) {
  const glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

GameObject* ChildObject(GameObject* g, int i) {
  return g && i < g->transform().childCount() ? g->transform().GetChildObject(i) : nullptr;
}

void SetImagesOfButtons(GameObject* panel, bool on) {
  for (int i = 0; i < 2; ++i)
    if (GameObject* b = ChildObject(panel, i))
      if (auto* img = b->GetComponent<Image>()) img->SetEnabled(on);
}

// A supply node's resting pose: scale 0.1, on its spot, lying at a fresh random angle.
void PutBackOnSpot(World& w, GameObject& node, glm::vec3 start) {
  Transform& t = node.transform();
  t.localScale = glm::vec3(0.1f);
  t.localPosition = {start.x, 0, start.z};
  const int a = w.random().Range(1, 360), b = w.random().Range(1, 360);
  t.localRotation = Euler({static_cast<float>(a), static_cast<float>(b), 90});
}

// The confirm/cancel pair in canvas units: two buttons 280 x 120, 320 apart, lifted clear
// of the node.
constexpr float kButtonOffset = 160, kPanelHalfWidth = 310, kPanelHalfHeight = 70, kPanelLift = 110;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

otherGameManager::otherGameManager() {
  Expose(rpc::kCounter, &otherGameManager::counter);
  Expose(rpc::kGenerate, &otherGameManager::GenrateTreeNode);
  Expose(rpc::kRotation, &otherGameManager::SetRotationRPC);
  Expose(rpc::kConfirm, &otherGameManager::ConfirmRPC);
  Expose(rpc::kDelete, &otherGameManager::DeleteNodeRPC);
  Expose(rpc::kChangeTurn, &otherGameManager::ChangeTurnRPC);
  Expose(rpc::kSetObject, &otherGameManager::SetObjectForInstantiateRpc);
  Expose(rpc::kCollapse, &otherGameManager::Rpc_DestroyJointOnthisNode);
  Expose(rpc::kGameOver, &otherGameManager::GameOverRpc);
  Expose(rpc::kAfterFalling, &otherGameManager::Rpc_BehaviourAfterFalling);
  Expose(rpc::kReload, &otherGameManager::ReloadGameRPC);
  Expose("HideInGameMessage", &otherGameManager::HideInGameMessage);
  Expose("DisplayWinLossScreen", &otherGameManager::DisplayWinLossScreen);
  Expose("Confirm", &otherGameManager::Confirm);
  Expose("DeleteNode", &otherGameManager::DeleteNode);
  Expose("SetRotation", &otherGameManager::SetRotation);
  Expose("ReloadGame", &otherGameManager::ReloadGame);
}

bool otherGameManager::AcceptsRemoteCall(std::string_view method) const {
  for (const char* call : rpc::kAll)
    if (method == call) return true;
  return false;
}

otherGameManager* otherGameManager::instance(World& w) {
  auto* d = w.GetService<DuelInstances>();
  return d ? d->gameManager.get() : nullptr;
}

void otherGameManager::Awake() {
  auto& d = world().Service<DuelInstances>();
  if (!d.gameManager) d.gameManager = this;
}

void otherGameManager::OnDestroy() {
  if (auto* d = world().GetService<DuelInstances>(); d && d->gameManager.get() == this) d->gameManager.reset();
}

void otherGameManager::Start() { StartCoroutine(StartRoutine()); }

bool otherGameManager::IsMasterClientHere() const { return Net().IsMasterClient(); }
std::string otherGameManager::LocalSide() const { return duel::LocalSide(IsMasterClientHere()); }
bool otherGameManager::IsLocalTurn() const { return IsMasterClientHere() == IsMasterTurn; }

bool otherGameManager::TakesNode(const GameObject& socket, const GameObject& node) const {
  // A node dropped on its own socket would be hung under itself, and one dropped on a
  // socket of a node lying in a supply would hang off the table. Which node a socket
  // belongs to, and whether that node was ever confirmed (its tag), is the same on both
  // devices; where it hangs now is not (a node the ground released on one device only).
  const Transform* owner = socket.transform().parent();
  const bool ownerInTree = owner && (&owner->gameObject() == Parent.get() || owner->gameObject().CompareTag(kInTree));
  return socket.name != node.name && IsFreeSocket(socket) && ownerInTree && !socket.transform().IsChildOf(node.transform());
}

bool otherGameManager::IsFreeSocket(const GameObject& socket) {
  if (!socket.CompareTag(kInTree) || !IsSocketName(socket.name)) return false;
  const Transform* attach = socket.transform().GetChild(0);
  return attach && attach->childCount() == 0;
}

// --- start --------------------------------------------------------------------------------

Coroutine otherGameManager::StartRoutine() {
  co_await WaitForSeconds{0.5f};
  World& w = world();
  IsMasterTurn = true;
  IsGameOver = false;
  NodeCounter = 0;
  IsNodePlaced = true;
  SelectedNode = "";
  loserSide_.clear();
  otherEnded_ = false;
  turnStartedAt_ = Net().Time();

  canvas = w.Find(kConfirmPanel);
  AssignButtonRefrence();
  HideConfirmPanel();
  Parent = w.Find(kBaseName);
  if (!Parent) Parent = &gameObject();
  ClientChild = w.Find(kClientChild);
  MasterChild = w.Find(kMasterChild);
  if (CorvanRaceManager* race = CorvanRaceManager::instance(w)) Canvas2 = race->Canvas2;
  if (GameObject* line = w.Find(kMessageLine)) InGameMessageText = line->GetComponentInChildren<Text>(true);
  WinLossScreen = ChildObject(Canvas2.get(), 8);
  TurnInfoText = ChildObject(Canvas2.get(), 7);

  if (GameObject* fx = w.Instantiate(kHighlightResource)) {
    fx->transform().localScale = glm::vec3(0.15f);
    fx->SetActive(false);
    Part = fx;
  }
  if (IsMasterClientHere()) ChangeTurn(IsMasterTurn);
  SpawnSupply();
  transform().localPosition = glm::vec3(0.0f);

  if (w.Service<Prefs>().HasKey("FirstTime"))
    if (GameObject* mgr = w.Find(kManagerName))
      if (auto* ui = mgr->GetComponent<InGameUIManager>()) {
        ui->SetEnabled(true);
        ui->GM = this;
      }
}

void otherGameManager::SpawnSupply() {
  World& w = world();
  NetClient& net = Net();
  const bool master = IsMasterClientHere();
  const std::string container = master ? kMasterChild : kClientChild;
  std::string colour;
  if (auto it = net.LocalPlayer().CustomProperties().find("color"); it != net.LocalPlayer().CustomProperties().end())
    (void)ReadValue(it->second, colour);
  for (int i = 0; i < kSupplySize; ++i) {
    const float x = w.random().Range(-12.0f, 12.0f);
    const float z = master ? w.random().Range(4.0f, 10.0f) : w.random().Range(-10.0f, -4.0f);
    const int a = w.random().Range(1, 360), b = w.random().Range(1, 360);
    const bool dbl = i % 3 == 0;
    const std::string kind = dbl ? kDoubleNode : kSingleNode;
    // The number is the spawn's place in this side's supply (0..17), so names never depend
    // on how many of the other side's calls have arrived by then.
    GameObject* node = net.Instantiate(dbl ? kDoubleResource : kSingleResource, {x, 0, z},
                                       Euler({static_cast<float>(a), static_cast<float>(b), 90}), 0,
                                       {Value{container}, Value{kind + std::to_string(i)}, Value{colour}});
    if (!node) continue;
    if (auto* tint = node->GetComponent<PieceSelectionColor>()) tint->SetEnabled(true);
    if (NetworkView* v = View()) v->RPC(rpc::kCounter, Target::All, {Value{node->name}, Value{std::string("start")}});
  }
}

// --- sender checks ------------------------------------------------------------------------

std::string otherGameManager::SenderSide() const {
  const NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  if (sender == 0) return "";
  return duel::LocalSide(sender == net.MasterClientActor());
}

void otherGameManager::Refuse(const char* call, const std::string& why) {
  ++refused_;
  world().log().Warn("otherGameManager: {} refused: {}", call, why);
}

bool otherGameManager::FromOtherDevice() const {
  const NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  return sender != 0 && sender != net.LocalPlayer().ActorNumber();
}

bool otherGameManager::MoveStillCounts(const char* call) {
  // The two devices see the tree fall at different moments. A move the mover made before
  // it heard of the fall was applied on its own device, so it must count here too, or the
  // devices end with different trees; moves made after it knew are refused.
  if (!IsGameOver || (FromOtherDevice() && !otherEnded_)) return true;
  Refuse(call, "the duel is not running");
  return false;
}

double otherGameManager::SecondsIntoTurn() const { return Net().Time() - turnStartedAt_; }

bool otherGameManager::OverdueTakeover() const {
  // Only the mover's device acts on its own bar; a device that stops acting (hung, or its
  // player never closed the instructions) while staying connected would leave the other
  // waiting for ever, so the waiting device finishes the turn a little after the bar ran
  // out. The turn is measured in the service's time on both devices, so it is honoured
  // only once the mover's own 50 seconds are over here too.
  return FromOtherDevice() && SenderSide() != (IsMasterTurn ? "M" : "C") &&
         SecondsIntoTurn() >= InGameUIManager::kTurnSeconds;
}

bool otherGameManager::FromMover(const char* call) {
  if (!FromOtherDevice()) return true;  // this device's own call
  const std::string mover = IsMasterTurn ? "M" : "C";
  if (SenderSide() == mover) return true;
  Refuse(call, "not the sender's turn");
  return false;
}

// --- controls -----------------------------------------------------------------------------

void otherGameManager::SetObjetctForInstantiate(GameObject* button) {
  if (button && View()) View()->RPC(rpc::kSetObject, Target::All, {Value{button->name}});
}
void otherGameManager::SetRotation(std::string btn) {
  if (View()) View()->RPC(rpc::kRotation, Target::All, {Value{btn}});
}
void otherGameManager::ReloadGame() {
  if (View()) View()->RPC(rpc::kReload, Target::All, {});
}
void otherGameManager::Confirm() {
  if (GameObject* n = LastNode.get(); n && View())
    View()->RPC(rpc::kConfirm, Target::All, {Value{n->transform().localEulerAngles()}});
}
void otherGameManager::DeleteNode() {
  if (View()) View()->RPC(rpc::kDelete, Target::All, {});
}
void otherGameManager::ChangeTurn(bool turn) {
  if (View()) View()->RPC(rpc::kChangeTurn, Target::All, {Value{turn}});
}
void otherGameManager::GameOver() {
  // The master client's verdict is the one both devices show; the other client only asks
  // for the result to be shown.
  const std::string loser = IsMasterClientHere() && LastNode ? std::string(SideLetter(LastNode->name)) : "";
  if (View()) View()->RPC(rpc::kGameOver, Target::All, {Value{loser}});
}
void otherGameManager::DestroyJointOnthisNode(std::string node) {
  if (View()) View()->RPC(rpc::kCollapse, Target::All, {Value{node}});
}
void otherGameManager::BehaviourAfterFalling(std::string nodeName, std::string parentName) {
  if (View()) View()->RPC(rpc::kAfterFalling, Target::All, {Value{nodeName}, Value{parentName}});
}

void otherGameManager::DisplayInGameMessage() {
  if (Text* t = InGameMessageText.get()) t->gameObject().SetActive(true);
  CancelInvoke();
  Invoke("HideInGameMessage", 4);
}

void otherGameManager::HideInGameMessage() {
  if (Text* t = InGameMessageText.get()) {
    t->text.clear();
    t->gameObject().SetActive(false);
  }
}

void otherGameManager::ButtonOperation() {
  GameObject* panel = canvas.get();
  if (!panel) return;
  panel->SetActive(true);
  SetImagesOfButtons(panel, true);
}

// The turn label, found under the second canvas the first time it is asked for.
GameObject* otherGameManager::TurnLabel() {
  if (!TurnInfoText && Canvas2) TurnInfoText = ChildObject(Canvas2.get(), 7);
  return TurnInfoText.get();
}

void otherGameManager::HideTurnLabel() {
  GameObject* label = TurnLabel();
  if (!label) return;
  if (Text* t = label->GetComponentInChildren<Text>(true)) t->text.clear();
  label->SetActive(false);
}

void otherGameManager::LateUpdate() { FollowPendingNode(); }

void otherGameManager::FollowPendingNode() {
  GameObject* panel = canvas.get();
  GameObject* node = LastNode.get();
  if (!panel || !panel->activeSelf() || !node) return;
  auto* frame = panel->GetComponent<Canvas>();
  const Screen* screen = world().GetService<Screen>();
  // Half a unit above the node, where a panel hung under it would be (after the camera has
  // moved this frame).
  const auto at = duelview::WorldToScreenPoint(world(), node->transform().TransformPoint({0, 0.5f, 0}));
  if (!frame || !screen || !at || at->z <= 0) return;  // behind the camera: it stays put
  glm::vec2 p = frame->ScreenToCanvas({at->x, at->y}, screen->width, screen->height);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Both buttons stay whole on the canvas, whatever the node does.
  const glm::vec2 half = frame->referenceResolution * 0.5f;
  p.x = std::clamp(p.x, -half.x + kPanelHalfWidth, half.x - kPanelHalfWidth);
  p.y = std::clamp(p.y + kPanelLift, -half.y + kPanelHalfHeight, half.y - kPanelHalfHeight);
  for (int i = 0; i < 2; ++i)
    if (GameObject* b = ChildObject(panel, i))
      b->transform().localPosition = {p.x + (i == 0 ? -kButtonOffset : kButtonOffset), p.y, 0};
}

void otherGameManager::HideConfirmPanel() {
  if (GameObject* panel = canvas.get()) {
    panel->SetActive(false);
    SetImagesOfButtons(panel, false);
  }
}

void otherGameManager::AssignButtonRefrence() {
  GameObject* panel = canvas.get();
  GameObject* confirm = ChildObject(panel, 0);
  GameObject* cancel = ChildObject(panel, 1);
  auto wire = [this](GameObject* b, void (otherGameManager::*op)()) {
    auto* button = b ? b->GetComponent<Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self = Ref<otherGameManager>(this), op] {
      if (otherGameManager* g = self.get()) {
        (g->*op)();
        g->HideConfirmPanel();
      }
    });
  };
  wire(confirm, &otherGameManager::Confirm);
  wire(cancel, &otherGameManager::DeleteNode);
}

void otherGameManager::DisplayWinLossScreen() {
  GameObject* screen = WinLossScreen.get();
  if (!screen) return;
  screen->SetActive(true);
  const std::string text = InGameMessageText ? InGameMessageText->text : std::string();
  if (GameObject* label = ChildObject(screen, 2))
    if (auto* t = label->GetComponentInChildren<Text>(true)) t->text = text;
  if (CorvanRaceManager* race = CorvanRaceManager::instance(world())) race->PlayClip(Contains(text, "Won") ? 1 : 2);
}

// --- pointer input ------------------------------------------------------------------------

void otherGameManager::Highlight(GameObject* socket) {
  HIGH = socket;
  GameObject* fx = Part.get();
  if (!fx) return;
  fx->transform().SetParent(&socket->transform(), false);
  fx->transform().localPosition = glm::vec3(0.0f);
  fx->transform().localRotation = Euler({-90, 0, 0});
  fx->transform().localScale = glm::vec3(0.15f);
  fx->SetActive(true);
}

void otherGameManager::HideHighlight() {
  if (GameObject* fx = Part.get()) fx->SetActive(false);
  HIGH.reset();
}

void otherGameManager::TwistPending(float degrees) {
  // Only this device's own pending node turns here; the other device gets the angles with
  // the confirmation.
  GameObject* last = LastNode.get();
  if (degrees == 0 || IsNodePlaced || !last || SideLetter(last->name) != LocalSide()) return;
  glm::vec3 e = last->transform().localEulerAngles();
  e.y += degrees;
  last->transform().SetLocalEulerAngles(e);
}

bool otherGameManager::DropSelectedOn(GameObject* socket) {
  GameObject* node = SelectedNodeObj.get();
  if (!socket || !node || !TakesNode(*socket, *node)) return false;
  if (View()) View()->RPC(rpc::kGenerate, Target::All, {Value{node->name}, Value{socket->name}});
  return true;
}

void otherGameManager::Update() { PointerInput(); }

void otherGameManager::PointerInput() {
  World& w = world();
  const Input* in = w.GetService<Input>();
  if (!in || IsGameOver) return;
  const bool touch = in->touchCount() > 0;
  const glm::vec2 pointer = touch ? in->GetTouch(0).position : in->mousePosition();
  const int pointerId = touch ? in->GetTouch(0).fingerId : -1;
  if (EventSystem* es = UiService::Current(w); es && es->IsPointerOverGameObject(pointerId)) return;
  const bool pressed = touch ? in->GetTouch(0).phase == TouchPhase::Began : in->GetMouseButtonDown(0);
  const bool released = touch ? (in->GetTouch(0).phase == TouchPhase::Ended || in->GetTouch(0).phase == TouchPhase::Canceled)
                              : in->GetMouseButtonUp(0);
  const bool held = touch ? !released : in->GetMouseButton(0);
  // The node being dragged sits on the ray (it follows the target point): the rays look
  // through it at what lies behind.
  auto cast = [&](glm::vec2 screen) -> std::optional<RaycastHit> {
    auto ray = duelview::ScreenPointToRay(w, screen);
    if (!ray) return std::nullopt;
    const GameObject* held = SelectedNodeObj.get();
    for (const RaycastHit& h : Physics3D::Of(w).RaycastAll(*ray))
      if (!held || !h.gameObject->transform().IsChildOf(held->transform())) return h;
    return std::nullopt;
  };
  const glm::vec2 lifted = pointer + glm::vec2(0, 100);  // the target stays visible above the finger
  // On a desktop the wheel (10 degrees a notch) and a right-drag twist the pending node as a
  // finger does; the angles travel with the confirmation.
  if (const float scroll = in->mouseScrollDelta(); scroll != 0) TwistPending(scroll * 10.0f);
  if (!touch && in->GetMouseButton(1) && !in->GetMouseButtonDown(1))
    TwistPending((pointer.x - lastPointer_.x) * 20.0f * w.time().deltaTime);

  if (pressed) {
    // A press with no node kind chosen, on the stump's foot or while a node is pending does
    // nothing more in its own frame.
    auto hit = cast(pointer);
    if (hit && (SelectedNode.empty() || hit->gameObject->name == kBaseNode || !IsNodePlaced)) {
      lastPointer_ = pointer;
      return;
    }
  }
  if (held && !released) {
    auto hit = cast(lifted);
    if (!hit) {
      HideHighlight();
    } else if (IsSocketName(hit->gameObject->name)) {
      // Only a socket the held node could go on lights up.
      GameObject* held = SelectedNodeObj.get();
      if (hit->gameObject->CompareTag(kInTree) && (!held || TakesNode(*hit->gameObject, *held))) Highlight(hit->gameObject);
      else HideHighlight();
    }
    if (touch && in->touchCount() >= 2) {
      // Two fingers twist by how far the line between them turned this frame.
      const Touch a = in->GetTouch(0), b = in->GetTouch(1);
      const glm::vec2 now = b.position - a.position;
      const glm::vec2 before = (b.position - b.deltaPosition) - (a.position - a.deltaPosition);
      float turn = glm::degrees(std::atan2(now.y, now.x) - std::atan2(before.y, before.x));
      if (turn > 180) turn -= 360;
      if (turn < -180) turn += 360;
      TwistPending(turn);
    } else {
      const float dx = touch ? in->GetTouch(0).deltaPosition.x : pointer.x - lastPointer_.x;
      TwistPending(dx * 20.0f * w.time().deltaTime);
    }
  }
  if (released) {
    // The lit socket takes the node also when the ray meets something else at the lift (the
    // held node itself sits on that ray, or the stump's side): the player saw it lit.
    auto hit = cast(lifted);
    if (!(hit && DropSelectedOn(hit->gameObject)))
      if (GameObject* h = HIGH.get()) DropSelectedOn(h);
    if (HIGH) HideHighlight();
    if (GameObject* n = SelectedNodeObj.get()) {
      glm::vec3 p = n->transform().position();
      if (p.y < 0) n->transform().SetPosition({p.x, 0, p.z});
    }
  }
  lastPointer_ = pointer;
}

// --- remote calls -------------------------------------------------------------------------

void otherGameManager::counter(std::string lastNodeName, std::string from) {
  GameObject* node = world().Find(lastNodeName);
  if (!node) return;  // not a name of this scene
  ++NodeCounter;
  LastNode = node;
  if (from == "NodeGeneration") {
    GameObject* body = world().Find(LastHitRigidbodyName);
    LastHitRigidbody = body ? body->GetComponent<Rigidbody>() : nullptr;
  } else if (from == "start") {
    duelview::EnableRenderers(*node, true);
    if (Contains(lastNodeName, "C-SingleNode17"))
      if (GameObject* base = Parent ? Parent.get() : &gameObject()) {
        duelview::EnableOwnRenderer(*base);
        if (GameObject* first = ChildObject(base, 0)) duelview::EnableOwnRenderer(*first);
      }
  }
}

void otherGameManager::GenrateTreeNode(std::string selectedNode, std::string nodeParent) {
  World& w = world();
  if (!MoveStillCounts(rpc::kGenerate) || !FromMover(rpc::kGenerate)) return;
  GameObject* node = w.Find(selectedNode);
  GameObject* socket = w.Find(nodeParent);
  if (!node || !socket) return Refuse(rpc::kGenerate, "no such node or socket here");
  const std::string sender = SenderSide();
  if (!sender.empty() && SideLetter(selectedNode) != sender) return Refuse(rpc::kGenerate, "not the sender's node");
  if (!IsNodePlaced) return Refuse(rpc::kGenerate, "a node is already pending");
  if (!IsFreeSocket(*socket)) return Refuse(rpc::kGenerate, "the socket is taken");
  if (!TakesNode(*socket, *node)) return Refuse(rpc::kGenerate, "the socket is not on the tree");
  if (node->CompareTag(kInTree)) return Refuse(rpc::kGenerate, "the node is in the tree already");

  Rigidbody* baseBody = Parent ? Parent->GetComponent<Rigidbody>() : nullptr;
  if (nodeParent == kTopSocket && baseBody) baseBody->constraints = RigidbodyConstraints::None;
  if (Contains(selectedNode, kSingleNode)) {
    // accepted on any socket
  } else if (Contains(selectedNode, kDoubleNode)) {
    GameObject* owner = socket->transform().parent() ? &socket->transform().parent()->gameObject() : nullptr;
    if (owner && Contains(owner->name, "Double") && SideLetter(selectedNode) == SideLetter(owner->name)) {
      if (Text* t = InGameMessageText.get()) t->text = kNoDoubleOnDouble;
      DisplayInGameMessage();
      return;
    }
    NameOfNode = "";
  } else {
    return;  // neither kind
  }

  IsNodePlaced = false;
  Transform* attach = socket->transform().GetChild(0);
  Transform& t = node->transform();
  t.SetParent(attach, true);
  t.SetPosition(attach->position());
  t.localScale = glm::vec3(1.0f);
  // The node stands upright; the y of its rotation quaternion is taken as its twist.
  t.localRotation = Euler({0, t.localRotation.y, 0});
  if (auto* box = node->GetComponent<BoxCollider>()) box->SetEnabled(false);
  LastHitRigidbodyName = socket->GetComponent<Rigidbody>() || !socket->transform().parent()
                             ? socket->name
                             : socket->transform().parent()->gameObject().name;
  Rigidbody* rb = node->GetComponent<Rigidbody>();
  if (!rb) rb = node->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  if (View()) View()->RPC(rpc::kCounter, Target::All, {Value{selectedNode}, Value{std::string("NodeGeneration")}});
  if (auto* v = node->GetComponent<NetworkView>(); v && v->IsMine()) ButtonOperation();
  SelectedNodeObj.reset();
}

void otherGameManager::SetRotationRPC(std::string btn) {
  if (!FromMover(rpc::kRotation)) return;
  GameObject* node = LastNode.get();
  if (!node) return;
  // Only the pending node turns: a confirmed node hangs on its joint.
  if (IsNodePlaced) return Refuse(rpc::kRotation, "no node is pending");
  const float y = node->transform().localEulerAngles().y;
  node->transform().SetLocalEulerAngles({0, btn == "RotationUp" ? y + 10 : y - 10, 0});
}

void otherGameManager::ConfirmRPC(glm::vec3 localPos) {
  World& w = world();
  if (!MoveStillCounts(rpc::kConfirm) || (!OverdueTakeover() && !FromMover(rpc::kConfirm))) return;
  GameObject* node = LastNode.get();
  if (!node || IsNodePlaced) return Refuse(rpc::kConfirm, "no node is pending");
  if (!Finite(localPos)) return Refuse(rpc::kConfirm, "angles are not numbers");

  if (CorvanRaceManager* race = CorvanRaceManager::instance(w)) race->PlayClip(0);
  node->transform().SetLocalEulerAngles(localPos);
  AddandConfigureJoint();
  if (GameObject* fx = w.Instantiate(kConfirmResource, &node->transform())) {
    Particle = fx;
    w.Destroy(fx, 1.5f);
  }
  if (auto* rb = node->GetComponent<Rigidbody>()) rb->isKinematic = false;
  if (auto* watch = node->GetComponent<JointBreakInfo>()) watch->SetEnabled(true);
  IsNodePlaced = true;
  SelectedNode = "";
  if (auto* box = node->GetComponent<BoxCollider>()) box->SetEnabled(false);
  if (Transform* attach = node->transform().parent(); attach && attach->parent())
    if (auto* c = attach->parent()->gameObject().GetComponent<Collider>()) c->SetEnabled(false);
  if (auto* c = node->GetComponent<PieceTranslate>()) w.Destroy(c);
  if (auto* c = node->GetComponent<PieceSelectionColor>()) w.Destroy(c);
  if (auto* c = node->GetComponent<SelectablePiece>()) w.Destroy(c);
  if (auto* c = node->GetComponent<NetworkView>()) w.Destroy(c);
  node->tag = kInTree;
  if (GameObject* base = Parent.get()) {
    std::vector<GameObject*> stack{base};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      if (!g->activeInHierarchy()) continue;
      g->tag = kInTree;
      for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
    }
  }
  HideConfirmPanel();
  ++confirmedCount_;
  {
    const Transform* attach = node->transform().parent();
    const Transform* socket = attach ? attach->parent() : nullptr;
    placements_.push_back({node->name, socket ? socket->gameObject().name : ""});
  }
  ChangeTurn(!IsMasterTurn);
  CheckTreeStands();
}

void otherGameManager::AddandConfigureJoint() {
  GameObject* node = LastNode.get();
  if (!node) return;
  auto* j = node->AddComponent<ConfigurableJoint>();
  j->connectedBody = LastHitRigidbody;
  j->LockAll();
  j->projectionMode = JointProjectionMode::PositionAndRotation;
  j->breakForce = std::numeric_limits<float>::infinity();
  j->breakTorque = std::numeric_limits<float>::infinity();
}

void otherGameManager::DeleteNodeRPC() {
  if (!MoveStillCounts(rpc::kDelete) || !FromMover(rpc::kDelete)) return;
  if (!LastNode || IsNodePlaced) return Refuse(rpc::kDelete, "no node is pending");
  PutBackPending();
}

void otherGameManager::PutBackPending() {
  GameObject* node = LastNode.get();
  if (!node || IsNodePlaced) return;
  const char* container = Contains(node->name, "M-") ? kMasterChild : Contains(node->name, "C-") ? kClientChild : nullptr;
  GameObject* home = container == kMasterChild ? MasterChild.get() : container ? ClientChild.get() : nullptr;
  if (home) node->transform().SetParent(&home->transform(), true);
  --NodeCounter;
  if (auto* box = node->GetComponent<BoxCollider>()) box->SetEnabled(true);
  PutBackOnSpot(world(), *node, ObjStartPos);
  IsNodePlaced = true;
  HideConfirmPanel();
}

void otherGameManager::ChangeTurnRPC(bool turn) {
  // A turn change from the other device is honoured when it repeats the value reached
  // here, or when the side to move passes its own turn with no node pending.
  // Or when the waiting side passes a turn that has run out: a node placed here in the
  // meantime never reached that device, so it goes back.
  const bool changes = turn != IsMasterTurn;
  if (changes) {
    const bool overdue = OverdueTakeover();
    const bool moverPasses = SenderSide() == (IsMasterTurn ? "M" : "C") && IsNodePlaced;
    if (FromOtherDevice() && !overdue && !moverPasses) return Refuse(rpc::kChangeTurn, "not a turn change the rules expect");
    if (overdue) PutBackPending();
    turnStartedAt_ = Net().Time();
  }
  IsMasterTurn = turn;
  GameObject* turnLabel = TurnLabel();
  Text* label = turnLabel ? turnLabel->GetComponentInChildren<Text>(true) : nullptr;
  if (IsGameOver) {
    HideTurnLabel();  // a late turn change after the end announces no turn
  } else if (IsLocalTurn()) {
    if (label) label->text = kYourTurn;
  } else {
    if (label) label->text.clear();
    if (auto* sel = GetComponent<PiecePressSelect>()) sel->DeselectAll();
  }
}

void otherGameManager::SetObjectForInstantiateRpc(std::string btn) {
  if (!FromMover(rpc::kSetObject)) return;
  SelectedNode = btn == "Single" ? kSingleNode : kDoubleNode;
}

void otherGameManager::Rpc_DestroyJointOnthisNode(std::string nodeName) {
  World& w = world();
  if (FromOtherDevice()) otherEnded_ = true;
  GameObject* node = w.Find(nodeName);
  if (IsGameOver) return;  // a second report changes nothing
  if (!node) return Refuse(rpc::kCollapse, "no such node here");
  for (ConfigurableJoint* j : node->GetComponentsInChildren<ConfigurableJoint>(true)) w.Destroy(j);
  if (GameObject* base = Parent.get()) {
    for (MeshRenderer* r : base->GetComponentsInChildren<MeshRenderer>(true)) {
      GameObject& g = r->gameObject();
      if (auto* box = g.GetComponent<BoxCollider>()) w.Destroy(box);
      if (!g.GetComponent<SphereCollider>()) g.AddComponent<SphereCollider>();
      g.layer = 0;
    }
    if (auto* rb = base->GetComponent<Rigidbody>()) rb->constraints = RigidbodyConstraints::None;
  }
  IsGameOver = true;
  GameOver();
}

void otherGameManager::GameOverRpc(std::string loser) {
  if (FromOtherDevice()) otherEnded_ = true;
  const NetClient& net = Net();
  const int sender = net.CurrentRpcSender();
  const bool fromMaster = sender != 0 && sender == net.MasterClientActor();
  const bool verdict = loser == "M" || loser == "C" || loser == "-";
  if (fromMaster && verdict) {
    loserSide_ = loser;
  } else if (!loser.empty()) {
    Refuse(rpc::kGameOver, "only the master client decides the result");
  }
  IsGameOver = true;
  HideTurnLabel();
  // Until the master client's verdict arrives, the last node's owner is taken.
  const std::string shown = !loserSide_.empty() ? loserSide_ : LastNode ? std::string(SideLetter(LastNode->name)) : "";
  if (Text* t = InGameMessageText.get())
    t->text = shown == "-" ? kTreeStands : shown == LocalSide() ? kYouLost : kYouWon;
  DisplayInGameMessage();
  Invoke("DisplayWinLossScreen", 2);
}

void otherGameManager::Rpc_BehaviourAfterFalling(std::string nodeName, std::string parentName) {
  GameObject* node = world().Find(nodeName);
  if (!node) return;
  GameObject* to = parentName == "Master" ? MasterChild.get() : parentName == "Client" ? ClientChild.get() : nullptr;
  if (!to) return;
  // A node goes only to its owner's container.
  if (SideLetter(nodeName) != (parentName == "Master" ? "M" : "C")) return Refuse(rpc::kAfterFalling, "not the node's side");
  node->transform().SetParent(&to->transform(), true);
}

void otherGameManager::ReloadGameRPC() {
  // A restart comes only once the duel is over: mid-duel it would throw the tree away.
  if (!IsGameOver) return Refuse(rpc::kReload, "the duel is still running");
  world().LoadScene(world().activeSceneName());
}

// --- the end of a tree that stands ------------------------------------------------------------

void otherGameManager::CheckTreeStands() {
  if (!IsMasterClientHere()) return;
  World& w = world();
  auto supplyLeft = [&w] {
    for (const char* tag : {kMasterPiece, kClientPiece})
      for (GameObject* g : w.FindGameObjectsWithTag(tag))
        if (g->GetComponent<SelectablePiece>()) return true;
    return false;
  };
  if (supplyLeft()) return;
  // Every node is in the tree: if it still stands a few seconds later, nobody lost.
  StartCoroutine([](Ref<otherGameManager> self) -> Coroutine {
    co_await WaitForSeconds{3.0f};
    if (otherGameManager* g = self.get(); g && !g->IsGameOver && g->View())
      g->View()->RPC(rpc::kGameOver, Target::All, {Value{std::string("-")}});
  }(Ref<otherGameManager>(this)));
}

}  // namespace ys
