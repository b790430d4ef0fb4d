// SquareOccupancy.cpp - token registration on a square and the occupancy layout routine.
// Depends on: engine, physics2d.
#include "board/SquareOccupancy.h"

#include <algorithm>
#include <array>

#include "platform/physics2d/collider2d.h"

namespace ys {

namespace {

struct Slot {
  float x, y;
};
// Offsets of tokens 1..n; from six tokens on the first six share one pattern.
constexpr std::array<Slot, 2> k2 = {{{-20, 0}, {20, 0}}};
constexpr std::array<Slot, 3> k3 = {{{-20, 20}, {20, 20}, {0, -10}}};
constexpr std::array<Slot, 4> k4 = {{{-20, -20}, {20, -20}, {-20, 20}, {20, 20}}};
constexpr std::array<Slot, 8> k8 = {{{-25, -25}, {25, -25}, {-25, 25}, {25, 25}, {0, -25}, {0, 25}, {-25, 0}, {25, 0}}};

}  // namespace

SquareOccupancy::SquareOccupancy() { ExposeRoutine("Setpost", &SquareOccupancy::Setpost); }

bool SquareOccupancy::LayoutSlot(int count, int i, glm::vec3& scale, glm::vec2& offset) {
  if (count < 1 || count > 8 || i < 0 || i >= count) return false;
  const auto idx = static_cast<size_t>(i);
  if (count == 1) {
    scale = glm::vec3(1.0f);
    offset = glm::vec2(0.0f);
    return true;
  }
  if (count <= 4) {
    scale = glm::vec3(0.4f, 0.4f, 1.0f);
    const Slot s = count == 2 ? k2[idx] : count == 3 ? k3[idx] : k4[idx];
    offset = glm::vec2(s.x, s.y);
    return true;
  }
  // Five tokens keep 0.4; from six on 0.35, with tokens 3 and 4 kept 0.4 high.
  if (count == 5) scale = glm::vec3(0.4f, 0.4f, 1.0f);
  else scale = (i == 2 || i == 3) ? glm::vec3(0.35f, 0.4f, 1.0f) : glm::vec3(0.35f, 0.35f, 1.0f);
  offset = glm::vec2(k8[idx].x, k8[idx].y);
  return true;
}

void SquareOccupancy::Start() {
  currentpositonObj = transform().position();
  imgTemplate = world().resources().FindPrefab("img");
}

void SquareOccupancy::OnTriggerEnter2D(Collider2D& other) {
  GameObject& obj = other.gameObject();
  if (!MarkTokenNotAlone(obj)) return;  // only tokens are registered
  currentCookiesatpos.emplace_back(&obj);
  if (currentCookiesatpos.size() >= 2)
    StartCoroutine("Setpost", {static_cast<int32_t>(currentCookiesatpos.size())});
}

void SquareOccupancy::OnTriggerExit2D(Collider2D& other) {
  GameObject* obj = &other.gameObject();
  auto it = std::find_if(currentCookiesatpos.begin(), currentCookiesatpos.end(),
                         [obj](const Ref<GameObject>& r) { return r.get() == obj; });
  if (it != currentCookiesatpos.end()) currentCookiesatpos.erase(it);
  refrshPos();
}

void SquareOccupancy::refrshPos() {
  StartCoroutine("Setpost", {static_cast<int32_t>(currentCookiesatpos.size())});
}

Coroutine SquareOccupancy::Setpost(int count) {
  co_await WaitForSeconds{0.3f};
  if (count < 1 || count > 8) co_return;
  // The list may have shrunk during the wait; the departure that shrank it started its own
  // routine, which finishes later and settles the arrangement, so this one lays out nothing.
  if (currentCookiesatpos.size() < static_cast<size_t>(count)) co_return;
  const glm::vec3 p = transform().position();
  for (int i = 0; i < count; ++i) {
    GameObject* tok = currentCookiesatpos[static_cast<size_t>(i)].get();
    glm::vec3 scale;
    glm::vec2 off;
    if (!tok || !LayoutSlot(count, i, scale, off)) continue;
    tok->transform().localScale = scale;
    tok->transform().SetPosition(glm::vec3(p.x + off.x, p.y + off.y, p.z));
  }
}

}  // namespace ys
