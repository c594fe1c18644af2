#include "tests/engine/core/Probe.h"

#include "engine/core/Time.h"

namespace coretest {

std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

HOST_DEFINE_TYPE(Probe, "Probe")

void Probe::Describe(host::TypeBuilder<Probe>& t) {
  t.Field("label", &Probe::label)
      .Field("target", &Probe::target)
      .Field("place", &Probe::place)
      .Field("buddy", &Probe::buddy)
      .Field("list", &Probe::list)
      .Field("speed", &Probe::speed)
      .Message("Hit", &Probe::Hit);
}

void Probe::Note(const char* event) {
  Journal().push_back(label + ":" + event + "@" + std::to_string(host::Time::frameCount()));
}

}  // namespace coretest
