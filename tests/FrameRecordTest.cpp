// A frame's record of drawing calls: two frames are the same only when every call and every argument
// is, bit for bit.
#include "KestrelFrameRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using Op = CFrameRecord::Op;

// A small frame: a clear, a colour, a turned textured quad and a line.
void DrawSample(CFrameRecord& record)
{
    record.Add(Op::kClear);
    record.Add(Op::kColor, 1, 0.5, 0.25, 1);
    record.Add(Op::kPush);
    record.Add(Op::kRotate, 12.5);
    // The first two arguments are the texture and whether it is blended; two of the cases below
    // change just one of them.
    record.AddQuad(7, true, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
    record.Add(Op::kPop);
    record.Add(Op::kLine, 0, 0, 10, 10, 2);
}

TEST(FrameRecord, TheSameCallsAreTheSameFrame)
{
    CFrameRecord a, b;
    EXPECT_TRUE(a.SameAs(b)) << "two empty frames";
    DrawSample(a);
    DrawSample(b);
    EXPECT_TRUE(a.SameAs(b));
    // A quad counts as one command like the plain calls, so the sample holds seven.
    EXPECT_EQ(a.Commands().size(), 7u);
}

TEST(FrameRecord, AnyDifferenceMakesAnotherFrame)
{
    struct Case
    {
        // The name is printed when a case fails, since the loop below runs them through the same
        // two checks.
        const char* name;
        std::function<void(CFrameRecord&)> draw;
    };
    const Case cases[] = {
        { "a call fewer", [](CFrameRecord& r) { r.Add(Op::kClear); } },
        { "a call more",
            [](CFrameRecord& r)
            {
                // The whole sample comes first, so the shorter record is a prefix of this one and
                // only the length tells them apart.
                DrawSample(r);
                r.Add(Op::kClear);
            } },
        { "the last bit of an angle",
            [](CFrameRecord& r)
            {
                r.Add(Op::kClear);
                r.Add(Op::kColor, 1, 0.5, 0.25, 1);
                r.Add(Op::kPush);
                // The next double above 12.5 is about 1.8e-15 away. A comparison with a tolerance,
                // or a record that stored floats, would take the two angles as equal.
                r.Add(Op::kRotate, std::nextafter(12.5, 13.0));
                r.AddQuad(7, true, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
                r.Add(Op::kPop);
                r.Add(Op::kLine, 0, 0, 10, 10, 2);
            } },
        { "another texture",
            [](CFrameRecord& r)
            {
                r.Add(Op::kClear);
                r.Add(Op::kColor, 1, 0.5, 0.25, 1);
                r.Add(Op::kPush);
                r.Add(Op::kRotate, 12.5);
                r.AddQuad(8, true, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
                r.Add(Op::kPop);
                r.Add(Op::kLine, 0, 0, 10, 10, 2);
            } },
        { "the same texture without blending",
            [](CFrameRecord& r)
            {
                r.Add(Op::kClear);
                r.Add(Op::kColor, 1, 0.5, 0.25, 1);
                r.Add(Op::kPush);
                r.Add(Op::kRotate, 12.5);
                r.AddQuad(7, false, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
                r.Add(Op::kPop);
                r.Add(Op::kLine, 0, 0, 10, 10, 2);
            } },
        { "two calls exchanged",
            [](CFrameRecord& r)
            {
                // Push and colour change places while the calls and arguments stay the same, so
                // only their order differs.
                r.Add(Op::kClear);
                r.Add(Op::kPush);
                r.Add(Op::kColor, 1, 0.5, 0.25, 1);
                r.Add(Op::kRotate, 12.5);
                r.AddQuad(7, true, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
                r.Add(Op::kPop);
                r.Add(Op::kLine, 0, 0, 10, 10, 2);
            } },
        { "a rotation of the projection instead",
            [](CFrameRecord& r)
            {
                r.Add(Op::kClear);
                r.Add(Op::kColor, 1, 0.5, 0.25, 1);
                r.Add(Op::kPush);
                // The argument is the same 12.5, so the kind of call has to be compared as well as
                // its numbers.
                r.Add(Op::kProjectionRotate, 12.5);
                r.AddQuad(7, true, -1, -1, 1, 1, 0.5, 0.5, 0, 0.5);
                r.Add(Op::kPop);
                r.Add(Op::kLine, 0, 0, 10, 10, 2);
            } },
    };
    CFrameRecord sample;
    DrawSample(sample);
    for (const Case& c : cases)
    {
        CFrameRecord other;
        c.draw(other);
        // Tested from both sides, because a comparison that walked only its own commands would
        // accept a longer record that starts the same way.
        EXPECT_FALSE(sample.SameAs(other)) << c.name;
        EXPECT_FALSE(other.SameAs(sample)) << c.name;
    }
}

TEST(FrameRecord, ClearAndSwapKeepTheFramesApart)
{
    CFrameRecord shown, next;
    DrawSample(next);
    // The swap hands the drawn frame to shown and leaves next with the empty list that shown had.
    shown.Swap(next);
    EXPECT_EQ(shown.Commands().size(), 7u);
    EXPECT_TRUE(next.Commands().empty());
    // Drawing into next again must not touch shown, which still has its own seven commands.
    DrawSample(next);
    EXPECT_TRUE(shown.SameAs(next));
    // Clearing one record must leave the other full, so an empty frame now faces a drawn one.
    next.Clear();
    EXPECT_FALSE(shown.SameAs(next));
}

} // namespace
