// colour_choice.h - the colour panel shows which colour is chosen: a ring round that colour's
// button and its name under the buttons ("You play Blue"; "Tap a colour" before a choice).
// Depends on: engine, ui; GameManager (board); game_art.h.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

class Button;
class GameManager;
struct GameArt;

class ColourChoiceView : public Behaviour {
 public:
  Ref<GameManager> gm;
  std::vector<Ref<GameObject>> rings;  // by colour index, one on each colour button
  Ref<Text> name;

  void LateUpdate() override;

 private:
  std::string shown_ = "-";
};

// Adds the colour's shape and the ring to each of `buttons` (by colour index) and the name
// line to `panel`.
ColourChoiceView* AddColourChoiceView(World& w, GameObject* panel, const std::vector<Button*>& buttons,
                                      const GameArt& art, GameManager* gm);

}  // namespace ys
