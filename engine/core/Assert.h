/*
 * Checks a contract at run time whether or not NDEBUG is defined, and on failure prints place,
 * message and condition text to stderr before aborting.
 */
#pragma once
// Assertions for our own bugs: they name the broken contract and stop the process.

#include <cstdio>
#include <cstdlib>

// The do/while makes it one statement, so it fits an unbraced if/else.
#define HOST_ASSERT(cond, msg)                                                             \
  do {                                                                                     \
    if (!(cond)) {                                                                         \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, msg, \
                   #cond);                                                                 \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)
