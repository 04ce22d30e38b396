/*
 * Computes vector length, rotation and normalization, and interpolates in a flat table of x, y
 * pairs.
 */
#include "ui/Geometry.h"

#include <cmath>

double Length(CVector v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

CVector CreateRotatedVector(CVector v, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return CVector(c * v.x + s * v.y, c * v.y - s * v.x);
}

CVector CreateNormalizedVector(CVector v)
{
    const double length = Length(v);
    // A zero vector has no direction; giving (0, 0) keeps NaNs out of the simulation.
    if (length == 0)
        return CVector(0, 0);
    const double k = 1 / length;
    return CVector(k * v.x, k * v.y);
}

double PiecewiseLinear(const double* table, unsigned count, double x)
{
    if ((count & 1) != 0 || count < 2)
        return 0;
    unsigned i = 0;
    // Stops at the first breakpoint not below x, so the table's x values must ascend.
    while (i < count && x > table[i])
        i += 2;
    if (i + 2 > count)
        return table[count - 1];
    if (i == 0)
        return table[1];
    const double xa = table[i - 2];
    const double ya = table[i - 1];
    const double xb = table[i];
    const double yb = table[i + 1];
    // Weight of the left breakpoint: between (0, 10) and (4, 20), x = 1 gives t = 0.75 and the
    // result 12.5. Here xa < x <= xb, so the divisor is above zero.
    const double t = (xb - x) / (xb - xa);
    return t * ya + (1 - t) * yb;
}
