// InstructionPanelScript.h - the tree duel's first-run slides: next and previous buttons walk
// slides 0 to 5, the skip button reads "Close" once the last slide is reached, and closing
// the panel stores "FirstTime" and starts the duel's in-game interface.
// Depends on: engine, ui (Image, Text), prefs, treeduel (InGameUIManager, otherGameManager).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/texture.h"

namespace ys {

class InstructionPanelScript : public Behaviour {
 public:
  static constexpr int kLastSlide = 5;
  static constexpr const char* kFirstTimeKey = "FirstTime";

  InstructionPanelScript();

  std::vector<std::shared_ptr<Sprite>> InstructionSprites;  // slides 0..5
  Ref<GameObject> InstructionScreenImage;                   // carries the Image that shows the slide
  int32_t InstCounter = 0;
  Ref<GameObject> SkipBtn;                                  // its first label reads "Close" on the last slide

  void CounterIncrease();
  void Counterdecrease();
  // Shows InstructionSprites[InstCounter].
  void DisplayInstructions();
  // Closes the panel for good and hands over to the duel's in-game interface.
  void SkipInstruction();

  void Start() override;
};

}  // namespace ys
