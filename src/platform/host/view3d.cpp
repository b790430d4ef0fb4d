// view3d.cpp - the software rasteriser of the 3D view and its SDL texture.
// Depends on: SDL2, engine, media, ui.
//
// Why it is built this way:
// - One picture in memory, one texture upload and one copy per frame: the software
//   renderer under the offscreen mode fills SDL triangles far slower than this loop, and a
//   window renderer takes one streaming texture at no cost worth noting.
// - Vertices go to camera space (x right, y up, z the distance ahead); triangles that cross
//   the near plane are clipped against it, the rest are projected. Depth is the inverse of
//   the distance, which is linear across the screen, so it is interpolated exactly.
// - Triangles are filled row by row: each row's span is found from the three edge
//   equations, so no pixel outside the triangle is visited. Colours are interpolated in
//   screen space (the triangles are small; the difference does not show).
// - Opaque triangles write depth; blended ones (material alpha < 1) are drawn after them,
//   farthest first, tested against the depth but not writing it.
#include "platform/host/view3d.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include "platform/engine/engine.h"
#include "platform/media/meshrenderer.h"
#include "platform/ui/camera3d.h"

namespace ys {

namespace {

struct CamVertex {
  glm::vec3 p;  // camera space
  glm::vec3 c;  // colour 0..255
  float a;      // alpha 0..1
};

struct ScreenVertex {
  float x, y;   // pixels, y down
  float iz;     // 1 / distance
  glm::vec3 c;
};

struct Blended {
  float depth;  // distance of the centroid: farthest drawn first
  std::array<CamVertex, 3> v;
};

inline uint32_t Pack(float r, float g, float b) {
  const auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
  return q(r) | (q(g) << 8) | (q(b) << 16) | 0xff000000u;
}

inline glm::vec3 Shade(glm::vec3 base, float ndl, const glm::vec3& ambient, const glm::vec3& light, const glm::vec3& emission) {
  return base * (ambient + light * std::max(ndl, 0.0f)) + emission;
}

}  // namespace

struct Raster3D::Impl {
  int w = 0, h = 0;
  std::vector<uint32_t> color;
  std::vector<float> depth;  // 1 / distance; 0 = nothing drawn
  View3DStats stats;

  // Per frame.
  glm::vec3 camPos{0.0f}, right{1, 0, 0}, up{0, 1, 0}, fwd{0, 0, 1};
  float tanX = 1, tanY = 1, nearZ = 0.1f, farZ = 100;
  glm::vec3 lightDirCam{0, -1, 0};    // direction the light travels, camera space
  glm::vec3 lightDirWorld{0, -1, 0};
  glm::vec3 ambient{0.35f}, lightColor{1.0f};
  std::vector<CamVertex> verts;       // one renderer's vertices
  std::vector<Blended> blended;

  void Resize(int width, int height) {
    if (w == width && h == height) return;
    w = width;
    h = height;
    color.assign(static_cast<size_t>(w) * h, 0);
    depth.assign(static_cast<size_t>(w) * h, 0.0f);
  }

  [[nodiscard]] glm::vec3 ToCam(glm::vec3 world) const {
    const glm::vec3 d = world - camPos;
    return {glm::dot(d, right), glm::dot(d, up), glm::dot(d, fwd)};
  }

  ScreenVertex Project(const CamVertex& v) const {
    const float iz = 1.0f / v.p.z;
    const float nx = v.p.x * iz / tanX, ny = v.p.y * iz / tanY;
    return {(nx + 1) * 0.5f * static_cast<float>(w), (1 - ny) * 0.5f * static_cast<float>(h), iz, v.c};
  }

