/*
 * Keeps the earliest event of a simulation sub-step and computes when two circles in straight
 * motion first touch.
 */
#include "KestrelUtility.h"

#include <cmath>
#include <limits>

void UpdateGameEvent(GameEvent& event, unsigned type, double time, unsigned a, unsigned b)
{
    // The negated test also turns away a NaN time, and on a tie the event already held stays.
    if (!(time < event.time))
        return;
    event.type = type;
    event.time = time > 0 ? time : 0;
    event.ball_a = a;
    event.ball_b = b;
}

double GetCollisionTime(
    const CVector& relativePosition, const CVector& relativeVelocity, double contactDistance2)
{
    const double px = relativePosition.x, py = relativePosition.y;
    const double vx = relativeVelocity.x, vy = relativeVelocity.y;
    const double e = vx * vx + vy * vy;
    const double c = px * vy - py * vx;
    // A quarter of the discriminant; without relative motion it is 0, so nothing divides by e = 0.
    // For p = (10, 0), v = (-2, 0) and contactDistance2 = 16, d is 64 and the times are 3 and 7.
    const double d = e * contactDistance2 - c * c;
    if (d > 0)
    {
        const double b = px * vx + py * vy;
        const double root = std::sqrt(d);
        const double t1 = -(b + root) / e;
        const double t2 = -(b - root) / e;
        const double t = t1 > t2 ? t2 : t1;
        if (t >= 0)
            return t;
    }
    return std::numeric_limits<double>::infinity();
}

double GetCollisionTime(const CPoint& positionA, const CVector& velocityA, const CPoint& positionB,
    const CVector& velocityB, double contactDistance2)
{
    CVector p;
    p.x = positionA.x - positionB.x;
    p.y = positionA.y - positionB.y;
    CVector v;
    v.x = velocityA.x - velocityB.x;
    v.y = velocityA.y - velocityB.y;
    return GetCollisionTime(p, v, contactDistance2);
}
