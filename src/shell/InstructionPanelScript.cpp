// InstructionPanelScript.cpp - slide navigation and closing the first-run panel.
// Depends on: engine, ui, prefs, treeduel.
#include "shell/InstructionPanelScript.h"

#include "platform/prefs/prefs.h"
#include "platform/ui/graphic.h"
#include "treeduel/InGameUIManager.h"
#include "treeduel/otherGameManager.h"

namespace ys {

// Walks an index through the slide pictures and closes the panel. Both counter methods change
// InstCounter and then redraw through DisplayInstructions, while Start only resets the index and
// draws nothing.
InstructionPanelScript::InstructionPanelScript() {
  Expose("CounterIncrease", &InstructionPanelScript::CounterIncrease);
  Expose("Counterdecrease", &InstructionPanelScript::Counterdecrease);
  Expose("DisplayInstructions", &InstructionPanelScript::DisplayInstructions);
  Expose("SkipInstruction", &InstructionPanelScript::SkipInstruction);
}

void InstructionPanelScript::Start() { InstCounter = 0; }

void InstructionPanelScript::CounterIncrease() {
  // Stops at kLastSlide: from 4 the step gives 5 and relabels the skip button, from 5 only the
  // redraw below still runs.
  if (InstCounter <= kLastSlide - 1) {
    ++InstCounter;
    if (InstCounter == kLastSlide)
      if (GameObject* skip = SkipBtn.get())
        if (Text* label = skip->GetComponentInChildren<Text>(true)) label->text = "Close";
  }
  DisplayInstructions();
}

void InstructionPanelScript::Counterdecrease() {
  if (InstCounter > 0) --InstCounter;
  DisplayInstructions();
}

void InstructionPanelScript::DisplayInstructions() {
  GameObject* screen = InstructionScreenImage.get();
  Image* image = screen ? screen->GetComponent<Image>() : nullptr;
  // The index is checked against the real list as well, so with fewer than six sprites the last
  // valid picture simply stays.
  if (!image || InstCounter < 0 || static_cast<size_t>(InstCounter) >= InstructionSprites.size()) return;
  image->sprite = InstructionSprites[static_cast<size_t>(InstCounter)];
}

void InstructionPanelScript::SkipInstruction() {
  gameObject().SetActive(false);
  // Stored before the manager is looked up, so the key is written even in a scene without
  // "CorvanManager".
  world().Service<Prefs>().SetString(kFirstTimeKey, "FirstTime");
  GameObject* manager = world().Find("CorvanManager");
  InGameUIManager* ui = manager ? manager->GetComponent<InGameUIManager>() : nullptr;
  if (!ui) return;
  ui->SetEnabled(true);
  ui->GM = otherGameManager::instance(world());
}

}  // namespace ys
