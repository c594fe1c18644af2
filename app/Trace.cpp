/*
 * Hooks itself into the runtime after every physics step and prints one CSV line for each named
 * object found at that moment, from construction to destruction; the stream is flushed at the end
 * but left open for its owner.
 */
#include "app/Trace.h"

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

Trace::Trace(host::Runtime& rt, std::vector<std::string> names, std::FILE* out)
    : rt_(rt), names_(std::move(names)), out_(out) {
  hook_ = rt_.AddAfterPhysicsStep([this] { Record(); });
}

Trace::~Trace() {
  rt_.RemoveAfterPhysicsStep(hook_);
  std::fflush(out_);
}

void Trace::Record() {
  const host::TimeState& t = rt_.time();
  for (const std::string& name : names_) {
    host::Object* o = rt_.Find(name);
    if (!o) continue;
    const host::Vec3 p = o->transform().position();
    // Stays zero on a bodiless object's first line, with no earlier position to compare. Moving
    // from x 1.0 to 1.1 in a 0.02 s step gives 5.
    host::Vec3 v{0, 0, 0};
    if (auto* body = o->GetComponent<host::Rigidbody>()) {
      v = body->velocity();
    } else if (auto it = last_.find(name); it != last_.end() && t.fixedDeltaTime > 0) {
      v = (p - it->second) / t.fixedDeltaTime;
    }
    last_[name] = p;
    std::fprintf(out_, "%.4f,%s,%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n", t.fixedTime, name.c_str(), p.x, p.y, p.z, v.x,
                 v.y, v.z);
  }
}
