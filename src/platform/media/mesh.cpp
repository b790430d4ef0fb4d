// mesh.cpp - mesh bookkeeping and the solid generators.
#include "platform/media/mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

namespace ys {

// Builds and merges triangle meshes held as parallel arrays: vertices, optional normals and
// colours of the same length, and index triples. The generators fill a fresh Mesh with normals and
// one colour, so their results can go straight into Append, which transforms a part and shifts its
// indices past the vertices already present. Append calls RecalculateNormals when the part brings
// normals that the target lacks, which keeps the arrays in step. Bounds are computed anew on each
// call, and a mesh without vertices gives the zero box.
MeshBounds Mesh::bounds() const {
  MeshBounds b;
  if (vertices.empty()) return b;
  // Starting from a real vertex keeps the origin out of the box: a single vertex at (5, 5, 5)
  // gives size 0, not 5.
  b.min = b.max = vertices[0];
  for (const auto& v : vertices) {
    b.min = glm::min(b.min, v);
    b.max = glm::max(b.max, v);
  }
  return b;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalized on purpose of weighting: the cross product is twice the triangle's area
    // long, so larger faces pull the sum harder.
    const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    const float l = glm::length(n);
    // A vertex that no face uses, or whose faces cancel out, has length 0 and gets an upward
    // normal instead of a division by zero.
    n = l > 0 ? n / l : glm::vec3(0, 1, 0);
  }
}

void Mesh::Append(const Mesh& part, const glm::mat4& m, Color tint) {
  const auto base = static_cast<uint32_t>(vertices.size());
  // Normals need the inverse transpose to stay perpendicular to their faces when m scales the axes
  // unequally.
  const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
  // Both flags must be read before vertices grows. An empty mesh counts as having both arrays, so
  // nothing is backfilled for it.
  const bool hadColors = !colors.empty() || vertices.empty();
  const bool hadNormals = !normals.empty() || vertices.empty();
  if (!hadColors) colors.assign(vertices.size(), Color{});
  if (!hadNormals && !part.normals.empty()) {
    // Has to run before the part's vertices go in, so that normals covers exactly the old vertices
    // and the pushes below line up with the new ones.
    RecalculateNormals();
  }
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    vertices.push_back(glm::vec3(m * glm::vec4(part.vertices[i], 1.0f)));
    const Color c = i < part.colors.size() ? part.colors[i] : Color{};
    colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    // A part with normals must have one per vertex, as index i is not checked here; missing
    // colours fall back to the default Color.
    if (!part.normals.empty()) {
      const glm::vec3 n = nm * part.normals[i];
      const float l = glm::length(n);
      normals.push_back(l > 0 ? n / l : glm::vec3(0, 1, 0));
    }
  }
  if (part.normals.empty() && !normals.empty()) normals.resize(vertices.size(), glm::vec3(0, 1, 0));
  // A mirroring matrix turns the winding inside out: flip it back.
  const bool mirror = glm::determinant(glm::mat3(m)) < 0;
  // With base 8, part triangle 0, 1, 2 becomes 8, 9, 10, or 8, 10, 9 when m mirrors.
  for (size_t i = 0; i + 2 < part.triangles.size(); i += 3) {
    triangles.push_back(base + part.triangles[i]);
    triangles.push_back(base + part.triangles[i + (mirror ? 2 : 1)]);
    triangles.push_back(base + part.triangles[i + (mirror ? 1 : 2)]);
  }
}

void Mesh::SetColor(Color c) { colors.assign(vertices.size(), c); }

// The array counts and index range are checked, not the geometry; a mesh with no vertices and no
// triangles passes.
bool Mesh::Valid() const {
  if (triangles.size() % 3 != 0) return false;
  if (!normals.empty() && normals.size() != vertices.size()) return false;
  if (!colors.empty() && colors.size() != vertices.size()) return false;
  return std::all_of(triangles.begin(), triangles.end(), [&](uint32_t i) { return i < vertices.size(); });
}

namespace meshes {
namespace {
constexpr float kPi = 3.14159265358979f;

// A flat quad a-b-c-d (counter-clockwise seen from outside) with its own four vertices.
void Quad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Color col) {
  const auto base = static_cast<uint32_t>(m.vertices.size());
  // The order of a, b and c decides which way the face points, and the three must not lie on one
  // line or there is no normal to scale.
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  for (glm::vec3 p : {a, b, c, d}) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.colors.push_back(col);
  }
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.triangles.push_back(base + k);
}
}  // namespace

