// World geometry in doubles (y up) and the interpolation helper used by animations.
#pragma once

#include "ui/Screen.h"
#include "ui/Trigonometry.h"

// A position in the world.
struct CPoint
{
    // Leaves the components uninitialised, like a plain record; CPoint{} gives (0, 0).
    CPoint() = default;
    // Makes the point (x, y).
    CPoint(double x_, double y_)
        : x(x_)
        , y(y_)
    {
    }

    double x;
    double y;
};

// A displacement, velocity or direction in the world.
struct CVector
{
    // Leaves the components uninitialised, like a plain record; CVector{} gives (0, 0).
    CVector() = default;
    // Makes the vector (x, y).
    CVector(double x_, double y_)
        : x(x_)
        , y(y_)
    {
    }

    double x;
    double y;
};

// An axis-aligned box; the maxima are stored y first, then x.
struct CRect
{
    double min_x;
    double min_y;
    double max_y;
    double max_x;
};

// Returns the vector from b to a.
inline CVector operator-(const CPoint& a, const CPoint& b)
{
    return CVector(a.x - b.x, a.y - b.y);
}
// Returns the point moved by the vector.
inline CPoint operator+(const CPoint& p, const CVector& v)
{
    return CPoint(p.x + v.x, p.y + v.y);
}
// Returns the point moved back by the vector.
inline CPoint operator-(const CPoint& p, const CVector& v)
{
    return CPoint(p.x - v.x, p.y - v.y);
}
// Moves the point by the vector.
inline CPoint& operator+=(CPoint& p, const CVector& v)
{
    p.x += v.x;
    p.y += v.y;
    return p;
}
// Moves the point back by the vector.
inline CPoint& operator-=(CPoint& p, const CVector& v)
{
    p.x -= v.x;
    p.y -= v.y;
    return p;
}
// Returns the sum of two vectors.
inline CVector operator+(const CVector& a, const CVector& b)
{
    return CVector(a.x + b.x, a.y + b.y);
}
// Returns the difference of two vectors.
inline CVector operator-(const CVector& a, const CVector& b)
{
    return CVector(a.x - b.x, a.y - b.y);
}
// Returns the vector pointing the other way.
inline CVector operator-(const CVector& v)
{
    return CVector(-v.x, -v.y);
}
// Returns the vector scaled by k.
inline CVector operator*(const CVector& v, double k)
{
    return CVector(v.x * k, v.y * k);
}
// Returns the vector scaled by k.
inline CVector operator*(double k, const CVector& v)
{
    return CVector(v.x * k, v.y * k);
}
// Adds a vector to this one.
inline CVector& operator+=(CVector& a, const CVector& b)
{
    a.x += b.x;
    a.y += b.y;
    return a;
}
// Subtracts a vector from this one.
inline CVector& operator-=(CVector& a, const CVector& b)
{
    a.x -= b.x;
    a.y -= b.y;
    return a;
}
// Scales the vector by k.
inline CVector& operator*=(CVector& v, double k)
{
    v.x *= k;
    v.y *= k;
    return v;
}
// Returns the dot product of two vectors.
inline double Dot(const CVector& a, const CVector& b)
{
    return a.x * b.x + a.y * b.y;
}
// Returns the squared length of the vector (no square root).
inline double LengthSquared(const CVector& v)
{
    return v.x * v.x + v.y * v.y;
}

// Returns the length of the vector.
double Length(CVector v);
// Returns the vector turned clockwise by angle radians (y up): (0, 1) turned by a is (sin a, cos a).
CVector CreateRotatedVector(CVector v, double angle);
// Returns the unit vector along v; the zero vector gives (0, 0).
CVector CreateNormalizedVector(CVector v);
// Returns the piecewise-linear function through count / 2 breakpoints (x0, y0, x1, y1, ...) at x,
// constant beyond both ends; 0 when count is odd or below 2.
double PiecewiseLinear(const double* table, unsigned count, double x);
