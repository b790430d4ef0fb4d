// InterfaceHelpers.cpp - the one-line shell components.
// Depends on: engine, input, app.
#include "shell/InterfaceHelpers.h"

#include "platform/app/app.h"
#include "platform/input/input.h"

namespace ys {

void QuitOnEscapeOrBack::Update() {
  if (world().Service<Input>().GetKeyDown(Key::Escape)) AppOf(world()).Quit();
}

OnClickLoadSomething::OnClickLoadSomething() { Expose("OnClick", &OnClickLoadSomething::OnClick); }

void OnClickLoadSomething::OnClick() {
  switch (ResourceTypeToLoad) {
    case ResourceTypeOption::Web:
      // Only http and https addresses reach the browser (App::OpenURL refuses the rest).
      (void)AppOf(world()).OpenURL(ResourceToLoad);
      break;
    case ResourceTypeOption::Scene:
      if (!world().LoadScene(ResourceToLoad)) world().log().Warn("OnClickLoadSomething: no scene named '{}'", ResourceToLoad);
      break;
  }
}

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(glm::vec2, const Camera*) const {
  return gameObject().activeInHierarchy();
}

void VoiceObj::Start() {
  if (GameObject* ui = UI.get()) ui->SetActive(false);
}

debug_text::debug_text() { Expose("debug_t", &debug_text::debug_t); }

void debug_text::debug_t(std::string txt) { world().log().Info("{}", txt); }

}  // namespace ys
