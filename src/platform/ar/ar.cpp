// ar.cpp - the AR session, the table source and the components that follow it.
#include "platform/ar/ar.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/input/input.h"
#include "platform/media/meshrenderer.h"

namespace ys {

// --- table source ----------------------------------------------------------------------

void TableSource::Orbit(float dYaw, float dPitch) {
  // fmod keeps the sign of its first argument, so a negative result gets one more turn: yaw 10
  // with dYaw -30 gives -20, stored as 340.
  yaw = std::fmod(yaw + dYaw, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  pitch = std::clamp(pitch + dPitch, minPitch, maxPitch);
}

void TableSource::Update(World& w, float) {
  Input* in = w.GetService<Input>();
  if (!in) return;
  if (in->GetMouseButtonDown(orbitButton)) dragging_ = true;
  if (!in->GetMouseButton(orbitButton)) dragging_ = false;
  if (!dragging_) {
    // Forgetting the position makes the next drag's first frame only record the mouse, so the view
    // doesn't jump by the distance moved between drags.
    lastMouse_.reset();
    return;
  }
  const glm::vec2 p = in->mousePosition();
  if (lastMouse_) Orbit((p.x - lastMouse_->x) * degreesPerPixel, -(p.y - lastMouse_->y) * degreesPerPixel);
  lastMouse_ = p;
}

// The name is ignored: every target is reported as tracked, at the world origin without rotation.
std::optional<ArPose> TableSource::TargetPose(std::string_view) const { return ArPose{}; }

ArPose TableSource::CameraPose() const {
  const float y = glm::radians(yaw), p = glm::radians(pitch);
  // With the default yaw 0 and pitch 35, dir is about (0, -0.57, 0.82), so nine units back from
  // lookAt puts the camera near (0, 5.96, -7.37).
  const glm::vec3 dir(std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p));  // camera looks along this
  ArPose pose;
  pose.position = lookAt - dir * distance;
  // Yaw about y, then pitch down about the camera's x axis (Euler z, x, y order: x first).
  pose.rotation = glm::angleAxis(y, glm::vec3(0, 1, 0)) * glm::angleAxis(p, glm::vec3(1, 0, 0));
  return pose;
}

void TableSource::Begin(World& w) {
  if (!drawTable) return;
  // A wooden table top with the target's printed sheet on it; its top is the target plane.
  GameObject* table = w.CreateGameObject("ArTable");
  auto mesh = std::make_shared<Mesh>(meshes::Box({16, 0.6f, 11}, Color::RGBA8(124, 86, 56)));
  // The sheet lies 0.001 above the box's top face at 0.3, so the two surfaces don't flicker
  // through each other.
  mesh->Append(meshes::Plane(6.5f, 6.5f, Color::RGBA8(228, 226, 214)), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.301f, 0)));
  for (float x : {-7.0f, 7.0f})
    for (float z : {-4.6f, 4.6f})
      mesh->Append(meshes::Box({0.7f, 6.0f, 0.7f}, Color::RGBA8(96, 66, 44)),
                   glm::translate(glm::mat4(1.0f), glm::vec3(x, -3.3f, z)));
  table->transform().localPosition = {0, -0.3f, 0};
  auto* r = table->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  table_ = table;
}

void TableSource::End(World& w) {
  // The reference is empty when drawTable was off, so there may be nothing to destroy.
  if (GameObject* t = table_.get()) w.Destroy(t);
  table_.reset();
}

// --- session ---------------------------------------------------------------------------

ArSession::ArSession() : source_(std::make_unique<TableSource>()) {}
ArSession::~ArSession() = default;

void ArSession::SetSource(std::unique_ptr<AnchorSource> source) {
  // Ignoring null keeps source_ always set, which the other methods rely on when they dereference
  // it unchecked.
  if (!source) return;
  // End must run before the assignment below, which destroys the old source.
  if (begun_ && world_) source_->End(*world_);
  source_ = std::move(source);
  begun_ = false;
  if (world_ && (!targets.empty() || !cameras.empty())) Apply(*world_);
}

TableSource* ArSession::table() { return dynamic_cast<TableSource*>(source_.get()); }

void ArSession::OnPreUpdate(World& w) {
  if (targets.empty() && cameras.empty()) return;
  source_->Update(w, w.time().unscaledDeltaTime);
  Apply(w);
}

// The next Apply calls Begin again, giving the new scene its own content.
void ArSession::OnSceneUnload(World&) { begun_ = false; }

void ArSession::Apply(World& w) {
  world_ = &w;
  if (!begun_) {
    // Set before Begin, so that an Apply triggered from inside it can't start the source twice.
    begun_ = true;
    source_->Begin(w);
  }
  for (ImageTarget* t : targets) {
    auto pose = source_->TargetPose(t->targetName);
    t->tracked_ = pose.has_value();
    // A lost target keeps its last pose; only its tracked flag changes.
    if (!pose) continue;
    t->transform().SetPosition(pose->position);
    t->transform().SetRotation(pose->rotation);
  }
  const ArPose cam = source_->CameraPose();
  for (ArCamera* c : cameras) {
    c->transform().SetPosition(cam.position);
    c->transform().SetRotation(cam.rotation);
  }
}

// --- components ------------------------------------------------------------------------

void ImageTarget::OnEnable() {
  ArSession& s = ArSession::Of(world());
  if (std::find(s.targets.begin(), s.targets.end(), this) == s.targets.end()) s.targets.push_back(this);
  // Applying at once poses the object on enabling instead of at the next OnPreUpdate.
  s.Apply(world());
}
void ImageTarget::OnDisable() {
  // The session holds raw pointers, so a component must leave the list before it is destroyed.
  if (auto* s = world().GetService<ArSession>()) s->targets.erase(std::remove(s->targets.begin(), s->targets.end(), this), s->targets.end());
}

void ArCamera::OnEnable() {
  ArSession& s = ArSession::Of(world());
  if (std::find(s.cameras.begin(), s.cameras.end(), this) == s.cameras.end()) s.cameras.push_back(this);
  // This also starts the source if no component has done so yet.
  s.Apply(world());
}
void ArCamera::OnDisable() {
  if (auto* s = world().GetService<ArSession>()) s->cameras.erase(std::remove(s->cameras.begin(), s->cameras.end(), this), s->cameras.end());
}

}  // namespace ys
