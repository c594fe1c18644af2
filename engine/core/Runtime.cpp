/*
 * Drives the frame loop, component lifecycle, scene loads, cloning, destruction and routines. A
 * tick advances time, runs the physics steps that are due, starts waiting components, then runs
 * updates, routines, late updates and hooks, and ends with destroys and a requested scene load.
 * Destruction has two stages: callbacks run and handles expire first, then ProcessDestroys takes
 * the raw pointers out of the lists and frees the memory. Flags on each component record how far
 * its lifecycle has got, and most callbacks may reenter the runtime, so lists are walked by index
 * or from a snapshot.
 */
#include "engine/core/Runtime.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace host {

namespace {
// isActiveAndEnabled, inline for the loops that ask it of every component in every phase.
bool Live(const Component& c) { return c.enabled() && c.gameObject().activeInHierarchy(); }
}  // namespace

// One started routine and what it waits for: kind decides which of resumeAt, frameStamp, stepStamp
// or waitingFor counts. Stopping only sets done, so a routine can stop itself in the middle of a
// step; ProcessDestroys erases the entry later.
struct RunningRoutine {
  std::uint64_t id = 0;
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;  // identity only, for StopRoutinesOf
  Routine routine;
  Wait::Kind kind = Wait::Kind::NextFrame;
  double resumeAt = 0.0;
  std::uint64_t frameStamp = 0;
  std::uint64_t stepStamp = 0;
  RoutineHandle waitingFor{};
  bool done = false;
};

namespace {
Runtime* gCurrent = nullptr;
// Slack for comparing summed times. Steps such as 0.02 are not exact in binary, so a sum that
// falls a hair short of its due time still counts as reached.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Runtime::Runtime() {
  HOST_ASSERT(!gCurrent, "only one runtime may exist at a time");
  // Set before the scenes are made. Object::runtime falls back to this pointer for objects that
  // belong to no scene.
  gCurrent = this;
  active_ = std::make_unique<Scene>(this, "Untitled", -1, Scene::Kind::Loaded);
  kept_ = std::make_unique<Scene>(this, "DontDestroyOnLoad", -1, Scene::Kind::KeptAcrossLoads);
  assets_ = std::make_unique<Scene>(this, "Assets", -1, Scene::Kind::Asset);
}

Runtime::~Runtime() {
  // Tear down in a defined order: live scenes (with their lifecycle), then the assets.
  active_->unloading_ = kept_->unloading_ = true;
  for (Scene* s : {active_.get(), kept_.get()}) {
    std::vector<Object*> roots = s->RootObjects();
    for (Object* o : roots) DestroyNow(*o);
  }
  // Runs while the services still exist, so OnDisable and OnDestroy handlers can use them; the
  // services go only after all three scenes are freed.
  ProcessDestroys();
  routines_.clear();
  active_.reset();
  kept_.reset();
  assets_.reset();
  // Services in reverse order of creation.
  physics_ = nullptr;
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
  gCurrent = nullptr;
}

Runtime* Runtime::Current() { return gCurrent; }

// ---------------------------------------------------------------- frame loop

void Runtime::Tick(int frames, float realDeltaSeconds) {
  for (int i = 0; i < frames; ++i) Tick(realDeltaSeconds);
}

