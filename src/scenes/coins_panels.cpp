// coins_panels.cpp - the spin wheel panel, the daily reward panel, the advert button, the
// wheel's animation and the generated art of the coin features.
// Depends on: coins_panels.h, coins components, board/GameManager.h, ui, media.
#include "scenes/coins_panels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/GameManager.h"
#include "coins/DailyRewardUI.h"
#include "coins/DailyRewards.h"
#include "coins/DailyRewardsInterface.h"
#include "coins/PlayOrvoAd.h"
#include "coins/RewardTotalListener.h"
#include "coins/WheelControl.h"
#include "coins/Wallet.h"
#include "platform/app/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"
#include "scenes/art/shell_art.h"

namespace ys {

namespace {

constexpr int kSlots = 10;
constexpr float kPi = 3.14159265358979f;

// --- small scene behaviours ----------------------------------------------------------------

// Runs the wheel's availability check whenever its panel is shown, and once a second while it
// stays open (so the button opens when the 24 hours run out in front of the player). The first
// check waits a moment so that the wheel's own start-up has stamped a first showing.
// While the wheel is shut its panel says why and when it opens, so a shut spin button never
// looks like one that does nothing.
class WheelPanelHook : public Behaviour {
 public:
  Ref<WheelControl> wheel;
  Ref<Text> status;
  void OnEnable() override {
    if (WheelControl* w = wheel.get()) w->InvokeRepeating("CheckTime", 0.01f, 1.0f);
    ShowStatus();
  }
  void OnDisable() override {
    if (WheelControl* w = wheel.get()) w->CancelInvoke("CheckTime");
  }
  void LateUpdate() override { ShowStatus(); }

 private:
  void ShowStatus() {
    Text* t = status.get();
    WheelControl* w = wheel.get();
    if (!t || !w) return;
    const std::string line = WheelStatusLine(*w);
    if (t->text != line) t->text = line;
  }
};

// Shows the live balance in a panel's coin label whenever the panel is shown and while it
// stays open, so coins won elsewhere (an advert, the other panel) are never shown stale.
class CoinLabelOnShow : public Behaviour {
 public:
  Ref<GameManager> gm;
  Ref<Text> label;
  void OnEnable() override { Refresh(); }
  void LateUpdate() override { Refresh(); }

