/*
 * Hands out one root object per template key, building it into the runtime's asset scene on first
 * request and answering later requests from a map of weak handles. Beside the map lies the chain
 * of keys in progress: Enter refuses a key already on it, and Load only looks at whether it is
 * empty, to tell an outermost load from a nested one. Both live in one static state without a
 * lock.
 */
#include "engine/content/TemplateCache.h"

#include <algorithm>
#include <map>

#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace host {
namespace {

struct CacheState {
  // The runtime the entries belong to; a different current runtime starts an empty cache. The
  // weak handles cover a new runtime made at the old one's address.
  Runtime* owner = nullptr;
  std::map<std::string, Ref<Object>, std::less<>> templates;
  std::vector<std::string> loading;
};

// Runtimes and their scenes are used from one thread; so is this.
CacheState& C() {
  static CacheState state;
  return state;
}

}  // namespace

std::string TemplateCache::Key(std::string_view path) {
  constexpr std::string_view kJson = ".json";
  // The strict comparison leaves a bare ".json" as it is, so stripping never yields an empty key.
  if (path.size() > kJson.size() && path.substr(path.size() - kJson.size()) == kJson)
    path.remove_suffix(kJson.size());
  return std::string(path);
}

std::string TemplateCache::FileOf(std::string_view key) { return std::string(key) + ".json"; }

const std::vector<std::string>& TemplateCache::Loading() { return C().loading; }

bool TemplateCache::Enter(std::string_view key) {
  auto& loading = C().loading;
  if (std::find(loading.begin(), loading.end(), key) != loading.end()) return false;
  loading.emplace_back(key);
  return true;
}

void TemplateCache::Leave() {
  // Pops whatever was entered last, so calls must nest; calling it after an Enter that returned
  // false would drop another load's key.
  HOST_ASSERT(!C().loading.empty(), "TemplateCache::Leave without Enter");
  C().loading.pop_back();
}

Object* TemplateCache::Load(std::string_view path, std::vector<ContentError>& errors) {
  const std::string key = Key(path);
  Runtime* rt = Runtime::Current();
  if (!rt) {
    errors.push_back({FileOf(key), "", "", "templates are held by a runtime and none exists"});
    log::Error("Template '{}' not loaded: no runtime exists", key);
    return nullptr;
  }
  CacheState& c = C();
  if (c.owner != rt) {
    c.templates.clear();
    c.owner = rt;
  }
  if (auto it = c.templates.find(key); it != c.templates.end()) {
    if (Object* root = it->second.get()) return root;
    // The handle outlived its object, so the entry goes and the template is built again.
    c.templates.erase(it);
  }
  const bool outermost = c.loading.empty();
  // Errors may already hold a caller's entries: with 2 before and 5 after, only indices 2 to 4 are
  // logged and the count says 3.
  const std::size_t before = errors.size();
  Object* root = BuildTemplate(key, rt->assetScene(), errors);
  if (root) {
    c.templates[key] = Ref<Object>(root);
  } else if (outermost) {
    for (std::size_t i = before; i < errors.size(); ++i) log::Error("{}", errors[i].ToString());
    log::Error("Template '{}' failed to load ({} problem(s)); nothing of it was kept", key, errors.size() - before);
  }
  return root;
}

void TemplateCache::Clear() {
  C().templates.clear();
  C().owner = nullptr;
}

}  // namespace host
