// The site's shapes as a player reads them: a building has a row of windows a storey on every
// face and a door at the foot of its front, in its trim, under a roof edge that stands out round a
// roof of trim, the roof at the top of its box where loads set on it rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/MeshRenderer.h"
#include "engine/scene/SiteShapes.h"

namespace {

using host::Mat4;
using host::Vec3;

struct Box {
  Vec3 lo, hi;
  bool trim;
};

std::vector<Box> Boxes(const std::vector<Mat4>& body, const std::vector<Mat4>& trim) {
  std::vector<Box> out;
  for (const auto* parts : {&body, &trim})
    for (const Mat4& m : *parts) {
      const Vec3 c(m[3]);
      const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
      out.push_back({c - half, c + half, parts == &trim});
    }
  return out;
}

struct BuildingCase {
  const char* what;
  Vec3 size;
  float ledge;
};

TEST(SiteShapesTest, ABuildingHasWindowsOnEveryFaceAStoreyApartADoorAndARoofAtItsTop) {
  const BuildingCase cases[] = {
      // what               size               ledge
      {"an office",         {6, 8, 6},         0.15f},
      {"a tower",           {8, 16, 8},        0.15f},
      {"a long depot",      {10, 9, 6},        0.3f},
      {"a site cabin",      {6, 2.7f, 2.5f},   0.08f},
  };
  for (const BuildingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Mat4> body, trim;
    ASSERT_TRUE(host::siteshapes::AppendSiteShape(host::MeshRenderer::Shape::Building, c.size, c.ledge, body, trim));
    const std::vector<Box> boxes = Boxes(body, trim);
    const Vec3 half = 0.5f * c.size;
    // The walls: the first box of the body, standing on the ground.
    ASSERT_FALSE(body.empty());
    const Box walls = boxes.front();
    EXPECT_NEAR(walls.lo.y, -half.y, 1e-4f);

    struct Side {
      const char* name;
      int axis;
      float sign;
    };
    for (const Side side : {Side{"front", 2, -1.0f}, Side{"back", 2, 1.0f}, Side{"left", 0, -1.0f}, Side{"right", 0, 1.0f}}) {
      SCOPED_TRACE(side.name);
      std::vector<float> rows;
      int doors = 0;
      for (const Box& b : boxes) {
        const bool outside = side.sign > 0.0f ? b.hi[side.axis] > walls.hi[side.axis] + 1e-4f
                                              : b.lo[side.axis] < walls.lo[side.axis] - 1e-4f;
        if (!outside || b.hi.y > walls.hi.y + 1e-4f) continue;  // the roof edge stands out too, above the walls
        EXPECT_TRUE(b.trim) << "what stands out of a wall is a window or a door";
        if (b.lo.y <= -half.y + 1e-4f) {
          ++doors;
          EXPECT_LE(b.hi.y - b.lo.y, 2.2f + 1e-4f) << "a door a person's height";
          continue;
        }
        const float y = 0.5f * (b.lo.y + b.hi.y);
        if (std::none_of(rows.begin(), rows.end(), [&](float r) { return std::fabs(r - y) < 1e-3f; })) rows.push_back(y);
      }
      EXPECT_EQ(doors, side.axis == 2 && side.sign < 0.0f ? 1 : 0) << "one door, on the front";
      ASSERT_FALSE(rows.empty()) << "windows on every face";
      std::sort(rows.begin(), rows.end());
      for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_GT(rows[i] - rows[i - 1], 2.5f) << "a row a storey";
        EXPECT_LT(rows[i] - rows[i - 1], 4.0f) << "a row a storey";
      }
      // The windows reach up the building: the top row is within a storey of the roof.
      EXPECT_GT(rows.back(), half.y - 4.0f);
    }

    // The roof: trim over the middle, within a few centimetres of the top; round it the edge,
    // of the body, at the very top and out past the walls.
    float middleTop = -1e9f;
    bool middleTrim = false;
    float edgeTop = -1e9f, edgeOut = -1e9f;
    for (const Box& b : boxes) {
      if (b.lo.x <= 0.0f && b.hi.x >= 0.0f && b.lo.z <= 0.0f && b.hi.z >= 0.0f && b.hi.y > middleTop) {
        middleTop = b.hi.y;
        middleTrim = b.trim;
      }
      if (!b.trim && b.lo.y >= walls.hi.y - 1e-4f) {
        edgeTop = std::max(edgeTop, b.hi.y);
        edgeOut = std::max(edgeOut, b.hi.x);
      }
    }
    EXPECT_NEAR(middleTop, half.y, 0.05f) << "a load on the roof rests on what is drawn";
    EXPECT_TRUE(middleTrim);
    EXPECT_NEAR(edgeTop, half.y, 1e-4f);
    EXPECT_GT(edgeOut, walls.hi.x + 0.04f) << "the edge stands out past the walls";
  }
}

}  // namespace