void Runtime::Tick(float realDt) {
  TimeState& t = time_;
  t.frameCount += 1;
  t.unscaledDeltaTime = realDt;
  t.deltaTime = realDt * t.timeScale;
  t.unscaledTime += realDt;
  t.realtimeSinceStartup += realDt;
  t.time += t.deltaTime;

  // Physics steps: scaled time, bounded per frame.
  if (t.timeScale > 0.0f) {
    // Only the physics share of a long frame is cut; time itself has advanced in full. With
    // deltaTime 1.0, maximumDeltaTime 0.1 and fixedDeltaTime 0.02, an empty accumulator gets 0.1
    // and five steps run. A remainder smaller than a step carries over to the next frame.
    fixedAccumulator_ += std::min(t.deltaTime, t.maximumDeltaTime);
    // Needs a fixedDeltaTime above zero: the loop ends only because each pass takes that much
    // away.
    while (fixedAccumulator_ + kTimeEpsilon >= t.fixedDeltaTime) {
      fixedAccumulator_ -= t.fixedDeltaTime;
      RunPhysicsStep();
    }
  }

  input_.BeginFrame(t.deltaTime);
  // Comes before the update phases so that a component added last frame gets Start before its
  // first Update. RunPhase skips whatever has not started, so its FixedUpdate begins with the next
  // frame's steps at the earliest.
  StartPending();

  RunPhase(updaters_, &Component::Update);
  ResumeRoutines(false);
  RunPhase(lateUpdaters_, &Component::LateUpdate);

  // The size is read again on each pass, so a hook added by another hook still runs this frame. An
  // id of 0 marks a removed hook.
  for (std::size_t i = 0; i < afterFrame_.size(); ++i)
    if (afterFrame_[i].first != 0) afterFrame_[i].second();
  // Removed hooks are erased only here, after the walk, because erasing during it would shift the
  // entries still to be visited.
  if (hooksRemoved_) {
    hooksRemoved_ = false;
    for (auto* hooks : {&afterFrame_, &afterStep_})
      hooks->erase(std::remove_if(hooks->begin(), hooks->end(), [](const auto& h) { return h.first == 0; }), hooks->end());
  }

  ProcessDestroys();
  if (pendingLoad_ >= 0) {
    // Cleared before loading, so a LoadScene called from an Awake in the new scene stays recorded
    // and is carried out at the end of the next frame.
    const int index = std::exchange(pendingLoad_, -1);
    DoLoadScene(index);
  }
}

void Runtime::RunPhysicsStep() {
  TimeState& t = time_;
  // Counted before routines resume: one that yielded at step count 5 finds 6 here and goes on,
  // while one that yields during this step is stamped 6 and waits for the next.
  t.physicsStepCount += 1;
  t.fixedTime += t.fixedDeltaTime;
  t.inPhysicsStep = true;
  if (physics_) physics_->BeforeFixedUpdate(t.fixedDeltaTime);
  // FixedUpdate and the routines waiting for a step run ahead of Step, so what they change is in
  // place when this step is simulated; the after-step hooks see the result.
  RunPhase(fixedUpdaters_, &Component::FixedUpdate);
  ResumeRoutines(true);
  if (physics_) physics_->Step(t.fixedDeltaTime);
  for (std::size_t i = 0; i < afterStep_.size(); ++i)
    if (afterStep_[i].first != 0) afterStep_[i].second();
  t.inPhysicsStep = false;
}

void Runtime::RunPhase(std::vector<Component*>& list, void (Component::*phase)()) {
  // Components added during the phase wait for the next one.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // A component queued by Destroy is still run for the rest of the frame. Only destroyed_, set
    // once its last callbacks have run, takes it out, and its pointer stays in the list until
    // ProcessDestroys.
    if (c->destroyed_ || !c->started_ || !Live(*c)) continue;
    (c->*phase)();
  }
}

