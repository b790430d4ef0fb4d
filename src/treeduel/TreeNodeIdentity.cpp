// TreeNodeIdentity.cpp - a spawned node's name, container, tag and socket names.
// Depends on: engine, net, treeduel.
#include "treeduel/TreeNodeIdentity.h"

#include <cctype>

#include "platform/net/network_view.h"
#include "treeduel/DuelNames.h"

namespace ys {

using namespace duel;

// Turns spawn data into a node's identity: Awake reads container, kind and number, NameFor checks
// them against the spawner's side, and only a valid, unused name leads to the tag, the socket
// names and the parent. The name depends on the spawn's data and owner, not on arrival order, and
// the duel's remote calls find nodes by it.
std::string TreeNodeIdentity::NameFor(const std::string& container, const std::string& kindNumber, bool byMaster) {
  const char* side = container == kMasterChild ? "M" : container == kClientChild ? "C" : nullptr;
  if (!side || (side[0] == 'M') != byMaster) return "";
  std::string_view rest = kindNumber;
  for (const char* kind : {kSingleNode, kDoubleNode}) {
    if (rest.rfind(kind, 0) != 0) continue;
    // One to three digits must follow the kind: "SingleNode4" leaves "4" and passes, while
    // "SingleNode" and "SingleNode1234" give no name.
    const std::string_view digits = rest.substr(std::string_view(kind).size());
    if (digits.empty() || digits.size() > 3) return "";
    for (char ch : digits)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return "";
    return std::string(side) + "-" + kindNumber;
  }
  return "";
}

void TreeNodeIdentity::Awake() {
  World& w = world();
  NetClient& net = NetClientOf(w);
  const NetClient::Spawning* spawn = net.spawning();
  const NetworkView* view = GetComponent<NetworkView>();
  // During a spawn its record supplies data and owner, otherwise the NetworkView does; with
  // neither, the empty data gets the node destroyed below.
  const Args& data = spawn ? spawn->data : view ? view->InstantiationData() : Args{};
  const int owner = spawn ? spawn->owner : view ? view->OwnerActorNr() : 0;
  std::string container, kindNumber;
  const bool read = data.size() >= 2 && ReadValue(data[0], container) && ReadValue(data[1], kindNumber);
  const std::string name = read ? NameFor(container, kindNumber, owner == net.MasterClientActor()) : "";
  // A second node of the same name would make lookups by name ambiguous.
  if (name.empty() || w.Find(name)) {
    w.log().Warn("duel: a spawned node with unusable data ({} / {}) is left out", container, kindNumber);
    w.Destroy(&gameObject());
    return;
  }
  gameObject().name = name;
  gameObject().tag = name[0] == 'M' ? kMasterPiece : kClientPiece;
  // Socket names carry their node's name, so a call naming a socket finds this one.
  for (Transform* c : gameObject().transform().children())
    if (IsSocketName(c->gameObject().name)) c->gameObject().name += "_" + name;
  if (GameObject* home = w.Find(container)) gameObject().transform().SetParent(&home->transform(), true);
}

}  // namespace ys
