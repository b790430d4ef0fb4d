// otherGameManager.h - the tree duel's controller on the tree base, on both devices: the
// start routine that spawns each side's 18 supply nodes, the per-frame pointer input that
// highlights free sockets and drops the selected node on one, and the handlers of the duel's
// remote calls (placement, twist, confirmation, cancellation, turn change, collapse, result,
// regrouping, reload).
// Depends on: engine, net (NetworkBehaviour), physics3d, ui (Text), treeduel.
//
// Every call is sent to all and runs on the sender at once. A device trusts the other only
// as far as the rules go: placement, twist, confirmation and cancellation are honoured only
// from the side whose turn it is (and for that side's own node), a turn change only with the
// value the rules expect, and names that are not in the scene are ignored. The result is
// decided by the master client: its "GameOverRpc" names the losing side, and the other
// device shows that verdict (so a collapse seen by either device ends the duel on both with
// the same loser, even when a placement was in flight at that moment).
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/net/network_view.h"

namespace ys {

class Rigidbody;
class Text;
class PiecePressSelect;

class otherGameManager : public NetworkBehaviour {
 public:
  otherGameManager();

  // The World's controller (the first one created), or nullptr.
  [[nodiscard]] static otherGameManager* instance(World& w);

  std::string SelectedNode;         // "", "SingleNode" or "DoubleNode"
  Ref<GameObject> Parent;           // the tree base
  Ref<GameObject> LastNode;         // the pending or last placed node
  Ref<Rigidbody> LastHitRigidbody;  // what the pending node is jointed to
  std::string LastHitRigidbodyName;
  std::string NameOfNode;
  Ref<Text> InGameMessageText;
  bool IsNodePlaced = true;
  int32_t NodeCounter = 0;
  bool IsGameOver = true;
  Ref<GameObject> SelectedNodeObj;
  Ref<GameObject> HIGH;             // the highlighted socket
  Ref<GameObject> Part;             // the socket highlight effect
  Ref<GameObject> Particle;         // the latest confirmation effect
  Ref<GameObject> canvas;           // "1Canvas": child 0 confirm, child 1 cancel
  Ref<GameObject> Canvas2;
  Ref<GameObject> TurnInfoText, WinLossScreen;
  Ref<GameObject> MasterChild, ClientChild;
  glm::vec3 ObjStartPos{0.0f};
  bool IsMasterTurn = true;         // the master client moves first

  // Controls --------------------------------------------------------------------------
  void SetObjetctForInstantiate(GameObject* button);
  void SetRotation(std::string btn);
  void ReloadGame();
  void Confirm();
  void DeleteNode();
  void ChangeTurn(bool turn);
  void GameOver();
  void DestroyJointOnthisNode(std::string node);
  void BehaviourAfterFalling(std::string nodeName, std::string parentName);
  void DisplayInGameMessage();
  void HideInGameMessage();
  void ButtonOperation();
  void DisplayWinLossScreen();
  // Empties and hides the turn label (the duel is over).
  void HideTurnLabel();
  GameObject* TurnLabel();
  void AssignButtonRefrence();
  // Drops the selected node on a socket as a finger lift over it does (the same checks),
  // sending "GenrateTreeNode". False when the rules refuse it.
  bool DropSelectedOn(GameObject* socket);

  // Queries ---------------------------------------------------------------------------
  [[nodiscard]] bool IsLocalTurn() const;
  [[nodiscard]] bool IsMasterClientHere() const;
  // "M" or "C".
  [[nodiscard]] std::string LocalSide() const;
  // A free socket: a socket collider tagged "InTree" whose attach point holds nothing.
  [[nodiscard]] static bool IsFreeSocket(const GameObject& socket);
  // A socket that may take `node` now: free, on the base or on a confirmed node, and not
  // one of the node's own (the sockets of supply nodes are tagged like the tree's).
  [[nodiscard]] bool TakesNode(const GameObject& socket, const GameObject& node) const;
  // The side the master client found to lose ("M", "C"), "-" for a tree that stood to the
  // end, empty while the duel runs.
  [[nodiscard]] const std::string& loserSide() const { return loserSide_; }
  // Every confirmed placement in order: the node and the socket it hangs on.
  struct Placement {
    std::string node, socket;
    bool operator==(const Placement&) const = default;
  };
  [[nodiscard]] const std::vector<Placement>& placements() const { return placements_; }
  // Seconds of the service's shared time since the turn changed here (or the duel began).
  [[nodiscard]] double SecondsIntoTurn() const;
  // The service time at which the turn changed here.
  [[nodiscard]] double TurnStartedAt() const { return turnStartedAt_; }
  // Remote calls this device refused (sender or values outside the rules).
  [[nodiscard]] int refusedCalls() const { return refused_; }

  // Remote calls ------------------------------------------------------------------------
  void counter(std::string lastNodeName, std::string from);
  void GenrateTreeNode(std::string selectedNode, std::string nodeParent);
  void SetRotationRPC(std::string btn);
  void ConfirmRPC(glm::vec3 localPos);
  void DeleteNodeRPC();
  void ChangeTurnRPC(bool turn);
  void SetObjectForInstantiateRpc(std::string btn);
  void Rpc_DestroyJointOnthisNode(std::string nodeName);
  void GameOverRpc(std::string loser);
  void Rpc_BehaviourAfterFalling(std::string nodeName, std::string parentName);
  void ReloadGameRPC();

  // Only the duel's remote calls: the operations exposed for buttons and schedules
  // ("Confirm", "DisplayWinLossScreen" ...) are not a peer's to run here.
  [[nodiscard]] bool AcceptsRemoteCall(std::string_view method) const override;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Internal: the joint of a confirmed node (called by the "ConfirmRPC" handler).
  void AddandConfigureJoint();

 private:
  Coroutine StartRoutine();
  void SpawnSupply();
  void PointerInput();
  void Highlight(GameObject* socket);
  void HideHighlight();
  // Turns this device's pending node about its upright axis.
  void TwistPending(float degrees);
  void HideConfirmPanel();
  // Keeps the confirm/cancel pair just above the pending node on screen.
  void FollowPendingNode();
  // The side letter of the sender of the call being handled ("M" or "C"), or "" outside one.
  [[nodiscard]] std::string SenderSide() const;
  // True when the call being handled comes from the side to move (refusals are counted).
  bool FromMover(const char* call);
  // True when the call being handled is the waiting side finishing a turn that has run out
  // here (its mover stopped acting): a confirmation or a pass, never a move of its own.
  [[nodiscard]] bool OverdueTakeover() const;
  // Puts the pending node back into its owner's supply.
  void PutBackPending();
  // True when the call being handled comes from the other device.
  [[nodiscard]] bool FromOtherDevice() const;
  // True while a move may still be made: the duel runs, or it has ended here but the call
  // comes from the other device before it heard of the end (refusals are counted).
  bool MoveStillCounts(const char* call);
  void Refuse(const char* call, const std::string& why);
  void CheckTreeStands();

  std::string loserSide_;
  // The other device has told this one that its duel is over (its collapse report or its
  // result). Its moves that arrive before that were made before it knew.
  bool otherEnded_ = false;
  double turnStartedAt_ = 0;  // service time
  std::vector<Placement> placements_;
  int refused_ = 0;
  glm::vec2 lastPointer_{0.0f};
  bool pointerHeld_ = false;
  int confirmedCount_ = 0;
};

}  // namespace ys
