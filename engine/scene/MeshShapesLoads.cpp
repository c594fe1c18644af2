#include "engine/scene/MeshShapesLoads.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/MeshShapeParts.h"

namespace host::shapes {
namespace {

constexpr float kPi = 3.14159265358979f;

using Shape = MeshRenderer::Shape;

struct Pieces {
  std::vector<Mat4>& body;
  std::vector<Mat4>& trim;
};

// How many pieces of about `pitch` (above zero) fit along `length`, kept within least..most.
int CountAlong(float length, float pitch, int least, int most) {
  const float n = std::round(std::max(length, 0.0f) / pitch);
  return std::clamp(static_cast<int>(std::min(n, 1000.0f)), least, most);
}

// A bar of `width` in the x-y plane and `depth` along z, from a to b (both in that plane).
Mat4 PlanarBar(const Vec2& a, const Vec2& b, float width, float depth) {
  const Vec2 d = b - a;
  const float length = glm::length(d);
  if (!(length > 1e-6f)) return Block(Vec3(a, 0.0f), Vec3(0.0f));
  const Vec2 y = d / length;
  Mat4 m(1.0f);
  m[0] = Vec4(Vec3(y.y, -y.x, 0.0f) * width, 0.0f);
  m[1] = Vec4(Vec3(y, 0.0f) * length, 0.0f);
  m[2] = Vec4(0.0f, 0.0f, depth, 0.0f);
  m[3] = Vec4(Vec3((a + b) * 0.5f, 0.0f), 1.0f);
  return m;
}

// A wheel about `axis`: the tyre, and the hub standing a little out of it on both faces.
void Wheel(const Vec3& centre, int axis, float radius, float width, int slabs, std::vector<Mat4>& tyre,
           std::vector<Mat4>& hub) {
  Disc(centre, axis, radius, 0.8f * width, slabs, tyre);
  Disc(centre, axis, 0.5f * radius, width, 3, hub);
}

// A rail bogie of length L, height H and width C centred at `centre` in frame f: two axles whose
// wheels stand on its bottom, side frames outside them, a bolster across the middle to carry the
// body above. The frames go to `frames`, the wheels, axles and axle boxes to `wheels`.
void Bogie(const Frame& f, const Vec3& centre, float L, float H, float C, float beam, std::vector<Mat4>& frames,
           std::vector<Mat4>& wheels) {
  const auto at = [&](float a, float y, float c) { return centre + f.At(a, y, c); };
  const auto block = [&](float a, float y, float c, float sa, float sy, float sc) { return Block(at(a, y, c), f.At(sa, sy, sc)); };
  const float radius = std::min(0.5f * H, 0.24f * L);
  const float side = std::clamp(beam, 0.0f, 0.12f * C);
  const float wheelWidth = 0.1f * C;
  const float sideAt = 0.5f * C - 0.5f * side;
  const float wheelAt = 0.5f * C - side - 0.5f * wheelWidth;
  const float axleAt = 0.5f * L - radius;
  const float axleY = -0.5f * H + radius;
  for (float sa : {-1.0f, 1.0f}) {
    for (float sc : {-1.0f, 1.0f}) {
      Disc(at(sa * axleAt, axleY, sc * wheelAt), f.across, radius, wheelWidth, 4, wheels);
      wheels.push_back(block(sa * axleAt, axleY, sc * sideAt, 0.5f * radius, 0.8f * radius, side));  // axle box
    }
    wheels.push_back(Beam(at(sa * axleAt, axleY, -wheelAt), at(sa * axleAt, axleY, wheelAt), 0.2f * radius));
  }
  // The frames a little thinner than the axle boxes on them, so no two faces of theirs lie in one plane.
  for (float sc : {-1.0f, 1.0f}) frames.push_back(block(0.0f, axleY, sc * sideAt, L - 0.4f * radius, 0.6f * radius, 0.7f * side));
  const float bolsterBottom = axleY + 0.3f * radius;
  const float bolster = std::max(0.5f * H - bolsterBottom, 0.0f);
  frames.push_back(block(0.0f, 0.5f * H - 0.5f * bolster, 0.0f, 0.6f * radius, bolster, C - 2.0f * side));
}

// Buffers at both ends of a rail vehicle, reaching from `from` along to the box's ends.
void Buffers(const Frame& f, float from, float y, float width, float thickness, Pieces& p) {
  for (float sa : {-1.0f, 1.0f})
    for (float sc : {-1.0f, 1.0f})
      p.trim.push_back(Beam(f.At(sa * from, y, sc * 0.3f * width), f.At(sa * 0.5f * f.length, y, sc * 0.3f * width), thickness));
}

// The hook block: two cheek plates (x-y plane) holding two sheaves on an axle across them (z), the
// sheaves' tops showing over the cheeks; a crosshead below and the swivel the hook hangs from.
void HookBlock(const Vec3& s, float beam, Pieces& p) {
  const float W = s.x, H = s.y, D = s.z;
  const float plate = std::clamp(beam, 0.0f, 0.2f * D);
  const float boss = std::min(0.5f * plate, 0.05f * D);  // the axle's ends standing out of the cheeks
  const float radius = std::min(0.42f * W, 0.36f * H);
  const float axleY = 0.5f * H - radius;
  const float cheekTop = axleY + 0.35f * radius;
  const float swivel = 0.12f * H, cross = 0.12f * H;
  const float cheekBottom = -0.5f * H + swivel + cross;
  const float cheekAt = 0.5f * D - boss - 0.5f * plate;
  for (float sz : {-1.0f, 1.0f}) {
    p.body.push_back(Block({0.0f, 0.5f * (cheekTop + cheekBottom), sz * cheekAt}, {W, cheekTop - cheekBottom, plate}));
    p.body.push_back(Block({0.0f, axleY, sz * (0.5f * D - 0.5f * (boss + plate))}, {0.3f * radius, 0.3f * radius, boss + plate}));
  }
  p.body.push_back(Block({0.0f, cheekBottom - 0.5f * cross, 0.0f}, {0.7f * W, cross, D - 2.0f * boss}));
  p.trim.push_back(Block({0.0f, -0.5f * H + 0.5f * swivel, 0.0f}, {0.3f * W, swivel, std::min(0.3f * W, D)}));
  // Two sheaves between the cheeks, a gap either side of each.
  const float inner = std::max(D - 2.0f * (boss + plate), 0.0f);
  const float gap = 0.1f * inner;
  const float sheave = 0.5f * (inner - 3.0f * gap);
  for (int i = 0; i < 2; ++i) {
    const float z = -0.5f * inner + gap + 0.5f * sheave + static_cast<float>(i) * (sheave + gap);
    Disc({0.0f, axleY, z}, 2, radius, sheave, 6, p.trim);
  }
  p.trim.push_back(Block({0.0f, axleY, 0.0f}, {0.2f * radius, 0.2f * radius, D - boss}));  // the axle, its ends inside the bosses
}

// A crane hook in the x-y plane: a nut on top, the shank, and the bowl bending round under it up
// to the tip, the throat closed by a thin latch (trim). `beam` is the bar's width. The bowl is as
// wide as the box and takes the lower half of its height; the shank and nut the rest.
void Hook(const Vec3& s, float beam, Pieces& p) {
  const float W = s.x, H = s.y, T = s.z;
  const float bar = std::clamp(beam, 0.0f, 0.3f * std::min(W, H));
  const float nut = 0.12f * H;
  const Vec2 radius(std::max(0.5f * (W - bar), 0.0f), std::max(0.5f * (0.55f * H - bar), 0.0f));
  const Vec2 centre(0.0f, -0.5f * H + radius.y + 0.5f * bar);
  const float shankX = -0.45f * radius.x;
  const Vec2 shankBottom(shankX, centre.y + 0.9f * radius.y);
  p.body.push_back(Block({shankX, 0.5f * H - 0.5f * nut, 0.0f}, {std::min(1.8f * bar, W), nut, T}));
  p.body.push_back(PlanarBar({shankX, 0.5f * H - nut}, shankBottom, bar, T));
  // From the shank's foot round the bowl: 150 degrees (back) down through 270 (bottom) to 20 (tip),
  // leaving the throat open between the tip and the shank.
  const auto onBowl = [&](float degrees) {
    const float a = degrees * kPi / 180.0f;
    return centre + radius * Vec2(std::cos(a), std::sin(a));
  };
  p.body.push_back(PlanarBar(shankBottom, onBowl(150.0f), bar, T));
  constexpr int kSegments = 9;
  for (int i = 0; i < kSegments; ++i) {
    const float from = 150.0f + 230.0f * static_cast<float>(i) / kSegments;
    const float to = 150.0f + 230.0f * static_cast<float>(i + 1) / kSegments;
    p.body.push_back(PlanarBar(onBowl(from), onBowl(to), bar, T));
  }
  p.trim.push_back(PlanarBar({shankX + 0.5f * bar, centre.y + radius.y}, onBowl(20.0f), 0.3f * bar, 0.5f * T));
}

// A wheel on its own: the axle along the box's thinnest side, the tyre in color, the hub in trim.
void LoneWheel(const Vec3& s, Pieces& p) {
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (s[i] < s[axis]) axis = i;
  const float radius = 0.5f * std::min(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  Wheel(Vec3(0.0f), axis, radius, s[axis], 8, p.body, p.trim);
}

// A flat wagon: a deck of boards (color) on a steel frame of solebars and headstocks over two
// bogies, buffers at both ends; the frame, bogies and buffers are trim.
void FlatWagon(const Vec3& s, float beam, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float deck = 0.4f * H;
  const float buffer = std::min(0.35f, 0.05f * L);
  const float deckLength = L - 2.0f * buffer;
  constexpr int kBoards = 6;
  const float deckWidth = 0.96f * C, gap = 0.01f * C;
  const float board = (deckWidth - (kBoards - 1) * gap) / kBoards;
  for (int i = 0; i < kBoards; ++i)
    p.body.push_back(f.BlockAt(0.0f, 0.5f * H - 0.25f * deck, -0.5f * deckWidth + 0.5f * board + static_cast<float>(i) * (board + gap), deckLength, 0.5f * deck, board));
  const float soleY = 0.5f * H - 0.75f * deck;
  for (float sc : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(0.0f, soleY, sc * 0.44f * C, deckLength, 0.5f * deck, 0.12f * C));
  for (float sa : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(sa * (0.5f * deckLength - 0.05f), soleY, 0.0f, 0.1f, 0.5f * deck, 0.88f * C));
  Buffers(f, 0.5f * deckLength, soleY, C, std::min(0.4f * deck, 0.05f * C), p);
  const float bogieHeight = H - deck;
  const float bogieLength = std::min(0.3f * L, 3.2f * bogieHeight);
  for (float sa : {-1.0f, 1.0f})
    Bogie(f, f.At(sa * (0.5f * L - 0.65f * bogieLength), -0.5f * H + 0.5f * bogieHeight, 0.0f), bogieLength, bogieHeight, 0.72f * C, beam, p.trim, p.trim);
}

// A shunting locomotive, front at +along: a bogie (trim), the underframe with buffers, a cab at the
// back with windows all round and a roof, a lower and narrower hood ahead of it.
void Locomotive(const Vec3& s, float beam, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float bogieHeight = 0.25f * H, frame = 0.1f * H;
  Bogie(f, f.At(0.0f, -0.5f * H + 0.5f * bogieHeight, 0.0f), 0.7f * L, bogieHeight, 0.72f * C, beam, p.trim, p.trim);
  const float buffer = std::min(0.3f, 0.06f * L);
  const float bodyLength = L - 2.0f * buffer;
  const float frameY = -0.5f * H + bogieHeight + 0.5f * frame;
  p.body.push_back(f.BlockAt(0.0f, frameY, 0.0f, bodyLength, frame, C));
  Buffers(f, 0.5f * bodyLength, frameY, C, std::min(1.2f * frame, 0.05f * C), p);
  const float floorY = frameY + 0.5f * frame;
  const float glass = 0.02f * C, roof = 0.06f * H;
  const float cabLength = 0.42f * bodyLength, cabAt = -0.5f * bodyLength + 0.5f * cabLength;
  const float cabTop = 0.5f * H - roof, cabHeight = cabTop - floorY;
  p.body.push_back(f.BlockAt(cabAt, 0.5f * (floorY + cabTop), 0.0f, cabLength, cabHeight, C - 2.0f * glass));
  p.body.push_back(f.BlockAt(cabAt, 0.5f * H - 0.5f * roof, 0.0f, cabLength + 2.0f * glass, roof, C));
  const float windowY = floorY + 0.68f * cabHeight, windowHeight = 0.3f * cabHeight;
  for (float sc : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(cabAt, windowY, sc * (0.5f * C - glass), 0.6f * cabLength, windowHeight, 2.0f * glass));
  for (float sa : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(cabAt + sa * 0.5f * cabLength, windowY, 0.0f, 2.0f * glass, windowHeight, 0.7f * C));
  const float hoodLength = bodyLength - cabLength, hoodHeight = 0.62f * cabHeight;
  p.body.push_back(f.BlockAt(0.5f * bodyLength - 0.5f * hoodLength, floorY + 0.5f * hoodHeight, 0.0f, hoodLength, hoodHeight, 0.7f * C));
  // The radiator grille on the hood's nose.
  p.trim.push_back(f.BlockAt(0.5f * bodyLength, floorY + 0.55f * hoodHeight, 0.0f, 2.0f * glass, 0.6f * hoodHeight, 0.5f * C));
}

// A road car, front at +along: four wheels standing half out of the body, bumpers, a cabin set a
// little back with its windows (trim) and a roof over them.
void Car(const Vec3& s, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float radius = std::min(0.23f * H, 0.16f * L);
  const float wheelWidth = 0.13f * C;
  const float wheelAt = 0.5f * L - 1.4f * radius;
  for (float sa : {-1.0f, 1.0f})
    for (float sc : {-1.0f, 1.0f})
      Wheel(f.At(sa * wheelAt, -0.5f * H + radius, sc * (0.5f * C - 0.5f * wheelWidth)), f.across, radius, wheelWidth, 6, p.trim, p.body);
  const float bodyWidth = C - wheelWidth;
  const float bottom = -0.5f * H + 0.45f * radius;
  const float belt = -0.5f * H + std::max(2.1f * radius, 0.5f * H);
  const float bumper = 0.04f * L;
  p.body.push_back(f.BlockAt(0.0f, 0.5f * (bottom + belt), 0.0f, L - 2.0f * bumper, belt - bottom, bodyWidth));
  for (float sa : {-1.0f, 1.0f})
    p.trim.push_back(f.BlockAt(sa * (0.5f * L - 0.5f * bumper), bottom + 0.3f * (belt - bottom), 0.0f, bumper, 0.3f * (belt - bottom), bodyWidth));
  const float glass = 0.015f * C, roof = 0.08f * (0.5f * H - belt);
  const float cabinLength = 0.5f * L, cabinAt = -0.05f * L, cabinWidth = 0.86f * bodyWidth;
  const float cabinTop = 0.5f * H - roof, cabinHeight = cabinTop - belt;
  p.body.push_back(f.BlockAt(cabinAt, 0.5f * (belt + cabinTop), 0.0f, cabinLength, cabinHeight, cabinWidth));
  p.body.push_back(f.BlockAt(cabinAt, 0.5f * H - 0.5f * roof, 0.0f, cabinLength + 2.0f * glass, roof, cabinWidth + 2.0f * glass));
  const float windowY = belt + 0.5f * cabinHeight, windowHeight = 0.7f * cabinHeight;
  for (float sc : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(cabinAt, windowY, sc * 0.5f * cabinWidth, 0.8f * cabinLength, windowHeight, 2.0f * glass));
  for (float sa : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(cabinAt + sa * 0.5f * cabinLength, windowY, 0.0f, 2.0f * glass, windowHeight, 0.85f * cabinWidth));
}

// A freight container, doors at +along: corner castings (trim) flush with the box, the frame's
// posts and rails just inside them, ribbed side and end walls set back behind the frame, roof and
// floor, and two door leaves with their locking bars (trim). `beam` is the frame's thickness.
void Container(const Vec3& s, float beam, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float fr = std::clamp(beam, 0.0f, 0.1f * std::min(H, C));
  const float member = 0.8f * fr, rib = 0.3f * fr, panel = 0.2f * fr;
  const float ea = 0.5f * L - 0.5f * fr, ey = 0.5f * H - 0.5f * fr, ec = 0.5f * C - 0.5f * fr;  // the frame's centre lines
  for (float sa : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sc : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(sa * ea, sy * ey, sc * ec, fr, fr, fr));
  const float innerL = L - 2.0f * fr, innerH = H - 2.0f * fr, innerC = C - 2.0f * fr;
  for (float s1 : {-1.0f, 1.0f})
    for (float s2 : {-1.0f, 1.0f}) {
      p.body.push_back(f.BlockAt(s1 * ea, 0.0f, s2 * ec, member, innerH, member));  // corner posts
      p.body.push_back(f.BlockAt(0.0f, s1 * ey, s2 * ec, innerL, member, member));  // side rails
      p.body.push_back(f.BlockAt(s1 * ea, s2 * ey, 0.0f, member, member, innerC));  // end rails
    }
  // Ribs stand out to just behind the frame's faces; the walls are behind the ribs.
  const float ribFace = 0.2f * fr, wallAt = 0.5f * fr + 0.5f * panel;
  const int sideRibs = CountAlong(innerL, 0.45f, 2, 24);
  const float pitch = innerL / static_cast<float>(sideRibs);
  for (float sc : {-1.0f, 1.0f}) {
    p.body.push_back(f.BlockAt(0.0f, 0.0f, sc * (0.5f * C - wallAt), innerL, innerH, panel));
    for (int i = 0; i < sideRibs; ++i)
      p.body.push_back(f.BlockAt(-0.5f * innerL + pitch * (static_cast<float>(i) + 0.5f), 0.0f, sc * (0.5f * C - ribFace - 0.5f * rib), 0.5f * pitch, innerH, rib));
  }
  for (float sy : {-1.0f, 1.0f}) p.body.push_back(f.BlockAt(0.0f, sy * (0.5f * H - ribFace - 0.5f * panel), 0.0f, innerL, panel, innerC));
  // The closed end (-along), ribbed across.
  p.body.push_back(f.BlockAt(-(0.5f * L - wallAt), 0.0f, 0.0f, panel, innerH, innerC));
  const int endRibs = CountAlong(innerC, 0.45f, 2, 12);
  const float endPitch = innerC / static_cast<float>(endRibs);
  for (int j = 0; j < endRibs; ++j)
    p.body.push_back(f.BlockAt(-(0.5f * L - ribFace - 0.5f * rib), 0.0f, -0.5f * innerC + endPitch * (static_cast<float>(j) + 0.5f), rib, innerH, 0.5f * endPitch));
  // The doors (+along): two leaves with a seam between them, two locking bars on each.
  const float seam = 0.01f * C;
  const float leaf = 0.5f * (innerC - seam);
  const float doorAt = 0.5f * L - ribFace - 0.5f * rib;
  for (float sc : {-1.0f, 1.0f}) {
    p.body.push_back(f.BlockAt(doorAt, 0.0f, sc * 0.5f * (seam + leaf), rib, innerH, leaf));
    for (float at : {0.25f, 0.75f})
      p.trim.push_back(f.BlockAt(0.5f * L - ribFace, 0.0f, sc * (0.5f * seam + at * leaf), 0.2f * fr, innerH, 0.25f * fr));
  }
}

// A wooden pallet filling its box: top boards across it, nine blocks, three bottom boards along it.
// The blocks are trim.
void Pallet(const Vec3& s, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float board = 0.25f * H, block = H - 2.0f * board;
  constexpr int kTop = 5;
  const float topWidth = L / (1.5f * kTop);
  for (int i = 0; i < kTop; ++i)
    p.body.push_back(f.BlockAt(-0.5f * (L - topWidth) + static_cast<float>(i) * (L - topWidth) / (kTop - 1), 0.5f * H - 0.5f * board, 0.0f, topWidth, board, C));
  const float blockL = 0.12f * L, blockC = 0.12f * C;
  for (float c : {-0.5f * (C - blockC), 0.0f, 0.5f * (C - blockC)}) {
    p.body.push_back(f.BlockAt(0.0f, -0.5f * H + 0.5f * board, c, L, board, blockC));
    for (float a : {-0.5f * (L - blockL), 0.0f, 0.5f * (L - blockL)})
      p.trim.push_back(f.BlockAt(a, -0.5f * H + board + 0.5f * block, c, blockL, block, blockC));
  }
}

// A pallet's load: cartons stacked in layers with a small gap between them, two straps (trim)
// over the top and down the long sides. `beam` is a strap's thickness.
void Cartons(const Vec3& s, float beam, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float strap = std::clamp(beam, 0.0f, 0.05f * std::min(L, C));
  const float innerL = L - 2.0f * strap, innerH = H - strap, innerC = C - 2.0f * strap;
  const int cols = CountAlong(innerL, 0.8f, 1, 4), rows = CountAlong(innerC, 0.8f, 1, 4), layers = CountAlong(innerH, 0.4f, 1, 4);
  const float cellL = innerL / static_cast<float>(cols), cellH = innerH / static_cast<float>(layers), cellC = innerC / static_cast<float>(rows);
  const float gap = std::min(0.03f, 0.05f * std::min({cellL, cellH, cellC}));
  for (int k = 0; k < layers; ++k)
    for (int i = 0; i < cols; ++i)
      for (int j = 0; j < rows; ++j)
        p.body.push_back(f.BlockAt(-0.5f * innerL + cellL * (static_cast<float>(i) + 0.5f), -0.5f * H + cellH * (static_cast<float>(k) + 0.5f),
                                   -0.5f * innerC + cellC * (static_cast<float>(j) + 0.5f), cellL - gap, cellH - gap, cellC - gap));
  const float strapWidth = 0.05f * L;
  for (float sa : {-0.25f, 0.25f}) {
    p.trim.push_back(f.BlockAt(sa * L, 0.5f * H - 0.5f * strap, 0.0f, strapWidth, strap, C));
    for (float sc : {-1.0f, 1.0f}) p.trim.push_back(f.BlockAt(sa * L, -0.5f * strap, sc * (0.5f * C - 0.5f * strap), strapWidth, innerH, strap));
  }
}

// A steel I-beam along the box: a flange along its top and its bottom, the web between them.
// `beam` is a flange's thickness.
void Girder(const Vec3& s, float beam, Pieces& p) {
  const Frame f(s);
  const float L = f.length, H = f.height, C = f.width;
  const float flange = std::clamp(beam, 0.0f, 0.25f * H);
  for (float sy : {-1.0f, 1.0f}) p.body.push_back(f.BlockAt(0.0f, sy * 0.5f * (H - flange), 0.0f, L, flange, C));
  p.body.push_back(f.BlockAt(0.0f, 0.0f, 0.0f, L, H - 2.0f * flange, std::min(0.8f * flange, 0.3f * C)));
}

// A steel drum, upright: a body of turned slabs with a chime at the top and the bottom and two
// rolling hoops between them, all standing `beam` out of the body.
void Drum(const Vec3& s, float beam, Pieces& p) {
  constexpr int kSlabs = 8;  // sixteen sides
  const float H = s.y, radius = 0.5f * std::min(s.x, s.z);
  const float out = std::clamp(beam, 0.0f, 0.3f * radius);
  Disc(Vec3(0.0f), 1, radius - out, H, kSlabs, p.body);
  if (!(out > 0.0f)) return;
  const float chime = std::min(0.06f * H, 2.0f * out + 0.02f), hoop = 0.5f * chime;
  for (float sy : {-1.0f, 1.0f}) {
    Disc({0.0f, sy * (0.5f * H - 0.5f * chime), 0.0f}, 1, radius, chime, kSlabs, p.body);
    Disc({0.0f, sy * H / 6.0f, 0.0f}, 1, radius, hoop, kSlabs, p.body);
  }
}

// A lifting eye, the lug a hook takes a load by: a base plate, and a loop (trim) standing on it in
// the x-y plane. `beam` is the loop's bar.
void Eye(const Vec3& s, float beam, Pieces& p) {
  const float W = s.x, H = s.y, D = s.z;
  const float base = 0.4f * H;  // half sunk into the load's top, the rest standing clear of it
  p.body.push_back(Block({0.0f, -0.5f * H + 0.5f * base, 0.0f}, {W, base, D}));
  const float bar = std::clamp(beam, 0.0f, 0.3f * std::min(W, H));
  const float radius = std::max(std::min(0.3f * W - 0.5f * bar, H - base - 0.5f * bar), 0.0f);
  const Vec2 top(0.0f, 0.5f * H - 0.5f * bar - radius);  // the arch's centre
  const float foot = -0.5f * H + base;
  for (float sx : {-1.0f, 1.0f}) p.trim.push_back(PlanarBar({sx * radius, foot}, {sx * radius, top.y}, bar, std::min(bar, D)));
  constexpr int kSegments = 5;
  for (int i = 0; i < kSegments; ++i) {
    const float a = kPi * static_cast<float>(i) / kSegments, b = kPi * static_cast<float>(i + 1) / kSegments;
    p.trim.push_back(PlanarBar(top + radius * Vec2(std::cos(a), std::sin(a)), top + radius * Vec2(std::cos(b), std::sin(b)), bar, std::min(bar, D)));
  }
}

}  // namespace

bool AppendLoadShape(Shape shape, const Vec3& size, float beam, std::vector<Mat4>& body, std::vector<Mat4>& trim) {
  Pieces p{body, trim};
  switch (shape) {
    case Shape::HookBlock: HookBlock(size, beam, p); return true;
    case Shape::Hook: Hook(size, beam, p); return true;
    case Shape::Wheel: LoneWheel(size, p); return true;
    case Shape::Bogie: {
      const Frame f(size);
      Bogie(f, Vec3(0.0f), f.length, f.height, f.width, beam, p.body, p.trim);
      return true;
    }
    case Shape::FlatWagon: FlatWagon(size, beam, p); return true;
    case Shape::Locomotive: Locomotive(size, beam, p); return true;
    case Shape::Car: Car(size, p); return true;
    case Shape::Container: Container(size, beam, p); return true;
    case Shape::Pallet: Pallet(size, p); return true;
    case Shape::Cartons: Cartons(size, beam, p); return true;
    case Shape::Girder: Girder(size, beam, p); return true;
    case Shape::Drum: Drum(size, beam, p); return true;
    case Shape::Eye: Eye(size, beam, p); return true;
    default: return false;
  }
}

}  // namespace host::shapes
