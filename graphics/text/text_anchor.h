// The point of a text's box that each of the twelve text alignments names:
// one table for the text box, the simulated text clip and the GDI driver.
#pragma once

enum class RzAnchorX { left, centre, right };
enum class RzAnchorY { top, bottom, middle, baseline };
struct RzAnchor {
  RzAnchorX x;
  RzAnchorY y;
};

// Alignments 0..11 in order; any other value reads as 9, left on the baseline.
inline RzAnchor rzTextAnchor(int alignment) {
  using X = RzAnchorX;
  using Y = RzAnchorY;
  constexpr RzAnchor kAnchors[12] = {
      {X::centre, Y::top},    {X::centre, Y::bottom},   {X::right, Y::middle},
      {X::left, Y::middle},   {X::right, Y::top},       {X::left, Y::top},
      {X::right, Y::bottom},  {X::left, Y::bottom},     {X::centre, Y::middle},
      {X::left, Y::baseline}, {X::centre, Y::baseline}, {X::right, Y::baseline},
  };
  return alignment >= 0 && alignment < 12 ? kAnchors[alignment] : kAnchors[9];
}
