#pragma once
// Scene: owns its objects. Objects are kept in creation order, which is the order the finders
// return them in. A template held by the resources lives in an asset scene that is never loaded:
// its components get no lifecycle calls.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace host {

class Runtime;

class Scene {
 public:
  enum class Kind { Loaded, KeptAcrossLoads, Asset };

  Scene(Runtime* runtime, std::string sceneName, int index, Kind kind)
      : runtime_(runtime), name_(std::move(sceneName)), buildIndex_(index), kind_(kind) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Kind kind() const { return kind_; }
  bool live() const { return kind_ != Kind::Asset; }
  // True while the runtime destroys every object of the scene (a scene load, the runtime's end):
  // what its objects still do to each other then (physics exits, say) is no part of the game.
  bool unloading() const { return unloading_; }
  Runtime* runtime() const { return runtime_; }

  // Every object of the scene, roots and children, in creation order.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  std::vector<Object*> RootObjects() const;

  // Creates an empty object at the root of this scene (Awake/OnEnable of components added later
  // run as they are added, when the scene is live).
  Object* CreateObject(std::string objectName);

 private:
  friend class Runtime;
  friend class Object;
  friend class Transform;
  void Adopt(std::unique_ptr<Object> o);
  // Moves root and its whole subtree into target, keeping their creation order.
  void MoveTree(Object& root, Scene& target);

  Runtime* runtime_;
  std::string name_;
  int buildIndex_;
  Kind kind_;
  bool unloading_ = false;
  std::vector<std::unique_ptr<Object>> objects_;
};

}  // namespace host
