// uirenderer.cpp - the interface renderer: canvases, images (simple, filled, radial),
// raw images and text, drawn as textured triangles through SDL_RenderGeometry so that the
// full world transform (rotation, scale) applies to every element.
// Depends on: SDL2, SDL2_ttf, engine, ui, media.
#include "platform/host/uirenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/host/sdlsession.h"
#include "platform/host/view3d.h"
#include "platform/media/meshrenderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kMaxFontPixels = 1024;
// The user data of an uploaded picture with no transparency (every alpha 255).
char kOpaqueMark;
constexpr int64_t kTextKeepFrames = 120;  // a string unused this long is dropped
constexpr size_t kTextCacheCap = 512;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color ToSdl(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Maps an element's local rectangle points to output pixels (top-left origin).
struct Mapper {
  const Canvas* canvas;
  glm::mat4 localToWorld;
  int width, height;
  SDL_FPoint operator()(glm::vec2 local) const {
    glm::vec4 w = localToWorld * glm::vec4(local, 0.0f, 1.0f);
    glm::vec2 s = canvas->CanvasToScreen(glm::vec2(w), width, height);
    return {s.x, static_cast<float>(height) - s.y};
  }
};

// A local rectangle with the texture region it shows (v0 is the top row).
struct Quad {
  float x0, y0, x1, y1;  // local units, y up
  float u0, v0, u1, v1;  // texture coordinates, v down
  // Texture coordinate of a local point inside the rectangle.
  [[nodiscard]] SDL_FPoint UvAt(float lx, float ly) const {
    const float fx = x1 != x0 ? (lx - x0) / (x1 - x0) : 0.0f;
    const float fy = y1 != y0 ? (ly - y0) / (y1 - y0) : 0.0f;
    return {u0 + fx * (u1 - u0), v1 - fy * (v1 - v0)};
  }
};

}  // namespace

