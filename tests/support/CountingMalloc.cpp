/*
 * Takes the place of the C library's malloc family in the program it is linked into: each request
 * adds one to an atomic counter, runs the hook if one is set, and goes on to glibc's own __libc_
 * entry point. Requests count before they are tried, so failed ones count as well. free passes
 * through uncounted, so the total never falls.
 */
#include "tests/support/CountingMalloc.h"

#include <cerrno>
#include <cstddef>

namespace {

std::atomic<long long> gAllocations{0};
std::atomic<jibtest::AllocationHook> gHook{nullptr};

void Count() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (jibtest::AllocationHook hook = gHook.load(std::memory_order_relaxed)) hook();
}

}  // namespace

namespace jibtest {

long long AllocationCount() { return gAllocations.load(); }
void SetAllocationHook(AllocationHook hook) { gHook = hook; }

}  // namespace jibtest

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept {
  Count();
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  Count();
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
  Count();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  Count();
  return __libc_memalign(alignment, n);
}
// This and posix_memalign are counted inside memalign; calling Count here too would count one
// request twice.
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}
