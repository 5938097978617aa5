/*
 * Grows a range to cover the values added; Clear must come first.
 */
#include "Common/Interval.h"

#include "Common/Box3.h"

void Interval::Clear()
{
    min = BOX_EMPTY_EXTENT;
    max = -BOX_EMPTY_EXTENT;
}

void Interval::Add(float v)
{
    if (v < min)
        min = v;
    if (v > max)
        max = v;
}
