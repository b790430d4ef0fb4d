// demo_network.cpp - fill and expiry of the demo placements, the full-screen demo advert
// and the delivery of results.
// Depends on: ads/demo_network.h, ui (Canvas, RectTransform, Image, Text, Button), media
// (generated picture).
#include "platform/ads/demo_network.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {

// Runs simulated rewarded adverts and hands their outcomes back to the game. Each placement cycles
// through loading, ready and showing, and OnPreUpdate drives this by comparing real time with the
// placement's due time. Show consumes a ready placement and builds a full-screen overlay. The
// countdown, the skip control or the loss of the overlay then leads to Finish, which reloads the
// placement. Outcomes, including shows that could not start, go through Report into a queue that
// OnPreUpdate empties at its end, so a callback never runs inside Show.
const char* ShowResultName(ShowResult r) {
  switch (r) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
  }
  return "unknown";
}

AdvertService& Adverts(World& w) {
  if (auto* s = w.GetService<AdvertService>()) return *s;
  return *InstallAdvertService(w, std::make_unique<DemoAdNetwork>(w));
}

AdvertService* InstallAdvertService(World& w, std::unique_ptr<AdvertService> service) {
  // An existing service only causes a warning; the new one is added either way.
  if (w.GetService<AdvertService>())
    w.log().Warn("adverts: a second advert service was installed; the new one answers from now on");
  return w.AddService<AdvertService>(std::move(service));
}

namespace {

// The demo advert's picture: a night-blue gradient with a gold coin in the middle.
std::shared_ptr<Sprite> DemoPicture(World& w) {
  // The picture is built once and then found under its resource name, so later adverts skip the
  // pixel loop.
  if (auto s = w.resources().Load<Sprite>("demo_advert_picture")) return s;
  constexpr int kSize = 256;
  auto tex = std::make_shared<Texture>("demo_advert_picture", kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // The half-pixel shift puts the centre between pixels 127 and 128, where the offsets are
      // -0.5 and +0.5, so the coin comes out symmetric.
      const float dx = x - kSize / 2.0f + 0.5f, dy = y - kSize / 2.0f + 0.5f;
      const float r = std::sqrt(dx * dx + dy * dy);
      uint32_t c;
      if (r < 80) {
        // The rim is the ring from radius 68 to 80.
        const bool rim = r > 68;
        c = rim ? 0xC8961EFFu : 0xF5C542FFu;
      } else {
        // Blue runs from 40 at y = 0 to 119 at y = 255, with red at a third of it and green at
        // half, so the first row is (13, 20, 40), opaque.
        const auto v = static_cast<uint32_t>(40 + y * 80 / kSize);
        c = (v / 3) << 24 | (v / 2) << 16 | v << 8 | 0xFFu;
      }
      tex->SetPixel(x, y, c);
    }
  }
  auto s = Sprite::Whole("demo_advert_picture", tex);
  w.resources().Add<Sprite>("demo_advert_picture", s);
  return s;
}

GameObject* Ui(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform().localPosition = glm::vec3(pos, 0.0f);
  auto* rt = g->AddComponent<RectTransform>();
  rt->sizeDelta = size;
  return g;
}

Text* Label(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
            const std::string& text, int fontSize) {
  GameObject* g = Ui(w, name, parent, pos, size);
  auto* t = g->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  // A label must not catch taps: the one on the skip control covers the whole button and would
  // otherwise take its presses.
  t->raycastTarget = false;
  return t;
}

}  // namespace

// The seed is read from config_, not from the moved-from parameter; this relies on config_ being
// declared before random_.
DemoAdNetwork::DemoAdNetwork(World& world, DemoAdConfig config)
    : world_(&world), config_(std::move(config)), random_(config_.seed) {
  // The finite check comes first because clamp would let a NaN through; a NaN or infinite
  // probability becomes 0, so nothing fills.
  config_.fillProbability = std::clamp(std::isfinite(config_.fillProbability) ? config_.fillProbability : 0.0f, 0.0f, 1.0f);
  for (const std::string& id : config_.placements) placements_.push_back({id, Fill::Loading, 0});
}

