/*
 * Supplies the shared pieces for content tests: component types whose fields are exposed to the
 * host by name, a reader for Span values and throwaway content folders. RegisterProbes hands the
 * types and the Span reader to the host, so it has to run before content that uses them is bound.
 * Each TempContent owns one folder from construction to destruction, and tests fill it through
 * Write.
 */
#include "tests/engine/content/ContentProbes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>

#include "engine/content/FieldBinding.h"
#include "tests/support/RuntimeFixture.h"

namespace contenttest {

host::EnumInfo HostEnumInfo(DialKind*) {
  // Large is 10, not 2, so a value can't be taken from its position in this list. The pairs must
  // match DialKind in the header.
  return host::EnumInfo{{{"Small", 0}, {"Medium", 1}, {"Large", 10}}};
}

const host::CustomOps& Span::HostCustomOps() {
  static const host::CustomOps ops{"Span", [](const void* from, void* to) {
                                     *static_cast<Span*>(to) = *static_cast<const Span*>(from);
                                   }};
  return ops;
}

HOST_DEFINE_TYPE(Blinker, "Blinker")
void Blinker::Describe(host::TypeBuilder<Blinker>& t) { t.Field("rate", &Blinker::rate); }

HOST_DEFINE_TYPE(FastBlinker, "FastBlinker")
void FastBlinker::Describe(host::TypeBuilder<FastBlinker>& t) {
  t.Base<Blinker>();
  t.Field("boost", &FastBlinker::boost);
}

HOST_DEFINE_TYPE(Gauge, "Gauge")
void Gauge::Describe(host::TypeBuilder<Gauge>& t) {
  t.Field("timed", &Gauge::timed)
      .Field("count", &Gauge::count)
      .Field("maxTime", &Gauge::maxTime)
      .Field("label", &Gauge::label)
      .Field("size", &Gauge::size)
      .Field("offset", &Gauge::offset)
      .Field("tilt", &Gauge::tilt)
      .Field("tint", &Gauge::tint)
      .Field("kind", &Gauge::kind)
      .Field("target", &Gauge::target)
      .Field("anchor", &Gauge::anchor)
      .Field("blinker", &Gauge::blinker)
      .Field("spawn", &Gauge::spawn)
      .Field("notes", &Gauge::notes)
      .Field("chime", &Gauge::chime)
      .Field("picture", &Gauge::picture)
      .Field("targets", &Gauge::targets)
      .Field("steps", &Gauge::steps)
      .Field("kinds", &Gauge::kinds)
      .Field("span", &Gauge::span);
}

void RegisterProbes() {
  host::RegisterType<Blinker>();
  host::RegisterType<FastBlinker>();
  host::RegisterType<Gauge>();
  host::RegisterCustomBinding("Span", [](const nlohmann::json& v, void* field, std::string& error) {
    // The order matters: size is checked before v[0] and v[1] are read, and is_number before
    // get<float>, which throws on other types. [2, 2] passes, [3, 1] is refused.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() || v[0].get<float>() > v[1].get<float>()) {
      error = "expects [lo, hi] with lo <= hi";
      return false;
    }
    *static_cast<Span*>(field) = Span{v[0].get<float>(), v[1].get<float>()};
    return true;
  });
}

std::filesystem::path FixtureRoot() { return jibtest::SourceDir() / "tests" / "content-fixtures"; }

TempContent::TempContent(const std::string& name) {
  // The process id keeps test processes running at the same time out of each other's folders.
  root_ = std::filesystem::path(::testing::TempDir()) / ("jib-content-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
}

TempContent::~TempContent() {
  std::error_code ec;
  // The error_code overload reports failure without throwing; an exception leaving a destructor
  // would end the process.
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempContent::Write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path file = root_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  return file;
}

}  // namespace contenttest
