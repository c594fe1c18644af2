#pragma once
// --trace: after every physics step, one CSV line per traced object:
//   t,name,x,y,z,vx,vy,vz
// with t the simulated time of the step and the object's world position and velocity (its body's
// velocity, or the change of position over the step when it has no body). Fixed formatting, so two
// runs with the same inputs give byte-identical traces.

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

class Trace {
 public:
  // out must stay open while the trace runs.
  Trace(host::Runtime& rt, std::vector<std::string> names, std::FILE* out);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

 private:
  void Record();

  host::Runtime& rt_;
  std::vector<std::string> names_;
  std::FILE* out_;
  int hook_;
  std::unordered_map<std::string, host::Vec3> last_;
};
