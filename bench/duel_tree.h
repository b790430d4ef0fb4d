// duel_tree.h - a tree duel's tree with all 36 nodes placed, for the render and physics
// benchmarks: the base on its ground, 24 single and 12 double nodes grown socket by socket
// in breadth-first order, each node a child of the attach point it stands on, with its
// mesh, its box collider and its sockets; with `physics`, every node is a dynamic body held
// to the body below it by a locked joint, as a confirmed node is.
// Depends on: engine, media, physics3d, scenes/duel_art.h.
#pragma once
#include <deque>
#include <string>

#include "platform/engine/engine.h"
#include "platform/media/meshrenderer.h"
#include "platform/physics3d/physics3d.h"
#include "scenes/duel_art.h"

namespace ys::bench {

struct DuelTree {
  GameObject* base = nullptr;
  std::vector<GameObject*> nodes;
};

inline GameObject* AddSocket(World& w, GameObject& owner, const char* name, const duelart::Socket& s) {
  GameObject* socket = w.CreateGameObject(name, &owner.transform());
  socket->tag = "InTree";
  socket->transform().localPosition = s.position;
  socket->transform().SetLocalEulerAngles(s.euler);
  socket->AddComponent<BoxCollider>()->size = {0.3f, 0.12f, 0.3f};
  w.CreateGameObject("AttachPoint", &socket->transform());
  return socket;
}

inline DuelTree BuildDuelTree(World& w, bool physics) {
  DuelTree tree;
  const auto baseMesh = duelart::TreeBase();
  const std::shared_ptr<Mesh> single[2] = {duelart::SingleNode(Color::RGBA8(214, 76, 60)), duelart::SingleNode(Color::RGBA8(70, 120, 220))};
  const std::shared_ptr<Mesh> dbl[2] = {duelart::DoubleNode(Color::RGBA8(236, 150, 60)), duelart::DoubleNode(Color::RGBA8(80, 190, 210))};

  GameObject* ground = w.CreateGameObject("Ground");
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->AddComponent<BoxCollider>()->size = {40, 1, 40};

  GameObject* base = w.CreateGameObject("Green_01Base(Clone)");
  base->AddComponent<MeshRenderer>()->mesh = baseMesh;
  auto* bc = base->AddComponent<BoxCollider>();
  bc->size = {2.4f, duelart::kBaseHeight, 2.4f};
  bc->center = {0, duelart::kBaseHeight * 0.5f, 0};
  if (physics) base->AddComponent<Rigidbody>()->mass = 20;
  tree.base = base;

  std::deque<GameObject*> free;  // sockets, oldest first
  free.push_back(AddSocket(w, *base, "top_green", duelart::BaseTopSocket()));
  for (int i = 0; i < 36 && !free.empty(); ++i) {
    GameObject* socket = free.front();
    free.pop_front();
    const bool isDouble = i % 3 == 0;
    const int side = i % 2;
    Transform* attach = socket->transform().GetChild(0);
    std::string name = side == 0 ? "M-" : "C-";
    name += isDouble ? "DoubleNode" : "SingleNode";
    name += std::to_string(i / 2);
    GameObject* node = w.CreateGameObject(name, attach);
    node->tag = "InTree";
    auto* mr = node->AddComponent<MeshRenderer>();
    mr->mesh = isDouble ? dbl[side] : single[side];
    auto* box = node->AddComponent<BoxCollider>();
    box->size = isDouble ? duelart::DoubleColliderSize() : duelart::SingleColliderSize();
    box->center = {0, box->size.y * 0.5f, 0};
    socket->GetComponent<BoxCollider>()->SetEnabled(false);  // a used socket takes nothing more
    if (isDouble) {
      free.push_back(AddSocket(w, *node, "LeftNode", duelart::DoubleLeftSocket()));
      free.push_back(AddSocket(w, *node, "RightNode", duelart::DoubleRightSocket()));
    } else {
      free.push_back(AddSocket(w, *node, "top_green", duelart::SingleTopSocket()));
    }
    if (physics) {
      auto* rb = node->AddComponent<Rigidbody>();
      rb->mass = 0.3f;
      auto* j = node->AddComponent<ConfigurableJoint>();
      j->connectedBody = socket->GetComponentInParent<Rigidbody>();
      j->LockAll();
      j->projectionMode = JointProjectionMode::PositionAndRotation;
    }
    tree.nodes.push_back(node);
  }
  return tree;
}

}  // namespace ys::bench
