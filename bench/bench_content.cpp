// Content loading against JSON parsing: a 500-object template (an 8-ary tree, two probe components
// per object with plain fields and references) built from its file, against nlohmann::json::parse
// of the same text alone. The figure kept is the ratio of the two, measured in one run.
//
//   build/bench/bench_content
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace {

namespace fs = std::filesystem;
constexpr int kObjects = 500;
// With 500 objects the tree has four levels: 1, 8, 64 and the remaining 427.
constexpr int kFanOut = 8;

// Has a field of each kind the template exercises: number, string, vector, object reference,
// component reference and a list of references. The names given to Field are the keys
// MakeTemplateText writes, so a rename belongs in both places.
struct Dial : host::Component {
  HOST_COMPONENT(Dial)
  int count = 0;
  float speed = 0;
  std::string label;
  host::Vec3 offset{0, 0, 0};
  host::Ref<host::Object> target;
  host::Ref<Dial> partner;
  std::vector<host::Ref<host::Object>> targets;
  static void Describe(host::TypeBuilder<Dial>& t) {
    t.Field("count", &Dial::count)
        .Field("speed", &Dial::speed)
        .Field("label", &Dial::label)
        .Field("offset", &Dial::offset)
        .Field("target", &Dial::target)
        .Field("partner", &Dial::partner)
        .Field("targets", &Dial::targets);
  }
};
HOST_DEFINE_TYPE(Dial, "BenchDial")

// Object i's parent is (i - 1) / kFanOut; each points at its parent, the root and itself.
std::string MakeTemplateText() {
  // Paths run from the root, whose own name is left out: N1 is "N1", N9 (parent 8 / 8 = 1) is
  // "N1/N9", N73 is "N1/N9/N73". A parent's index is lower than its children's, so its path is
  // filled in before they need it.
  std::vector<std::string> paths(kObjects);
  std::vector<nlohmann::ordered_json> nodes(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    const std::string name = "N" + std::to_string(i);
    const int parent = i == 0 ? -1 : (i - 1) / kFanOut;
    paths[static_cast<std::size_t>(i)] = parent < 0 ? "." : (parent == 0 ? name : paths[static_cast<std::size_t>(parent)] + "/" + name);
    const std::string& self = paths[static_cast<std::size_t>(i)];
    const std::string up = parent < 0 ? "." : paths[static_cast<std::size_t>(parent)];
    nlohmann::ordered_json o;
    o["name"] = name;
    o["transform"] = {{"position", {i * 0.5, 1.0, -i * 0.25}}, {"rotation", {0, i % 360, 0}}};
    o["components"] = nlohmann::ordered_json::array();
    for (int k = 0; k < 2; ++k) {
      // nlohmann::json makes an object of a braced list whose entries are all pairs led by a
      // string, and an array of any other. So {{"ref", up}} is an object with one key, {k, i, 0}
      // is an array, and targets is an array of two objects.
      nlohmann::ordered_json fields = {{"count", i * 10 + k},
                                       {"speed", 0.5 * i},
                                       {"label", name + "-" + std::to_string(k)},
                                       {"offset", {k, i, 0}},
                                       {"target", {{"ref", up}}},
                                       {"partner", {{"ref", self}}},
                                       {"targets", {{{"ref", "."}}, {{"ref", self}}}}};
      o["components"].push_back({{"type", "BenchDial"}, {"fields", fields}});
    }
    nodes[static_cast<std::size_t>(i)] = std::move(o);
  }
  // Children in, deepest first, so each node is complete before it joins its parent.
  for (int i = kObjects - 1; i > 0; --i) {
    auto& parent = nodes[static_cast<std::size_t>((i - 1) / kFanOut)];
    if (!parent.contains("children")) parent["children"] = nlohmann::ordered_json::array();
    // Indexes come in descending order, so inserting at the front leaves siblings ascending: the
    // root receives N8 first and N1 last, and ends with N1 to N8. The moved-from node is not read
    // again.
    parent["children"].insert(parent["children"].begin(), std::move(nodes[static_cast<std::size_t>(i)]));
  }
  return nodes[0].dump(1);
}

// Puts the template in a folder named by process id, so runs side by side don't overwrite each
// other's file, and removes it at exit.
struct Fixture {
  fs::path root;
  std::string text;
  Fixture() {
    host::RegisterType<Dial>();
    root = fs::temp_directory_path() / ("jib-bench-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "Prefabs");
    text = MakeTemplateText();
    // The unnamed stream closes at the end of this statement, so the whole text is in the file
    // before any load reads it.
    std::ofstream(root / "Prefabs" / "Field.json", std::ios::binary) << text;
    host::Resources::SetRoot(root);
  }
  ~Fixture() {
    // With an error code remove_all reports a failure instead of throwing, which inside a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on first call and shared, so both benchmarks work on the same text.
Fixture& F() {
  static Fixture f;
  return f;
}

// Mean seconds per iteration of each figure's last run, for the ratio printed at the end.
double gLoadSeconds = 0;
double gParseSeconds = 0;

// Keeps its own clock beside the library's, because main needs the mean for the ratio; only the
// BuildTemplate call falls inside it.
void BM_TemplateLoad(benchmark::State& state) {
  Fixture& f = F();
  host::Runtime rt;
  double total = 0;
  for (auto _ : state) {
    std::vector<host::ContentError> errors;
    const auto t0 = std::chrono::steady_clock::now();
    host::Object* root = host::BuildTemplate("Prefabs/Field", rt.assetScene(), errors);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!root) {
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().ToString().c_str());
      break;
    }
    // Discarding the tree keeps loads from piling up in the runtime, and its cost is kept out of
    // the library's figure as well as out of total.
    state.PauseTiming();
    host::DiscardTrees({root});
    state.ResumeTiming();
  }
  gLoadSeconds = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  state.counters["objects"] = kObjects;
  state.counters["bytes"] = static_cast<double>(f.text.size());
}
BENCHMARK(BM_TemplateLoad)->Unit(benchmark::kMillisecond);

void BM_JsonParseAlone(benchmark::State& state) {
  Fixture& f = F();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      // Freed inside the timing, as the load frees its parsed document too.
      nlohmann::json doc = nlohmann::json::parse(f.text);
      // Keeps the compiler from dropping a parse whose result is otherwise unused.
      benchmark::DoNotOptimize(doc);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  gParseSeconds = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_JsonParseAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the library's own flags; whatever is left is unknown and ends the
  // run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A --benchmark_filter that leaves one benchmark out leaves its mean at 0, and then no ratio is
  // printed. Means of 6 ms and 2 ms print 3.00.
  if (gLoadSeconds > 0 && gParseSeconds > 0)
    std::printf("template load (file read, parse, build, references) of %d objects: %.3f ms; "
                "json::parse of the same text alone: %.3f ms; ratio %.2f\n",
                kObjects, gLoadSeconds * 1e3, gParseSeconds * 1e3, gLoadSeconds / gParseSeconds);
  return 0;
}