 private:
  void Refresh() {
    if (GameManager* g = gm.get()) ShowCoins(label.get(), g->mycoins);
  }
};

// Whenever the calendar's panel is shown again: hides the pop-up (a pop-up of what was won,
// left open when the panel was closed, would otherwise greet the next opening, on another
// day, as news) and evaluates the stored progress afresh, so the tiles show what another
// window on the same store has claimed meanwhile.
class CalendarOnShow : public Behaviour {
 public:
  Ref<GameObject> popup;
  Ref<DailyRewardsInterface> calendar;
  void OnEnable() override {
    if (GameObject* p = popup.get()) p->SetActive(false);
    if (DailyRewardsInterface* c = calendar.get(); c && !c->dailyRewardsUI.empty()) {
      c->UpdateUI();
      c->CheckTimeDifference();
    }
  }
};

// Lays the children of its object out in rows of `columns` cells, first child top left, and
// sizes its own rectangle to hold them.
class TileGrid : public Behaviour {
 public:
  int columns = 4;
  glm::vec2 cell{220.0f, 250.0f};
  glm::vec2 spacing{20.0f, 24.0f};
  void LateUpdate() override {
    Transform& t = transform();
    const int n = t.childCount();
    const int cols = std::max(1, columns);
    const int rows = (n + cols - 1) / cols;
    for (int i = 0; i < n; ++i) {
      const int r = i / cols, c = i % cols;
      const int inRow = std::min(cols, n - r * cols);  // a short last row is centred
      const float x = (c - (inRow - 1) * 0.5f) * (cell.x + spacing.x);
      const float y = ((rows - 1) * 0.5f - r) * (cell.y + spacing.y);
      t.GetChild(i)->localPosition = glm::vec3(x, y, 0.0f);
    }
    if (auto* rt = GetComponent<RectTransform>())
      rt->sizeDelta = {cols * cell.x + (cols - 1) * spacing.x, std::max(0, rows) * (cell.y + spacing.y)};
  }
};

// Greys its button's face while the button cannot be pressed, so a shut wheel or an advert
// that is not ready look it.
class InteractableTint : public Behaviour {
 public:
  Ref<Button> button;
  Color face;
  void LateUpdate() override {
    Button* b = button.get();
    Graphic* g = b ? b->targetGraphic.get() : nullptr;
    if (!g) return;
    const float k = b->interactable ? 1.0f : 0.45f;
    g->color = Color{face.r * k, face.g * k, face.b * k, face.a};
  }
};

// --- generated art -------------------------------------------------------------------------

uint32_t Rgba(int r, int g, int b, int a = 255) {
  return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 |
         static_cast<uint32_t>(a);
}

std::shared_ptr<Sprite> Cached(World& w, const std::string& name) { return w.resources().Load<Sprite>(name); }

std::shared_ptr<Sprite> Register(World& w, const std::shared_ptr<Texture>& tex) {
  auto s = Sprite::Whole(tex->name, tex);
  w.resources().Add<Sprite>(tex->name, s);
  return s;
}

// A gold coin with a darker rim and a raised centre.
std::shared_ptr<Sprite> CoinSprite(World& w) {
  if (auto s = Cached(w, "coin")) return s;
  constexpr int n = 128;
  auto tex = std::make_shared<Texture>("coin", n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - n / 2.0f, dy = y + 0.5f - n / 2.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r > 62) tex->SetPixel(x, y, 0);
      else if (r > 54) tex->SetPixel(x, y, Rgba(196, 140, 24));
      else if (r > 38) tex->SetPixel(x, y, Rgba(247, 200, 66));
      else tex->SetPixel(x, y, Rgba(252, 222, 110));
    }
  return Register(w, tex);
}

// The wheel: ten wedges of alternating colours, slot 0 centred at the top and the slots
// following clockwise, a rim with studs and a hub.
std::shared_ptr<Sprite> WheelSprite(World& w) {
  if (auto s = Cached(w, "spin_wheel")) return s;
  constexpr int n = 720;
  static const uint32_t kWedge[kSlots] = {Rgba(226, 62, 62),  Rgba(247, 184, 40), Rgba(52, 152, 219),
                                          Rgba(46, 186, 98),  Rgba(155, 89, 182), Rgba(240, 120, 40),
                                          Rgba(26, 188, 156), Rgba(231, 76, 140), Rgba(70, 110, 210),
                                          Rgba(250, 215, 60)};
  auto tex = std::make_shared<Texture>("spin_wheel", n, n);
  const float c = n / 2.0f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = x + 0.5f - c, dy = c - (y + 0.5f);  // y up
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r > c - 2) { tex->SetPixel(x, y, 0); continue; }
      if (r > c - 34) {
        // The rim, with a stud on every slot border.
        const float deg = std::atan2(dy, dx) * 180.0f / kPi;
        const float toBorder = std::fmod(std::fabs(90.0f - deg + 18.0f + 3600.0f), kWheelSlotDegrees);
        const bool stud = std::min(toBorder, kWheelSlotDegrees - toBorder) < 2.2f && r > c - 26 && r < c - 10;
        tex->SetPixel(x, y, stud ? Rgba(255, 244, 200) : Rgba(120, 60, 20));
        continue;
      }
      if (r < 56) { tex->SetPixel(x, y, r < 44 ? Rgba(250, 230, 160) : Rgba(120, 60, 20)); continue; }
      const float deg = std::atan2(dy, dx) * 180.0f / kPi;  // counter-clockwise from +x
      // Slot i is centred at 90 - 36 i degrees.
      const int slot = static_cast<int>(std::lround((90.0f - deg) / kWheelSlotDegrees)) % kSlots;
      const int i = (slot + kSlots) % kSlots;
      const float fromCentre = std::fabs(std::remainder(90.0f - deg - i * kWheelSlotDegrees, 360.0f));
      const bool edge = kWheelSlotDegrees / 2 - fromCentre < 0.6f;
      tex->SetPixel(x, y, edge ? Rgba(255, 255, 255) : kWedge[i]);
    }
  return Register(w, tex);
}

