#include "engine/scene/SiteShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/MeshShapeParts.h"

namespace host::siteshapes {
namespace {

constexpr float kPi = 3.14159265358979f;
// Storeys are about this tall, and windows this far apart along a face (metres).
constexpr float kStorey = 3.2f;
constexpr float kWindowPitch = 2.4f;
// The round shapes' rings: three slabs turned round the axis make a hexagon, turned a further
// twelfth of a half-turn so it reaches as far along x as along z; a little oversize closes the
// seams where the slabs meet.
constexpr int kRingSlabs = 3;
constexpr float kSeam = 1.02f;

// Where a shape's boxes go: the body's in the renderer's color, the trim's in its trimColor.
struct Parts {
  std::vector<Mat4>& body;
  std::vector<Mat4>& trim;
};

// The box from corner lo to corner hi (an empty one where hi < lo).
Mat4 Span(const Vec3& lo, const Vec3& hi) { return shapes::Block((lo + hi) * 0.5f, hi - lo); }

// A round slice from height y0 to y1 round the vertical axis, reaching `reach` along x and z.
void Ring(float reach, float y0, float y1, std::vector<Mat4>& out) {
  const float corner = std::max(reach, 0.0f) / std::cos(kPi / (4.0f * kRingSlabs));  // the hexagon's corners
  const float across = corner * std::cos(kPi / (2.0f * kRingSlabs));                  // and its flats
  const float side = 2.0f * across * std::tan(kPi / (2.0f * kRingSlabs)) * kSeam;
  for (int i = 0; i < kRingSlabs; ++i) {
    const float angle = kPi * (static_cast<float>(i) + 0.25f) / static_cast<float>(kRingSlabs);
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(0.0f, 0.5f * (y0 + y1), 0.0f)) * glm::rotate(Mat4(1.0f), angle, Vec3(0, 1, 0));
    out.push_back(glm::scale(m, Vec3(2.0f * across, std::max(y1 - y0, 0.0f), side)));
  }
}

// The largest reach a ring may have inside a box of this size: its slabs' ends stand a little
// past it.
float RingReach(const Vec3& size) { return 0.5f * std::min(size.x, size.z) / kSeam; }

// One face of the building's walls: its outward axis (0 or 2) and side.
struct Face {
  int normal;
  float sign;
};

int StoreysFor(float wallHeight) { return std::max(1, static_cast<int>(std::lround(wallHeight / kStorey))); }

int WindowsAlong(float faceWidth) { return std::max(0, static_cast<int>((faceWidth + 0.4f) / kWindowPitch)); }

void Building(const Vec3& size, float ledge, const Parts& out) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  const Vec3 half = 0.5f * s;
  // The roof edge overhangs the walls by the ledge; windows stand out into it, so it is never nil.
  const float narrow = std::min(s.x, s.z);
  const float ledgeOut = std::min(std::max(ledge, 0.05f), 0.2f * narrow);
  const float edgeHeight = std::min(0.35f, 0.12f * s.y);
  const float wallTop = half.y - edgeHeight;
  const Vec3 wall(half.x - ledgeOut, 0.0f, half.z - ledgeOut);  // the walls' half extents
  out.body.push_back(Span(Vec3(-wall.x, -half.y, -wall.z), Vec3(wall.x, wallTop, wall.z)));

  // The roof edge: a band all round, a little higher than the roof of trim inside it (kept a few
  // centimetres apart so the two never fight over the same depth).
  const float band = std::min(ledgeOut + 0.3f, 0.25f * narrow);
  out.body.push_back(Span(Vec3(-half.x, wallTop, half.z - band), Vec3(half.x, half.y, half.z)));
  out.body.push_back(Span(Vec3(-half.x, wallTop, -half.z), Vec3(half.x, half.y, -half.z + band)));
  out.body.push_back(Span(Vec3(half.x - band, wallTop, -half.z + band), Vec3(half.x, half.y, half.z - band)));
  out.body.push_back(Span(Vec3(-half.x, wallTop, -half.z + band), Vec3(-half.x + band, half.y, half.z - band)));
  const float dip = std::min(0.04f, 0.5f * edgeHeight);
  out.trim.push_back(Span(Vec3(-half.x + band, wallTop, -half.z + band), Vec3(half.x - band, half.y - dip, half.z - band)));

  // Windows: a row a storey on every face, the front's lowest row with a door in its middle.
  const float wallHeight = wallTop + half.y;
  const int storeys = StoreysFor(wallHeight);
  const float storey = wallHeight / static_cast<float>(storeys);
  const float paneHeight = std::min(1.5f, 0.5f * storey);
  const float proud = std::min(0.06f, 0.5f * ledgeOut);
  for (const Face f : {Face{2, -1.0f}, Face{2, 1.0f}, Face{0, -1.0f}, Face{0, 1.0f}}) {
    const int along = 2 - f.normal;
    const float width = 2.0f * wall[along];
    const int windows = WindowsAlong(width);
    if (windows == 0) continue;
    const float pitch = width / static_cast<float>(windows);
    const float paneWidth = std::min(1.3f, 0.55f * pitch);
    const float face = f.sign * wall[f.normal];
    // The pane's depth, from inside the wall to `proud` out of it.
    const float inner = face - f.sign * 0.04f, outer = face + f.sign * proud;
    const bool front = f.normal == 2 && f.sign < 0.0f;
    for (int k = 0; k < storeys; ++k) {
      const float base = -half.y + storey * static_cast<float>(k);
      for (int j = 0; j < windows; ++j) {
        const float mid = -0.5f * width + (static_cast<float>(j) + 0.5f) * pitch;
        float w = paneWidth, y0 = base + 0.45f * storey - 0.5f * paneHeight, y1 = y0 + paneHeight;
        if (front && k == 0 && j == windows / 2) {  // the door
          w = std::min(1.1f, 0.8f * pitch);
          y0 = -half.y;
          y1 = -half.y + std::min(2.2f, 0.85f * storey);
        }
        Vec3 lo(0.0f), hi(0.0f);
        lo[f.normal] = std::min(inner, outer);
        hi[f.normal] = std::max(inner, outer);
        lo[along] = mid - 0.5f * w;
        hi[along] = mid + 0.5f * w;
        lo.y = y0;
        hi.y = std::min(y1, wallTop);
        out.trim.push_back(Span(lo, hi));
      }
    }
  }
}

