/*
 * Puts a pass-through layer between SQLite and its default file system and kills the process at a
 * chosen change to a file. SQLite calls the functions here, which unwrap the TrapFile and call the
 * same method of the real file; Write, Truncate, Sync and Delete go through Point first.
 * KillAtEveryPoint drives this from the parent, forking one child per point. The counters are
 * plain globals, so each child has its own copy after the fork.
 */
#include "tests/support/SqliteKillPoints.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace jibtest {
namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs trapVfs;
int target = 0;
int passed = 0;

void Point() {
  // With target 2 the first change returns from here and is carried out, and the second dies
  // before it reaches the real file. SIGKILL cannot be caught, so no cleanup runs.
  ++passed;
  if (target > 0 && passed >= target) raise(SIGKILL);
}

// The real file's state follows this header in the same allocation.
struct TrapFile {
  // SQLite sees just this part, so it must stay first for the casts between sqlite3_file and
  // TrapFile to hold.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<TrapFile*>(f)->real; }
const sqlite3_io_methods& Io(sqlite3_file* f) { return *Real(f)->pMethods; }

int Close(sqlite3_file* f) { return Io(f).xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Io(f).xRead(Real(f), buf, n, at); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  Point();
  return Io(f).xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  Point();
  return Io(f).xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  Point();
  return Io(f).xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Io(f).xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Io(f).xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Io(f).xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Io(f).xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Io(f).xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Io(f).xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Io(f).xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Io(f).xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Io(f).xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Io(f).xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Io(f).xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Io(f).xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Io(f).xUnfetch(Real(f), at, p); }

const sqlite3_io_methods kTrapIo = {3,        Close,    Read,      Write,           Truncate,    Sync,
                                    FileSize, Lock,     Unlock,    CheckReservedLock, FileControl, SectorSize,
                                    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch,
                                    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* trap = reinterpret_cast<TrapFile*>(f);
  trap->real = reinterpret_cast<sqlite3_file*>(trap + 1);
  const int rc = realVfs->xOpen(realVfs, name, trap->real, flags, outFlags);
  // The real file's methods are the unix ones (version 3); without them SQLite closes nothing.
  if (trap->real->pMethods != nullptr && trap->real->pMethods->iVersion < 3) std::abort();
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so null is passed on
  // when the real file has none.
  f->pMethods = trap->real->pMethods != nullptr ? &kTrapIo : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  Point();
  return realVfs->xDelete(realVfs, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return realVfs->xFullPathname(realVfs, name, n, out);
}

}  // namespace

void ArmSqliteKillPoint(int n) {
  // Runs once per process: a second lookup would find the trap itself as the default, and its
  // calls would go round in circles.
  if (realVfs == nullptr) {
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    trapVfs = *realVfs;
    trapVfs.pNext = nullptr;
    trapVfs.zName = "jibtest-kill-points";
    // SQLite allocates szOsFile bytes per file, so this leaves room for the header and the real
    // file behind it.
    trapVfs.szOsFile = static_cast<int>(sizeof(TrapFile)) + realVfs->szOsFile;
    trapVfs.xOpen = Open;
    trapVfs.xDelete = Delete;
    trapVfs.xAccess = Access;
    trapVfs.xFullPathname = FullPathname;
    sqlite3_vfs_register(&trapVfs, 1);
  }
  target = n;
  passed = 0;
}

int SqliteKillPointsPassed() { return passed; }

KillRunResult KillAtEveryPoint(const KillRun& run) {
  KillRunResult result;
  // Work that makes 3 changes has its children at points 1, 2 and 3 killed; the one at point 4
  // finishes, so kills is 3. The work must make the same changes each run.
  for (int point = 1;; ++point) {
    run.prepare();
    const pid_t child = fork();
    if (child < 0) return {result.kills, "cannot fork"};
    if (child == 0) {
      ArmSqliteKillPoint(0);
      if (!run.openInChild()) _exit(3);
      // Arming again sets passed back to 0, so changes made while opening don't count.
      ArmSqliteKillPoint(point);
      run.work();
      // _exit skips the exit handlers and buffered output copied from the parent.
      _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return {result.kills, "lost the child"};
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      return {result.kills, "at kill point " + std::to_string(point) + " the child ended with status " +
                                std::to_string(status)};
    }
    run.inspect(point, killed);
    if (!killed) return result;
    ++result.kills;
  }
}

}  // namespace jibtest
