// board_builder.cpp - a 15 x 15 cross board as scene objects: the picture area, the four
// colour groups of tokens and the squares (track, home columns, final home squares, yard
// slots), each square a trigger with its occupancy component, each token's path, and over
// them the squares' tap area with its chooser.
// Depends on: board components (cookie, locationManager), online seams (cookieMul,
// locationmangermultiplayer), physics2d, ui, board_layout.h, board_picture.h.
#include <cstdio>

#include "board/cookie.h"
#include "board/locationManager.h"
#include "board/locationmangermultiplayer.h"
#include "online/cookieMul.h"
#include "platform/net/network_view.h"
#include "platform/physics2d/collider2d.h"
#include "scenes/board_layout.h"
#include "scenes/board_picture.h"
#include "scenes/movable_cue.h"
#include "scenes/scene_parts.h"
#include "scenes/scene_ui.h"
#include "scenes/square_chooser.h"
#include "scenes/token_taps.h"

namespace ys {

namespace {

constexpr float kTokenSize = 56;     // canvas units; a token fills most of a 64-unit cell
constexpr float kColliderSize = 40;  // token and square boxes: they overlap only on one square

GameObject* Square(World& w, Transform* parent, const std::string& name, const char* tag, board::Cell cell,
                   bool online) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->tag = tag;
  g->transform().localPosition = glm::vec3(board::CellCentre(cell), 0.0f);
  auto* box = g->AddComponent<BoxCollider2D>();
  box->isStatic = true;  // squares never move on the board; the board may turn
  box->isTrigger = true;
  box->size = {kColliderSize, kColliderSize};
  if (online)
    g->AddComponent<locationmangermultiplayer>();
  else
    g->AddComponent<locationManager>();
  return g;
}

std::string Numbered(const char* prefix, int n, int width = 1) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
  return buf;
}

}  // namespace