struct UiRenderer::Impl {
  struct TexEntry {
    std::weak_ptr<Texture> owner;
    SDL_Texture* tex = nullptr;
    uint64_t version = 0;
    int w = 0, h = 0;
  };
  struct TextKey {
    std::string text;
    int px, wrap, align;
    bool bold;
    bool operator<(const TextKey& o) const {
      return std::tie(px, wrap, align, bold, text) < std::tie(o.px, o.wrap, o.align, o.bold, o.text);
    }
  };
  struct TextEntry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int64_t lastUsed = 0;
  };

  SDL_Renderer* r;
  RenderOptions opt;
  RenderStats stats;
  TtfSession ttf;
  std::unordered_map<const Texture*, TexEntry> textures;
  std::map<std::pair<int, bool>, TTF_Font*> fonts;
  std::map<TextKey, TextEntry> texts;
  int64_t frame = 0;
  bool fontFailureLogged = false;
  bool badTextureLogged = false;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  int quadsInBatch = 0;       // AddQuad calls since the last Submit
  bool fanInBatch = false;    // a radial fan was added since the last Submit
  std::array<SDL_Vertex, 4> batchQuad{};  // the first quad's corners: bl, br, tr, tl
  View3D view3d;  // the 3D view, drawn under the interface when the World has one

  // The software renderer samples triangles nearest-pixel only; its copies do the same so
  // that a picture looks alike upright and turned. Other renderers smooth both. (Its
  // triangles also spread texture coordinates 0..1 over texels 0..size-1, squeezing out
  // the last column and row; one more reason upright quads go as copies.)
  SDL_ScaleMode scaleMode = SDL_ScaleModeLinear;

  explicit Impl(SDL_Renderer* renderer, RenderOptions o) : r(renderer), opt(o), view3d(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) scaleMode = SDL_ScaleModeNearest;
  }

  ~Impl() {
    for (auto& [k, e] : textures) SDL_DestroyTexture(e.tex);
    for (auto& [k, e] : texts) SDL_DestroyTexture(e.tex);
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
  }

  // The renderer's copy of a picture, uploaded on first use and again after MarkChanged.
  SDL_Texture* Upload(World& world, const std::shared_ptr<Texture>& t) {
    if (!t) return nullptr;
    const int w = t->width(), h = t->height();
    if (w <= 0 || h <= 0 || t->pixels().size() < static_cast<size_t>(w) * h * 4) {
      if (!badTextureLogged) world.log().Warn("host: texture \"{}\" has no pixel data of its size; drawn untextured", t->name);
      badTextureLogged = true;
      return nullptr;
    }
    auto it = textures.find(t.get());
    if (it != textures.end() && it->second.owner.lock() != t) {  // address reused by a new picture
      SDL_DestroyTexture(it->second.tex);
      textures.erase(it);
      it = textures.end();
    }
    if (it == textures.end()) it = textures.emplace(t.get(), TexEntry{t, nullptr, 0, 0, 0}).first;
    TexEntry& e = it->second;
    if (e.tex && e.version == t->version()) return e.tex;
    if (e.tex && (e.w != w || e.h != h)) {
      SDL_DestroyTexture(e.tex);
      e.tex = nullptr;
    }
    if (!e.tex) {
      e.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
      if (!e.tex) {
        world.log().Warn("host: cannot create texture \"{}\": {}", t->name, SDL_GetError());
        textures.erase(it);
        return nullptr;
      }
      SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(e.tex, scaleMode);
      e.w = w;
      e.h = h;
    }
    SDL_UpdateTexture(e.tex, nullptr, t->pixels().data(), w * 4);
    e.version = t->version();
    bool opaque = true;  // every pixel has alpha 255
    const auto& px = t->pixels();
    for (size_t i = 3; i < static_cast<size_t>(w) * h * 4 && opaque; i += 4) opaque = px[i] == 255;
    SDL_SetTextureUserData(e.tex, opaque ? &kOpaqueMark : nullptr);  // read by SubmitAsCopy
    ++stats.textureUploads;
    return e.tex;
  }

  // Drops the renderer's copies of pictures nobody holds any more.
  void SweepTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired()) {
        SDL_DestroyTexture(it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  TTF_Font* Font(World& world, int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = ttf.ok() ? TTF_OpenFont(bold ? kFontBold : kFontRegular, px) : nullptr;
    if (!f && !fontFailureLogged) {
      world.log().Warn("host: cannot open font {}: {}", bold ? kFontBold : kFontRegular,
                       ttf.ok() ? TTF_GetError() : ttf.error().c_str());
      fontFailureLogged = true;
    }
    fonts[key] = f;
    return f;
  }

  // A rasterised string (white, coloured when drawn), from the cache when it is there.
  const TextEntry* TextTexture(World& world, const std::string& s, int px, bool bold, int wrap, Text::Align align) {
    TextKey key{s, px, wrap, static_cast<int>(align), bold};
    auto it = texts.find(key);
    if (it != texts.end()) {
      it->second.lastUsed = frame;
      return it->second.tex ? &it->second : nullptr;
    }
    TextEntry e;
    e.lastUsed = frame;
    if (TTF_Font* f = Font(world, px, bold)) {
      TTF_SetFontWrappedAlign(f, align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                 : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
      SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                         static_cast<Uint32>(std::max(wrap, 0)));
      if (surf) {
        e.tex = SDL_CreateTextureFromSurface(r, surf);
        e.w = surf->w;
        e.h = surf->h;
        SDL_FreeSurface(surf);
        if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
      }
      ++stats.textRenders;
    }
    auto& stored = texts[key] = e;
    return stored.tex ? &stored : nullptr;
  }

  void SweepTexts() {
    const bool overCap = texts.size() > kTextCacheCap;
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > kTextKeepFrames || (overCap && it->second.lastUsed != frame)) {
        SDL_DestroyTexture(it->second.tex);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  // An upright quad whose texture region is whole pixels is drawn as a plain copy: the
  // software renderer blits those many times faster than it fills triangles.
  bool SubmitAsCopy(SDL_Texture* tex) {
    if (quadsInBatch != 1 || fanInBatch) return false;
    const SDL_Vertex &bl = batchQuad[0], &br = batchQuad[1], &tr = batchQuad[2], &tl = batchQuad[3];
    auto same = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    if (!same(bl.position.y, br.position.y) || !same(tl.position.y, tr.position.y) ||
        !same(bl.position.x, tl.position.x) || !same(br.position.x, tr.position.x) ||
        !(br.position.x > bl.position.x) || !(bl.position.y > tl.position.y))
      return false;
    const SDL_FRect dst{tl.position.x, tl.position.y, br.position.x - bl.position.x, bl.position.y - tl.position.y};
    const SDL_Color c = bl.color;
    if (!tex) {
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(r, &dst);
    } else {
      int tw = 0, th = 0;
      if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
      const float sx = tl.tex_coord.x * tw, sy = tl.tex_coord.y * th;
      const float sw = (br.tex_coord.x - tl.tex_coord.x) * tw, sh = (br.tex_coord.y - tl.tex_coord.y) * th;
      const SDL_Rect src{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                         static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh))};
      if (!same(sx, src.x) || !same(sy, src.y) || !same(sw, src.w) || !same(sh, src.h) || src.w <= 0 || src.h <= 0)
        return false;
      // Cut by the clip of a changed rectangle, a scaled copy is mapped back to whole source
      // texels, and SDL draws nothing where the part shown comes to less than one (a backdrop
      // four texels wide under a counter's narrow rectangle went black): triangles then.
      if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(r, &clip);
        const float cx0 = std::max(dst.x, static_cast<float>(clip.x));
        const float cx1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w));
        const float cy0 = std::max(dst.y, static_cast<float>(clip.y));
        const float cy1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
        if (cx1 > cx0 && cy1 > cy0 && ((cx1 - cx0) * src.w < dst.w || (cy1 - cy0) * src.h < dst.h)) return false;
      }
      // An opaque picture drawn untinted replaces what is below: no blending needed, and the
      // software renderer then scales it straight into the target.
      const bool solid = SDL_GetTextureUserData(tex) == &kOpaqueMark && c.a == 255;
      SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(tex, c.a);
      if (solid) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
      SDL_RenderCopyF(r, tex, &src, &dst);
      if (solid) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    }
    stats.trianglesDrawn += 2;
    ++stats.copiesDrawn;
    return true;
  }

  void Submit(SDL_Texture* tex) {
    if (!indices.empty()) {
      if (!(opt.uprightCopies && SubmitAsCopy(tex))) {
        SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
        stats.trianglesDrawn += static_cast<int>(indices.size() / 3);
      }
    }
    verts.clear();
    indices.clear();
    quadsInBatch = 0;
    fanInBatch = false;
  }

  void AddVertex(const Mapper& map, const Quad& q, glm::vec2 local, SDL_Color c) {
    verts.push_back(SDL_Vertex{map(local), c, q.UvAt(local.x, local.y)});
  }

  // SDL 2.26's software triangle filler overflows on textured triangles much over 700
  // output pixels across (wrong pixels, or a crash), so a large quad goes in pieces of at
  // most kMaxPiece pixels; the pieces share their edges exactly, so no seam shows.
  static constexpr float kMaxPiece = 256.0f;
  void AddQuad(const Mapper& map, const Quad& q, SDL_Color c) {
    if (quadsInBatch++ == 0) {  // its corners, for the plain-copy path
      int k = 0;
      for (glm::vec2 p : {glm::vec2{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}})
        batchQuad[k++] = SDL_Vertex{map(p), c, q.UvAt(p.x, p.y)};
    }
    const SDL_FPoint a = map({q.x0, q.y0}), b = map({q.x1, q.y0}), d = map({q.x0, q.y1});
    auto pieces = [](SDL_FPoint p, SDL_FPoint r) {
      const float len = std::hypot(r.x - p.x, r.y - p.y);
      return std::isfinite(len) ? std::clamp(static_cast<int>(std::ceil(len / kMaxPiece)), 1, 32) : 1;
    };
    const int nx = pieces(a, b), ny = pieces(a, d);
    for (int j = 0; j < ny; ++j) {
      const float ya = q.y0 + (q.y1 - q.y0) * j / ny, yb = j + 1 == ny ? q.y1 : q.y0 + (q.y1 - q.y0) * (j + 1) / ny;
      for (int i = 0; i < nx; ++i) {
        const float xa = q.x0 + (q.x1 - q.x0) * i / nx, xb = i + 1 == nx ? q.x1 : q.x0 + (q.x1 - q.x0) * (i + 1) / nx;
        const int base = static_cast<int>(verts.size());
        AddVertex(map, q, {xa, ya}, c);
        AddVertex(map, q, {xb, ya}, c);
        AddVertex(map, q, {xb, yb}, c);
        AddVertex(map, q, {xa, yb}, c);
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
      }
    }
  }

  // Radial360 fill as a triangle fan from the centre along the rectangle's border.
  void AddRadial(const Mapper& map, const Quad& q, const Image& img, SDL_Color c) {
    const float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) return AddQuad(map, q, c);
    static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float start = kStart[std::clamp(img.fillOrigin, 0, 3)];
    const float dir = img.fillClockwise ? -1.0f : 1.0f;  // y up: clockwise turns negative
    const float sweep = amount * 360.0f;
    const glm::vec2 centre{(q.x0 + q.x1) * 0.5f, (q.y0 + q.y1) * 0.5f};
    const glm::vec2 half{(q.x1 - q.x0) * 0.5f, (q.y1 - q.y0) * 0.5f};
    // Point on the border in the direction `deg`, in the unit square's coordinates.
    auto border = [&](float deg) {
      const float a = glm::radians(deg);
      glm::vec2 d{std::cos(a), std::sin(a)};
      d /= std::max(std::abs(d.x), std::abs(d.y));
      return centre + d * half;
    };
    std::vector<float> angles{0.0f};
    // Corners lie at 45 + 90k degrees in the unit square; the border is straight between.
    for (int k = -8; k <= 8; ++k) {
      const float corner = 45.0f + 90.0f * k;
      const float along = (corner - start) * dir;  // distance swept to reach the corner
      if (along > 1e-3f && along < sweep - 1e-3f) angles.push_back(along);
    }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    fanInBatch = true;
    const int base = static_cast<int>(verts.size());
    AddVertex(map, q, centre, c);
    for (float along : angles) AddVertex(map, q, border(start + dir * along), c);
    for (size_t i = 1; i < angles.size(); ++i) {  // vertex i to i + 1 around the centre
      indices.push_back(base);
      indices.push_back(base + static_cast<int>(i));
      indices.push_back(base + static_cast<int>(i) + 1);
    }
  }

  static void LocalRect(const GameObject& g, glm::vec2& min, glm::vec2& size) {
    if (auto* rt = g.GetComponent<RectTransform>()) {
      size = rt->size();
      min = rt->localMin();
    } else {
      size = {100.0f, 100.0f};
      min = -0.5f * size;
    }
  }

  void DrawImage(World& world, const Mapper& map, const Image& img) {
    glm::vec2 min, size;
    LocalRect(img.gameObject(), min, size);
    Quad q{min.x, min.y, min.x + size.x, min.y + size.y, 0, 0, 1, 1};
    SDL_Texture* tex = nullptr;
    if (img.sprite && img.sprite->texture) {
      const Sprite& s = *img.sprite;
      tex = Upload(world, s.texture);
      if (tex) {
        const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
        const int sw = s.w > 0 ? s.w : s.texture->width(), sh = s.h > 0 ? s.h : s.texture->height();
        q.u0 = s.x / tw;
        q.v0 = s.y / th;
        q.u1 = (s.x + sw) / tw;
        q.v1 = (s.y + sh) / th;
        if (img.preserveAspect && sw > 0 && sh > 0 && size.x > 0 && size.y > 0) {
          const float aspect = static_cast<float>(sw) / sh;
          glm::vec2 fit = size;
          if (size.x / size.y > aspect) fit.x = size.y * aspect; else fit.y = size.x / aspect;
          const glm::vec2 off = (size - fit) * 0.5f;
          q.x0 = min.x + off.x;
          q.y0 = min.y + off.y;
          q.x1 = q.x0 + fit.x;
          q.y1 = q.y0 + fit.y;
        }
      }
    }
    const SDL_Color c = ToSdl(img.color);
    if (img.type == Image::Type::Filled && img.fillMethod == Image::FillMethod::Radial360) {
      AddRadial(map, q, img, c);
    } else if (img.type == Image::Type::Filled) {
      const float a = std::clamp(img.fillAmount, 0.0f, 1.0f);
      if (a <= 0.0f) return;
      Quad f = q;
      if (img.fillMethod == Image::FillMethod::Horizontal) {
        if (img.fillOrigin == 1) f.x0 = q.x1 - (q.x1 - q.x0) * a; else f.x1 = q.x0 + (q.x1 - q.x0) * a;
      } else {
        if (img.fillOrigin == 1) f.y0 = q.y1 - (q.y1 - q.y0) * a; else f.y1 = q.y0 + (q.y1 - q.y0) * a;
      }
      // Keep the texture where it was: the filled part shows its own slice of the sprite.
      const SDL_FPoint uvA = q.UvAt(f.x0, f.y1), uvB = q.UvAt(f.x1, f.y0);
      f.u0 = uvA.x; f.v0 = uvA.y; f.u1 = uvB.x; f.v1 = uvB.y;
      AddQuad(map, f, c);
    } else if (tex && !img.preserveAspect && AddSliced(map, q, *img.sprite, c)) {
    } else {
      AddQuad(map, q, c);
    }
    Submit(tex);
  }

  // Nine quads for a sprite with a border (see Image); false when it has none.
  bool AddSliced(const Mapper& map, const Quad& q, const Sprite& s, SDL_Color c) {
    const glm::vec4 b = glm::max(s.border, glm::vec4(0.0f));
    if (b.x + b.y + b.z + b.w <= 0.0f) return false;
    const float sw = static_cast<float>(s.w > 0 ? s.w : s.texture->width());
    const float sh = static_cast<float>(s.h > 0 ? s.h : s.texture->height());
    const float w = q.x1 - q.x0, h = q.y1 - q.y0;
    if (!(sw > 0) || !(sh > 0) || !(w > 0) || !(h > 0)) return false;
    float k = std::min(w, h) / std::min(sw, sh);
    if (b.x + b.z > 0) k = std::min(k, w / (b.x + b.z));
    if (b.y + b.w > 0) k = std::min(k, h / (b.y + b.w));
    // Local edges (x left to right, y bottom to top) and texture edges (u left to right, v
    // top to bottom).
    const float xs[4] = {q.x0, q.x0 + b.x * k, q.x1 - b.z * k, q.x1};
    const float ys[4] = {q.y0, q.y0 + b.y * k, q.y1 - b.w * k, q.y1};
    const float du = q.u1 - q.u0, dv = q.v1 - q.v0;
    const float us[4] = {q.u0, q.u0 + du * b.x / sw, q.u1 - du * b.z / sw, q.u1};
    const float vs[4] = {q.v1, q.v1 - dv * b.y / sh, q.v0 + dv * b.w / sh, q.v0};  // bottom to top
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (!(xs[i + 1] > xs[i]) || !(ys[j + 1] > ys[j])) continue;
        AddQuad(map, Quad{xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j]}, c);
      }
    return true;
  }

  void DrawRawImage(World& world, const Mapper& map, const RawImage& img) {
    glm::vec2 min, size;
    LocalRect(img.gameObject(), min, size);
    SDL_Texture* tex = Upload(world, img.texture);
    AddQuad(map, Quad{min.x, min.y, min.x + size.x, min.y + size.y, 0, 0, 1, 1}, ToSdl(img.color));
    Submit(tex);
  }

  // Where a string is drawn (local units) and its rasterised picture; null when nothing shows.
  const TextEntry* TextQuad(World& world, const Mapper& map, const Text& t, int width, int height, Quad& out) {
    if (t.text.empty() || t.fontSize <= 0) return nullptr;
    glm::vec2 min, size;
    LocalRect(t.gameObject(), min, size);
    const glm::vec3 ls = t.transform().lossyScale();
    const float objScale = (std::abs(ls.x) + std::abs(ls.y)) * 0.5f;
    const float pxPerUnit = map.canvas->ScaleFor(width, height) * objScale;
    if (!(pxPerUnit > 0.0f)) return nullptr;
    const int px = static_cast<int>(std::lround(t.fontSize * pxPerUnit));
    if (px < 1) return nullptr;
    const int wrap = t.GetComponent<RectTransform>() ? static_cast<int>(std::floor(size.x * pxPerUnit)) : 0;
    const TextEntry* e = TextTexture(world, t.text, std::min(px, kMaxFontPixels), t.bold, wrap, t.alignment);
    if (!e) return nullptr;
    const float qw = e->w / pxPerUnit, qh = e->h / pxPerUnit;
    float x0 = min.x + (size.x - qw) * 0.5f;
    if (t.alignment == Text::Align::Left) x0 = min.x;
    if (t.alignment == Text::Align::Right) x0 = min.x + size.x - qw;
    const float y0 = min.y + (size.y - qh) * 0.5f;
    out = Quad{x0, y0, x0 + qw, y0 + qh, 0, 0, 1, 1};
    return e;
  }

  void DrawText(World& world, const Mapper& map, const Text& t, int width, int height) {
    Quad q{};
    const TextEntry* e = TextQuad(world, map, t, width, height, q);
    if (!e) return;
    AddQuad(map, q, ToSdl(t.color));
    Submit(e->tex);
  }

  // One drawn element as last shown: what it was (digest) and the pixels it covered.
  struct Shown {
    const Graphic* graphic;
    uint64_t digest;
    SDL_Rect box;
  };

  // A digest of the fields that decide how one element looks (FNV-1a).
  static uint64_t Digest(const CanvasGraphic& cg, int width, int height) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto put = [&mix](const auto& v) { mix(&v, sizeof v); };
    put(cg.canvas);
    put(cg.canvas->SizeFor(width, height));
    put(cg.canvas->ScaleFor(width, height));
    put(cg.clipped);
    if (cg.clipped) put(cg.clip);
    const Graphic* gr = cg.graphic;
    put(gr);
    put(gr->transform().localToWorld());
    put(gr->color);
    glm::vec2 min, size;
    LocalRect(gr->gameObject(), min, size);
    put(min);
    put(size);
    if (auto* img = dynamic_cast<const Image*>(gr)) {
      put(img->sprite.get());
      if (img->sprite) {
        const Sprite& sp = *img->sprite;
        put(sp.texture.get());
        if (sp.texture) put(sp.texture->version());
        const int rect[4] = {sp.x, sp.y, sp.w, sp.h};
        put(rect);
        put(sp.border);
      }
      const int kind[4] = {static_cast<int>(img->type), static_cast<int>(img->fillMethod), img->fillOrigin,
                           (img->fillClockwise ? 1 : 0) | (img->preserveAspect ? 2 : 0)};
      put(kind);
      put(img->fillAmount);
    } else if (auto* raw = dynamic_cast<const RawImage*>(gr)) {
      put(raw->texture.get());
      if (raw->texture) put(raw->texture->version());
    } else if (auto* txt = dynamic_cast<const Text*>(gr)) {
      mix(txt->text.data(), txt->text.size());
      const int kind[4] = {static_cast<int>(txt->text.size()), txt->fontSize, static_cast<int>(txt->alignment),
                           txt->bold ? 1 : 0};
      put(kind);
      put(txt->transform().lossyScale());
    }
    return h;
  }

  // A World with an enabled 3D camera: its view changes without the interface knowing
  // (bodies fall, the camera orbits, a camera comes on), so every frame is drawn whole.
  static bool Has3DView(World& world) {
    const auto* scene = world.GetService<Scene3D>();
    return scene && !scene->cameras.empty();
  }

  static uint64_t Signature(World& world, int width, int height) {
    uint64_t h = static_cast<uint64_t>(width) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(height);
    if (Has3DView(world)) h ^= static_cast<uint64_t>(world.time().frameCount) * 0xC2B2AE3D27D4EB4Full;
    for (const CanvasGraphic& cg : GraphicsInDrawOrder(world)) h = (h ^ Digest(cg, width, height)) * 1099511628211ull;
    return h;
  }

  // The output pixels an element can touch, with a pixel to spare for edge sampling.
  SDL_Rect BoxOf(World& world, const CanvasGraphic& cg, int width, int height) {
    const Graphic& gr = *cg.graphic;
    const Mapper map{cg.canvas, gr.transform().localToWorld(), width, height};
    glm::vec2 min, size;
    LocalRect(gr.gameObject(), min, size);
    Quad q{min.x, min.y, min.x + size.x, min.y + size.y, 0, 0, 1, 1};
    if (auto* t = dynamic_cast<const Text*>(&gr)) {
      if (!TextQuad(world, map, *t, width, height, q)) return SDL_Rect{0, 0, 0, 0};
    }
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (glm::vec2 p : {glm::vec2{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}}) {
      const SDL_FPoint s = map(p);
      if (!std::isfinite(s.x) || !std::isfinite(s.y)) return SDL_Rect{0, 0, width, height};
      x0 = std::min(x0, s.x);
      y0 = std::min(y0, s.y);
      x1 = std::max(x1, s.x);
      y1 = std::max(y1, s.y);
    }
    int ix0 = std::max(0, static_cast<int>(std::floor(std::max(x0, -1.0f))) - 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(std::max(y0, -1.0f))) - 1);
    int ix1 = std::min(width, static_cast<int>(std::ceil(std::min(x1, width + 1.0f))) + 1);
    int iy1 = std::min(height, static_cast<int>(std::ceil(std::min(y1, height + 1.0f))) + 1);
    if (cg.clipped) {  // nothing shows outside the mask
      const SDL_Rect c = ClipPixels(cg, width, height);
      ix0 = std::max(ix0, c.x);
      iy0 = std::max(iy0, c.y);
      ix1 = std::min(ix1, c.x + c.w);
      iy1 = std::min(iy1, c.y + c.h);
    }
    if (ix1 <= ix0 || iy1 <= iy0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{ix0, iy0, ix1 - ix0, iy1 - iy0};
  }

  std::vector<Shown> shown;  // what the target shows now, in draw order
  int shownW = 0, shownH = 0;
  bool shownValid = false;
  bool drew3d = false;  // the last whole frame had a 3D view under the interface

  // The first root canvas: its letterboxed area gets the background colour.
  static Canvas* PrimaryCanvas(const std::vector<CanvasGraphic>& items, World& world) {
    Canvas* primary = nullptr;
    for (const CanvasGraphic& cg : items)
      if (!primary || cg.canvas->sortingOrder < primary->sortingOrder) primary = cg.canvas;
    if (primary) return primary;
    world.ForEachObject([&](GameObject& g) {  // canvases with nothing drawn on them
      auto* c = g.GetComponent<Canvas>();
      if (!c || !c->isActiveAndEnabled()) return;
      Transform* p = g.transform().parent();
      if (p && p->gameObject().GetComponentInParent<Canvas>()) return;
      if (!primary || c->sortingOrder < primary->sortingOrder) primary = c;
    });
    return primary;
  }

  // Fills `area` with the bars colour and the primary canvas's background inside it.
  void PaintBackground(const Canvas* primary, int width, int height, const SDL_Rect& area) {
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_Color bars = ToSdl(opt.bars);
    SDL_SetRenderDrawColor(r, bars.r, bars.g, bars.b, 255);
    SDL_RenderFillRect(r, &area);
    if (primary) {
      const glm::vec2 full = primary->SizeFor(width, height);
      const glm::vec2 a = primary->CanvasToScreen(-0.5f * full, width, height);
      const glm::vec2 b = primary->CanvasToScreen(0.5f * full, width, height);
      SDL_FRect bg{std::min(a.x, b.x), height - std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
      SDL_Color c = ToSdl(opt.background);
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
      SDL_RenderFillRectF(r, &bg);
    }
  }

  // The output pixels of a graphic's mask box (top-left origin), edges on pixel borders.
  static SDL_Rect ClipPixels(const CanvasGraphic& cg, int width, int height) {
    const glm::vec2 a = cg.canvas->CanvasToScreen(cg.clip.lo, width, height);
    const glm::vec2 b = cg.canvas->CanvasToScreen(cg.clip.hi, width, height);
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return SDL_Rect{0, 0, 0, 0};
    const int x0 = std::clamp(static_cast<int>(std::lround(a.x)), 0, width);
    const int x1 = std::clamp(static_cast<int>(std::lround(b.x)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::lround(height - b.y)), 0, height);
    const int y1 = std::clamp(static_cast<int>(std::lround(height - a.y)), 0, height);
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }

  bool hasBaseClip = false;  // the rectangle DrawChanged is redrawing
  SDL_Rect baseClip{};

  void DrawGraphic(World& world, const CanvasGraphic& cg, int width, int height) {
    Graphic* gr = cg.graphic;
    Mapper map{cg.canvas, gr->transform().localToWorld(), width, height};
    if (cg.clipped) {
      SDL_Rect c = ClipPixels(cg, width, height);
      if (hasBaseClip && !SDL_IntersectRect(&c, &baseClip, &c)) return;
      if (c.w <= 0 || c.h <= 0) return;
      SDL_RenderSetClipRect(r, &c);
    }
    ++stats.graphicsDrawn;
    if (auto* img = dynamic_cast<Image*>(gr)) DrawImage(world, map, *img);
    else if (auto* raw = dynamic_cast<RawImage*>(gr)) DrawRawImage(world, map, *raw);
    else if (auto* txt = dynamic_cast<Text*>(gr)) DrawText(world, map, *txt, width, height);
    if (cg.clipped) SDL_RenderSetClipRect(r, hasBaseClip ? &baseClip : nullptr);
  }

  void BeginFrame() {
    ++frame;
    stats.graphicsDrawn = 0;
    stats.trianglesDrawn = 0;
    stats.copiesDrawn = 0;
  }

  void EndFrame() {
    SweepTexts();
    if (frame % 60 == 0) SweepTextures();
    stats.cachedTextures = textures.size();
    stats.cachedTexts = texts.size();
  }

  // The elements of this frame with their digests and boxes.
  std::vector<Shown> Measure(World& world, const std::vector<CanvasGraphic>& items, int width, int height) {
    std::vector<Shown> out;
    out.reserve(items.size());
    for (const CanvasGraphic& cg : items) out.push_back({cg.graphic, Digest(cg, width, height), BoxOf(world, cg, width, height)});
    return out;
  }

  void Draw(World& world, int width, int height) {
    BeginFrame();
    const std::vector<CanvasGraphic> items = GraphicsInDrawOrder(world);
    shown = Measure(world, items, width, height);
    shownW = width;
    shownH = height;
    shownValid = true;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_Color bars = ToSdl(opt.bars);
    SDL_SetRenderDrawColor(r, bars.r, bars.g, bars.b, 255);
    SDL_RenderClear(r);
    PaintBackground(PrimaryCanvas(items, world), width, height, SDL_Rect{0, 0, width, height});
    drew3d = view3d.Draw(world, width, height);
    // The same order the event system hit-tests in, so what is on top is what is tapped.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const CanvasGraphic& cg : items) DrawGraphic(world, cg, width, height);
    EndFrame();
  }

  static bool Overlap(const SDL_Rect& a, const SDL_Rect& b, int slack) {
    return a.x - slack < b.x + b.w && b.x - slack < a.x + a.w && a.y - slack < b.y + b.h && b.y - slack < a.y + a.h;
  }
  static SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  }
  // Adds a rectangle to a short list, merging it with those it touches.
  static void AddDirty(std::vector<SDL_Rect>& dirty, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < dirty.size(); ++i)
        if (Overlap(dirty[i], r, 8)) {
          r = Union(dirty[i], r);
          dirty.erase(dirty.begin() + static_cast<long>(i));
          merged = true;
          break;
        }
    }
    dirty.push_back(r);
    constexpr size_t kMaxRects = 8;
    if (dirty.size() > kMaxRects) {
      SDL_Rect all = dirty[0];
      for (const SDL_Rect& d : dirty) all = Union(all, d);
      dirty.assign(1, all);
    }
  }

  std::vector<PixelRect> DrawChanged(World& world, int width, int height) {
    const std::vector<CanvasGraphic> items = GraphicsInDrawOrder(world);
    // The 3D view changes without the interface knowing: with one, every frame is whole
    // (also the first frame after a 3D camera came on).
    bool sameList = !drew3d && !Has3DView(world) && shownValid && shownW == width && shownH == height && items.size() == shown.size();
    for (size_t i = 0; sameList && i < items.size(); ++i) sameList = items[i].graphic == shown[i].graphic;
    if (!sameList) {
      Draw(world, width, height);
      return {PixelRect{0, 0, width, height}};
    }
    BeginFrame();
    std::vector<Shown> now = Measure(world, items, width, height);
    std::vector<SDL_Rect> dirty;
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i].digest != shown[i].digest || !SDL_RectEquals(&now[i].box, &shown[i].box)) {
        AddDirty(dirty, shown[i].box);
        AddDirty(dirty, now[i].box);
      }
    shown = std::move(now);
    // A scaled picture cut by a clip edge is sampled from a shifted texel grid, so a small
    // element the rectangle touches is redrawn whole: the rectangle grows to hold it. Only
    // large pictures (backdrops, the board) are cut, along edges that match nearly always.
    const int64_t smallArea = static_cast<int64_t>(width) * height / 6;
    for (bool grew = true; grew;) {
      grew = false;
      for (const Shown& sh : shown) {
        if (static_cast<int64_t>(sh.box.w) * sh.box.h > smallArea) continue;
        for (const SDL_Rect& d : dirty) {
          SDL_Rect both;
          if (!Overlap(sh.box, d, 0) || (SDL_UnionRect(&d, &sh.box, &both), SDL_RectEquals(&both, &d))) continue;
          AddDirty(dirty, sh.box);
          grew = true;
          break;
        }
        if (grew) break;
      }
    }
    std::vector<PixelRect> out;
    const Canvas* primary = dirty.empty() ? nullptr : PrimaryCanvas(items, world);
    for (const SDL_Rect& d : dirty) {
      SDL_RenderSetClipRect(r, &d);
      hasBaseClip = true;
      baseClip = d;
      PaintBackground(primary, width, height, d);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      for (size_t i = 0; i < items.size(); ++i)
        if (Overlap(shown[i].box, d, 0)) DrawGraphic(world, items[i], width, height);
      out.push_back(PixelRect{d.x, d.y, d.w, d.h});
    }
    SDL_RenderSetClipRect(r, nullptr);
    hasBaseClip = false;
    EndFrame();
    return out;
  }
};

UiRenderer::UiRenderer(SDL_Renderer* renderer, RenderOptions options)
    : impl_(std::make_unique<Impl>(renderer, options)) {}
UiRenderer::~UiRenderer() = default;
void UiRenderer::Draw(World& world, int width, int height) { impl_->Draw(world, width, height); }
uint64_t UiRenderer::Signature(World& world, int width, int height) { return Impl::Signature(world, width, height); }
std::vector<PixelRect> UiRenderer::DrawChanged(World& world, int width, int height) {
  return impl_->DrawChanged(world, width, height);
}
void UiRenderer::Invalidate() { impl_->shownValid = false; }
const RenderStats& UiRenderer::stats() const { return impl_->stats; }
RenderOptions& UiRenderer::options() { return impl_->opt; }
const View3DStats& UiRenderer::stats3d() const { return impl_->view3d.stats(); }

}  // namespace ys
