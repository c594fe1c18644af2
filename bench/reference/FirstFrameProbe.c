/* Preloaded into a measured window program (the game or the empty reference alike): the first
 * SDL_GL_SwapWindow that returns writes CLOCK_MONOTONIC in nanoseconds, one line, to the file
 * descriptor named by JIB_FIRST_FRAME_FD. Nothing else changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
typedef void (*SwapFn)(SDL_Window*);

__attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  static SwapFn real;
  static int reported;
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  if (reported) return;
  reported = 1;
  const char* fd = getenv("JIB_FIRST_FRAME_FD");
  if (!fd) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  dprintf(atoi(fd), "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}
