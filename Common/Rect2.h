#ifndef TES_COMMON_RECT2_H
#define TES_COMMON_RECT2_H

#include "Common/Interval.h"
#include "Common/Vec2.h"

// A 2-D rectangle, minX, minY, maxX, maxY; Clear makes it empty.
class Rect2
{
public:
    float minX;
    float minY;
    float maxX;
    float maxY;

    Rect2& Clear();
    void AddPoint(const Vec2& p);
    void AddRect(const Rect2& other);
    void AddRangeX(const Interval& r);
    void AddRangeY(const Interval& r);
};

static_assert(sizeof(Rect2) == 16, "Rect2 is four floats");

#endif
