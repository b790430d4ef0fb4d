// scene.h - a loaded scene: its name, build index and root objects.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ys {

class World;
class GameObject;

struct Scene {
  std::string name;
  int buildIndex = -1;
  std::vector<GameObject*> roots;  // in creation order
};

// Builds a scene's content: creates its objects and wires their references.
using SceneBuilder = std::function<void(World&)>;

}  // namespace ys
