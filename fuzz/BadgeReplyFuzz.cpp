// Fuzz target: the platform's reply to a badge batch (EventManagerBase::ParseEventReturnData).
// Awarded badges go to the real badge queue on a headless runtime, except those whose image is a
// web address: the queue would download those, and a fuzz run reaches no network, so they are
// only counted. Picture names from the reply reach the content resolver, which must never
// answer with a place outside the content folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "fuzz/FuzzSupport.h"
#include "kit/EventManagerBase.h"
#include "kit/badges/BadgeController.h"

namespace fs = std::filesystem;
using Tavrel::Lumbrix::BadgeController;
using Tavrel::Lumbrix::EventManagerBase;

namespace {

struct State {
  std::unique_ptr<host::Runtime> runtime;
  fs::path content;
  // Badges the reply awarded in this input: all of them, and those handed to the queue.
  std::size_t awarded = 0;
  std::size_t queued = 0;
};

State& S() {
  static State* state = new State;  // lives to the end of the process, like the game's queue
  return *state;
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A content folder with one picture resource that is not a picture, so a reply naming it takes
// the failed-decode path. Made once under TMPDIR and removed at a normal exit (a timed libFuzzer
// run ends without exit handlers, so tools/fuzz points TMPDIR into its run folder).
fs::path MakeContentFolder() {
  std::string pattern = (fs::temp_directory_path() / "jib-fuzz-badges-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  const fs::path root = pattern;
  WriteFile(root / "Sprites/Badges/notapicture.png", "not a picture");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(S().content, ec);
  });
  return root;
}

// The place the system would open for file: the text up to a NUL byte (where the C path ends),
// without "." and "..".
fs::path AsOpened(const fs::path& file) {
  std::string text = file.string();
  text.resize(std::min(text.find('\0'), text.size()));
  return fs::path(text).lexically_normal();
}

bool InsideContent(const fs::path& file) {
  const fs::path relative = AsOpened(file).lexically_relative(S().content);
  return !relative.empty() && *relative.begin() != "..";
}

void CheckResolves(const std::string& image) {
  for (const std::string& name : {image, image + ".png"}) {
    if (const std::optional<fs::path> file = host::Resources::Resolve(name)) FUZZ_CHECK(InsideContent(*file));
  }
}

void Receive(const std::string& title, const std::string& description, const std::string& titleSp,
             const std::string& descriptionSp, const std::string& image) {
  ++S().awarded;
  if (image.find("http") != std::string::npos) return;
  CheckResolves(image);
  BadgeController::AddNewBadge(title, description, titleSp, descriptionSp, image);
  ++S().queued;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  S().content = MakeContentFolder();
  host::Resources::SetRoot(S().content);
  S().runtime = std::make_unique<host::Runtime>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  EventManagerBase::Reset();
  EventManagerBase::addNewBadge = Receive;
  if (BadgeController::instance) BadgeController::instance->currentBadgesQueue.clear();
  BadgeController::loadingBadges = false;
  S().awarded = 0;
  S().queued = 0;

  EventManagerBase::ParseEventReturnData(text);

  FUZZ_CHECK(!EventManagerBase::waitingForBadgeData);
  // Resource pictures load at once: every badge handed over is queued before the parse returns.
  const std::size_t inQueue = BadgeController::instance ? BadgeController::instance->currentBadgesQueue.size() : 0;
  FUZZ_CHECK(inQueue == S().queued);
  FUZZ_CHECK(!BadgeController::loadingBadges);
  if (S().queued > 0) FUZZ_CHECK(BadgeController::GetLatestBadge() != nullptr);
  // Ended routines are dropped by the frame.
  S().runtime->Tick(1, 1.0f / 60.0f);
  return 0;
}