void Runtime::StartPending() {
  // In place: a component waiting to be enabled stays queued without a reallocation per frame;
  // components added by a Start are appended and wait for the next frame.
  const std::size_t n = startQueue_.size();
  // Entries to keep are moved to the front. With a destroyed A, a disabled B and a ready C, B
  // moves to slot 0, C starts, and slots 1 and 2 are erased; anything a Start appended behind them
  // moves up and stays queued.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = startQueue_[i];
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      startQueue_[kept++] = c;
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  startQueue_.erase(startQueue_.begin() + static_cast<std::ptrdiff_t>(kept),
                    startQueue_.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---------------------------------------------------------------- lifecycle

void Runtime::ComponentAdded(Component& c) {
  components_.push_back(&c);
  const TypeInfo& type = c.typeInfo();
  // The phase lists hold only types that override the hook, so the per-frame loops make no calls
  // to empty methods.
  if (type.Overrides(kHookFixedUpdate)) fixedUpdaters_.push_back(&c);
  if (type.Overrides(kHookUpdate)) updaters_.push_back(&c);
  if (type.Overrides(kHookLateUpdate)) lateUpdaters_.push_back(&c);
  if (!c.object_->activeInHierarchy()) return;  // Awake waits for the first activation
  // Set before the call, so that a change of activity made inside Awake does not make
  // ActiveChanged or EnabledChanged run it again. Awake also runs on a disabled component; only
  // OnEnable and Start wait for it to be enabled.
  c.awoken_ = true;
  c.Awake();
  if (c.destroyed_) return;
  startQueue_.push_back(&c);
  // Everything is tested again because Awake may have disabled the component, deactivated its
  // object, or already caused OnEnable by switching enabled off and on.
  if (c.enabled_ && c.object_->activeInHierarchy() && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
}

void Runtime::ActiveChanged(Object& o, bool wasActive) {
  const bool nowActive = o.activeInHierarchy();
  if (nowActive == wasActive) return;
  // The tree and each object's components are taken into kept buffers, used as stacks: a callback
  // below may change the activity of other objects, and reenters with the buffers grown past ours.
  const std::size_t treeFrom = activeScratchObjects_.size();
  CollectTree(o, activeScratchObjects_);
  const std::size_t treeTo = activeScratchObjects_.size();
  for (std::size_t t = treeFrom; t < treeTo; ++t) {
    Object* x = activeScratchObjects_[t];
    // On activation, a descendant switched off by its own flag or by a parent in between stays
    // asleep, as does one that an earlier callback has just switched off. On deactivation the
    // whole tree is visited; enabledCalled_ keeps OnDisable from components that were not enabled.
    if (nowActive && !x->activeInHierarchy()) continue;
    const std::size_t compsFrom = activeScratchComponents_.size();
    // Held as Refs because a callback may destroy a component further down the list, which then
    // reads as none.
    for (const auto& owned : x->components_) activeScratchComponents_.emplace_back(owned.get());
    const std::size_t compsTo = activeScratchComponents_.size();
    for (std::size_t k = compsFrom; k < compsTo; ++k) {
      Component* c = activeScratchComponents_[k].get();
      if (!c) continue;
      if (nowActive) {
        if (c->destroyed_) continue;
        if (!c->awoken_) {
          c->awoken_ = true;
          c->Awake();
          startQueue_.push_back(c);
        }
        if (c->enabled_ && !c->enabledCalled_ && x->activeInHierarchy()) {
          c->enabledCalled_ = true;
          c->OnEnable();
        }
      } else {
        // Deactivating an object ends its routines for good; they do not go on when it becomes
        // active again.
        StopRoutinesOf(*c);
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
      }
    }
    // Cuts the buffer back to where this call began, leaving the entries of any outer call in
    // place.
    activeScratchComponents_.erase(activeScratchComponents_.begin() + static_cast<std::ptrdiff_t>(compsFrom),
                                   activeScratchComponents_.end());
  }
  activeScratchObjects_.resize(treeFrom);
}

// The caller passes the state from before the change, so flipping enabled on an inactive object
// does nothing here. Unlike deactivation, disabling a component leaves its routines running.
void Runtime::EnabledChanged(Component& c, bool wasActiveAndEnabled) {
  const bool now = c.isActiveAndEnabled();
  if (now == wasActiveAndEnabled) return;
  if (now) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
      startQueue_.push_back(&c);
    }
    if (!c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.OnEnable();
    }
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

// Depth first with each parent ahead of its children, which is also the order in which callbacks
// reach a tree.
void Runtime::CollectTree(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform().children()) CollectTree(c->gameObject(), out);
}

void Runtime::AwakeTree(const std::vector<Object*>& tree) {
  // A snapshot: components an Awake adds are woken by AddComponent itself.
  std::vector<Component*> all;
  for (Object* o : tree)
    for (auto& c : o->components_) all.push_back(c.get());
  // ComponentAdded appends to the phase lists without looking for duplicates, so a tree must come
  // through here only once; a second pass would update its components twice per frame.
  for (Component* c : all)
    if (!c->destroyed_) ComponentAdded(*c);
}

// ---------------------------------------------------------------- scenes

void Runtime::SetBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }

// Only records the request, and Tick carries it out at the end of the frame. A later valid call in
// the same frame replaces it, while an unknown name leaves an earlier request standing.
void Runtime::LoadScene(std::string_view sceneName) {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == sceneName) {
      pendingLoad_ = static_cast<int>(i);
      return;
    }
  log::Error("Scene '{}' is not in the build list; nothing loaded", sceneName);
}

