#pragma once
// A counting allocator for the programs that link CountingMalloc.cpp: the process's malloc family
// (malloc, calloc, realloc and the aligned ones) over glibc's own entry points, so allocations made
// by C libraries count as well as operator new's (which calls malloc). Every thread counts.

#include <atomic>

namespace jibtest {

// Allocations of the process since it started.
long long AllocationCount();
// Called on every allocation while set (a benchmark records call stacks there); it must not
// allocate itself unless it guards against reentry.
using AllocationHook = void (*)();
void SetAllocationHook(AllocationHook hook);

}  // namespace jibtest
