#pragma once

#include <cstdint>

#include "Common/Surface.h"

class TesIEngine;

// The frame's 2-D pictures and text in the 640 x 480 virtual screen, drawn in one pass and
// emptied by Flush. Every picture or string is one item, a Surface over the overlay's own
// vertices. All quads share one index list: quad q's six entries are 4q + (0, 1, 2, 2, 1, 3),
// so every item's indexes start at the list's start.
class Overlay {
 public:
  enum { MAX_ITEMS = 1024, MAX_ELEMS = 8192, MAX_VERTS = 4096 };

  // Materials are looked up through the engine when the queue is drawn.
  explicit Overlay(TesIEngine& engine);

  // The colour of the pictures that follow; components are taken in 0 to 1.
  void SetColor(float r, float g, float b, float a);
  void AddQuad(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2);
  // colour picks one of the eight text colours.
  void AddString(const char* text, int font, float x, float y, float scale, int colour);
  // Draws the queue, a material change only where the material differs from the item before.
  void Flush();

  int32_t numItems;
  int32_t numElems;
  int32_t numVerts;
  uint32_t colour;  // red in the low byte: the bytes in memory are red, green, blue, alpha
  Surface items[MAX_ITEMS];
  int32_t elems[MAX_ELEMS];
  Vertex verts[MAX_VERTS];

  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

 private:
  bool Room();
  void PutQuad(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2, uint32_t rgba);

  TesIEngine& engine;
};