  // Fills one projected triangle. `blend` >= 0: alpha blending without depth writes.
  void Fill(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool flat, float alpha) {
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::abs(area) > 1e-8f) || !std::isfinite(area)) return;  // no size, or NaN / infinite corners
    const float inv = 1.0f / area;
    // Gradients of an attribute across the screen.
    auto grad = [&](float va, float vb, float vc, float& dx, float& dy) {
      dx = ((vb - va) * (c.y - a.y) - (vc - va) * (b.y - a.y)) * inv;
      dy = ((vc - va) * (b.x - a.x) - (vb - va) * (c.x - a.x)) * inv;
    };
    float zdx, zdy;
    grad(a.iz, b.iz, c.iz, zdx, zdy);
    float rdx = 0, rdy = 0, gdx = 0, gdy = 0, bdx = 0, bdy = 0;
    if (!flat) {
      grad(a.c.r, b.c.r, c.c.r, rdx, rdy);
      grad(a.c.g, b.c.g, c.c.g, gdx, gdy);
      grad(a.c.b, b.c.b, c.c.b, bdx, bdy);
    }
    const uint32_t flatColor = Pack(a.c.r, a.c.g, a.c.b);
    // Edge equations E(x, y) = A x + B y + C, >= 0 inside (for either winding).
    const float s = area > 0 ? 1.0f : -1.0f;
    struct Edge {
      float A, B, C;
    };
    auto edge = [&](const ScreenVertex& p, const ScreenVertex& q) {
      Edge e{-(q.y - p.y) * s, (q.x - p.x) * s, 0};
      e.C = -(e.A * p.x + e.B * p.y);
      return e;
    };
    const Edge e[3] = {edge(a, b), edge(b, c), edge(c, a)};
    // Bounds are clamped to the picture before they become integers: a vertex just past
    // the near plane projects far outside it.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float minY = std::clamp(std::min({a.y, b.y, c.y}), 0.0f, fh), maxY = std::clamp(std::max({a.y, b.y, c.y}), 0.0f, fh);
    const int y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int y1 = std::min(h - 1, static_cast<int>(std::floor(maxY - 0.5f)));
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    for (int y = y0; y <= y1; ++y) {
      const float yc = static_cast<float>(y) + 0.5f;
      float lo = minX, hi = maxX;
      bool empty = false;
      for (const Edge& ed : e) {
        const float rest = ed.B * yc + ed.C;
        if (ed.A > 1e-12f) lo = std::max(lo, -rest / ed.A);
        else if (ed.A < -1e-12f) hi = std::min(hi, -rest / ed.A);
        else if (rest < 0) empty = true;
      }
      if (empty) continue;
      lo = std::clamp(lo, 0.0f, fw);
      hi = std::clamp(hi, 0.0f, fw);
      const int x0 = std::max(0, static_cast<int>(std::ceil(lo - 0.5f)));
      const int x1 = std::min(w - 1, static_cast<int>(std::floor(hi - 0.5f)));
      if (x1 < x0) continue;
      const float fx = static_cast<float>(x0) + 0.5f - a.x, fy = yc - a.y;
      float iz = a.iz + zdx * fx + zdy * fy;
      uint32_t* cp = &color[static_cast<size_t>(y) * w];
      float* dp = &depth[static_cast<size_t>(y) * w];
      if (flat && alpha >= 1.0f) {
        for (int x = x0; x <= x1; ++x, iz += zdx) {
          if (iz > dp[x]) {
            dp[x] = iz;
            cp[x] = flatColor;
          }
        }
        continue;
      }
      float r = a.c.r + rdx * fx + rdy * fy, g = a.c.g + gdx * fx + gdy * fy, bl = a.c.b + bdx * fx + bdy * fy;
      for (int x = x0; x <= x1; ++x, iz += zdx, r += rdx, g += gdx, bl += bdx) {
        if (!(iz > dp[x])) continue;
        if (alpha >= 1.0f) {
          dp[x] = iz;
          cp[x] = Pack(r, g, bl);
        } else {
          const uint32_t under = cp[x];
          const float k = 1.0f - alpha;
          cp[x] = Pack(r * alpha + static_cast<float>(under & 0xff) * k, g * alpha + static_cast<float>((under >> 8) & 0xff) * k,
                       bl * alpha + static_cast<float>((under >> 16) & 0xff) * k);
        }
      }
    }
    ++stats.trianglesDrawn;
  }

  // Clips a camera-space triangle against the near plane and fills what is left.
  void Triangle(const CamVertex& a, const CamVertex& b, const CamVertex& c, bool flat, float alpha) {
    const bool ina = a.p.z >= nearZ, inb = b.p.z >= nearZ, inc = c.p.z >= nearZ;
    if (ina && inb && inc) {
      Fill(Project(a), Project(b), Project(c), flat, alpha);
      return;
    }
    if (!ina && !inb && !inc) return;
    std::array<CamVertex, 4> out{};
    int n = 0;
    const CamVertex* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      const CamVertex& p = *v[i];
      const CamVertex& q = *v[(i + 1) % 3];
      const bool pin = p.p.z >= nearZ, qin = q.p.z >= nearZ;
      if (pin) out[static_cast<size_t>(n++)] = p;
      if (pin != qin) {
        const float t = (nearZ - p.p.z) / (q.p.z - p.p.z);
        out[static_cast<size_t>(n++)] = {p.p + (q.p - p.p) * t, p.c + (q.c - p.c) * t, p.a};
      }
    }
    if (n < 3) return;
    const ScreenVertex s0 = Project(out[0]), s1 = Project(out[1]), s2 = Project(out[2]);
    Fill(s0, s1, s2, flat, alpha);
    if (n == 4) Fill(s0, s2, Project(out[3]), flat, alpha);
  }

  void DrawRenderer(const MeshRenderer& mr) {
    const Mesh& mesh = *mr.mesh;
    const Material& mat = mr.drawMaterial();
    const Transform& t = mr.transform();
    const glm::mat4 m = t.localToWorld();
    // Whole-mesh rejection by the bounding sphere.
    const MeshBounds mb = mesh.bounds();
    const glm::vec3 centre = ToCam(glm::vec3(m * glm::vec4(mb.center(), 1.0f)));
    const glm::vec3 ls = glm::abs(t.lossyScale());
    const float radius = glm::length(mb.size() * 0.5f) * std::max({ls.x, ls.y, ls.z});
    if (centre.z + radius < nearZ || centre.z - radius > farZ) {
      stats.trianglesCulled += static_cast<int>(mesh.triangleCount());
      return;
    }
    const float cz = std::max(centre.z, 1e-3f);
    if (std::abs(centre.x) - radius > (cz + radius) * tanX * 1.05f || std::abs(centre.y) - radius > (cz + radius) * tanY * 1.05f) {
      stats.trianglesCulled += static_cast<int>(mesh.triangleCount());
      return;
    }
    ++stats.renderersDrawn;
    const glm::vec3 tint(mat.color.r * 255.0f, mat.color.g * 255.0f, mat.color.b * 255.0f);
    const glm::vec3 emission(mat.emission.r * 255.0f, mat.emission.g * 255.0f, mat.emission.b * 255.0f);
    const float alpha = std::clamp(mat.color.a, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    const bool smooth = mat.shading == Shading::Smooth && mesh.normals.size() == mesh.vertices.size();
    const bool unlit = mat.shading == Shading::Unlit;
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(m));
    verts.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      CamVertex& v = verts[i];
      v.p = ToCam(glm::vec3(m * glm::vec4(mesh.vertices[i], 1.0f)));
      glm::vec3 base = tint;
      float va = alpha;
      if (i < mesh.colors.size()) {
        const Color& c = mesh.colors[i];
        base *= glm::vec3(c.r, c.g, c.b);
        va *= c.a;
      }
      v.a = va;
      if (smooth) {
        const glm::vec3 n = glm::normalize(nm * mesh.normals[i]);
        v.c = Shade(base, -glm::dot(n, lightDirWorld), ambient, lightColor, emission);
      } else if (unlit) {
        v.c = base + emission;
      } else {
        v.c = base;  // lit per face below
      }
    }
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    const size_t n = mesh.triangles.size();
    for (size_t i = 0; i + 2 < n; i += 3) {
      CamVertex a = verts[mesh.triangles[i]];
      CamVertex b = verts[mesh.triangles[i + (mirrored ? 2 : 1)]];
      CamVertex c = verts[mesh.triangles[i + (mirrored ? 1 : 2)]];
      if (a.p.z < nearZ && b.p.z < nearZ && c.p.z < nearZ) {
        ++stats.trianglesCulled;
        continue;
      }
      const glm::vec3 fn = glm::cross(b.p - a.p, c.p - a.p);
      const bool facing = glm::dot(fn, a.p) < 0;  // the camera sits at the origin
      if (!facing && !mat.doubleSided) {
        ++stats.trianglesCulled;
        continue;
      }
      if (!smooth && !unlit) {
        const float len = glm::length(fn);
        glm::vec3 nrm = len > 0 ? fn / len : glm::vec3(0, 0, -1);
        if (!facing) nrm = -nrm;
        const float ndl = -glm::dot(nrm, lightDirCam);
        a.c = Shade(a.c, ndl, ambient, lightColor, emission);
        b.c = Shade(b.c, ndl, ambient, lightColor, emission);
        c.c = Shade(c.c, ndl, ambient, lightColor, emission);
      }
      const float triAlpha = (a.a + b.a + c.a) / 3.0f;
      if (triAlpha < 0.999f) {
        blended.push_back({(a.p.z + b.p.z + c.p.z) / 3.0f, {a, b, c}});
        continue;
      }
      // Flat when the three colours agree (flat shading, or one colour unlit).
      const bool flat = a.c == b.c && b.c == c.c;
      Triangle(a, b, c, flat, 1.0f);
    }
  }

  bool Render(World& world, int width, int height) {
    stats = {};
    Camera3D* cam = Camera3D::main(world);
    if (!cam || width <= 0 || height <= 0) return false;
    Resize(width, height);
    const Color bg = cam->backgroundColor;
    std::fill(color.begin(), color.end(), Pack(bg.r * 255.0f, bg.g * 255.0f, bg.b * 255.0f));
    std::fill(depth.begin(), depth.end(), 0.0f);

    camPos = cam->transform().position();
    right = cam->right();
    up = cam->up();
    fwd = cam->forward();
    const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
    tanY = std::tan(glm::radians(fov) * 0.5f);
    tanX = tanY * static_cast<float>(w) / static_cast<float>(h);
    nearZ = std::max(cam->nearClipPlane, 1e-4f);
    farZ = std::max(cam->farClipPlane, nearZ * 2);

    Scene3D& scene = world.Service<Scene3D>();
    Light3D* light = nullptr;
    for (Light3D* l : scene.lights)
      if (l->isActiveAndEnabled()) {
        light = l;
        break;
      }
    if (light) {
      lightDirWorld = glm::normalize(light->transform().rotation() * glm::vec3(0, 0, 1));
      lightColor = glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
      ambient = glm::vec3(light->ambient.r, light->ambient.g, light->ambient.b);
    } else {
      lightDirWorld = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
      lightColor = glm::vec3(0.8f);
      ambient = glm::vec3(0.4f);
    }
    lightDirCam = {glm::dot(lightDirWorld, right), glm::dot(lightDirWorld, up), glm::dot(lightDirWorld, fwd)};

    blended.clear();
    for (MeshRenderer* r : scene.renderers) {
      if (!r->isActiveAndEnabled() || !r->mesh || r->mesh->triangles.empty()) continue;
      if (!r->mesh->Valid()) continue;
      DrawRenderer(*r);
    }
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& x, const Blended& y) { return x.depth > y.depth; });
    for (const Blended& b : blended) {
      const float alpha = (b.v[0].a + b.v[1].a + b.v[2].a) / 3.0f;
      Triangle(b.v[0], b.v[1], b.v[2], false, alpha);
    }
    return true;
  }
};

