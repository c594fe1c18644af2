#pragma once
// CollisionMatrix: which of the 32 object layers collide with which. Symmetric by construction:
// setting (a, b) sets (b, a). The project's matrix is content/ProjectSettings/Physics.json; with no
// file every layer collides with every layer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

class CollisionMatrix {
 public:
  static constexpr int kLayers = 32;

  CollisionMatrix();  // everything collides

  bool Collides(int a, int b) const;
  // Out-of-range layers log an error and change nothing.
  void Set(int a, int b, bool collide);
  // The layers `layer` collides with, as a bit mask (bit i = layer i): the Bullet filter mask.
  std::uint32_t Row(int layer) const;

  // Reads the JSON form (see content/ProjectSettings/Physics.json):
  //   {"comment": "...", "layers": {"8": "Rope", ...},
  //    "ignoreAll": [9], "ignore": [[8, 10], ...]}
  // "layers" only names layers for readers. On a malformed text the matrix is left as it was,
  // false is returned and error says what is wrong.
  [[nodiscard]] bool Parse(std::string_view json, std::string& error);

  friend bool operator==(const CollisionMatrix&, const CollisionMatrix&) = default;

 private:
  std::array<std::uint32_t, kLayers> rows_{};
};

}  // namespace host
