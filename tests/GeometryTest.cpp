/*
 * Checks the geometry helpers on small inputs with hand-worked answers: table interpolation,
 * vector rotation and length, point arithmetic and the screen rectangle. The tests share no state
 * and can run in any order. Results that pass through sine and cosine are compared within 1e-12,
 * the rest exactly or to a few units in the last place.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ui/Geometry.h"
#include "ui/Screen.h"

namespace
{
TEST(Geometry, PiecewiseLinearFollowsTheTableAndHoldsAtTheEnds)
{
    // The table is x, y pairs in rising x, and the count passed is of doubles, not pairs. For x =
    // 2 the result lies halfway between (1, 10) and (3, 30), so 20.
    const double table[] = { 0, 0, 1, 10, 3, 30 };
    const struct
    {
        double x, y;
    } cases[] = { { -5, 0 }, { 0, 0 }, { 0.5, 5 }, { 1, 10 }, { 2, 20 }, { 3, 30 }, { 7, 30 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.y, PiecewiseLinear(table, 6, c.x)) << "x = " << c.x;
    // NaN compares false with every x in the table, so it needs an answer of its own: 0.
    EXPECT_EQ(0.0, PiecewiseLinear(table, 6, std::numeric_limits<double>::quiet_NaN()));
}

TEST(Geometry, PiecewiseLinearRejectsOddAndShortTables)
{
    const double table[] = { 2, 7, 4, 9, 6 };
    // No complete pair, or half a pair left over, gives 0 instead of a partial result.
    for (unsigned count : { 0u, 1u, 5u })
        EXPECT_EQ(0.0, PiecewiseLinear(table, count, 3)) << count;
    // One pair has no slope, so its y of 7 holds on both sides of x = 2.
    for (double x : { -1.0, 2.0, 100.0 })
        EXPECT_EQ(7.0, PiecewiseLinear(table, 2, x)) << x;
    EXPECT_EQ(0.0, PiecewiseLinear(nullptr, 0, 1));
}

TEST(Geometry, RotationIsClockwiseWithYUp)
{
    const double half_pi = kTwoPi / 4;
    const struct
    {
        CVector v;
        double angle;
        CVector expected;
    } cases[] = {
        { CVector(0, 1), half_pi, CVector(1, 0) },
        { CVector(1, 0), half_pi, CVector(0, -1) },
        { CVector(0, 1), kTwoPi / 2, CVector(0, -1) },
        { CVector(2, 3), 0, CVector(2, 3) },
        { CVector(0, 1), kTwoPi / 12, CVector(kSin30, kCos30) },
    };
    for (const auto& c : cases)
    {
        const CVector r = CreateRotatedVector(c.v, c.angle);
        EXPECT_NEAR(c.expected.x, r.x, 1e-12);
        EXPECT_NEAR(c.expected.y, r.y, 1e-12);
        EXPECT_NEAR(Length(c.v), Length(r), 1e-12);
    }
}

TEST(Geometry, NormalizeAndLength)
{
    EXPECT_DOUBLE_EQ(5.0, Length(CVector(3, -4)));
    const CVector n = CreateNormalizedVector(CVector(3, 4));
    EXPECT_DOUBLE_EQ(0.6, n.x);
    EXPECT_DOUBLE_EQ(0.8, n.y);
    // A zero vector has no direction; it must come back as zero, not as NaN from dividing by its
    // length.
    const CVector zero = CreateNormalizedVector(CVector(0, 0));
    EXPECT_EQ(0.0, zero.x);
    EXPECT_EQ(0.0, zero.y);
}

TEST(Geometry, PointAndVectorArithmetic)
{
    const CPoint a(1, 2), b(4, 6);
    const CVector d = b - a;
    EXPECT_EQ(3.0, d.x);
    EXPECT_EQ(4.0, d.y);
    const CPoint moved = a + d * 0.5;
    EXPECT_EQ(2.5, moved.x);
    EXPECT_EQ(4.0, moved.y);
    EXPECT_EQ(25.0, LengthSquared(d));
    EXPECT_EQ(-2.0, Dot(CVector(1, 2), CVector(2, -2)));
    const CPoint origin {};
    EXPECT_EQ(0.0, origin.x);
    EXPECT_EQ(0.0, origin.y);
}

TEST(Geometry, ScreenRectIsHalfOpen)
{
    // The arguments are left, top, width and height: right is 10 + 30 = 40 and bottom 20 + 40 =
    // 60.
    const CScreenRect r(10, 20, 30, 40);
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(40, r.right);
    EXPECT_EQ(60, r.bottom);
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = { { 10, 20, true }, { 39, 59, true }, { 40, 59, false }, { 39, 60, false }, { 9, 20, false },
        { 10, 19, false }, { -5, -5, false } };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, r.Contains(CScreenPoint(c.x, c.y))) << c.x << ", " << c.y;

    const CScreenRect empty;
    EXPECT_FALSE(empty.Contains(CScreenPoint()));
    const CScreenSize size;
    EXPECT_EQ(0, size.width + size.height);
}
} // namespace
