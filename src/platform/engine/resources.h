// resources.h - assets by name (sprites, textures, clips...) and prefabs by name.
// Depends on: nothing but the standard library. Assets are shared, immutable once added.
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace ys {

class World;
class GameObject;

// Builds a prefab's object tree and returns its root (not yet named "(Clone)").
using PrefabBuilder = std::function<GameObject*(World&)>;

class Resources {
 public:
  template <class T> void Add(const std::string& name, std::shared_ptr<T> asset) {
    assets_[{std::type_index(typeid(T)), name}] = std::move(asset);
  }
  // The asset of that type and name, or nullptr.
  template <class T> [[nodiscard]] std::shared_ptr<T> Load(const std::string& name) const {
    auto it = assets_.find({std::type_index(typeid(T)), name});
    if (it == assets_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }
  void RegisterPrefab(const std::string& name, PrefabBuilder builder) { prefabs_[name] = std::move(builder); }
  [[nodiscard]] const PrefabBuilder* FindPrefab(const std::string& name) const {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::pair<std::type_index, std::string>, std::any> assets_;
  std::map<std::string, PrefabBuilder> prefabs_;
};

}  // namespace ys