void Runtime::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log::Error("Scene index {} is not in the build list; nothing loaded", buildIndex);
    return;
  }
  pendingLoad_ = buildIndex;
}

bool Runtime::LoadSceneNow(std::string_view sceneName) {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == sceneName) return LoadSceneNow(static_cast<int>(i));
  log::Error("Scene '{}' is not in the build list; nothing loaded", sceneName);
  return false;
}

// Replaces the scene during the call instead of at the end of the frame. Raw pointers into the old
// scene dangle afterwards, while Refs to its objects read as none.
bool Runtime::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    log::Error("Scene index {} is not in the build list; nothing loaded", buildIndex);
    return false;
  }
  DoLoadScene(buildIndex);
  return active_->buildIndex() == buildIndex;
}

// The index -1 marks a scene outside the build list. Unlike DoLoadScene, this leaves the physics
// accumulator as it is and runs no scene-loaded hooks.
Scene& Runtime::NewEmptyScene(std::string sceneName) {
  active_->unloading_ = true;
  std::vector<Object*> roots = active_->RootObjects();
  for (Object* o : roots) DestroyNow(*o);
  ProcessDestroys();
  active_ = std::make_unique<Scene>(this, std::move(sceneName), -1, Scene::Kind::Loaded);
  time_.sceneLoadTime = time_.time;
  return *active_;
}

void Runtime::DoLoadScene(int buildIndex) {
  // A copy, so the entry stays valid even if the builder, which is handed the runtime, sets a new
  // build list.
  const SceneEntry entry = buildList_[static_cast<std::size_t>(buildIndex)];
  // Build into a staging scene first: a scene that fails to build never replaces the current one,
  // and no component wakes before every field of the file is set.
  auto staged = std::make_unique<Scene>(this, entry.name, buildIndex, Scene::Kind::Asset);
  if (!sceneBuilder_ || !sceneBuilder_(*this, entry, *staged)) {
    log::Error("Scene '{}' could not be built; the current scene stays", entry.name);
    return;
  }
  active_->unloading_ = true;
  std::vector<Object*> roots = active_->RootObjects();
  for (Object* o : roots) DestroyNow(*o);
  ProcessDestroys();
  // Turned into a loaded scene only after the old one is torn down; until then, adding components
  // to it wakes nothing.
  staged->kind_ = Scene::Kind::Loaded;
  active_ = std::move(staged);
  time_.sceneLoadTime = time_.time;
  // A new scene's physics steps fall on the same frames however the last scene left the step
  // clock, so a level replays alike wherever it is loaded from.
  fixedAccumulator_ = 0.0;
  // A copy: a hook may add or remove hooks.
  const auto loadedHooks = sceneLoaded_;
  // Hooks run ahead of AwakeTree, so they find the scene's objects built but the components from
  // the file not yet awake.
  for (const auto& [id, hook] : loadedHooks)
    if (id != 0) hook(*active_);
  std::vector<Object*> tree;
  for (const auto& o : active_->objects()) tree.push_back(o.get());
  AwakeTree(tree);
}

// ---------------------------------------------------------------- objects

