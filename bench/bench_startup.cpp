// Start-up and memory of the game as a player runs it, each against a reference measured in the
// same run, interleaved, over --reps repetitions (min and median of each ratio):
//
// 1. Exec to first frame: `jibstack --frames 3` ÷ bench_empty_window (an empty SDL2 window with
//    the game's GL context): from just before the spawn to the moment the first SDL_GL_SwapWindow
//    returns. Goal <= 1.5.
// 2. Peak resident, the window on the largest level (by file size, as bench_levels picks it) for
//    --frames frames ÷ the empty window for as many frames. Goal <= 1.5.
// 3. Peak resident, `jibstack --headless --autoplay all` ÷ bench_bullet_bodies: Bullet alone on
//    the bodies and joints of every level, as this program reads them from the game's own worlds
//    before measuring. Goal <= 3.
//
// Every run has bench_probe.so preloaded (reference/Probe.c), which reports the first
// frame's moment and, at exit, the process's own peak resident. The first two need a display:
//
//   LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x720x24"
//     build/bench/bench_startup [--reps 5] [--frames 300] [--only first-frame|window|headless]
//     [--jibstack PATH] [--content DIR] [--keep]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CableConstraint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
fs::path gBench;  // this program's folder: the references and the probe
int gReps = 5;
int gFrames = 300;
std::string gOnly;
fs::path gRunner;  // the game's binary; by default the build's own

struct Outcome {
  bool ok = false;
  double firstFrameSeconds = -1;  // exec to the first swapped frame, when probed
  double peakMiB = 0;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs argv to its end with its output discarded and the probe preloaded.
Outcome Run(const std::vector<std::string>& args) {
  Outcome out;
  int pipeFds[2] = {-1, -1};
  if (pipe(pipeFds) != 0) return out;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "JIB_PROBE_FD=", 13) != 0) env.emplace_back(*e);
  env.push_back("LD_PRELOAD=" + (gBench / "bench_probe.so").string());
  env.push_back("JIB_PROBE_FD=" + std::to_string(pipeFds[1]));
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const double t0 = Now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return out;
  }
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return out;
  for (std::size_t at = 0; at < said.size();) {
    const std::size_t end = said.find('\n', at);
    const std::string line = said.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.starts_with("frame ")) out.firstFrameSeconds = 1e-9 * std::strtod(line.c_str() + 6, nullptr) - t0;
    if (line.starts_with("peak ")) out.peakMiB = std::strtod(line.c_str() + 5, nullptr) / 1024.0;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && out.peakMiB > 0;
  return out;
}

// --- the bodies of every level, as the game builds them -------------------------------------

void WriteVec(std::ostream& o, const btVector3& v) { o << ' ' << v.x() << ' ' << v.y() << ' ' << v.z(); }
void WritePose(std::ostream& o, const btTransform& t) {
  WriteVec(o, t.getOrigin());
  const btQuaternion q = t.getRotation();
  o << ' ' << q.x() << ' ' << q.y() << ' ' << q.z() << ' ' << q.w();
}

// Shapes the runtime makes: boxes, compounds of boxes and the empty shape. Anything else is
// written as empty and counted.
void WriteShape(std::ostream& o, const btCollisionShape* shape, int& unknown) {
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto* box = static_cast<const btBoxShape*>(shape);
    o << " box";
    WriteVec(o, box->getHalfExtentsWithMargin());
    WriteVec(o, box->getLocalScaling());
  } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    std::vector<int> boxes;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      if (compound->getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE) boxes.push_back(i);
      else ++unknown;
    o << " compound " << boxes.size();
    for (int i : boxes) {
      WriteVec(o, static_cast<const btBoxShape*>(compound->getChildShape(i))->getHalfExtentsWithMargin());
      WritePose(o, compound->getChildTransform(i));
    }
  } else {
    if (shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) ++unknown;
    o << " empty";
  }
}

