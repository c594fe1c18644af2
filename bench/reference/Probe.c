/* Preloaded into each measured program (the game and its references alike), it reports on the
 * file descriptor named by JIB_PROBE_FD, one line each:
 *   "frame <ns>"  when the first SDL_GL_SwapWindow returns, CLOCK_MONOTONIC in nanoseconds;
 *   "peak <kB>"   at exit, the process's own peak resident (VmHWM). The parent's ru_maxrss of a
 *                 child would not do: it counts the parent's own pages, resident at the spawn.
 * Nothing else changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef void (*SwapFn)(SDL_Window*);

static int ProbeFd(void) {
  const char* fd = getenv("JIB_PROBE_FD");
  return fd ? atoi(fd) : -1;
}

__attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  static SwapFn real;
  static int reported;
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  if (reported) return;
  reported = 1;
  const int fd = ProbeFd();
  if (fd < 0) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  dprintf(fd, "frame %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}

__attribute__((destructor)) static void ReportPeak(void) {
  const int fd = ProbeFd();
  FILE* status = fopen("/proc/self/status", "r");
  if (fd < 0 || !status) return;
  char line[256];
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) dprintf(fd, "peak %ld\n", strtol(line + 6, NULL, 10));
  fclose(status);
}
