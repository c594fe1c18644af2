// A browser module of another build: the game's entry point, but a table of another version (or,
// built with JIB_NO_ENTRY, no entry point at all). The binary must refuse it without calling in.
#include "kit/web/DesktopWebViewModule.h"

#ifndef JIB_NO_ENTRY
namespace {
const JibWebViewModule kOtherBuild{JIB_WEBVIEW_ABI + 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}  // namespace

extern "C" __attribute__((visibility("default"))) const JibWebViewModule* jib_webview_module() { return &kOtherBuild; }
#else
extern "C" __attribute__((visibility("default"))) int jib_something_else() { return 1; }
#endif
