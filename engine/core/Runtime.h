#pragma once
// Runtime: the host's frame loop, scenes, time, input and routines. One runtime exists at a time
// (the window front end, the headless runner, or a test); components reach it through
// Runtime::Current() and the Time/Input/Find facades.
//
// One frame (Tick):
//   1. times: real frame time in, scaled = real × time scale;
//   2. zero or more physics steps while the scaled-time accumulator holds a fixed step (at most
//      maximumDeltaTime worth per frame); each step: FixedUpdate of every started component,
//      routines waiting for the physics step, one world step of the fixed length, then trigger
//      and contact callbacks (the physics layer hooks into the step);
//   3. input: key edges queued since the last frame are latched;
//   4. Start of components that have not started yet (created before this point);
//   5. Update;
//   6. routines waiting for the next frame, scaled or real seconds, or another routine;
//   7. LateUpdate;
//   8. after-frame hooks (drawing, cable lines, traces);
//   9. deferred destroys, then a requested scene load.
// Time scale 0 runs no physics step and freezes scaled waits.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace host {

struct RunningRoutine;

// The physics layer plugs in here (engine/physics); the core knows nothing of bodies.
class PhysicsHook {
 public:
  virtual ~PhysicsHook() = default;
  // Before the step's FixedUpdates: read kinematic targets, snapshot velocities, and so on.
  virtual void BeforeFixedUpdate(float) {}
  // One world step of dt seconds, then callback dispatch.
  virtual void Step(float dt) = 0;
  // An object is about to be destroyed (remove its bodies, emit exits).
  virtual void OnObjectDestroyed(Object&) {}
};

struct SceneEntry {
  std::string name;
  std::string path;  // content path of the scene file ("scenes/Start")
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();

  // ---- the frame loop ----
  void Tick(float realDeltaSeconds);
  void Tick(int frames, float realDeltaSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  InputState& input() { return input_; }

  // ---- scenes ----
  // The build list: index 0 is the first scene. The builder fills a new scene from content.
  using SceneBuilder = std::function<bool(Runtime&, const SceneEntry&, Scene&)>;
  void SetBuildList(std::vector<SceneEntry> scenes);
  const std::vector<SceneEntry>& buildList() const { return buildList_; }
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  // Loads at the end of the current frame (or at once when called between frames with
  // `immediately`). Unknown names log an error and load nothing.
  void LoadScene(std::string_view sceneName);
  void LoadScene(int buildIndex);
  // Loads now; for start-up, tests and tools. False when the scene is unknown or failed to build.
  bool LoadSceneNow(std::string_view sceneName);
  bool LoadSceneNow(int buildIndex);
  Scene& activeScene() { return *active_; }
  Scene& keptScene() { return *kept_; }
  Scene& assetScene() { return *assets_; }
  // An empty active scene by name (tests build fixtures in it).
  Scene& NewEmptyScene(std::string sceneName = "Untitled");

  // ---- objects ----
  Object* CreateObject(std::string objectName, Transform* parent = nullptr);
  // Deep copy of an object tree with its components and registered field values; references
  // inside the tree point at the copies. Goes into the active scene (or under parent).
  Object* Instantiate(const Object& original, Transform* parent = nullptr);
  Object* Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);
  // The same deep copy into any scene, under parent when given (which must be in that scene). A
  // scene that is not live (assets, a scene being built) gets the copy with no lifecycle calls.
  Object* CloneTree(const Object& original, Scene& target, Transform* parent = nullptr);
  // Takes effect at the end of the frame; the Ref reads as none from then on.
  void Destroy(Object* o);
  void Destroy(Component* c);
  // Immediately; for tools and tests (never inside callbacks or routines).
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(Object* o);

  // Finders over the loaded scenes: the active scene first, then the kept scene, each in creation
  // order. Inactive objects are not found.
  Object* Find(std::string_view objectName) const;
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  // The same, appended to out (a kept buffer spares the allocation in a frame).
  template <class T>
  void AppendObjectsOfType(std::vector<T*>& out) const;
  template <class T>
  T* FindObjectOfType() const;

  // ---- services ----
  // One instance of T per runtime, made on first use as T(Runtime&) (the physics world, the audio
  // device, ...). Services go after every scene object, so components can still reach them in
  // OnDestroy.
  template <class T>
  T& Service();
  template <class T>
  T* FindService() const;

