// mesh.h - triangle meshes made in code: positions, normals, per-vertex colours and
// triangles, with generators for the usual solids and a way to merge parts into one mesh.
// Depends on: GLM, media/texture.h (Color). Triangles wind counter-clockwise seen from the
// side their normal points to (cross(b - a, c - a) points out of a solid).
#pragma once
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/texture.h"

namespace ys {

struct MeshBounds {
  glm::vec3 min{0.0f}, max{0.0f};
  [[nodiscard]] glm::vec3 center() const { return (min + max) * 0.5f; }
  [[nodiscard]] glm::vec3 size() const { return max - min; }
};

class Mesh {
 public:
  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;  // one per vertex, or empty (faces are then lit flat)
  std::vector<Color> colors;       // one per vertex, or empty (white)
  std::vector<uint32_t> triangles; // three vertex indices per triangle

  [[nodiscard]] size_t triangleCount() const { return triangles.size() / 3; }
  [[nodiscard]] MeshBounds bounds() const;
  // Per-vertex normals as the area-weighted mean of the faces around each vertex.
  void RecalculateNormals();
  // Adds `part` moved by `m`, its colours multiplied by `tint`.
  void Append(const Mesh& part, const glm::mat4& m = glm::mat4(1.0f), Color tint = {});
  // Gives every vertex one colour.
  void SetColor(Color c);
  // True when every index is in range and the counts agree (a renderer skips a bad mesh).
  [[nodiscard]] bool Valid() const;
};

// Generators: centred on the origin unless said otherwise, in one colour.
namespace meshes {
Mesh Box(glm::vec3 size, Color color = {});
// Upright along y, from y = 0 to y = height; radiusTop 0 makes a cone.
Mesh Cylinder(float radiusBottom, float radiusTop, float height, int segments, Color color = {});
Mesh Sphere(float radius, int rings, int segments, Color color = {});
// Flat ring in the x-z plane (y = 0), facing up.
Mesh Ring(float innerRadius, float outerRadius, int segments, Color color = {});
// Flat rectangle in the x-z plane (y = 0), facing up.
Mesh Plane(float width, float depth, Color color = {});
}  // namespace meshes

}  // namespace ys