Object* Runtime::CreateObject(std::string objectName, Transform* parent) {
  Object* o = active_->CreateObject(std::move(objectName));
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

Object* Runtime::Instantiate(const Object& original, Transform* parent) {
  // The copy joins its parent's scene, so a clone placed under a kept object survives scene loads
  // too. Without a parent that has a scene, it goes to the active one.
  Scene& target = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *active_;
  return CloneTree(original, target, parent);
}

Object* Runtime::CloneTree(const Object& original, Scene& target, Transform* parent) {
  // Clone where no lifecycle runs, remap references, then move in and wake up when live.
  Scene& staging = target.live() ? *assets_ : target;
  // Source to copy, sorted once the tree is made: a template's tree is small, and a flat list
  // costs no allocation per entry as a hash map's nodes do.
  std::vector<std::pair<Trackable*, Trackable*>> map;
  // Objects and components are all made first and fields copied afterwards, because a field may
  // refer to something later in the tree that would not have a copy yet.
  std::vector<std::pair<const Object*, Object*>> pairs;

  std::function<Object*(const Object&, Object*)> cloneTree = [&](const Object& src, Object* dstParent) {
    Object* dst = staging.CreateObject(src.name);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->isStatic = src.isStatic;
    dst->activeSelf_ = src.activeSelf_;
    if (dstParent) {
      dst->transform_.parent_ = &dstParent->transform_;
      dstParent->transform_.children_.push_back(&dst->transform_);
    }
    // The active flag and the parent links above are written directly, past SetActive and
    // SetParent, so remembered activity has to be dropped by hand.
    Object::HierarchyChanged();
    dst->transform_.localPosition_ = src.transform_.localPosition_;
    dst->transform_.localRotation_ = src.transform_.localRotation_;
    dst->transform_.localScale_ = src.transform_.localScale_;
    map.emplace_back(const_cast<Object*>(&src), dst);
    map.emplace_back(const_cast<Transform*>(&src.transform_), &dst->transform_);
    pairs.emplace_back(&src, dst);
    for (const auto& c : src.components_) {
      auto copy = c->Type().Create();
      HOST_ASSERT(copy, "a template holds a component of an abstract type");
      copy->enabled_ = c->enabled_;
      map.emplace_back(c.get(), copy.get());
      dst->Attach(std::move(copy));
    }
    for (Transform* child : src.transform_.children_) cloneTree(child->gameObject(), dst);
    return dst;
  };
  Object* root = cloneTree(original, nullptr);

  std::sort(map.begin(), map.end());
  const RefRemap remap = [&](Trackable* t) -> Trackable* {
    // A reference into the cloned tree is turned to the matching copy; one to anything outside is
    // kept. A turret that refers to its own barrel gets the new barrel, but still refers to the
    // same player. The binary search relies on the sort above.
    auto it = std::lower_bound(map.begin(), map.end(), t, [](const auto& entry, Trackable* key) { return entry.first < key; });
    return it == map.end() || it->first != t ? t : it->second;
  };
  // Components match by index because the copies were attached in the source's order.
  for (auto& [src, dst] : pairs)
    for (std::size_t i = 0; i < src->components_.size(); ++i)
      CopyFields(*src->components_[i], *dst->components_[i], remap);

  if (&staging != &target) assets_->MoveTree(*root, target);
  if (parent) root->transform().SetParent(parent, false);
  // Waking comes last, so Awake finds the fields, scene and parent of the copy already set.
  if (target.live()) {
    std::vector<Object*> tree;
    CollectTree(*root, tree);
    AwakeTree(tree);
  }
  return root;
}

Object* Runtime::Instantiate(const Object& original, const Vec3& position, const Quat& rotation,
                             Transform* parent) {
  Object* o = Instantiate(original, parent);
  // In a live scene, Awake and OnEnable on active objects have already run at the template's own
  // placement; only later callbacks such as Start see this position.
  o->transform().SetPositionAndRotation(position, rotation);
  return o;
}

// Only queues the object, which keeps working until ProcessDestroys, though the finders skip it
// from now on. Asking again has no effect.
void Runtime::Destroy(Object* o) {
  if (!o || o->pendingDestroy_) return;
  o->pendingDestroy_ = true;
  destroyQueue_.push_back(o);
  destroysPending_ = true;
}

void Runtime::Destroy(Component* c) {
  if (!c || c->pendingDestroy_) return;
  c->pendingDestroy_ = true;
  componentDestroyQueue_.push_back(c);
  destroysPending_ = true;
}

void Runtime::DestroyImmediate(Object* o) {
  if (!o) return;
  DestroyNow(*o);
  // Also carries out every other destroy queued so far, not just this one, and frees the memory
  // before returning.
  ProcessDestroys();
}

void Runtime::DontDestroyOnLoad(Object* o) {
  if (!o || !o->scene() || !o->scene()->live()) return;
  Object* root = &o->transform().root()->gameObject();
  if (root != o) log::Warning("DontDestroyOnLoad on '{}', which is not a root: keeping its root '{}'", o->name, root->name);
  // Already kept, so a repeated call changes nothing. Otherwise the whole tree moves, since a
  // child cannot outlive the scene that owns its parent.
  if (root->scene() == kept_.get()) return;
  root->scene()->MoveTree(*root, *kept_);
}

// Runs OnDisable/OnDestroy for the tree and marks it; ProcessDestroys frees it.
void Runtime::DestroyNow(Object& o) {
  std::vector<Object*> tree;
  CollectTree(o, tree);
  for (Object* x : tree) {
    // Marked ahead of the callbacks, so a handler that looks objects up does not find this one,
    // and a Destroy on it is ignored.
    x->pendingDestroy_ = true;
    for (auto& c : x->components_) {
      if (c->destroyed_) continue;
      StopRoutinesOf(*c);
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      // A component whose object was never active has had no Awake and so gets no OnDestroy
      // either.
      if (c->awoken_) c->OnDestroy();
      c->destroyed_ = true;
    }
    if (physics_) physics_->OnObjectDestroyed(*x);
  }
  // Only the root is cut loose, so a surviving parent no longer lists it; the links inside the
  // tree stay until it is freed.
  o.transform_.DetachFromParent();
  for (Object* x : tree) {
    // Handles expire only after every callback in the tree has run, so an OnDestroy can still
    // follow Refs to its siblings and children.
    x->Expire();
    x->transform_.Expire();
    for (auto& c : x->components_) c->Expire();
  }
  destroysPending_ = true;
}

void Runtime::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  StopRoutinesOf(c);
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  c.destroyed_ = true;
  c.Expire();
  destroysPending_ = true;
}

