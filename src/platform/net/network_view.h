// network_view.h - the network identity of an object: NetworkView (id, owner, remote
// calls by name, observed components streaming values), NetStream, NetObserved, and
// NetworkBehaviour, the base of behaviours that receive the service's callbacks.
// Depends on: engine (Behaviour, Ref, Value), client.h.
//
// A remote call names an operation that behaviours of the view's object Expose(); it is
// run with Behaviour::CallByName on every behaviour of the object that has it. Unknown
// names and wrong argument types are logged and dropped there.
//
// Scene objects get their viewID from the scene (the same on every device; below
// room::kViewBlock) and belong to the master client. Instantiated objects get ids from the
// instantiating player's block and belong to that player.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/net/client.h"

namespace ys {

// The values one observed component writes or reads in one update, in order.
class NetStream {
 public:
  explicit NetStream(bool writing, Args values = {}) : writing_(writing), values_(std::move(values)) {}
  [[nodiscard]] bool IsWriting() const { return writing_; }
  [[nodiscard]] bool IsReading() const { return !writing_; }
  void SendNext(Value v) { values_.push_back(std::move(v)); }
  // The next value; none once every value was read.
  Value ReceiveNext() { return next_ < values_.size() ? values_[next_++] : Value{}; }
  // Writes `v` when writing; reads into it when reading (false, `v` kept, on a mismatch).
  template <class T> bool Serialize(T& v) {
    if (writing_) {
      SendNext(Value{v});
      return true;
    }
    return ReadValue(ReceiveNext(), v);
  }
  [[nodiscard]] size_t Count() const { return values_.size(); }
  [[nodiscard]] const Args& values() const { return values_; }

 private:
  bool writing_;
  Args values_;
  size_t next_ = 0;
};

// A component whose values the view's owner streams to the others.
class NetObserved {
 public:
  virtual ~NetObserved() = default;
  virtual void OnSerializeView(NetStream& stream, bool isWriting) = 0;
};

class NetworkView : public Behaviour {
 public:
  int viewID = 0;
  // Behaviours that implement NetObserved, streamed in this order.
  std::vector<Ref<Behaviour>> ObservedComponents;

  // The owner's actor number: the master client's for scene views.
  [[nodiscard]] int OwnerActorNr() const;
  [[nodiscard]] bool IsMine() const;
  [[nodiscard]] bool IsSceneView() const { return owner_ == 0; }
  [[nodiscard]] const Args& InstantiationData() const { return data_; }
  [[nodiscard]] int Group() const { return group_; }
  // Sends a remote call to the behaviours of this object on the targeted peers.
  void RPC(const std::string& method, Target target, const Args& args = {});

  void Awake() override;

 private:
  friend class NetClient;
  int owner_ = 0;  // 0: scene view
  int group_ = 0;
  Args data_;
};

// A behaviour that receives the service's callbacks while it is enabled and active.
class NetworkBehaviour : public Behaviour, public NetCallbacks {
 public:
  // The World's client.
  [[nodiscard]] NetClient& Net() const { return NetClientOf(world()); }
  // The NetworkView on this object, or null.
  [[nodiscard]] NetworkView* View() const { return GetComponent<NetworkView>(); }
  // Whether `method` may be run by a remote call. Operations a behaviour exposes only to be
  // scheduled or pressed say no, so a peer cannot run them by naming them.
  [[nodiscard]] virtual bool AcceptsRemoteCall(std::string_view /*method*/) const { return true; }
};

}  // namespace ys
