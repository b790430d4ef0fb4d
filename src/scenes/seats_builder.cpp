// seats_builder.cpp - the seat list `playerlistobj`: four seats round the board (seat 0
// bottom-left, 1 top-left, 2 top-right, 3 bottom-right) and "rpcpass". Each seat carries
// Player and Playermul and a plate image; its children by index are 0 the rolling die
// (animator with "redanim", "blueanim", "greenanim", "yellowanim"), 1 the portrait's shadow,
// 2 the name label, 3 the id label, 4 a glow, 5 the colour marker, 6 the portrait (the timer
// ring, filled radially), 7 a star badge, 8 a small turn button, 9 the seat's display name;
// seat 0 also has "Die".
// Depends on: board (Player), online seams (Playermul), media (Animator), ui.
#include <memory>

#include "board/Player.h"
#include "online/Playermul.h"
#include "platform/media/animator.h"
#include "platform/net/network_view.h"
#include "scenes/scene_parts.h"
#include "scenes/scene_ui.h"

namespace ys {

namespace {

constexpr glm::vec2 kSeatSize{420, 200};
constexpr glm::vec2 kPortraitPos{-120, 8};
constexpr glm::vec2 kDiePos{60, 8};
constexpr float kDieSize = 104;

// Rolling clips: the colour's faces flicker while the die spins once.
std::shared_ptr<AnimatorController> RollingDie(const GameArt& art) {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->name = "RollingDie";
  const struct { const char* state; int colour; } states[] = {
      {"redanim", 0}, {"greenanim", 1}, {"yellowanim", 2}, {"blueanim", 3}};
  const int order[] = {2, 5, 1, 6, 3, 4};
  for (const auto& s : states) {
    AnimationClip clip;
    clip.name = s.state;
    clip.length = 0.36f;
    clip.loop = true;
    for (int i = 0; i < 6; ++i)
      clip.spriteFrames.emplace_back(0.06f * i, art.diceFaces[s.colour][static_cast<size_t>(order[i] - 1)]);
    clip.rotationZ = {{0, 0}, {0.36f, -360}};
    clip.scale = {{0, 1}, {0.18f, 1.12f}, {0.36f, 1}};
    ctl->states[s.state] = std::move(clip);
  }
  ctl->defaultState = "redanim";
  return ctl;
}

}  // namespace

BuiltSeats BuildSeats(World& w, Transform* parent, const GameArt& art) {
  using namespace sceneui;
  BuiltSeats out;
  out.list = Stretched(w, "playerlistobj", parent);
  auto rolling = RollingDie(art);

  const char* names[4] = {"PlayerOne", "PlayerTwo", "PlayerThree", "PlayerFour"};
  const glm::vec2 places[4] = {{-270, -640}, {-270, 640}, {270, 640}, {270, -640}};
  for (int i = 0; i < 4; ++i) {
    GameObject* seat = Element(w, names[i], &out.list->transform(), places[i], kSeatSize);
    AddImage(seat, art.panel, {0.05f, 0.09f, 0.14f, 0.55f});
    Transform* st = &seat->transform();

    GameObject* roll = ImageElement(w, "RollingDie", st, kDiePos, {kDieSize, kDieSize}, art.diceFaces[0][0]);
    roll->AddComponent<Animator>()->controller = rolling;
    roll->SetActive(false);
    ImageElement(w, "PortraitShadow", st, kPortraitPos + glm::vec2(0, -4), {150, 150}, art.disc, {0, 0, 0, 0.35f});
    Text* nameLabel = Label(w, "NameText", st, {0, -78}, {400, 40}, "", 32, {1, 1, 1, 1}, true);
    Text* idLabel = Label(w, "IdText", st, {60, 70}, {200, 30}, "", 22, {0.8f, 0.85f, 0.9f, 1});
    ImageElement(w, "Glow", st, kPortraitPos, {176, 176}, art.disc, {1, 1, 1, 0.08f});
    ImageElement(w, "ColorMarker", st, kPortraitPos, {172, 172}, art.markers[i == 0 ? 3 : i - 1]);
    GameObject* portrait = ImageElement(w, "Portrait", st, kPortraitPos, {140, 140}, art.portraits[0]);
    Image* ring = portrait->GetComponent<Image>();
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillAmount = 1;
    GameObject* badge = ImageElement(w, "Badge", st, kPortraitPos + glm::vec2(52, 52), {44, 44}, art.star);
    badge->SetActive(false);
    Button* turn = MakeButton(w, "TurnButton", st, {168, 60}, {56, 56}, art.disc, {1, 1, 1, 0.18f}, "", 20);
    turn->interactable = false;
    // Online play's control: hidden on the single-device board, where it would be a grey
    // disc on every seat that does nothing when pressed.
    turn->gameObject().SetActive(false);

    // The name players read ("You", "Computer 1", "Blue"): after every child the game reads
    // by index, where the game's own name label stands.
    out.names[static_cast<size_t>(i)] = Label(w, "SeatName", st, {70, -72}, {250, 40}, "", 30, {1, 1, 1, 1}, true);

    auto* player = seat->AddComponent<Player>();
    player->PlayerNameText = nameLabel;
    player->PlayerIdText = idLabel;
    auto* pm = seat->AddComponent<Playermul>();
    pm->PlayerNameText = nameLabel;
    pm->PlayerIdText = idLabel;
    seat->AddComponent<NetworkView>()->viewID = viewid::kSeat + i;
    pm->SetEnabled(false);  // set-up enables the seat component of the chosen mode
    seat->SetActive(false);
    out.seats[i] = seat;
  }

  // Seat 0's die: image and button; set-up hands it to the dice controller of the mode and
  // the controller moves it from seat to seat (it keeps its place within the seat).
  out.die = Element(w, "Die", &out.seats[0]->transform(), kDiePos, {kDieSize, kDieSize});
  out.dieImage = AddImage(out.die, art.diceFaces[3][0], {1, 1, 1, 1}, true);
  out.dieButton = out.die->AddComponent<Button>();
  out.dieButton->targetGraphic = out.dieImage;

  // The further child: shown on the device whose turn it is in online play.
  out.rpcpass = Element(w, "rpcpass", &out.list->transform(), {0, -540}, {300, 50});
  Label(w, "Text", &out.rpcpass->transform(), {0, 0}, {300, 50}, "Your turn", 34, kGold, true);
  out.rpcpass->SetActive(false);

  out.list->SetActive(false);  // set-up shows the list and the seats in play
  return out;
}

}  // namespace ys