// A downward-pointing marker that sits above the wheel.
std::shared_ptr<Sprite> PointerSprite(World& w) {
  if (auto s = Cached(w, "spin_pointer")) return s;
  constexpr int n = 96;
  auto tex = std::make_shared<Texture>("spin_pointer", n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float half = (n - y) * 0.5f * 0.9f;  // wide at the top, a point at the bottom
      const float dx = std::fabs(x + 0.5f - n / 2.0f);
      tex->SetPixel(x, y, dx < half - 5 ? Rgba(250, 250, 250) : dx < half ? Rgba(40, 30, 30) : 0);
    }
  return Register(w, tex);
}

// --- building blocks -----------------------------------------------------------------------

GameObject* Node(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform().localPosition = glm::vec3(pos, 0.0f);
  g->AddComponent<RectTransform>()->sizeDelta = size;
  return g;
}

Image* Panel(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size, Color c) {
  auto* img = Node(w, name, parent, pos, size)->AddComponent<Image>();
  img->color = c;
  return img;
}

Image* Picture(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
               std::shared_ptr<Sprite> sprite) {
  auto* img = Node(w, name, parent, pos, size)->AddComponent<Image>();
  img->sprite = std::move(sprite);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

Text* Label(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
            const std::string& text, int fontSize, Color c = {1, 1, 1, 1}) {
  auto* t = Node(w, name, parent, pos, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = c;
  t->raycastTarget = false;
  return t;
}

Button* MakeButton(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                   const std::string& caption, Color face, int fontSize = 44) {
  Image* img = Panel(w, name, parent, pos, size, face);
  auto* b = img->gameObject().AddComponent<Button>();
  b->targetGraphic = img;
  Label(w, "Text", &img->transform(), {0, 0}, size, caption, fontSize)->bold = true;
  return b;
}

// A button whose face dims while it is not interactable.
Button* TintedButton(World& w, const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size,
                     const std::string& caption, Color face, int fontSize = 44) {
  Button* b = MakeButton(w, name, parent, pos, size, caption, face, fontSize);
  auto* tint = b->gameObject().AddComponent<InteractableTint>();
  tint->button = b;
  tint->face = face;
  return b;
}

// A full-screen shade that catches taps meant for the menu beneath a panel.
void Backdrop(World& w, Transform* parent) {
  Image* img = Panel(w, "Backdrop", parent, {0, 0}, {0, 0}, Color{0, 0, 0, 0.6f});
  img->GetComponent<RectTransform>()->stretch = true;
}

const Color kPanelFace = Color::RGBA8(34, 40, 74);
const Color kGreen = Color::RGBA8(46, 160, 80);
const Color kRed = Color::RGBA8(200, 60, 60);
const Color kGold = Color::RGBA8(250, 210, 80);

// --- the day tile prefab -------------------------------------------------------------------

GameObject* BuildDailyRewardTile(World& w) {
  constexpr glm::vec2 kTile{220, 250};
  GameObject* tile = Node(w, kDailyRewardTilePrefab, nullptr, {0, 0}, kTile);
  auto* ui = tile->AddComponent<DailyRewardUI>();
  Image* bg = tile->AddComponent<Image>();
  bg->color = Color::RGBA8(255, 255, 255);
  ui->imageRewardBackground = bg;
  ui->colorClaim = Color::RGBA8(250, 214, 96);
  ui->colorUnclaimed = Color::RGBA8(120, 124, 150);
  ui->showRewardName = true;
  const Color ink = Color::RGBA8(30, 30, 50);
  ui->textDay = Label(w, "Day", &tile->transform(), {0, 92}, {204, 56}, "Day", 38, ink);
  ui->imageReward = Picture(w, "Reward", &tile->transform(), {0, 4}, {110, 110}, nullptr);
  // "300 Coins" on one line with room to spare at every size: the label is narrower than the
  // tile and its letters fill about three quarters of it.
  Text* amount = Label(w, "Amount", &tile->transform(), {0, -88}, {204, 56}, "", 31, ink);
  amount->bold = true;
  ui->textReward = amount;

  // A claimed day: dimmed under a veil, a tick over its coin and the word where the amount was.
  GameObject* claimed = Node(w, "Claimed", &tile->transform(), {0, 0}, kTile);
  Image* veil = claimed->AddComponent<Image>();
  veil->color = Color{0.08f, 0.09f, 0.16f, 0.55f};
  veil->raycastTarget = false;
  std::shared_ptr<Sprite> tick = Cached(w, "tick-badge");
  if (!tick) tick = Register(w, art::TickBadge());
  Picture(w, "Tick", &claimed->transform(), {0, 4}, {96, 96}, tick);
  Text* word = Label(w, "Text", &claimed->transform(), {0, -88}, {204, 56}, "Claimed", 32, Color::RGBA8(235, 240, 250));
  word->bold = true;
  claimed->SetActive(false);
  ui->claimedMark = claimed;

  // The day that can be claimed now: framed in white with a warm glow.
  std::shared_ptr<Sprite> frame = Cached(w, "today-frame");
  if (!frame) frame = Register(w, art::TodayFrame(static_cast<int>(kTile.x), static_cast<int>(kTile.y)));
  Image* today = Picture(w, "Today", &tile->transform(), {0, 0}, kTile, frame);
  today->preserveAspect = false;
  today->gameObject().SetActive(false);
  ui->availableMark = &today->gameObject();
  return tile;
}

// --- the wheel panel -----------------------------------------------------------------------

void BuildWheelPanel(World& w, Transform* parent, CoinsPanels& out) {
  GameObject* panel = Node(w, "SpinnerPanel", parent, {0, 0}, {0, 0});
  panel->GetComponent<RectTransform>()->stretch = true;
  Backdrop(w, &panel->transform());
  Image* frame = Panel(w, "Frame", &panel->transform(), {0, 0}, {980, 1500}, kPanelFace);
  Transform* f = &frame->transform();
  Label(w, "Title", f, {0, 660}, {900, 100}, "Daily Spin", 72, kGold)->bold = true;
  Picture(w, "CoinIcon", f, {-90, 560}, {70, 70}, CoinSprite(w));
  Text* coins = Label(w, "Coins", f, {75, 560}, {260, 70}, "0", 52);
  coins->alignment = Text::Align::Left;

  GameObject* wheelObj = Node(w, "Wheel", f, {0, 40}, {820, 820});
  Image* face = wheelObj->AddComponent<Image>();
  face->sprite = WheelSprite(w);
  face->raycastTarget = false;
  auto* wheel = wheelObj->AddComponent<WheelControl>();
  // The prize labels turn with the wheel: slot i at 90 - 36 i degrees, reading outwards.
  for (int i = 0; i < kSlots; ++i) {
    const float deg = 90.0f - i * kWheelSlotDegrees;
    const float rad = deg * kPi / 180.0f;
    Text* t = Label(w, "Slot" + std::to_string(i), &wheelObj->transform(),
                    {std::cos(rad) * 270.0f, std::sin(rad) * 270.0f}, {180, 70},
                    std::to_string(wheel->chipsvalues[static_cast<size_t>(i)]), 48);
    t->bold = true;
    t->transform().SetLocalEulerAngles({0.0f, 0.0f, deg - 90.0f});
  }
  auto* anim = wheelObj->AddComponent<Animator>();
  anim->controller = WheelAnimation();
  anim->speed = WheelControl::kRestSpeed;
  Picture(w, "Pointer", f, {0, 40 + 410 + 20}, {90, 90}, PointerSprite(w));

  Button* spin = TintedButton(w, "SpinButton", f, {0, -520}, {420, 140}, "SPIN", kGreen, 64);
  spin->interactable = false;  // opened by the 24-hour check
  spin->onClick.AddListener([ref = Ref<WheelControl>(wheel)] {
    if (WheelControl* wc = ref.get()) wc->StartGame();
  });
  Button* close = MakeButton(w, "CloseButton", f, {420, 680}, {100, 100}, "X", kRed, 52);
  close->onClick.AddListener([ref = Ref<GameObject>(panel)] {
    if (GameObject* p = ref.get()) p->SetActive(false);
  });

  wheel->animator = anim;
  wheel->cointxt = coins;
  wheel->spinbtn = spin;
  auto* hook = wheelObj->AddComponent<WheelPanelHook>();
  hook->wheel = wheel;
  // Two lines under the button: why the wheel is shut, and when it opens.
  hook->status = Label(w, "NextSpin", f, {0, -668}, {940, 130}, "", 36, Color::RGBA8(220, 224, 240));
  panel->AddComponent<CoinLabelOnShow>()->label = coins;
  panel->SetActive(false);
  out.wheelPanel = panel;
  out.wheel = wheel;
}

// --- the daily reward panel ----------------------------------------------------------------

void BuildDailyRewardPanel(World& w, Transform* parent, CoinsPanels& out) {
  if (!w.resources().FindPrefab(kDailyRewardTilePrefab))
    w.resources().RegisterPrefab(kDailyRewardTilePrefab, BuildDailyRewardTile);

  // The holder stays active so the calendar keeps time while its panel is hidden.
  GameObject* holder = Node(w, "DailyRewards", parent, {0, 0}, {0, 0});
  holder->GetComponent<RectTransform>()->stretch = true;
  auto* calendar = holder->AddComponent<DailyRewards>();
  calendar->rewards = DefaultDailyRewards(w);
  auto* ui = holder->AddComponent<DailyRewardsInterface>();
  auto* total = holder->AddComponent<RewardTotalListener>();
  total->dailyRewards = calendar;

  GameObject* panel = Node(w, "DailyRewardPanel", &holder->transform(), {0, 0}, {0, 0});
  panel->GetComponent<RectTransform>()->stretch = true;
  Backdrop(w, &panel->transform());
  Image* frame = Panel(w, "Frame", &panel->transform(), {0, 0}, {1000, 1400}, kPanelFace);
  Transform* f = &frame->transform();
  Label(w, "Title", f, {0, 610}, {900, 100}, "Daily Rewards", 72, kGold)->bold = true;
  ui->coinicon = Picture(w, "CoinIcon", f, {-90, 510}, {70, 70}, CoinSprite(w));
  ui->cointtxt = Label(w, "Coins", f, {75, 510}, {260, 70}, "0", 52);
  ui->cointtxt->alignment = Text::Align::Left;

  GameObject* view = Node(w, "Scroll View", f, {0, 90}, {960, 560});
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* group = Node(w, "Rewards", &view->transform(), {0, 0}, {960, 540});
  group->AddComponent<TileGrid>();
  scroll->content = group;
  scroll->vertical = true;
  scroll->horizontal = false;

  ui->textTimeDue = Label(w, "TimeDue", f, {0, -280}, {960, 80}, "", 38);
  ui->buttonClaim = MakeButton(w, "ClaimButton", f, {0, -440}, {420, 140}, "CLAIM", kGreen, 60);
  ui->buttonClose = MakeButton(w, "CloseButton", f, {0, -440}, {420, 140}, "CLOSE", kRed, 60);
  ui->buttonCloseWindow = MakeButton(w, "CloseWindow", f, {430, 630}, {100, 100}, "X", kRed, 52);

  // The test controls, shown only with isDebug.
  GameObject* debug = Node(w, "DebugPanel", f, {0, -610}, {960, 100});
  ui->buttonAdvanceDay = MakeButton(w, "AdvanceDay", &debug->transform(), {-360, 0}, {220, 90}, "+1 day", kPanelFace, 32);
  ui->buttonAdvanceHour = MakeButton(w, "AdvanceHour", &debug->transform(), {-120, 0}, {220, 90}, "+1 hour", kPanelFace, 32);
  ui->buttonReset = MakeButton(w, "Reset", &debug->transform(), {120, 0}, {220, 90}, "Reset", kPanelFace, 32);
  ui->buttonReloadScene = MakeButton(w, "Reload", &debug->transform(), {360, 0}, {220, 90}, "Reload", kPanelFace, 32);
  ui->panelDebug = debug;

  // The pop-up of what was just won, over the panel.
  Image* popup = Panel(w, "RewardPopup", f, {0, 0}, {760, 640}, Color::RGBA8(250, 246, 230));
  Transform* p = &popup->transform();
  ui->imageReward = Picture(w, "Reward", p, {0, 110}, {200, 200}, nullptr);
  ui->textReward = Label(w, "Text", p, {0, -60}, {720, 90}, "", 52, Color::RGBA8(30, 30, 50));
  ui->buttonCloseReward = MakeButton(w, "OkButton", p, {0, -220}, {300, 120}, "OK", kGreen, 56);
  ui->panelReward = &popup->gameObject();
  popup->gameObject().SetActive(false);
  auto* onShow = panel->AddComponent<CalendarOnShow>();
  onShow->popup = &popup->gameObject();
  onShow->calendar = ui;

  panel->AddComponent<CoinLabelOnShow>()->label = ui->cointtxt;

  ui->canvas = panel;
  ui->dailyRewardPrefab = kDailyRewardTilePrefab;
  ui->dailyRewardsGroup = group;
  ui->scrollRect = scroll;
  ui->dailyRewards = calendar;

  out.dailyRewards = holder;
  out.dailyRewardPanel = panel;
  out.calendar = calendar;
  out.calendarPanel = ui;
  out.rewardTotal = total;
}

// --- the advert button ---------------------------------------------------------------------

void BuildAdvertButton(World& w, Transform* parent, CoinsPanels& out) {
  Button* b = TintedButton(w, "WatchAdButton", parent, {-300, -860}, {420, 120}, "", Color::RGBA8(120, 70, 200), 40);
  Transform* t = &b->transform();
  // The rounded face of the menu's other buttons, when the scene's art is loaded.
  if (auto face = Cached(w, "button")) b->gameObject().GetComponent<Image>()->sprite = face;
  // The caption sits right of the coin icon, so the two never overlap.
  if (Transform* caption = t->Find("Text")) {
    caption->gameObject().GetComponent<Text>()->text = "Watch  +200";
    caption->localPosition = glm::vec3(32.0f, 0.0f, 0.0f);
    caption->gameObject().GetComponent<RectTransform>()->sizeDelta = {340.0f, 120.0f};
  }
  Picture(w, "CoinIcon", t, {-160, 0}, {64, 64}, CoinSprite(w));
  auto* ad = b->gameObject().AddComponent<PlayOrvoAd>();
  ad->watchAdButton = b;
  b->onClick.AddListener([ref = Ref<PlayOrvoAd>(ad)] {
    if (PlayOrvoAd* a = ref.get()) a->showAd();
  });
  out.advertButton = &b->gameObject();
  out.advert = ad;
}

}  // namespace

std::string WheelStatusLine(const WheelControl& wheel) {
  const Button* b = wheel.spinbtn.get();
  if (!b || b->interactable || wheel.Spinning()) return "";
  const auto left = wheel.TimeUntilNextSpin();
  if (!left || left->ticks <= 0) return "";  // unreadable, or open at the next check
  // Whole seconds rounded up, so it reads 00:00:00 only as the wheel opens.
  const int64_t secs = (left->ticks + kTicksPerSecond - 1) / kTicksPerSecond;
  const std::string when = fmt::format("{:02}:{:02}:{:02}", secs / 3600, secs / 60 % 60, secs % 60);
  switch (wheel.WaitReason()) {
    case WheelControl::Wait::FirstShowing:
      return "The wheel opens 24 hours after your first visit\nFirst spin in " + when;
    case WheelControl::Wait::AfterSpin: return "You have had today's free spin\nNext spin in " + when;
    case WheelControl::Wait::Unknown: break;
  }
  return "One free spin every 24 hours\nNext spin in " + when;
}

std::vector<Reward> DefaultDailyRewards(World& w) {
  auto coin = CoinSprite(w);
  std::vector<Reward> out;
  for (int amount : {25, 50, 75, 100, 150, 200, 300}) out.push_back({"Coins", amount, coin});
  return out;
}

std::shared_ptr<const AnimatorController> WheelAnimation() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "SpinWheel";
  // Rest at slot 0 until the first spin.
  c->states["Idle"] = AnimationClip{"Idle", 1, true, {}, {}, {}, {}, {}, {}};
  c->defaultState = "Idle";
  c->transitions.push_back({"Idle", "Over0", {{AnimatorCondition::Kind::Trigger, "IsOver", 0}}, -1});
  for (int j = 0; j < kSlots; ++j) {
    const float rest = j * kWheelSlotDegrees;
    const std::string sj = std::to_string(j);
    // Over j: at rest on slot j, waiting for the start; it holds the wheel where it stopped.
    c->states["Over" + sj] = AnimationClip{"Over" + sj, 0, false, {}, {}, {}, {}, {}, {}};
    // Spin j: one clockwise turn from slot j per 3 clip seconds, a deceleration step each
    // third of a turn; the 27th step lands on a full turn, back at slot j's angle.
    AnimationClip spin{"Spin" + sj, 3, true, {}, {{0, rest}, {3, rest - 360.0f}}, {}, {}, {}, {}};
    spin.events = {{1, "AdjustSpeed", {}}, {2, "AdjustSpeed", {}}, {3, "AdjustSpeed", {}}};
    c->states[spin.name] = spin;
    c->transitions.push_back({"Over" + sj, spin.name, {{AnimatorCondition::Kind::Trigger, "IsStart", 0}}, -1});
    c->transitions.push_back({spin.name, "Over" + sj, {{AnimatorCondition::Kind::Trigger, "IsOver", 0}}, -1});
    for (int k = 0; k < kSlots; ++k) {
      // Stop j->k: turn on clockwise from slot j until slot k is under the pointer, easing
      // out from about the speed the spin ended with; at rest the wheel settles.
      float travel = std::fmod(rest - k * kWheelSlotDegrees + 720.0f, 360.0f);
      if (travel < 1.0f) travel = 360.0f;
      const float length = std::max(0.6f, travel / 60.0f);
      AnimationClip stop{"Stop" + sj + "_" + std::to_string(k), length, false, {}, {}, {}, {}, {}, {}};
      constexpr int kKeys = 12;
      for (int s = 0; s <= kKeys; ++s) {
        const float u = static_cast<float>(s) / kKeys;
        stop.rotationZ.push_back({u * length, rest - travel * (1.0f - (1.0f - u) * (1.0f - u))});
      }
      stop.events = {{length, "ResetAll", {}}};
      c->states[stop.name] = stop;
      c->transitions.push_back(
          {spin.name, stop.name, {{AnimatorCondition::Kind::IntEquals, "WinNumber", k}}, -1});
      c->transitions.push_back(
          {stop.name, "Over" + std::to_string(k), {{AnimatorCondition::Kind::Trigger, "IsOver", 0}}, -1});
    }
  }
  return c;
}

