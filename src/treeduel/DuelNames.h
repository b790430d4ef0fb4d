// DuelNames.h - the names the tree duel's scene, resources and both devices agree on: object
// and resource names, tags, remote-call names, the player-facing texts, and the small rules
// that read a node's name (its side letter and kind).
// Depends on: nothing but the standard library.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace ys::duel {

// Objects and resources.
inline constexpr const char* kBaseResource = "Green_01Base";
inline constexpr const char* kBaseName = "Green_01Base(Clone)";
inline constexpr const char* kImageTarget = "ImageTargetStones";
inline constexpr const char* kManagerName = "CorvanManager";
inline constexpr const char* kConfirmPanel = "1Canvas";
inline constexpr const char* kMessageLine = "InGameMessage";
inline constexpr const char* kMasterChild = "MasterChild";
inline constexpr const char* kClientChild = "ClientChild";
inline constexpr const char* kSingleResource = "Grren_01Single";
inline constexpr const char* kDoubleResource = "Read_02 point (1)";
inline constexpr const char* kHighlightResource = "Blue_Particle";
inline constexpr const char* kHighlightClone = "Blue_Particle(Clone)";
inline constexpr const char* kConfirmResource = "ConfirmParticle";
inline constexpr const char* kBaseNode = "BaseNode";
inline constexpr const char* kTopSocket = "top_green";
inline constexpr const char* kBaseController = "MatchController";  // the base's child 2
inline constexpr const char* kDuelSceneName = "TreeDuel";
inline constexpr int kDuelSceneIndex = 1;

// Tags.
inline constexpr const char* kInTree = "InTree";
inline constexpr const char* kMasterPiece = "MasterPiece";
inline constexpr const char* kClientPiece = "ClientPiece";

// Kinds.
inline constexpr const char* kSingleNode = "SingleNode";
inline constexpr const char* kDoubleNode = "DoubleNode";
inline constexpr int kSupplySize = 18;  // per side: every third one double

// Texts on screen.
inline constexpr const char* kWaitForTurn = "Please wait for your Turn";
inline constexpr const char* kNotYourPiece = "You Can not use other player's piece";
inline constexpr const char* kNoDoubleOnDouble = "You can not place a Double Node On your Own Double Node";
inline constexpr const char* kYourTurn = "Its Your Turn";
inline constexpr const char* kYouLost = " You Lost The Game !! ";
inline constexpr const char* kYouWon = " You Won The Game !! ";
inline constexpr const char* kTreeStands = " The Tree Stands, Nobody Lost !! ";
inline constexpr const char* kOpponentLeft = "Opponent left the Game !!!";
inline constexpr const char* kOpponentLeftYouWon = "Opponent left, You won the Game !!!";

// Remote calls.
namespace rpc {
inline constexpr const char* kCounter = "counter";
inline constexpr const char* kGenerate = "GenrateTreeNode";
inline constexpr const char* kRotation = "SetRotationRPC";
inline constexpr const char* kConfirm = "ConfirmRPC";
inline constexpr const char* kDelete = "DeleteNodeRPC";
inline constexpr const char* kChangeTurn = "ChangeTurnRPC";
inline constexpr const char* kSetObject = "SetObjectForInstantiateRpc";
inline constexpr const char* kCollapse = "Rpc_DestroyJointOnthisNode";
inline constexpr const char* kGameOver = "GameOverRpc";
inline constexpr const char* kAfterFalling = "Rpc_BehaviourAfterFalling";
inline constexpr const char* kReload = "ReloadGameRPC";
// Every remote call of the duel: the only names a peer may run on the controller.
inline constexpr std::array<const char*, 11> kAll = {kCounter,  kGenerate, kRotation,     kConfirm,
                                                     kDelete,   kChangeTurn, kSetObject,  kCollapse,
                                                     kGameOver, kAfterFalling, kReload};
}  // namespace rpc

// The text before the first '-' of a node name: its owner's side letter ("M" or "C").
[[nodiscard]] inline std::string_view SideLetter(std::string_view name) { return name.substr(0, name.find('-')); }
[[nodiscard]] inline bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
// A socket: a collider object whose name says so (its tag decides whether it takes nodes).
[[nodiscard]] inline bool IsSocketName(std::string_view name) {
  return Contains(name, kTopSocket) || Contains(name, "LeftNode") || Contains(name, "RightNode");
}
// "M" on the master client's device, "C" on the other.
[[nodiscard]] inline const char* LocalSide(bool isMasterClient) { return isMasterClient ? "M" : "C"; }
// The supply container of a side letter, or nullptr.
[[nodiscard]] inline const char* ContainerOf(std::string_view side) {
  return side == "M" ? kMasterChild : side == "C" ? kClientChild : nullptr;
}

}  // namespace ys::duel