void WriteWorld(std::ostream& o, const std::string& level, btDiscreteDynamicsWorld& world, int& unknown) {
  o << "level " << level;
  WriteVec(o, world.getGravity());
  o << '\n';
  const btCollisionObjectArray& objects = world.getCollisionObjectArray();
  auto indexOf = [&](const btCollisionObject* c) {
    for (int i = 0; i < objects.size(); ++i)
      if (objects[i] == c) return i;
    return -1;
  };
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* c = objects[i];
    const btRigidBody* body = btRigidBody::upcast(c);
    const btBroadphaseProxy* proxy = c->getBroadphaseHandle();
    o << "body " << (body ? 1 : 0) << ' ' << c->getCollisionFlags() << ' '
      << (proxy ? proxy->m_collisionFilterGroup : 1) << ' ' << (proxy ? proxy->m_collisionFilterMask : -1) << ' '
      << (body && body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 0.0f);
    WritePose(o, c->getWorldTransform());
    WriteShape(o, c->getCollisionShape(), unknown);
    o << '\n';
  }
  for (int i = 0; i < world.getNumConstraints(); ++i) {
    btTypedConstraint* j = world.getConstraint(i);
    const int a = indexOf(&j->getRigidBodyA()), b = indexOf(&j->getRigidBodyB());
    if (auto* cable = dynamic_cast<host::CableConstraint*>(j)) {
      o << "cable " << a << ' ' << b;
      WriteVec(o, cable->pivotInA());
      WriteVec(o, cable->pivotInB());
      o << ' ' << cable->minDistance() << ' ' << cable->maxDistance() << ' ' << cable->tolerance() << '\n';
    } else if (auto* hinge = dynamic_cast<btHingeConstraint*>(j)) {
      o << "hinge " << a << ' ' << b;
      WritePose(o, hinge->getAFrame());
      WritePose(o, hinge->getBFrame());
      o << '\n';
    } else if (auto* weld = dynamic_cast<btGeneric6DofSpring2Constraint*>(j)) {
      o << "fixed " << a << ' ' << b;
      WritePose(o, weld->getFrameOffsetA());
      WritePose(o, weld->getFrameOffsetB());
      o << '\n';
    } else {
      ++unknown;
    }
  }
  o << "end\n";
}

// Each level of the catalogue in the play scene, a second in, as the autopilot finds it.
bool DumpBodies(const fs::path& file) {
  std::ofstream out(file);
  out.precision(9);
  const fs::path store = fs::temp_directory_path() / "jib-bench-startup-bodies.sqlite3";
  int unknown = 0, levels = 0;
  host::log::SetConsole(false);  // thirty level loads' lines would bury the figures
  for (const std::string& level : GlobalData::allLevels()) {
    jibbench::FreshStoreAndContent(store, gContent);
    {
      host::Runtime rt;
      GlobalData::currentLevel() = level;
      if (!host::InstallContentScenes(rt) || !rt.LoadSceneNow("PlayLevel")) return false;
      rt.Tick(60, 1.0f / 60.0f);
      WriteWorld(out, level, rt.Service<host::PhysicsWorld>().bulletWorld(), unknown);
      ++levels;
    }
    host::InstallPrefs(nullptr);
  }
  host::log::SetConsole(true);
  host::Resources::Clear();
  fs::remove(store);
  if (unknown) std::printf("note: %d shapes or joints of no known kind were left out of the Bullet reference\n", unknown);
  return levels > 0 && out.good();
}

fs::path LargestLevel() {
  fs::path largest;
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(gContent / "Levels"))
    if (e.path().extension() == ".json" && e.file_size() > size) {
      size = e.file_size();
      largest = e.path().stem();
    }
  return largest;
}

struct Pair {
  std::vector<double> game, reference, ratio;
};

