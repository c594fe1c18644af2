#pragma once
// Small helpers the benchmarks share. Each benchmark reports ratios of two things measured in the
// same run, interleaved, over several repetitions: the machine may be busy with anything else,
// and the minimum shows the cost without that while the median shows a typical run.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/prefs/PrefsStore.h"

namespace jibbench {

struct Spread {
  double min = 0.0;
  double median = 0.0;
};

inline Spread SpreadOf(std::vector<double> values) {
  Spread s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  const std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  return s;
}

// A store of its own at `store`, emptied, and the content at `content`, as a play run starts.
inline void FreshStoreAndContent(const std::filesystem::path& store, const std::filesystem::path& content) {
  std::filesystem::remove(store);
  host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
  host::Resources::Clear();
  host::Resources::SetRoot(content);
}

}  // namespace jibbench
