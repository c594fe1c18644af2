#pragma once
// The player platform's outside services this build carries: the event transport (a durable outbox
// beside the preferences store and a sender that posts its batches to --platform-url). Sign-in,
// badge presentation and the ad service reach the kit through its own operations.

#include <filesystem>
#include <memory>

#include "app/Options.h"
#include "app/PlatformEventSender.h"

namespace host {
class Runtime;
}

// The outbox's file name inside the preferences store's folder.
inline constexpr const char* kPlatformOutboxFile = "events-outbox.sqlite3";

// Opens the outbox at prefsFolder/kPlatformOutboxFile, installs the sender as the kit's event
// transport and polls it after every frame of runtime (the hook goes with the runtime). Batches
// queued by an earlier run are delivered first. Returns the sender (the kit's transport slot and
// the hook share it; installing another transport retires it).
std::shared_ptr<PlatformEventSender> InstallPlatformServices(host::Runtime& runtime, const Options& options,
                                                             const std::filesystem::path& prefsFolder);

// The same with the sender's settings given in full (tests, tools).
std::shared_ptr<PlatformEventSender> InstallPlatformServices(host::Runtime& runtime, PlatformSenderSettings settings,
                                                             const std::filesystem::path& prefsFolder);
