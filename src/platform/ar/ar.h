// ar.h - the AR anchor layer: image targets and the AR camera rig, fed by a source.
// Depends on: engine, input, media (the drawn table).
//
// A source says, every frame, where each image target and the AR camera are in the world.
// An `ImageTarget` component (on the object named after the target, e.g.
// "ImageTargetStones") takes its target's pose; an `ArCamera` component (on the AR camera
// rig, next to its Camera3D) takes the camera's pose. Game code hangs its content under the
// target and never asks which source runs: a camera-tracking source plugs in through
// ArSession::SetSource without any change to the game.
//
// The built-in source is the table (`TableSource`): no camera; every target sits at a fixed
// pose on a drawn table and the view orbits around it (middle-button drag, or Orbit()).
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace ys {

struct ArPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Where targets and the camera are. Called on the main thread once per frame (before Update).
class AnchorSource {
 public:
  virtual ~AnchorSource() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Advances tracking by one frame (reads input, camera frames ...).
  virtual void Update(World& w, float dt) = 0;
  // The target's world pose while it is tracked, or nothing while it is lost.
  [[nodiscard]] virtual std::optional<ArPose> TargetPose(std::string_view target) const = 0;
  // The AR camera's world pose.
  [[nodiscard]] virtual ArPose CameraPose() const = 0;
  // Called when the session starts in a scene: the source may add scene content (a table).
  virtual void Begin(World&) {}
  // Called when another source replaces this one: what Begin added goes.
  virtual void End(World&) {}
};

class TableSource : public AnchorSource {
 public:
  float yaw = 0.0f;          // degrees around the target, 0 = looking from -z towards +z
  float pitch = 35.0f;       // degrees above the table
  float distance = 9.0f;     // camera to target
  glm::vec3 lookAt{0.0f, 0.8f, 0.0f};  // the point the camera circles (target space)
  float minPitch = 5.0f, maxPitch = 85.0f;
  float degreesPerPixel = 0.3f;
  int orbitButton = 2;       // the middle mouse button
  bool drawTable = true;

  [[nodiscard]] std::string_view name() const override { return "table"; }
  void Update(World& w, float dt) override;
  [[nodiscard]] std::optional<ArPose> TargetPose(std::string_view target) const override;
  [[nodiscard]] ArPose CameraPose() const override;
  void Begin(World& w) override;
  void End(World& w) override;
  // Turns the view around the target (degrees), pitch kept within its limits.
  void Orbit(float dYaw, float dPitch);

 private:
  bool dragging_ = false;
  Ref<GameObject> table_;
  std::optional<glm::vec2> lastMouse_;
};

class ImageTarget;
class ArCamera;

// The World's AR session: the source, and the targets and cameras it moves.
class ArSession : public WorldService {
 public:
  ArSession();
  ~ArSession() override;
  [[nodiscard]] static ArSession& Of(World& w) { return w.Service<ArSession>(); }
  void SetSource(std::unique_ptr<AnchorSource> source);
  [[nodiscard]] AnchorSource& source() { return *source_; }
  // The table source when it is the one running, else nullptr.
  [[nodiscard]] TableSource* table();

  void OnPreUpdate(World& w) override;
  void OnSceneUnload(World& w) override;

  // Moves every registered target and camera now (the components call it when enabled).
  void Apply(World& w);

  std::vector<ImageTarget*> targets;
  std::vector<ArCamera*> cameras;

 private:
  std::unique_ptr<AnchorSource> source_;
  World* world_ = nullptr;  // the World this service belongs to, once it has run
  bool begun_ = false;
};

// Follows an image target: the object takes the target's pose while it is tracked.
class ImageTarget : public Behaviour {
 public:
  std::string targetName = "ImageTargetStones";
  [[nodiscard]] bool tracked() const { return tracked_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ArSession;
  bool tracked_ = false;
};

// Follows the AR camera pose.
class ArCamera : public Behaviour {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ys
