// mesh_test.cpp - generated meshes are closed solids wound outwards (the 3D view culls the
// faces turned away, so a face wound inwards would vanish), merged parts keep that under
// mirroring, and the duel's meshes are well formed with their sockets on the mesh.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/media/mesh.h"
#include "scenes/duel_art.h"

namespace ys {
namespace {

// Signed volume enclosed by the triangles: positive when they are wound outwards.
float SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
    const glm::vec3 a = m.vertices[m.triangles[i]], b = m.vertices[m.triangles[i + 1]], c = m.vertices[m.triangles[i + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(Mesh, SolidsAreClosedAndWoundOutwards) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    const char* name;
    Mesh mesh;
    float volume;
    float tolerance;
  };
  const Case cases[] = {
      {"box", meshes::Box({1, 2, 3}), 6.0f, 1e-4f},
      {"cylinder", meshes::Cylinder(1, 1, 2, 64, {}), 2 * kPi, 0.02f},
      {"cone", meshes::Cylinder(1, 0, 3, 64, {}), kPi, 0.02f},
      {"sphere", meshes::Sphere(1, 32, 64, {}), 4.0f / 3.0f * kPi, 0.03f},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.mesh.Valid()) << c.name;
    EXPECT_NEAR(SignedVolume(c.mesh), c.volume, c.volume * c.tolerance) << c.name;
    EXPECT_EQ(c.mesh.normals.size(), c.mesh.vertices.size()) << c.name;
  }
  // Flat pieces face up: their triangles' normals point along +y.
  for (const Mesh& flat : {meshes::Plane(2, 2), meshes::Ring(0.5f, 1, 12)}) {
    for (size_t i = 0; i + 2 < flat.triangles.size(); i += 3) {
      const glm::vec3 a = flat.vertices[flat.triangles[i]];
      const glm::vec3 n = glm::cross(flat.vertices[flat.triangles[i + 1]] - a, flat.vertices[flat.triangles[i + 2]] - a);
      EXPECT_GT(n.y, 0) << flat.name;
    }
  }
}

TEST(Mesh, AppendMovesTintsAndKeepsWindingUnderMirroring) {
  Mesh m;
  m.Append(meshes::Box({1, 1, 1}, {1, 0, 0, 1}), glm::translate(glm::mat4(1), glm::vec3(5, 0, 0)), {0.5f, 1, 1, 1});
  m.Append(meshes::Box({1, 1, 1}), glm::scale(glm::mat4(1), glm::vec3(-2, 1, 1)));  // mirrored
  EXPECT_TRUE(m.Valid());
  EXPECT_NEAR(SignedVolume(m), 1.0f + 2.0f, 1e-4f);
  EXPECT_NEAR(m.bounds().max.x, 5.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m.colors.front().r, 0.5f);
  EXPECT_FLOAT_EQ(m.colors.back().g, 1.0f);
  Mesh bad = meshes::Box({1, 1, 1});
  bad.triangles.push_back(1000);
  EXPECT_FALSE(bad.Valid());
}

TEST(DuelArt, MeshesAreSolidAndSocketsSitOnThem) {
  for (const auto& m : {duelart::TreeBase(), duelart::SingleNode({1, 0, 0, 1}), duelart::DoubleNode({0, 0, 1, 1}),
                        duelart::SupplyTray({1, 1, 1, 1}), duelart::ConfirmBurst()}) {
    EXPECT_TRUE(m->Valid()) << m->name;
    EXPECT_GT(SignedVolume(*m), 0.0f) << m->name;
  }
  EXPECT_TRUE(duelart::HighlightRing()->Valid());
  // Each socket is at the top end of its mesh, within its bounds.
  auto inside = [](const Mesh& m, glm::vec3 p) {
    const MeshBounds b = m.bounds();
    return glm::all(glm::greaterThanEqual(p, b.min - 0.05f)) && glm::all(glm::lessThanEqual(p, b.max + 0.05f));
  };
  EXPECT_TRUE(inside(*duelart::TreeBase(), duelart::BaseTopSocket().position));
  EXPECT_TRUE(inside(*duelart::SingleNode({}), duelart::SingleTopSocket().position));
  EXPECT_TRUE(inside(*duelart::DoubleNode({}), duelart::DoubleLeftSocket().position));
  EXPECT_TRUE(inside(*duelart::DoubleNode({}), duelart::DoubleRightSocket().position));
  EXPECT_LT(duelart::DoubleLeftSocket().position.x, 0);
  EXPECT_GT(duelart::DoubleRightSocket().position.x, 0);
}

}  // namespace
}  // namespace ys