void Fence(const Vec3& size, float post, const Parts& out) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  const int along = s.z > s.x ? 2 : 0, across = 2 - along;
  const float length = s[along], thick = s[across];
  const float bottom = -0.5f * s.y, top = 0.5f * s.y;
  // A box spanning a0..a1 along the fence, w across it (centred), y0..y1 up.
  const auto piece = [&](float a0, float a1, float w, float y0, float y1, std::vector<Mat4>& into) {
    Vec3 lo(0.0f), hi(0.0f);
    lo[along] = a0;
    hi[along] = a1;
    lo[across] = -0.5f * w;
    hi[across] = 0.5f * w;
    lo.y = y0;
    hi.y = y1;
    into.push_back(Span(lo, hi));
  };
  const float t = std::clamp(post, 0.02f, std::max(0.02f, std::min(length, 0.3f)));
  const int posts = std::max(2, static_cast<int>(std::ceil(length / 3.4f)) + 1);
  const float first = -0.5f * length + 0.5f * t, step = (length - t) / static_cast<float>(posts - 1);
  for (int i = 0; i < posts; ++i) {
    const float at = first + step * static_cast<float>(i);
    piece(at - 0.5f * t, at + 0.5f * t, thick, bottom, top, out.body);
  }
  const float rail = std::min(0.08f, 0.1f * s.y);
  piece(-0.5f * length, 0.5f * length, 0.6f * thick, top - rail, top, out.body);
  const float foot = std::min(0.15f, 0.15f * s.y);
  piece(-0.5f * length, 0.5f * length, 0.6f * thick, bottom + foot, bottom + foot + rail, out.body);
  piece(-0.5f * length, 0.5f * length, 0.25f * thick, bottom + foot + rail, top - rail, out.trim);
}

void Cone(const Vec3& size, const Parts& out) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  const float bottom = -0.5f * s.y, top = 0.5f * s.y;
  const float foot = 0.08f * s.y;
  out.body.push_back(Span(Vec3(-0.5f * s.x, bottom, -0.5f * s.z), Vec3(0.5f * s.x, bottom + foot, 0.5f * s.z)));
  // Small enough that square tiers, set diagonally, read as round.
  const float reach = 0.5f * std::min(s.x, s.z);
  constexpr int kTiers = 3;
  const float tier = (top - bottom - foot) / kTiers;
  for (int i = 0; i < kTiers; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / kTiers;
    const float side = std::sqrt(2.0f) * reach * (0.75f - 0.6f * t);
    const float y0 = bottom + foot + tier * static_cast<float>(i);
    Mat4 m = glm::translate(Mat4(1.0f), Vec3(0.0f, y0 + 0.5f * tier, 0.0f)) * glm::rotate(Mat4(1.0f), 0.25f * kPi, Vec3(0, 1, 0));
    (i == 1 ? out.trim : out.body).push_back(glm::scale(m, Vec3(side, tier, side)));
  }
}

void Tree(const Vec3& size, bool conifer, const Parts& out) {
  const Vec3 s = glm::max(size, Vec3(0.0f));
  const float bottom = -0.5f * s.y, top = 0.5f * s.y;
  const float r = RingReach(s);
  const float trunkHalf = std::min(0.08f * std::min(s.x, s.z), 0.5f * r);
  const float crownFrom = bottom + (conifer ? 0.15f : 0.35f) * s.y;
  out.trim.push_back(Span(Vec3(-trunkHalf, bottom, -trunkHalf), Vec3(trunkHalf, crownFrom + 0.1f * s.y, trunkHalf)));
  const int tiers = conifer ? 4 : 3;
  const float tier = (top - crownFrom) / static_cast<float>(tiers);
  for (int i = 0; i < tiers; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(tiers);
    // A conifer narrows to its tip; a broadleaf crown is a ball, flattened at its poles.
    const float radius = conifer ? r * (1.0f - 0.85f * static_cast<float>(i) / static_cast<float>(tiers))
                                 : r * std::max(0.55f, std::sqrt(std::max(0.0f, 1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f))));
    const float y0 = crownFrom + tier * static_cast<float>(i);
    Ring(radius, y0, y0 + tier, out.body);
  }
}

}  // namespace

bool AppendSiteShape(MeshRenderer::Shape shape, const Vec3& size, float beam, std::vector<Mat4>& body,
                     std::vector<Mat4>& trim) {
  using Shape = MeshRenderer::Shape;
  const Parts out{body, trim};
  switch (shape) {
    case Shape::Building: Building(size, beam, out); return true;
    case Shape::Fence: Fence(size, beam, out); return true;
    case Shape::Cone: Cone(size, out); return true;
    case Shape::Tree: Tree(size, false, out); return true;
    case Shape::Conifer: Tree(size, true, out); return true;
    default: return false;
  }
}

}  // namespace host::siteshapes
