// InterfaceHelpers.h - one-line components of the shell: quit on the back key, load a scene
// or open a web address on click, a raycast filter that follows its object's activity, hide
// an object at start, write a text to the log.
// Depends on: engine, input, app, ui (RaycastFilter).
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/engine.h"
#include "platform/ui/graphic.h"

namespace ys {

// Quits the application when Escape (the back key) goes down.
class QuitOnEscapeOrBack : public Behaviour {
 public:
  void Update() override;
};

class OnClickLoadSomething : public Behaviour {
 public:
  enum class ResourceTypeOption : int32_t { Scene = 0, Web = 1 };
  OnClickLoadSomething();

  ResourceTypeOption ResourceTypeToLoad = ResourceTypeOption::Scene;
  std::string ResourceToLoad;

  // Scene: loads the scene of that name. Web: opens the address (http or https only).
  void OnClick();
};

// A raycast filter: hits land on its element exactly while its object is active.
class IgnoreUiRaycastWhenInactive : public Behaviour, public RaycastFilter {
 public:
  [[nodiscard]] bool IsRaycastLocationValid(glm::vec2 screenPoint, const Camera* eventCamera) const override;
};

// Hides `UI` when it starts.
class VoiceObj : public Behaviour {
 public:
  Ref<GameObject> UI;
  void Start() override;
};

// Writes texts from interface events to the log.
class debug_text : public Behaviour {
 public:
  debug_text();
  void debug_t(std::string txt);
};

}  // namespace ys