Mesh Box(glm::vec3 size, Color color) {
  Mesh m;
  m.name = "Box";
  const glm::vec3 h = size * 0.5f;
  // Entries 0 to 3 go round the -z side and 4 to 7 are the same corners at +z. Quad copies them
  // per face, giving 24 vertices, so edges stay sharp.
  const glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                          {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
  Quad(m, p[0], p[3], p[2], p[1], color);  // -z
  Quad(m, p[4], p[5], p[6], p[7], color);  // +z
  Quad(m, p[0], p[4], p[7], p[3], color);  // -x
  Quad(m, p[1], p[2], p[6], p[5], color);  // +x
  Quad(m, p[3], p[7], p[6], p[2], color);  // +y
  Quad(m, p[0], p[1], p[5], p[4], color);  // -y
  return m;
}

Mesh Cylinder(float r0, float r1, float height, int segments, Color color) {
  Mesh m;
  m.name = "Cylinder";
  segments = std::max(3, segments);
  // Tilts the side normals to match the taper: radii 1 and 0 over height 2 give 0.5, and (1, 0.5,
  // 0) is perpendicular to the side line (-1, 2, 0).
  const float slope = (r0 - r1) / std::max(height, 1e-6f);
  for (int i = 0; i <= segments; ++i) {  // side: a seam of doubled vertices keeps it simple
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float cx = std::cos(a), sz = std::sin(a);
    const glm::vec3 n = glm::normalize(glm::vec3(cx, slope, sz));
    m.vertices.push_back({r0 * cx, 0, r0 * sz});
    m.vertices.push_back({r1 * cx, height, r1 * sz});
    m.normals.push_back(n);
    m.normals.push_back(n);
  }
  for (int i = 0; i < segments; ++i) {
    const auto b = static_cast<uint32_t>(2 * i);
    // Outward faces wind counter-clockwise seen from outside.
    for (uint32_t k : {b, b + 1, b + 2, b + 2, b + 1, b + 3}) m.triangles.push_back(k);
  }
  auto cap = [&](float y, float r, bool up) {
    // A cone's tip has radius 0 and gets no cap, which would be all zero-area triangles.
    if (r <= 0) return;
    // The cap has its own centre and rim vertices because its flat normal differs from the side's
    // at the same positions.
    const auto c = static_cast<uint32_t>(m.vertices.size());
    const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.vertices.push_back({0, y, 0});
    m.normals.push_back(n);
    for (int i = 0; i < segments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      m.vertices.push_back({r * std::cos(a), y, r * std::sin(a)});
      m.normals.push_back(n);
    }
    for (int i = 0; i < segments; ++i) {
      // The rim has no doubled vertex, so the last q wraps to the first rim vertex: with 8
      // segments, i = 7 gives c + 1.
      const uint32_t p = c + 1 + static_cast<uint32_t>(i), q = c + 1 + static_cast<uint32_t>((i + 1) % segments);
      if (up) { m.triangles.push_back(c); m.triangles.push_back(q); m.triangles.push_back(p); }
      else { m.triangles.push_back(c); m.triangles.push_back(p); m.triangles.push_back(q); }
    }
  };
  cap(0, r0, false);
  cap(height, r1, true);
  m.SetColor(color);
  return m;
}

Mesh Sphere(float radius, int rings, int segments, Color color) {
  Mesh m;
  m.name = "Sphere";
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  for (int r = 0; r <= rings; ++r) {
    const float v = kPi * static_cast<float>(r) / static_cast<float>(rings);
    // Runs to segments inclusive, so each row ends on a copy of its first vertex and the index a +
    // 1 needs no wrap.
    for (int s = 0; s <= segments; ++s) {
      const float u = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n(std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u));
      m.vertices.push_back(n * radius);
      m.normals.push_back(n);
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s), b = a + row;
      // At the poles a whole row shares one point, so the triangle with two corners there is left
      // out. With 2 rings and 3 segments that leaves 6 triangles.
      if (r != 0) { m.triangles.push_back(a); m.triangles.push_back(a + 1); m.triangles.push_back(b); }
      if (r != rings - 1) { m.triangles.push_back(a + 1); m.triangles.push_back(b + 1); m.triangles.push_back(b); }
    }
  }
  m.SetColor(color);
  return m;
}

Mesh Ring(float inner, float outer, int segments, Color color) {
  Mesh m;
  m.name = "Ring";
  segments = std::max(3, segments);
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    m.vertices.push_back({inner * std::cos(a), 0, inner * std::sin(a)});
    m.vertices.push_back({outer * std::cos(a), 0, outer * std::sin(a)});
    m.normals.push_back({0, 1, 0});
    m.normals.push_back({0, 1, 0});
  }
  for (int i = 0; i < segments; ++i) {
    const auto b = static_cast<uint32_t>(2 * i);
    // Even indices are inner and odd ones outer; this order makes both triangles face +y.
    for (uint32_t k : {b, b + 2, b + 1, b + 1, b + 2, b + 3}) m.triangles.push_back(k);
  }
  m.SetColor(color);
  return m;
}

Mesh Plane(float width, float depth, Color color) {
  Mesh m;
  m.name = "Plane";
  const float x = width * 0.5f, z = depth * 0.5f;
  Quad(m, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, color);
  return m;
}

}  // namespace meshes
}  // namespace ys
