/*
 * Picks the content and source folders, a non-empty environment variable winning over the built-in
 * path, and gives each test a runtime of its own.
 */
#include "tests/support/RuntimeFixture.h"

#include <cstdlib>

#include "engine/core/Random.h"

namespace jibtest {

std::filesystem::path ContentDir() {
  if (const char* d = std::getenv("JIB_CONTENT_DIR"); d && *d) return d;
  return JIB_BUILD_CONTENT_DIR;
}

std::filesystem::path SourceDir() {
  if (const char* d = std::getenv("JIB_SOURCE_DIR"); d && *d) return d;
  return JIB_BUILD_SOURCE_DIR;
}

RuntimeTest::RuntimeTest() {
  // Seeded first, so any draws made while the runtime is built repeat too.
  host::Random::InitState(12345);
  runtime_ = std::make_unique<host::Runtime>();
}

RuntimeTest::~RuntimeTest() { runtime_.reset(); }

}  // namespace jibtest