Raster3D::Raster3D() : impl_(std::make_unique<Impl>()) {}
Raster3D::~Raster3D() = default;
bool Raster3D::Render(World& world, int width, int height) { return impl_->Render(world, width, height); }
const std::vector<uint32_t>& Raster3D::pixels() const { return impl_->color; }
int Raster3D::width() const { return impl_->w; }
int Raster3D::height() const { return impl_->h; }
const View3DStats& Raster3D::stats() const { return impl_->stats; }

struct View3D::Impl {
  SDL_Renderer* r;
  Raster3D raster;
  SDL_Texture* tex = nullptr;
  int tw = 0, th = 0;
  ~Impl() {
    if (tex) SDL_DestroyTexture(tex);
  }
};

View3D::View3D(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>()) { impl_->r = renderer; }
View3D::~View3D() = default;
const View3DStats& View3D::stats() const { return impl_->raster.stats(); }

bool View3D::Draw(World& world, int width, int height) {
  // Nothing to do for a World that never enabled a 3D camera.
  auto* scene = world.GetService<Scene3D>();
  if (!scene || scene->cameras.empty()) return false;
  Impl& m = *impl_;
  if (!m.raster.Render(world, width, height)) return false;
  if (!m.tex || m.tw != width || m.th != height) {
    if (m.tex) SDL_DestroyTexture(m.tex);
    m.tex = SDL_CreateTexture(m.r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m.tex) {
      world.log().Warn("host: cannot create the 3D view texture: {}", SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(m.tex, SDL_BLENDMODE_NONE);
    m.tw = width;
    m.th = height;
  }
  SDL_UpdateTexture(m.tex, nullptr, m.raster.pixels().data(), width * 4);
  SDL_RenderCopy(m.r, m.tex, nullptr, nullptr);
  return true;
}

}  // namespace ys