BuiltBoard BuildBoard(World& w, Transform* parent, const std::string& name, bool online, const GameArt& art,
                      Transform* overlays) {
  using namespace sceneui;
  BuiltBoard b;
  b.root = Element(w, name, parent, {0, 0}, {board::kBoardSize, board::kBoardSize});

  // Child 0: the picture area, kept upright (the pictures are turned already).
  b.picture = Element(w, "BoardImage", &b.root->transform(), {0, 0}, {board::kBoardSize, board::kBoardSize});
  b.pictureImage = b.picture->AddComponent<RawImage>();
  b.pictureImage->texture = art.boardPictures[0];
  b.pictureImage->raycastTarget = false;
  b.pictureImage->SetEnabled(false);  // the reference only; "Art" draws it
  GameObject* artObj = Element(w, "Art", &b.picture->transform(), {0, 0}, {board::kBoardSize, board::kBoardSize});
  auto* drawn = artObj->AddComponent<RawImage>();
  drawn->texture = b.pictureImage->texture;
  drawn->raycastTarget = false;
  b.picture->AddComponent<BoardPictureView>()->art = drawn;

  // Colour groups, then the squares (they carry no graphics).
  for (int c = 0; c < 4; ++c) {
    b.groups[c] = w.CreateGameObject(board::kColourNames[c], &b.root->transform());
  }
  GameObject* squares = w.CreateGameObject("Squares", &b.root->transform());
  Transform* sq = &squares->transform();

  // Safe squares of the online board are all named "safe"; everything else has a unique name
  // (the capture search of the single-device board compares squares by name). Construction
  // is deterministic, so every device builds the same names.
  auto nameOr = [&](std::string unique, bool safe) { return (online && safe) ? std::string(board::kSafeName) : unique; };

  std::array<GameObject*, board::kTrackSquares> track{};
  for (int i = 0; i < board::kTrackSquares; ++i) {
    const bool safe = board::IsStartSquare(i) || board::IsStarSquare(i);
    track[i] = Square(w, sq, nameOr(Numbered("Track", i, 2), safe), safe ? board::kTagStar : board::kTagPath,
                      board::TrackCell(i), online);
  }
  std::array<std::array<GameObject*, board::kHomeColumn>, 4> column{};
  std::array<GameObject*, 4> finals{};
  std::array<std::array<GameObject*, 4>, 4> yards{};
  for (int c = 0; c < 4; ++c) {
    const std::string colour = board::kColourNames[c];
    for (int k = 0; k < board::kHomeColumn; ++k)
      column[c][k] = Square(w, sq, nameOr(Numbered((colour + "Home").c_str(), k + 1), true), board::kTagHome,
                            board::HomeColumnCell(c, k), online);
    finals[c] = Square(w, sq, nameOr(colour + "Final", true), board::kTagHome, board::FinalHomeCell(c), online);
    for (int t = 0; t < board::kTokens; ++t)
      yards[c][t] = Square(w, sq, nameOr(Numbered((colour + "Yard").c_str(), t + 1), true), board::kTagHome,
                           board::YardSlotCell(c, t), online);
  }
  b.track.assign(track.begin(), track.end());
  b.squareCount = board::kTrackSquares + 4 * (board::kHomeColumn + 1 + board::kTokens);

  // Tokens: named after the colour, "_", and their place in the group; one tag per colour.
  for (int c = 0; c < 4; ++c) {
    for (int t = 0; t < board::kTokens; ++t) {
      const std::string tokenName = std::string(board::kColourNames[c]) + "_" + std::to_string(t + 1);
      GameObject* tok = Element(w, tokenName, &b.groups[c]->transform(),
                                board::CellCentre(board::YardSlotCell(c, t)), {kTokenSize, kTokenSize});
      tok->tag = board::TokenTag(c);
      Image* img = AddImage(tok, art.tokens[c], {1, 1, 1, 1}, true);
      auto* btn = tok->AddComponent<Button>();
      btn->targetGraphic = img;
      auto* box = tok->AddComponent<BoxCollider2D>();
      box->isTrigger = true;
      box->size = {kColliderSize, kColliderSize};
      ImageElement(w, "Cap", &tok->transform(), {0, 0}, {kTokenSize, kTokenSize}, art.tokenCap);
      GameObject* hi = ImageElement(w, "Highlight", &tok->transform(), {0, 0}, {kTokenSize * 1.65f, kTokenSize * 1.65f},
                                    MovableCue::RingSprite());
      hi->AddComponent<MovableCue>()->size = kTokenSize * 1.65f;
      hi->SetActive(false);

      std::vector<Ref<GameObject>> path;
      for (const board::PathSquare& p : board::PathOf(c, t)) {
        switch (p.kind) {
          case board::SquareKind::Yard: path.emplace_back(yards[p.colour][p.index]); break;
          case board::SquareKind::Track: path.emplace_back(track[p.index]); break;
          case board::SquareKind::HomeColumn: path.emplace_back(column[p.colour][p.index]); break;
          case board::SquareKind::Final: path.emplace_back(finals[p.colour]); break;
        }
      }
      if (online) {
        auto* ck = tok->AddComponent<cookieMul>();
        ck->path = std::move(path);
        tok->AddComponent<NetworkView>()->viewID = viewid::kOnlineToken + c * board::kTokens + t;
        btn->onClick.AddListener([ref = Ref<cookieMul>(ck)] {
          if (cookieMul* k = ref.get()) k->CallByName("objectmove");
        });
      } else {
        auto* ck = tok->AddComponent<cookie>();
        ck->path = std::move(path);
        OnClick<cookie>(btn, ck, [](cookie& k) { k.Move(); });
      }
      // A token is tapped only once its seat marks it movable after a throw.
      btn->SetEnabled(false);
      b.tokens[c][t] = tok;
    }
  }

  // Over the tokens: the squares' tap area (hit by taps, never drawn), and the chooser it opens.
  GameObject* taps = Element(w, "TokenTaps", &b.root->transform(), {0, 0}, {board::kBoardSize, board::kBoardSize});
  taps->AddComponent<Graphic>();
  taps->AddComponent<TapArea>();
  auto* tokenTaps = taps->AddComponent<TokenTaps>();
  tokenTaps->chooser = SquareChooser::Build(w, overlays ? overlays : &b.root->transform(), tokenTaps, art);
  for (const auto& colour : b.tokens)
    for (GameObject* tok : colour)
      if (GameObject* hi = tok->transform().GetChildObject(1)) hi->GetComponent<MovableCue>()->taps = tokenTaps;
  return b;
}

}  // namespace ys