DemoAdNetwork::~DemoAdNetwork() = default;

double DemoAdNetwork::Now() const { return world_->time().realtimeSinceStartup; }

const DemoAdNetwork::Placement* DemoAdNetwork::Find(const std::string& id) const {
  for (const Placement& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}

bool DemoAdNetwork::IsReady(const std::string& placementId) const {
  const Placement* p = Find(placementId);
  return p && p->fill == Fill::Ready;
}

// Also used for a retry, a stale advert and a finished show. A negative load time counts as 0.
void DemoAdNetwork::StartLoad(Placement& p, double now) {
  p.fill = Fill::Loading;
  p.due = now + std::max(0.0f, config_.readyAfterSeconds);
}

void DemoAdNetwork::OnPreUpdate(World&) {
  const double now = Now();
  // Loading is timed from the first frame, not from construction. This must precede the loop
  // below, since a due time still at 0 would end the attempt at once.
  if (!started_) {
    started_ = true;
    for (Placement& p : placements_) StartLoad(p, now);
  }
  for (Placement& p : placements_) {
    // The small tolerance keeps rounding in the time sums from delaying a step by a frame. A
    // placement in the Showing state matches neither branch and waits for Finish.
    if (p.fill == Fill::Loading && now + 1e-9 >= p.due) {
      // One draw per attempt, whether or not it fills, so a seed gives one fill history.
      const bool filled = random_.value() < config_.fillProbability || config_.fillProbability >= 1.0f;
      if (filled) {
        p.fill = Fill::Ready;
        // A due time of 0 marks an advert that does not go stale, which is why the stale test also
        // asks for due > 0.
        p.due = config_.expireAfterSeconds > 0 ? now + config_.expireAfterSeconds : 0;
      } else {
        StartLoad(p, now);
      }
    } else if (p.fill == Fill::Ready && p.due > 0 && now + 1e-9 >= p.due) {
      StartLoad(p, now);  // stale: fetch a fresh one
    }
  }

  if (showing_.active) {
    if (!showing_.overlay) {
      // Something removed the advert from the screen before it ended.
      Finish(ShowResult::Failed);
    } else {
      const double left = config_.advertSeconds - (now - showing_.started);
      if (left <= 1e-9) {
        Finish(ShowResult::Finished);
      } else {
        // Rounding up keeps the label at 1 or more while the advert runs: with 4.2 seconds left it
        // reads 5. Taking off 1e-9 stops a value a hair above 4 from showing as 5.
        if (Text* t = showing_.countdown.get())
          t->text = fmt::format("Reward in {}", static_cast<int>(std::ceil(left - 1e-9)));
        if (Button* b = showing_.skip.get())
          if (!b->gameObject().activeSelf() && now - showing_.started + 1e-9 >= config_.skipAfterSeconds)
            b->gameObject().SetActive(true);
      }
    }
  }

  // Results go out last, so a callback that starts a new show sees this frame's state.
  auto due = std::move(pending_);
  // The queue is emptied before the callbacks run, so a failed Show made inside one is queued for
  // the next frame and does not alter the list being walked.
  pending_.clear();
  for (Pending& p : due)
    if (p.callback) p.callback(p.result);
}

void DemoAdNetwork::Report(std::function<void(ShowResult)> cb, ShowResult r) {
  // The result's numeric value is the index into counts_, so the enum must stay within 0 to 2.
  ++counts_[static_cast<int>(r)];
  pending_.push_back({std::move(cb), r});
}

void DemoAdNetwork::Show(const std::string& placementId, ShowOptions options) {
  Placement* p = nullptr;
  for (Placement& q : placements_)
    if (q.id == placementId) p = &q;
  // Refusals take the same queue as real results, so the caller gets exactly one report per show
  // in either case.
  if (!p || p->fill != Fill::Ready || showing_.active) {
    world_->log().Info("adverts: show of \"{}\" failed ({})", placementId,
                       !p ? "unknown placement" : showing_.active ? "an advert is on screen" : "nothing ready");
    Report(std::move(options.resultCallback), ShowResult::Failed);
    return;
  }
  p->fill = Fill::Showing;
  showing_ = Showing{};
  showing_.active = true;
  // Kept as an index so Finish can find the placement again; placements_ is filled only in the
  // constructor, so it stays valid.
  showing_.placement = static_cast<size_t>(p - placements_.data());
  showing_.started = Now();
  showing_.options = std::move(options);
  BuildOverlay();
}

void DemoAdNetwork::BuildOverlay() {
  World& w = *world_;
  GameObject* root = w.CreateGameObject(kOverlayName);
  w.DontDestroyOnLoad(root);  // an advert stays on screen across a scene load
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = config_.sortingOrder;
  const glm::vec2 full = canvas->referenceResolution;

  // The backdrop reaches past the canvas into the bars, so nothing of the game shows beside
  // the advert on a screen of another shape (a landscape window).
  GameObject* back = Ui(w, "Background", &root->transform(), {0, 0}, {0, 0});
  back->GetComponent<RectTransform>()->stretch = true;
  back->GetComponent<RectTransform>()->sizeDelta = full * 4.0f;
  auto* shade = back->AddComponent<Image>();
  shade->color = Color::RGBA8(8, 10, 24, 255);  // opaque, and a raycast target: taps stop here

  GameObject* pic = Ui(w, "Picture", &back->transform(), {0, 180}, {640, 640});
  auto* img = pic->AddComponent<Image>();
  img->sprite = DemoPicture(w);
  img->preserveAspect = true;
  img->raycastTarget = false;

  Label(w, "Title", &back->transform(), {0, full.y / 2 - 220}, {full.x - 80, 120}, "Yardstar Coins", 72)->bold = true;
  Label(w, "Caption", &back->transform(), {0, -240}, {full.x - 80, 90}, "Demo advert", 48);
  Text* count = Label(w, "Countdown", &back->transform(), {0, -420}, {full.x - 80, 90}, "", 56);
  count->text = fmt::format("Reward in {}", static_cast<int>(std::ceil(config_.advertSeconds)));

  GameObject* skip = Ui(w, "Skip", &back->transform(), {full.x / 2 - 150, full.y / 2 - 90}, {220, 100});
  auto* skipBack = skip->AddComponent<Image>();
  skipBack->color = Color::RGBA8(230, 230, 235, 255);
  auto* button = skip->AddComponent<Button>();
  button->targetGraphic = skipBack;
  button->onClick.AddListener([this] { Skip(); });
  Label(w, "Text", &skip->transform(), {0, 0}, {220, 100}, "Skip", 44)->color = Color::RGBA8(20, 20, 30);
  // With no delay the control is there from the start; otherwise OnPreUpdate reveals it once the
  // delay has passed.
  skip->SetActive(config_.skipAfterSeconds <= 0);

  showing_.overlay = root;
  showing_.countdown = count;
  showing_.skip = button;
}

void DemoAdNetwork::Skip() {
  if (!showing_.active) return;
  Button* b = showing_.skip.get();
  // Skip is public, so a call while the control is still hidden must be ignored here.
  if (!b || !b->gameObject().activeSelf()) return;
  Finish(ShowResult::Skipped);
}

// Common end of every started advert. The order matters: the placement index and the callback are
// taken from showing_ before it is reset, and the reset comes before the report, so a callback can
// start a new show.
void DemoAdNetwork::Finish(ShowResult r) {
  if (!showing_.active) return;
  if (GameObject* o = showing_.overlay.get()) world_->Destroy(o);
  StartLoad(placements_[showing_.placement], Now());
  auto cb = std::move(showing_.options.resultCallback);
  showing_ = Showing{};
  world_->log().Info("adverts: advert {}", ShowResultName(r));
  Report(std::move(cb), r);
}

}  // namespace ys