CoinsPanels BuildCoinsPanels(World& w, Transform* canvasParent) {
  CoinsPanels out;
  // The advert button comes first, so the panels' shades are drawn over it and take its taps
  // while a panel is open.
  BuildAdvertButton(w, canvasParent, out);
  BuildWheelPanel(w, canvasParent, out);
  BuildDailyRewardPanel(w, canvasParent, out);
  return out;
}

void ConnectCoinsPanels(const CoinsPanels& panels, GameManager* gm) {
  if (!gm) return;
  if (panels.wheel) panels.wheel->Gamemanagerobjef = gm;
  if (panels.calendarPanel) panels.calendarPanel->gameManagerObjRef = gm;
  if (panels.advert) {
    panels.advert->gamemanagerObj = gm;
    // The scene's listener: the menu's coin label follows an advert reward.
    panels.advert->onAdSuccess.AddListener([ref = Ref<GameManager>(gm)] {
      if (GameManager* g = ref.get()) {
        // The reward is credited right after this event; show the balance it leads to.
        ShowCoins(g->mycointxt.get(), SaturatingAdd(g->mycoins, PlayOrvoAd::kRewardCoins));
      }
    });
  }
  // Both panels keep their coin label on the balance.
  for (GameObject* p : {panels.wheelPanel, panels.dailyRewardPanel})
    if (auto* label = p ? p->GetComponent<CoinLabelOnShow>() : nullptr) label->gm = gm;
  gm->spinnerpnlObj = panels.wheelPanel;
  gm->dailrewardpnlObj = panels.dailyRewardPanel;
  // The balance follows what another window on the same data folder stores.
  gm->world().Service<CoinSync>();
}

}  // namespace ys