void Runtime::ProcessDestroys() {
  // Destroys asked for by OnDestroy handlers join this pass.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Component*> comps;
    // The queue is swapped out because handlers may add to it during the walk; the outer loop
    // picks those up.
    comps.swap(componentDestroyQueue_);
    for (Component* c : comps) DestroyComponentNow(*c);
    std::vector<Object*> objs;
    objs.swap(destroyQueue_);
    // When both a parent and its child were queued, destroying the parent already covers the
    // child. Its handle has expired by then, and it is skipped; its memory is still there to ask
    // because freeing happens further down.
    for (Object* o : objs)
      if (o->lifeCell()->target) DestroyNow(*o);
  }
  if (!destroysPending_) {
    // Routines that ended still need their frames freed.
  } else {
    destroysPending_ = false;
    // The raw pointers must leave these lists before the components are freed below, or the next
    // phase would read freed memory.
    for (auto* list : {&components_, &fixedUpdaters_, &updaters_, &lateUpdaters_})
      list->erase(std::remove_if(list->begin(), list->end(), [](Component* c) { return c->destroyed_; }), list->end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), [](Component* c) { return c->destroyed_; }),
                      startQueue_.end());
    for (Scene* s : {active_.get(), kept_.get(), assets_.get()}) {
      auto& objs = s->objects_;
      for (auto& o : objs) {
        if (!o) continue;
        if (!o->pendingDestroy_ && o->lifeCell()->target) {
          // Free destroyed components of a surviving object.
          auto& cs = o->components_;
          const auto gone = std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
          if (gone != cs.end()) {
            ++o->componentsVersion_;
            ++Object::contentsEpoch_;  // lists gathered from the tree may hold the freed ones
          }
          cs.erase(gone, cs.end());
        }
      }
      objs.erase(std::remove_if(objs.begin(), objs.end(),
                                [](const std::unique_ptr<Object>& o) { return o->pendingDestroy_ && !o->lifeCell()->target; }),
                 objs.end());
    }
  }
  // remove_if keeps the order of what remains, so the list stays sorted by id, which IsRunning
  // depends on.
  if (std::any_of(routines_.begin(), routines_.end(), [](const auto& r) { return r->done; }))
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->done; }),
                    routines_.end());
}

