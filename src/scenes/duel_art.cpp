// duel_art.cpp - the tree duel's generated meshes.
#include "scenes/duel_art.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/transform.h"

namespace ys::duelart {

namespace {
constexpr int kSegments = 10;

// The rotation is applied first, about the part's own origin, and the move second, so a turned
// part still starts exactly at p.
glm::mat4 At(glm::vec3 p, glm::vec3 euler = glm::vec3(0.0f)) {
  return glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(QuatFromEuler(euler));
}
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// A knob that marks a socket.
void AddKnob(Mesh& m, const Socket& s, Color c) {
  // The knob starts at the socket and follows its tilt, so on a fork's arm it leans with the arm.
  // It is wider than the node (0.192 against 0.16), which makes it stand out.
  m.Append(meshes::Cylinder(kNodeRadius * 1.2f, kNodeRadius * 0.9f, 0.08f, kSegments, Darker(c, 0.8f)), At(s.position, s.euler));
}
}  // namespace

Socket BaseTopSocket() { return {{0, kBaseHeight, 0}, {0, 0, 0}}; }
Socket SingleTopSocket() { return {{0, kSingleHeight, 0}, {0, 0, 0}}; }
// A positive z turn tips the up axis towards -x, so the left arm takes +40 and the right one -40.
// Keep position and angle in step: DoubleNode takes an arm's length from the position but its
// direction from the angle.
Socket DoubleLeftSocket() { return {{-0.42f, 0.92f, 0}, {0, 0, 40}}; }
Socket DoubleRightSocket() { return {{0.42f, 0.92f, 0}, {0, 0, -40}}; }
glm::vec3 SingleColliderSize() { return {2 * kNodeRadius, kSingleHeight, 2 * kNodeRadius}; }
glm::vec3 DoubleColliderSize() { return {1.0f, 0.95f, 2 * kNodeRadius}; }

std::shared_ptr<Mesh> TreeBase(Color bark) {
  auto m = std::make_shared<Mesh>();
  m->name = "TreeBase";
  m->Append(meshes::Cylinder(1.3f, 1.1f, kBaseHeight * 0.7f, 16, Darker(bark, 0.7f)));
  // The two parts stack to kBaseHeight: 0.35 for the foot and 0.15 for the taper, so BaseTopSocket
  // lies on the upper face.
  m->Append(meshes::Cylinder(1.1f, 0.35f, kBaseHeight * 0.3f, 16, bark), At({0, kBaseHeight * 0.7f, 0}));
  AddKnob(*m, BaseTopSocket(), bark);
  return m;
}

std::shared_ptr<Mesh> SingleNode(Color color) {
  auto m = std::make_shared<Mesh>();
  m->name = "SingleNode";
  m->Append(meshes::Cylinder(kNodeRadius, kNodeRadius * 0.85f, kSingleHeight, kSegments, color));
  AddKnob(*m, SingleTopSocket(), color);
  return m;
}

std::shared_ptr<Mesh> DoubleNode(Color color) {
  auto m = std::make_shared<Mesh>();
  m->name = "DoubleNode";
  const float stem = 0.45f;
  m->Append(meshes::Cylinder(kNodeRadius, kNodeRadius * 0.9f, stem, kSegments, color));
  // The ball fills the gap where the two tilted arms leave the upright stem.
  m->Append(meshes::Sphere(kNodeRadius * 0.95f, 5, kSegments, color), At({0, stem, 0}));
  for (const Socket& s : {DoubleLeftSocket(), DoubleRightSocket()}) {
    // An arm from the fork to its socket, along the socket's up axis.
    const glm::vec3 from(0, stem, 0);
    // For the left arm this is the length of (-0.42, 0.47), about 0.63. Laid along 40 degrees it
    // ends about 0.02 from the socket, under the knob.
    const float len = glm::length(s.position - from);
    m->Append(meshes::Cylinder(kNodeRadius * 0.85f, kNodeRadius * 0.75f, len, kSegments, color), At(from, s.euler));
    AddKnob(*m, s, color);
  }
  return m;
}

std::shared_ptr<Mesh> SupplyTray(Color color, float width, float depth) {
  auto m = std::make_shared<Mesh>(meshes::Box({width, 0.12f, depth}, color));
  m->name = "SupplyTray";
  // The two rims run along the width at the front and back edges; the short sides stay open.
  m->Append(meshes::Box({width, 0.3f, 0.15f}, Darker(color, 0.8f)), At({0, 0.09f, depth * 0.5f}));
  m->Append(meshes::Box({width, 0.3f, 0.15f}, Darker(color, 0.8f)), At({0, 0.09f, -depth * 0.5f}));
  return m;
}

std::shared_ptr<Mesh> HighlightRing(Color color) {
  auto m = std::make_shared<Mesh>(meshes::Ring(0.9f, 1.4f, 24, color));
  m->name = "HighlightRing";
  // The inner ring lies within the hole of the outer one, leaving a gap from 0.6 to 0.9.
  m->Append(meshes::Ring(0.4f, 0.6f, 20, color), At({0, 0.02f, 0}));
  return m;
}

std::shared_ptr<Mesh> ConfirmBurst(Color color) {
  auto m = std::make_shared<Mesh>();
  m->name = "ConfirmBurst";
  // Sparks on a golden-angle spiral over the sphere: even cover with no randomness.
  constexpr int kSparks = 18;
  for (int i = 0; i < kSparks; ++i) {
    // The half step keeps sparks off the poles: with 18 sparks y runs from about 0.944 down to
    // -0.944.
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kSparks;
    // The clamp keeps rounding from handing sqrt a negative number.
    const float r = std::sqrt(std::max(0.0f, 1 - y * y));
    const float a = 2.39996323f * static_cast<float>(i);
    const glm::vec3 p(r * std::cos(a), y, r * std::sin(a));
    m->Append(meshes::Box({0.12f, 0.12f, 0.12f}, color), At(p * 0.6f, {45.0f * i, 30.0f * i, 0}));
  }
  return m;
}

}  // namespace ys::duelart
