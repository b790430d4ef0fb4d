// transform.h - position, rotation and scale of a GameObject and its place in the hierarchy.
// Depends on: GLM. Euler angles are degrees, applied z, then x, then y, and read back in
// [0, 360). World values are derived from the parent chain on demand; the world matrix and
// its inverse are kept between queries and only recomputed when a local value anywhere up
// the chain (or the chain itself) changed.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ys {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  [[nodiscard]] GameObject& gameObject() const { return *owner_; }

  // Local values, relative to the parent.
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  [[nodiscard]] glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(glm::vec3 degrees);

  // World values.
  [[nodiscard]] glm::vec3 position() const;
  void SetPosition(glm::vec3 world);
  [[nodiscard]] glm::quat rotation() const;
  void SetRotation(glm::quat world);
  [[nodiscard]] glm::vec3 eulerAngles() const;
  void SetEulerAngles(glm::vec3 degrees);
  // Scale as seen in the world (ignoring skew).
  [[nodiscard]] glm::vec3 lossyScale() const;
  [[nodiscard]] glm::mat4 localToWorld() const;
  [[nodiscard]] glm::mat4 worldToLocal() const;
  [[nodiscard]] glm::vec3 TransformPoint(glm::vec3 local) const;
  [[nodiscard]] glm::vec3 InverseTransformPoint(glm::vec3 world) const;

  // Hierarchy.
  [[nodiscard]] Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
  // Child by index; nullptr when out of range.
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] GameObject* GetChildObject(int index) const;
  [[nodiscard]] Transform* Find(std::string_view childName) const;
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
  [[nodiscard]] Transform* root();
  [[nodiscard]] bool IsChildOf(const Transform& other) const;

  // Rotation helpers (degrees).
  void Rotate(glm::vec3 eulerDegrees, bool worldSpace = false);

 private:
  friend class GameObject;
  friend class World;
  void DetachFromParent();
  // The world matrix as last computed and what it was computed from. A stamp is unique in
  // the World, so a parent that died and whose address came back never matches.
  struct WorldCache {
    glm::mat4 matrix{1.0f};
    glm::mat4 inverse{1.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    uint64_t stamp = 0;         // 0: nothing computed yet
    uint64_t inverseStamp = 0;  // `stamp` when `inverse` was computed
  };
  // Brings the cached world matrix up to date, its ancestors first.
  const WorldCache& Cached() const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable std::unique_ptr<WorldCache> cache_;  // made on the first world query
};

// Euler helpers shared by the engine: degrees, z then x then y, read back in [0, 360).
glm::quat QuatFromEuler(glm::vec3 degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace ys