  // ---- hooks ----
  void SetPhysics(PhysicsHook* physics) { physics_ = physics; }
  PhysicsHook* physics() const { return physics_; }
  // Runs after LateUpdate every frame; returns an id for RemoveAfterFrame.
  int AddAfterFrame(std::function<void()> hook);
  void RemoveAfterFrame(int id);
  // Runs after each physics step's world step and callbacks (traces, recorders).
  int AddAfterPhysicsStep(std::function<void()> hook);
  void RemoveAfterPhysicsStep(int id);
  // Runs when a scene has been built and made active, before any of its objects wakes (the
  // application's services hear of each scene here instead of watching scene names).
  int AddSceneLoaded(std::function<void(Scene&)> hook);
  void RemoveSceneLoaded(int id);

  // ---- routines (Component::StartRoutine forwards here) ----
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component& owner);
  bool IsRunning(RoutineHandle h) const;
  std::size_t routineCount() const;

  // Every started, active and enabled component in creation order (physics dispatch uses it).
  const std::vector<Component*>& components() const { return components_; }

  // Lifecycle entry points for Object/Component.
  void ComponentAdded(Component& c);
  void ActiveChanged(Object& o, bool wasActiveInHierarchy);
  void EnabledChanged(Component& c, bool wasActiveAndEnabled);

 private:
  void RunPhysicsStep();
  void StartPending();
  void ResumeRoutines(bool physicsStep);
  void ProcessDestroys();
  void DoLoadScene(int buildIndex);
  void DestroyNow(Object& o);
  void DestroyComponentNow(Component& c);
  void RunPhase(std::vector<Component*>& list, void (Component::*phase)());
  void CollectTree(Object& o, std::vector<Object*>& out);
  void AwakeTree(const std::vector<Object*>& tree);
  std::uint64_t Step(RunningRoutine& r);

  TimeState time_;
  InputState input_;
  double fixedAccumulator_ = 0.0;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> kept_;
  std::unique_ptr<Scene> assets_;
  std::vector<SceneEntry> buildList_;
  SceneBuilder sceneBuilder_;
  int pendingLoad_ = -1;
  PhysicsHook* physics_ = nullptr;
  std::vector<Component*> components_;    // live components in creation order
  // The same, kept to the components whose type overrides the phase: a frame walks only those.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Component*> startQueue_;    // awoken, not started yet
  std::vector<Object*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  // ActiveChanged's buffers, kept so that showing and hiding objects in play allocates nothing.
  std::vector<Object*> activeScratchObjects_;
  std::vector<Ref<Component>> activeScratchComponents_;
  bool destroysPending_ = false;
  // Deques: a hook may add hooks while it runs. Removed hooks get id 0 and are swept later.
  std::deque<std::pair<int, std::function<void()>>> afterFrame_;
  std::deque<std::pair<int, std::function<void()>>> afterStep_;
  std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoaded_;
  bool hooksRemoved_ = false;
  int nextHookId_ = 1;
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  std::uint64_t nextRoutineId_ = 1;
  std::map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::type_index> serviceOrder_;
};

template <class T>
T& Runtime::Service() {
  auto it = services_.find(std::type_index(typeid(T)));
  if (it != services_.end()) return *static_cast<T*>(it->second.get());
  auto made = std::make_shared<T>(*this);
  T* raw = made.get();
  services_.emplace(std::type_index(typeid(T)), std::move(made));
  serviceOrder_.push_back(std::type_index(typeid(T)));
  return *raw;
}

template <class T>
T* Runtime::FindService() const {
  auto it = services_.find(std::type_index(typeid(T)));
  return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType() const {
  std::vector<T*> out;
  AppendObjectsOfType(out);
  return out;
}

template <class T>
void Runtime::AppendObjectsOfType(std::vector<T*>& out) const {
  const ComponentMatch<T> match;
  for (const Scene* s : {active_.get(), kept_.get()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy() && !o->pendingDestroy())
        for (const auto& c : o->components())
          if (T* t = match(c.get()); t && c->enabled()) out.push_back(t);
}

template <class T>
T* Runtime::FindObjectOfType() const {
  const ComponentMatch<T> match;
  for (const Scene* s : {active_.get(), kept_.get()})
    for (const auto& o : s->objects())
      if (o->activeInHierarchy() && !o->pendingDestroy())
        for (const auto& c : o->components())
          if (T* t = match(c.get()); t && c->enabled()) return t;
  return nullptr;
}

// Convenience for components: the current runtime.
inline Runtime& RT() {
  Runtime* r = Runtime::Current();
  HOST_ASSERT(r, "no runtime");
  return *r;
}

}  // namespace host
