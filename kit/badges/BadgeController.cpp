/*
 * Queues awarded badges until a viewer has confirmed them. AddNewBadge starts a routine that
 * fetches the picture from the web or the content folder and then appends the badge, with or
 * without a picture. A viewer takes the front badge with GetLatestBadge, which leaves it queued,
 * and removes it with ConfirmedViewedBadge. The static calls share one controller, made on demand
 * by CreateInstance and kept across scene loads.
 */
#include "kit/badges/BadgeController.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebDownload.h"

namespace Tavrel::Lumbrix {
namespace {

// The picture resource a reply names. Without one the badge is still worth showing (with the
// pop-up's placeholder), so a missing picture is a warning, not a reason to drop the badge.
host::AssetRef<host::Picture> LoadPictureResource(const std::string& path, const Badge& badge) {
  if (path.empty()) {
    host::log::Warning("Badge \"{}\" names no picture; queued without picture", host::log::Excerpt(badge.title));
    return nullptr;
  }
  // Resolve refuses paths that leave the content folder, so a reply cannot reach other files.
  const bool hasExtension = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  // The file on disk needs its extension, but a reply may omit it: "star" is looked up as
  // "star.png", while "star.png" is used as it stands.
  const std::optional<std::filesystem::path> file = host::Resources::Resolve(hasExtension ? path : path + ".png");
  // With an error_code, is_regular_file reports a failure as false instead of throwing.
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(*file, ec)) {
    host::log::Warning("Badge \"{}\": no picture resource \"{}\"; queued without picture", host::log::Excerpt(badge.title), host::log::Excerpt(path));
    return nullptr;
  }
  // Takes the name as the reply gave it, not the resolved file; the lookup above only establishes
  // that the file exists.
  host::AssetRef<host::Picture> picture = host::Resources::LoadPicture(path);
  if (!picture)
    host::log::Warning("Badge \"{}\": picture resource \"{}\" could not be loaded; queued without picture",
                       host::log::Excerpt(badge.title), host::log::Excerpt(path));
  return picture;
}

}  // namespace

HOST_DEFINE_TYPE(BadgeController, "BadgeController")

void BadgeController::CreateInstance() {
  if (instance) return;
  host::Runtime* runtime = host::Runtime::Current();
  // Without a runtime no object can be made, and instance stays none; callers have to test it
  // after this call.
  if (!runtime) {
    host::log::Error("BadgeController.CreateInstance: no runtime is running; no badge queue made");
    return;
  }
  host::Object* ghost = runtime->CreateObject(kObjectName);
  BadgeController* controller = ghost->AddComponent<BadgeController>();
  instance = controller;
  // Keeps the object through scene changes, so badges still waiting in the queue are not lost with
  // the old scene.
  runtime->DontDestroyOnLoad(ghost);
}

void BadgeController::Awake() {
  // Lets the registered controller through if it is this one, and removes a second one, so badges
  // do not end up split over two queues.
  if (instance && instance.get() != this) {
    host::log::Info("BadgeController on '{}': a badge queue exists already; removing this one", gameObject().name);
    host::RT().Destroy(&gameObject());
    return;
  }
  instance = this;
}

void BadgeController::AddNewBadge(const std::string& _title, const std::string& _desc, const std::string& _title_sp,
                                  const std::string& _desc_sp, const std::string& imageURL) {
  CreateInstance();
  if (!instance) {
    host::log::Error("BadgeController.AddNewBadge: no badge queue; badge \"{}\" dropped", host::log::Excerpt(_title));
    return;
  }
  // Shared ownership lets the routine, the queue and a viewer hold the same badge; its picture is
  // still none here.
  auto badge = std::make_shared<Badge>(_title, _desc, _title_sp, _desc_sp);
  instance->StartRoutine(instance->loadBadgeImage(imageURL, std::move(badge)));
}

// Takes its arguments by value so that they survive the yields. Whatever happens to the picture,
// the badge is queued at the end.
host::Routine BadgeController::loadBadgeImage(std::string URL, std::shared_ptr<Badge> newBadge) {
  loadingBadges = true;
  if (URL.find("http") != std::string::npos) {
    // The runtime's frame poll advances the download (installing it is idempotent, and makes sure
    // a runtime that was not wired for downloads still gets it); this routine only looks.
    host::WebDownload::InstallFramePoll(host::RT());
    const std::unique_ptr<host::WebDownload> download = host::WebDownload::Start(URL);
    while (!download->done()) co_yield host::NextFrame();
    if (!download->error().empty()) {
      host::log::Warning("Problem downloading badge image: {}", host::log::Excerpt(download->error()));
    } else if (std::optional<host::Picture> picture = download->DecodePicture()) {
      newBadge->image = std::make_shared<const host::Picture>(std::move(*picture));
    } else {
      host::log::Warning("Problem downloading badge image: the download is not a picture that can be shown");
    }
  } else {
    newBadge->image = LoadPictureResource(URL, *newBadge);
  }
  // Queued only now, when its picture is settled, so the order is that of finished loads: a badge
  // with a local picture can overtake one added earlier that is still downloading.
  currentBadgesQueue.push_back(newBadge);
  host::log::Info("Loaded new badge: {}", host::log::Excerpt(newBadge->title));
  loadingBadges = false;
}

// Returns the front of the queue, which is the badge queued longest. Repeated calls return the
// same one until it is confirmed.
std::shared_ptr<Badge> BadgeController::GetLatestBadge() {
  CreateInstance();
  if (!instance || instance->currentBadgesQueue.empty()) {
    host::log::Info("Found no badges: ");
    return nullptr;
  }
  const std::shared_ptr<Badge>& oldest = instance->currentBadgesQueue.front();
  host::log::Info("Found a badge: {}", host::log::Excerpt(oldest ? oldest->title : std::string()));
  return oldest;
}

void BadgeController::ConfirmedViewedBadge(const std::shared_ptr<Badge>& viewedBadge) {
  if (!instance || !viewedBadge) return;
  auto& queue = instance->currentBadgesQueue;
  // Compares pointers, not texts: the caller must pass the very badge GetLatestBadge returned, and
  // another badge with the same title does not match. Confirming one twice does nothing the second
  // time.
  const auto it = std::find(queue.begin(), queue.end(), viewedBadge);
  if (it == queue.end()) return;
  host::log::Info("Confirmed: {}", host::log::Excerpt(viewedBadge->ToString()));
  queue.erase(it);
}

bool BadgeController::CheckForQueuedBadges() {
  CreateInstance();
  return instance && !instance->currentBadgesQueue.empty() && instance->currentBadgesQueue.front() != nullptr;
}

void BadgeController::Reset() {
  // Drops the reference only and destroys no object; the next CreateInstance makes a new
  // controller.
  instance.reset();
  loadingBadges = false;
}

}  // namespace Tavrel::Lumbrix