void Report(const char* what, const char* unit, const Pair& p, double goal) {
  const jibbench::Spread g = jibbench::SpreadOf(p.game), r = jibbench::SpreadOf(p.reference),
                         q = jibbench::SpreadOf(p.ratio);
  std::printf("%s: game min %.1f median %.1f %s; reference min %.1f median %.1f %s; ratio min %.2f median %.2f "
              "(goal <= %.1f, %zu runs)\n",
              what, g.min, g.median, unit, r.min, r.median, unit, q.min, q.median, goal, p.ratio.size());
}

// reps interleaved runs of the game and its reference; figure picks the number each yields.
template <class Figure>
bool Compare(const char* what, const char* unit, double goal, const std::vector<std::string>& game,
             const std::vector<std::string>& reference, Figure figure, const fs::path& freshStore = {}) {
  Pair p;
  for (int i = 0; i < gReps; ++i) {
    const bool gameFirst = i % 2 == 0;  // neither always runs on a cache the other warmed
    if (!freshStore.empty())
      for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(freshStore.string() + suffix);
    Outcome g, r;
    if (gameFirst) g = Run(game);
    r = Run(reference);
    if (!gameFirst) g = Run(game);
    if (!g.ok || !r.ok || figure(g) <= 0 || figure(r) <= 0) {
      std::fprintf(stderr, "%s: a run failed (%s: %s, %s: %s)\n", what, game[0].c_str(), g.ok ? "ok" : "failed",
                   reference[0].c_str(), r.ok ? "ok" : "failed");
      return false;
    }
    p.game.push_back(figure(g));
    p.reference.push_back(figure(r));
    p.ratio.push_back(figure(g) / figure(r));
  }
  Report(what, unit, p, goal);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--reps") == 0) gReps = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--frames") == 0) gFrames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--only") == 0) gOnly = argv[i + 1];
    if (std::strcmp(argv[i], "--jibstack") == 0) gRunner = argv[i + 1];
  }
  const bool keep = argc > 1 && std::strcmp(argv[argc - 1], "--keep") == 0;
  gBench = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string runner = (gRunner.empty() ? gContent.parent_path() / "app" / "jibstack" : gRunner).string();
  const std::string empty = (gBench / "bench_empty_window").string();
  const fs::path work = fs::temp_directory_path() / ("jib-bench-startup-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string store = (work / "prefs.sqlite3").string();
  const std::string frames = std::to_string(gFrames);
  bool ok = true;
  const auto seconds = [](const Outcome& o) { return 1000.0 * o.firstFrameSeconds; };
  const auto peak = [](const Outcome& o) { return o.peakMiB; };

  if (gOnly.empty() || gOnly == "first-frame")
    ok &= Compare("exec to first frame", "ms", 1.5, {runner, "--frames", "3", "--prefs", store},
                  {empty, "--frames", "3"}, seconds);
  if (gOnly.empty() || gOnly == "window") {
    const std::string level = LargestLevel().string();
    std::printf("window: %s, %d frames\n", level.c_str(), gFrames);
    ok &= Compare("peak resident, window", "MiB", 1.5, {runner, "--level", level, "--frames", frames, "--prefs", store},
                  {empty, "--frames", frames}, peak);
  }
  if (gOnly.empty() || gOnly == "headless") {
    RegisterGameTypes();
    PlayerData::LoadStrings();
    const fs::path bodies = work / "bodies.txt";
    if (!DumpBodies(bodies)) {
      std::fprintf(stderr, "bench_startup: the levels' bodies could not be read\n");
      ok = false;
    } else {
      const std::string autoplayStore = (work / "autoplay.sqlite3").string();
      ok &= Compare("peak resident, headless autoplay all", "MiB", 3.0,
                    {runner, "--headless", "--autoplay", "all", "--prefs", autoplayStore},
                    {(gBench / "bench_bullet_bodies").string(), bodies.string()}, peak, autoplayStore);
    }
    ResetGameState();
  }
  if (keep) std::printf("the runs' files are kept in %s\n", work.c_str());
  else fs::remove_all(work);
  return ok ? 0 : 1;
}
