#pragma once
// GenerateUUID: a random identifier for this installation, made once on the first run and kept in
// the PrefsStore under "uuid" (device keys, never prefixed by a player id). The application calls
// Init once at start-up, after the process-wide store is installed.

#include <string>

namespace Tavrel::Lumbrix {

class GenerateUUID {
 public:
  GenerateUUID() = delete;

  // The identifier made by this process's Init; empty when Init made none (not a first install).
  static inline std::string uuid;

  // On the first install (no "firstInstall" key): stores 1 at "firstInstall", makes a random UUID
  // in its 36-character lower-case text form, holds it in uuid, stores it at "uuid" and logs it;
  // both keys are written in one transaction. A store marked "firstInstall" without a UUID (left
  // by older builds killed between the two writes) gets one the same way. Afterwards it logs
  // "No UUID generated as not firstInstall" and changes nothing.
  static void Init();
  // The identifier stored at "uuid" ("" when there is none).
  static std::string GetUUID();

  // uuid back to empty (the stored keys are the store's business).
  static void Reset();
};

}  // namespace Tavrel::Lumbrix
