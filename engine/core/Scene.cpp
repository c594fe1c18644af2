/*
 * Puts objects into a scene's owning list and moves whole subtrees between such lists, keeping
 * each object's scene pointer and the shared contents epoch in step.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace host {

Scene::~Scene() = default;

std::vector<Object*> Scene::RootObjects() const {
  std::vector<Object*> out;
  for (const auto& o : objects_)
    if (!o->transform().parent()) out.push_back(o.get());
  return out;
}

Object* Scene::CreateObject(std::string objectName) {
  auto o = std::make_unique<Object>(std::move(objectName));
  Object* raw = o.get();
  Adopt(std::move(o));
  return raw;
}

void Scene::Adopt(std::unique_ptr<Object> o) {
  Object* root = o.get();
  objects_.push_back(std::move(o));
  root->scene_ = this;
  ++Object::contentsEpoch_;
}

void Scene::MoveTree(Object& root, Scene& target) {
  if (&target == this) return;
  std::vector<Object*> tree;
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    tree.push_back(&t->gameObject());
    for (Transform* c : t->children()) stack.push_back(c);
  }
  // Walks objects_ rather than the collected tree, whose stack order need not be creation order. A
  // moved slot stays behind as null and is swept out after the loop, so the iteration is not
  // disturbed.
  for (auto& owned : objects_) {
    if (std::find(tree.begin(), tree.end(), owned.get()) == tree.end()) continue;
    owned->scene_ = &target;
    target.objects_.push_back(std::move(owned));
  }
  ++Object::contentsEpoch_;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
}

}  // namespace host