// ---------------------------------------------------------------- finders

Object* Runtime::Find(std::string_view objectName) const {
  // The active scene is searched before the kept one and the first match wins. Inactive objects
  // and those waiting to be destroyed are not found.
  for (const Scene* s : {active_.get(), kept_.get()})
    for (const auto& o : s->objects())
      if (o->name == objectName && !o->pendingDestroy() && o->activeInHierarchy()) return o.get();
  return nullptr;
}

Object* Runtime::FindWithTag(std::string_view tag) const {
  for (const Scene* s : {active_.get(), kept_.get()})
    for (const auto& o : s->objects())
      if (o->tag == tag && !o->pendingDestroy() && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<Object*> Runtime::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (const Scene* s : {active_.get(), kept_.get()})
    for (const auto& o : s->objects())
      if (o->tag == tag && !o->pendingDestroy() && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------- hooks

int Runtime::AddAfterFrame(std::function<void()> hook) {
  // All three kinds of hook draw their ids from one counter. It must not hand out 0, which marks a
  // removed hook.
  const int id = nextHookId_++;
  afterFrame_.emplace_back(id, std::move(hook));
  return id;
}

int Runtime::AddAfterPhysicsStep(std::function<void()> hook) {
  const int id = nextHookId_++;
  afterStep_.emplace_back(id, std::move(hook));
  return id;
}

int Runtime::AddSceneLoaded(std::function<void(Scene&)> hook) {
  const int id = nextHookId_++;
  sceneLoaded_.emplace_back(id, std::move(hook));
  return id;
}

void Runtime::RemoveSceneLoaded(int id) {
  // Can erase at once because DoLoadScene walks a copy; a hook removed during a load may therefore
  // still run in that load.
  std::erase_if(sceneLoaded_, [id](const auto& h) { return h.first == id; });
}

void Runtime::RemoveAfterPhysicsStep(int id) {
  for (auto& h : afterStep_)
    if (h.first == id) h.first = 0;
  hooksRemoved_ = true;
}

void Runtime::RemoveAfterFrame(int id) {
  for (auto& h : afterFrame_)
    if (h.first == id) h.first = 0;
  hooksRemoved_ = true;
}

// ---------------------------------------------------------------- routines

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
  auto r = std::make_unique<RunningRoutine>();
  // Ids only grow and entries are appended, which keeps the list sorted for the binary search in
  // IsRunning.
  r->id = nextRoutineId_++;
  r->owner = Ref<Component>(&owner);
  r->ownerRaw = &owner;
  r->routine = std::move(routine);
  RunningRoutine* raw = r.get();
  routines_.push_back(std::move(r));
  // The first step runs inside this call, up to the first wait. The routine is listed beforehand
  // so that it can be stopped during that step, and raw stays valid if the step starts others,
  // since the list holds pointers.
  Step(*raw);
  return RoutineHandle{raw->id};
}

// Advances one step and files the routine under the wait it yielded.
std::uint64_t Runtime::Step(RunningRoutine& r) {
  bool more = false;
  try {
    more = r.routine.MoveNext();
  } catch (const std::exception& e) {
    log::Error("A routine on '{}' threw and was stopped: {}", r.owner ? r.owner->gameObject().name : "?", e.what());
    r.done = true;
    return r.id;
  }
  // Tested before the yielded wait is read, so a routine that stopped itself or its owner during
  // the step is not filed for another.
  if (r.done) return r.id;  // stopped itself
  if (!more) {
    r.done = true;
    return r.id;
  }
  Wait& w = r.routine.Current();
  r.kind = w.kind();
  switch (w.kind()) {
    case Wait::Kind::NextFrame: r.frameStamp = time_.frameCount; break;
    // A wait of 0.5 yielded at time 2.0 is due at 2.5 and ends in the first frame that reaches it,
    // so it can last up to a frame longer.
    case Wait::Kind::ScaledSeconds: r.resumeAt = time_.time + w.seconds(); break;
    case Wait::Kind::RealSeconds: r.resumeAt = time_.realtimeSinceStartup + w.seconds(); break;
    case Wait::Kind::PhysicsStep: r.stepStamp = time_.physicsStepCount; break;
    case Wait::Kind::Routine:
      if (w.pending()) {
        Routine child = std::move(*w.pending());
        w.pending().reset();
        Component* owner = r.owner.get();
        const std::uint64_t self = r.id;
        // The child runs under the same owner and ends with it. If it finishes in its first step,
        // the handle reads as not running and the parent goes on in the next pass.
        r.waitingFor = owner ? StartRoutine(*owner, std::move(child)) : RoutineHandle{};
        (void)self;
      } else {
        r.waitingFor = w.handle();
      }
      break;
  }
  return r.id;
}

void Runtime::ResumeRoutines(bool physicsStep) {
  // Routines started while resuming ran their first step already; they wait for the next pass.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RunningRoutine* r = routines_[i].get();
    if (r->done) continue;
    Component* owner = r->owner.get();
    // An inactive owner ends the routine instead of pausing it. The owner's enabled flag is not
    // asked.
    if (!owner || owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
      r->done = true;
      continue;
    }
    bool ready = false;
    if (physicsStep) {
      ready = r->kind == Wait::Kind::PhysicsStep && r->stepStamp < time_.physicsStepCount;
    } else {
      switch (r->kind) {
        case Wait::Kind::NextFrame: ready = r->frameStamp < time_.frameCount; break;
        case Wait::Kind::ScaledSeconds: ready = time_.time + kTimeEpsilon >= r->resumeAt; break;
        case Wait::Kind::RealSeconds: ready = time_.realtimeSinceStartup + kTimeEpsilon >= r->resumeAt; break;
        case Wait::Kind::PhysicsStep: ready = false; break;
        // A child started by a waiting parent sits behind it in the list. If it ends during this
        // pass in frame 10, the parent has already been checked and goes on in frame 11.
        case Wait::Kind::Routine: ready = !IsRunning(r->waitingFor); break;
      }
    }
    if (ready) Step(*routines_[i]);
  }
}

void Runtime::StopRoutine(RoutineHandle h) {
  // Only marked, since the routine may be the one running now; Step sees the mark once the
  // coroutine suspends.
  for (auto& r : routines_)
    if (r->id == h.id) r->done = true;
}

void Runtime::StopRoutinesOf(const Component& owner) {
  for (auto& r : routines_)
    if (r->ownerRaw == &owner) r->done = true;
}

bool Runtime::IsRunning(RoutineHandle h) const {
  if (!h) return false;
  // Finds the routine by its id in the sorted list. An ended one may still be there until it is
  // erased, so done is checked as well.
  auto it = std::lower_bound(routines_.begin(), routines_.end(), h.id,
                             [](const std::unique_ptr<RunningRoutine>& r, std::uint64_t id) { return r->id < id; });
  return it != routines_.end() && (*it)->id == h.id && !(*it)->done;
}

std::size_t Runtime::routineCount() const {
  // Counted one by one because ended routines stay in the list until ProcessDestroys.
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->done; }));
}

}  // namespace host
