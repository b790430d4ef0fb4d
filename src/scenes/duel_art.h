// duel_art.h - the tree duel's meshes, made in code: the tree base, single and double
// nodes with their sockets, the supply tray, and the socket highlight and confirmation
// effects. Depends on: media (Mesh). Sizes are in scene units; every node stands on its
// pivot (y = 0) and its sockets are the points below, where the next node's pivot goes.
#pragma once
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/media/mesh.h"

namespace ys::duelart {

// A socket on a mesh: where it sits and how it is turned (Euler degrees), in the mesh's space.
struct Socket {
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};
};

inline constexpr float kBaseHeight = 0.5f;
inline constexpr float kNodeRadius = 0.16f;
inline constexpr float kSingleHeight = 1.0f;

// The base: a low stump with a socket on top ("top_green").
[[nodiscard]] std::shared_ptr<Mesh> TreeBase(Color bark = Color::RGBA8(92, 140, 64));
[[nodiscard]] Socket BaseTopSocket();

// A single node: one straight segment with one socket on its top.
[[nodiscard]] std::shared_ptr<Mesh> SingleNode(Color color);
[[nodiscard]] Socket SingleTopSocket();

// A double node: a short stem that forks into a left and a right arm, a socket at each end.
[[nodiscard]] std::shared_ptr<Mesh> DoubleNode(Color color);
[[nodiscard]] Socket DoubleLeftSocket();
[[nodiscard]] Socket DoubleRightSocket();

// Box sizes of the nodes' colliders (centred half way up the node).
[[nodiscard]] glm::vec3 SingleColliderSize();
[[nodiscard]] glm::vec3 DoubleColliderSize();

// A flat tray a side's supply lies on.
[[nodiscard]] std::shared_ptr<Mesh> SupplyTray(Color color, float width = 26.0f, float depth = 7.0f);
// The socket highlight: a glowing ring lying flat (draw it blended and unlit).
[[nodiscard]] std::shared_ptr<Mesh> HighlightRing(Color color = Color::RGBA8(80, 170, 255));
// The confirmation burst: small sparks on a sphere around the origin.
[[nodiscard]] std::shared_ptr<Mesh> ConfirmBurst(Color color = Color::RGBA8(255, 236, 120));

}  // namespace ys::duelart
