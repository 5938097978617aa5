/*
 * Grows a 2-D rectangle around points, ranges and other rectangles. Clear must come first: it sets
 * the limits inside out, so the first point moves both the minimum and the maximum, which is why
 * each is tested independently.
 */
#include "Common/Rect2.h"

#include "Common/Box3.h"

namespace {

void GrowDown(float& limit, float v)
{
    if (v < limit)
        limit = v;
}

void GrowUp(float& limit, float v)
{
    if (v > limit)
        limit = v;
}

}  // namespace

Rect2& Rect2::Clear()
{
    minX = minY = BOX_EMPTY_EXTENT;
    maxX = maxY = -BOX_EMPTY_EXTENT;
    return *this;
}

void Rect2::AddPoint(const Vec2& p)
{
    GrowDown(minX, p.x);
    GrowUp(maxX, p.x);
    GrowDown(minY, p.y);
    GrowUp(maxY, p.y);
}

void Rect2::AddRect(const Rect2& other)
{
    GrowDown(minX, other.minX);
    GrowDown(minY, other.minY);
    GrowUp(maxX, other.maxX);
    GrowUp(maxY, other.maxY);
}

void Rect2::AddRangeX(const Interval& r)
{
    GrowDown(minX, r.min);
    GrowUp(maxX, r.max);
}

void Rect2::AddRangeY(const Interval& r)
{
    GrowDown(minY, r.min);
    GrowUp(maxY, r.max);
}
