#ifndef TES_COMMON_INTERVAL_H
#define TES_COMMON_INTERVAL_H

// A 1-D range, min then max; Clear makes it empty (min +99999, max -99999).
class Interval
{
public:
    float min;
    float max;

    void Clear();
    void Add(float v);
};

static_assert(sizeof(Interval) == 8, "Interval is two floats");

#endif
