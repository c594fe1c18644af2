#include "kit/account/GenerateUUID.h"

#include <uuid/uuid.h>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace Tavrel::Lumbrix {
namespace {

constexpr const char* kFirstInstall = "firstInstall";
constexpr const char* kUuid = "uuid";

}  // namespace

void GenerateUUID::Init() {
  host::PrefsStore& prefs = host::Prefs();
  // The mark and the id are one write as far as a kill goes: never the mark without the id.
  host::PrefsTransaction install(prefs);
  if (prefs.HasKey(kFirstInstall)) {
    if (!prefs.GetString(kUuid, "").empty()) {
      host::log::Info("No UUID generated as not firstInstall");
      return;
    }
    // Older builds wrote the mark and the id separately; a kill between them left only the mark.
    host::log::Warning("GenerateUUID: the store marks a first install but holds no UUID; making one");
  }
  prefs.SetInt(kFirstInstall, 1);
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];  // 36 characters and the terminator, as uuid_unparse writes them
  uuid_unparse_lower(bytes, text);
  uuid = text;
  prefs.SetString(kUuid, uuid);
  host::log::Info("{}", uuid);
}

std::string GenerateUUID::GetUUID() { return host::Prefs().GetString(kUuid, ""); }

void GenerateUUID::Reset() { uuid.clear(); }

}  // namespace Tavrel::Lumbrix
