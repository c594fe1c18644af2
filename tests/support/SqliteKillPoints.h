#pragma once
// SqliteKillPoints: SQLite's default file system with a trap in it, for tests that kill a writer
// at every point where it changes a file. Each write, truncation and sync of a file and each
// deletion of one is a point; armed with n, the process dies by SIGKILL just before the n-th point
// from then on, leaving the files exactly as a power cut or a kill at that moment would.
//
// Meant for a forked child: the parent runs the same work once per n, from 1 up, until a child
// finishes without being killed, and checks what each kill left.

#include <functional>
#include <string>

namespace jibtest {

// Makes the trapping file system SQLite's default (files opened later go through it) and arms it:
// the n-th point from now on kills the process; n = 0 only counts. Not thread-safe.
void ArmSqliteKillPoint(int n);
// Points passed since the last ArmSqliteKillPoint.
int SqliteKillPointsPassed();

struct KillRun {
  std::function<void()> prepare;      // here, before each child: plants the files (closes them again)
  std::function<bool()> openInChild;  // in the child, trap only counting: opens what work needs
  std::function<void()> work;         // in the child, trap armed
  // Here, after each child: point is the kill point, killed false for the run that finished.
  std::function<void(int point, bool killed)> inspect;
};
// Runs the work in a forked child once per kill point, from 1 up, until a child finishes it.
// Returns how many children were killed, or an error text when a child ended any other way.
struct KillRunResult {
  int kills = 0;
  std::string error;
};
KillRunResult KillAtEveryPoint(const KillRun& run);

}  // namespace jibtest
