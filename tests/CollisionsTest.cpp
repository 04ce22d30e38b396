/*
 * Drives CKestrelCollisions through its public calls and checks which pairs of object indices its
 * iteration yields, with their order and pair states. The first tests move two boxes by hand.
 * Later ones compare the class with a brute-force model, compare bulk enabling with one-by-one
 * enabling, and compare a copy with its source. In each, a collision type pair is allowed first,
 * objects are allocated, bounds and enabling follow, and the pairs are then read through Reported.
 * The tests that name objects by plain numbers rely on AllocateObject handing out 0, 1, 2 and so
 * on in call order.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KestrelCollisions.h"
#include "ui/Trigonometry.h"

namespace
{
// A vector rather than a set, so comparisons also notice a changed order or a pair listed twice.
typedef std::vector<std::pair<unsigned int, unsigned int>> Pairs;

// The corners are neither sorted nor checked, so callers must pass minima that do not exceed the
// maxima.
CRect Box(double minX, double minY, double maxX, double maxY)
{
    CRect box;
    box.min_x = minX;
    box.min_y = minY;
    box.max_y = maxY;
    box.max_x = maxX;
    return box;
}

// Takes the broadphase by non-const reference and copies the pairs in iteration order. Several
// tests make changes without calling this in between, on purpose, so that more than one change is
// pending at the next read.
Pairs Reported(CKestrelCollisions& collisions)
{
    Pairs pairs;
    for (CKestrelCollisions::iterator it = collisions.begin(); it != collisions.end(); ++it)
        pairs.push_back(*it);
    return pairs;
}

// Takes a plain function pointer, which only lambdas without captures convert to. The text is
// copied into the returned string; an empty result means nothing was thrown, and an exception of
// another type passes through to the test framework.
std::string Thrown(void (*action)())
{
    try
    {
        action();
    }
    catch (const char* guid)
    {
        return guid;
    }
    return "";
}

// One collision type that may collide with itself, and room for eight objects of which two are
// used. A new fixture is built for each test, so a and b start out disabled and without
// exclusions.
struct TwoBoxes : ::testing::Test
{
    CKestrelCollisions collisions { 1, 8 };
    unsigned int a = 0, b = 0;
    void SetUp() override
    {
        collisions.EnableCollisionType(0, 0, true);
        a = collisions.AllocateObject(0, 0, nullptr);
        b = collisions.AllocateObject(0, 0, nullptr);
    }
    // Bounds go in before enabling, so the object enters the lists with its real box.
    void Place(unsigned int object, const CRect& box)
    {
        collisions.SetObjectBounds(object, box);
        collisions.SetObjectEnabled(object, true);
    }
};
} // namespace

TEST_F(TwoBoxes, OverlapIsReportedOnceLowerIndexFirstAndEndsWhenApart)
{
    // The higher index is enabled first, yet the pair must still come out as a, b: the order
    // inside a pair follows the index and not the time of enabling.
    Place(b, Box(0.5, 0.5, 2, 2));
    Place(a, Box(0, 0, 1, 1));
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } }));
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } })) << "a listed pair stays listed";
    // Now b starts at x = 1.5 while a ends at x = 1, so they are apart on x although their y
    // ranges still overlap.
    collisions.SetObjectBounds(b, Box(1.5, 0.5, 2, 2));
    EXPECT_TRUE(Reported(collisions).empty());
    // This box encloses a entirely, so on both axes its two ends pass over both ends of a in a
    // single update.
    collisions.SetObjectBounds(b, Box(-3, -3, 3, 3));
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } })) << "a box that grows round another overlaps again";
}

// At exactly equal edges the answer depends on history: boxes that meet there are not a pair, but
// a pair already listed stays listed until an edge really passes the other. Changing how ties are
// compared would break one half of this test.
TEST_F(TwoBoxes, TouchingEdgesDoNotOverlapButEqualEndpointsNeverSwap)
{
    for (bool lowerFirst : { true, false })
    {
        CKestrelCollisions fresh(1, 2);
        fresh.EnableCollisionType(0, 0, true);
        fresh.AllocateObject(0, 0, nullptr);
        fresh.AllocateObject(0, 0, nullptr);
        // Both enabling orders are tried because the box inserted second is the one sorted against
        // an equal endpoint already present, at x = 1 here.
        const unsigned int order[2] = { lowerFirst ? 0u : 1u, lowerFirst ? 1u : 0u };
        const CRect boxes[2] = { Box(0, 0, 1, 1), Box(1, 0, 2, 1) };
        for (unsigned int object : order)
        {
            fresh.SetObjectBounds(object, boxes[object]);
            fresh.SetObjectEnabled(object, true);
        }
        EXPECT_TRUE(Reported(fresh).empty()) << "enabled lower first: " << lowerFirst;
    }

    Place(a, Box(0, 0, 1, 1));
    Place(b, Box(0.5, 0, 2, 1));
    ASSERT_EQ(Reported(collisions).size(), 1u);
    // The minimum of b moves from 0.5 to 1, level with the maximum of a. Equal endpoints are not
    // swapped, so the overlap is not seen to end.
    collisions.SetObjectBounds(b, Box(1, 0, 2, 1));
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } })) << "moved apart until the edges are equal";
}

TEST_F(TwoBoxes, ExclusionHidesAPairAndInclusionListsItExactlyOnce)
{
    Place(a, Box(0, 0, 1, 1));
    Place(b, Box(0.5, 0.5, 2, 2));
    // The arguments are given as b, a here and as a, b below; both orders must address the same
    // pair.
    collisions.EnableCollision(b, a, false);
    EXPECT_TRUE(Reported(collisions).empty());
    collisions.EnableCollision(a, b, true);
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } }));

    // Excluding and including again before the list is read must not list it twice.
    collisions.EnableCollision(a, b, false);
    collisions.EnableCollision(a, b, true);
    collisions.EnableCollision(a, b, false);
    collisions.EnableCollision(a, b, true);
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } }));
    // The sum is 132 for a listed, included pair. Excluding it adds 64 and leaves the other bits
    // set, giving 196, so the exclusion is kept beside the overlap state instead of replacing it.
    EXPECT_EQ(collisions.GetPairState(a, b), 4 + 128);
    collisions.EnableCollision(a, b, false);
    EXPECT_EQ(collisions.GetPairState(b, a), 4 + 128 + 64);
}

TEST_F(TwoBoxes, DisabledObjectsAreNeverReportedAndEnablingReportsAtOnce)
{
    collisions.SetObjectBounds(a, Box(0, 0, 1, 1));
    collisions.SetObjectBounds(b, Box(0, 0, 1, 1));
    // The boxes coincide, but with only a enabled there is nothing to report.
    collisions.SetObjectEnabled(a, true);
    EXPECT_TRUE(Reported(collisions).empty());
    collisions.SetObjectEnabled(b, true);
    // Enabling an object that is already enabled must change nothing; a second insertion could
    // list the pair twice.
    collisions.SetObjectEnabled(b, true);
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } }));

    // An exclusion ends with the object, and an object that comes back is reported once.
    collisions.EnableCollision(a, b, false);
    collisions.SetObjectEnabled(b, false);
    // Disabling either object resets the whole pair state, exclusion included, so the next
    // enabling starts from zero.
    EXPECT_EQ(collisions.GetPairState(a, b), 0);
    // Switching on, off and on with no read in between leaves stale entries a chance to pile up;
    // the pair must still come out once.
    collisions.SetObjectEnabled(b, true);
    collisions.SetObjectEnabled(b, false);
    collisions.SetObjectEnabled(b, true);
    EXPECT_EQ(Reported(collisions), (Pairs { { a, b } }));
}

// Only types 0 and 1 may meet. All three boxes coincide, so first and second would be a pair too
// if type 0 were allowed against itself.
TEST(Collisions, TypeMatrixDecidesWhichPairsAreReported)
{
    CKestrelCollisions collisions(2, 4);
    collisions.EnableCollisionType(0, 1, true);
    const unsigned int first = collisions.AllocateObject(0, 7, nullptr);
    const unsigned int second = collisions.AllocateObject(0, 8, nullptr);
    int marker = 0;
    const unsigned int wall = collisions.AllocateObject(1, 9, &marker);
    EXPECT_EQ(collisions.GetObjectType(wall), 1);
    EXPECT_EQ(collisions.GetObjectData(second), 8u);
    EXPECT_EQ(collisions.GetObjectPtr(wall), &marker);
    for (unsigned int object : { first, second, wall })
    {
        collisions.SetObjectBounds(object, Box(0, 0, 1, 1));
        collisions.SetObjectEnabled(object, true);
    }
    // Both pairs arise when wall is enabled last. The vectors are compared in order, so this also
    // pins the order of iteration, not just its contents.
    EXPECT_EQ(Reported(collisions), (Pairs { { second, wall }, { first, wall } })) << "newest first";
}

// The thrown texts identify the failing check, so each case provokes exactly one: a second object
// in a pool of one, then type 2 where two types leave only 0 and 1 valid, in AllocateObject and in
// EnableCollisionType.
TEST(Collisions, BadTypesAndAFullPoolThrowTheirSiteIds)
{
    EXPECT_EQ(Thrown(
                  []
                  {
                      CKestrelCollisions c(2, 1);
                      c.AllocateObject(0, 0, nullptr);
                      c.AllocateObject(0, 0, nullptr);
                  }),
        "{A763B482-6C39-4fea-9FFC-C07DCAB4CD76}");
    EXPECT_EQ(Thrown(
                  []
                  {
                      CKestrelCollisions c(2, 1);
                      c.AllocateObject(2, 0, nullptr);
                  }),
        "{D5328639-AF02-422b-AD04-42B0F0ADEB4C}");
    EXPECT_EQ(Thrown(
                  []
                  {
                      CKestrelCollisions c(2, 1);
                      c.EnableCollisionType(0, 2, true);
                  }),
        "{75EEB779-6AB9-492b-BAE8-A3000ED70244}");
}

TEST(Collisions, BoxShapes)
{
    CKestrelCollisions collisions(1, 2);
    const unsigned int object = collisions.AllocateObject(0, 0, nullptr);
    // Bounds of two points widened by a radius: x runs from 0 - 0.02 to 0.1 + 0.02, y from -0.2 -
    // 0.02 to 0 + 0.02. The second point has the lower y, so the ends must be sorted per axis.
    collisions.SetObjectBounds(object, CPoint(0, 0), CPoint(0.1, -0.2), 0.02);
    CRect box = collisions.GetObjectBounds(object);
    EXPECT_DOUBLE_EQ(box.min_x, -0.02);
    EXPECT_DOUBLE_EQ(box.min_y, -0.22);
    EXPECT_DOUBLE_EQ(box.max_x, 0.12);
    EXPECT_DOUBLE_EQ(box.max_y, 0.02);
    // A centre and a radius. The values are exact in binary, so plain equality is enough, unlike
    // above.
    collisions.SetObjectBounds(object, CPoint(1, 2), 0.5);
    box = collisions.GetObjectBounds(object);
    EXPECT_EQ(box.min_x, 0.5);
    EXPECT_EQ(box.min_y, 1.5);
    EXPECT_EQ(box.max_x, 1.5);
    EXPECT_EQ(box.max_y, 2.5);
}

// Random boxes moving, switching on and off and being excluded: after every change the reported
// pairs are exactly the overlapping, included pairs of enabled objects of allowed types, each once.
TEST(Collisions, AgreesWithBruteForceUnderRandomChanges)
{
    const unsigned int count = 40;
    CKestrelCollisions collisions(2, count);
    collisions.EnableCollisionType(0, 0, true);
    collisions.EnableCollisionType(0, 1, true);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coordinate(0, 10), size(0.1, 2.5);
    std::vector<CRect> boxes(count);
    std::vector<bool> enabled(count, false);
    std::vector<unsigned char> types(count);
    std::set<std::pair<unsigned int, unsigned int>> excluded;
    for (unsigned int i = 0; i < count; i++)
    {
        // Every fifth object is type 1. Types 0-0 and 0-1 are allowed but 1-1 is not, which the
        // brute-force check repeats by asking for at least one type 0.
        types[i] = (i % 5 == 0) ? 1 : 0;
        collisions.AllocateObject(types[i], i, nullptr);
    }
    auto overlap = [&](unsigned int i, unsigned int j)
    {
        // Strict comparisons, so touching edges do not count. The history-dependent tie is left
        // out of this model, as random coordinates practically never coincide.
        return boxes[i].min_x < boxes[j].max_x && boxes[j].min_x < boxes[i].max_x
            && boxes[i].min_y < boxes[j].max_y && boxes[j].min_y < boxes[i].max_y;
    };
    for (int step = 0; step < 4000; step++)
    {
        const unsigned int i = rng() % count;
        // Out of ten values, 0 to 5 move a box, 6 and 7 switch an object on or off, 8 excludes a
        // pair and 9 includes it.
        const unsigned int action = rng() % 10;
        if (action < 6)
        {
            const double x = coordinate(rng), y = coordinate(rng);
            boxes[i] = Box(x, y, x + size(rng), y + size(rng));
            collisions.SetObjectBounds(i, boxes[i]);
        }
        else if (action < 8)
        {
            enabled[i] = !enabled[i];
            collisions.SetObjectEnabled(i, enabled[i]);
            // Mirrors the rule that disabling an object ends all its exclusions, including those
            // with partners that are themselves disabled.
            if (!enabled[i])
                for (unsigned int j = 0; j < count; j++)
                    excluded.erase({ std::min(i, j), std::max(i, j) });
        }
        else
        {
            const unsigned int j = rng() % count;
            // Exclusions may be set on disabled objects too; they last until one of the two is disabled.
            if (j == i)
                continue;
            // Lower index first, to match both the reported pairs and the keys looked up in the
            // brute-force loop.
            const std::pair<unsigned int, unsigned int> key(std::min(i, j), std::max(i, j));
            const bool exclude = action == 8;
            collisions.EnableCollision(i, j, !exclude);
            if (exclude)
                excluded.insert(key);
            else
                excluded.erase(key);
        }
        // Comparing only on every seventh step lets several changes gather between reads, which
        // exercises the list more than reading after each one.
        if (step % 7 != 0)
            continue;
        std::set<std::pair<unsigned int, unsigned int>> expected;
        for (unsigned int p = 0; p < count; p++)
            for (unsigned int q = p + 1; q < count; q++)
                if (enabled[p] && enabled[q] && (types[p] == 0 || types[q] == 0) && overlap(p, q)
                    && !excluded.count({ p, q }))
                    expected.insert({ p, q });
        const Pairs reported = Reported(collisions);
        const std::set<std::pair<unsigned int, unsigned int>> got(reported.begin(), reported.end());
        // Building the set drops duplicates, so a smaller size than the vector's reveals a pair
        // listed twice; the next check compares contents regardless of order.
        ASSERT_EQ(got.size(), reported.size()) << "a pair was reported twice at step " << step;
        ASSERT_EQ(got, expected) << "at step " << step;
    }
}

// Enabling a whole layout at once must leave exactly the state that enabling the objects one by one
// (box at zero, then moved) leaves: the same pair bytes, the same candidates in the same order, and
// lists that go on behaving the same when boxes move onto each other's grid lines.
TEST(Collisions, EnablingALayoutAtOnceMatchesOneByOne)
{
    // Row pitch, column pitch and half box size of a hexagonal grid. Box width is 0.04004 against
    // a column pitch of 0.0400004, so direct neighbours in a row overlap by a sliver.
    const double h = 0.04 * kSin60 * 1.00001, w = 0.04 * 1.00001, r = 0.02002;
    for (unsigned int level : { 0u, 3u, 9u })
    {
        SCOPED_TRACE(::testing::Message() << "layout " << level);
        std::vector<CPoint> centres;
        // The squared radius, compared with x * x + y * y below: 0.04 * (level + 4), so layout 0
        // keeps the centres within about 0.16 of the origin.
        const double disc = (level + 4) * 0.0016 * (level + 4) * 1.00001;
        for (int j = 0; j < 4096; j++)
        {
            const int row = j / 64, col = j % 64;
            const double y = (row - 32) * h, x = (col - 32) * w + (row % 2 ? 0.02 : 0);
            if (x * x + y * y < disc)
                centres.push_back(CPoint(x, y));
        }
        const unsigned int count = unsigned(centres.size());
        std::vector<unsigned int> indices;
        std::vector<CRect> boxes;
        // Objects in a shuffled order with a few spare ones, so order and index differ.
        for (unsigned int k = 0; k < count; k++)
        {
            // 7919 is prime and larger than count + 3, which is at most 4099, so the indices are
            // all distinct. Three of the allocated objects are never enabled.
            indices.push_back((k * 7919u) % (count + 3));
            boxes.push_back(Box(centres[k].x - r, centres[k].y - r, centres[k].x + r, centres[k].y + r));
        }
        CKestrelCollisions bulk(1, count + 3), single(1, count + 3);
        for (CKestrelCollisions* c : { &bulk, &single })
        {
            c->EnableCollisionType(0, 0, true);
            for (unsigned int k = 0; k < count + 3; k++)
                c->AllocateObject(0, k, nullptr);
        }
        bulk.EnableObjects(indices.data(), boxes.data(), count);
        for (unsigned int k = 0; k < count; k++)
        {
            // Enabled first and moved afterwards, in the same sequence as the bulk arrays, because
            // the order of the candidates depends on the order of changes.
            single.SetObjectEnabled(indices[k], true);
            single.SetObjectBounds(indices[k], boxes[k]);
        }
        auto same = [&](const char* when)
        {
            // Starts at b = a and runs over the spare objects too, so stray writes to the diagonal
            // or to unused pairs show up. The pair bytes are compared before the lists are read.
            for (unsigned int a = 0; a < count + 3; a++)
                for (unsigned int b = a; b < count + 3; b++)
                    if (bulk.GetPairState(a, b) != single.GetPairState(a, b))
                        return ::testing::AssertionFailure()
                            << when << ": pair " << a << ", " << b << " is " << int(bulk.GetPairState(a, b))
                            << " not " << int(single.GetPairState(a, b));
            if (Reported(bulk) != Reported(single))
                return ::testing::AssertionFailure() << when << ": candidates differ";
            return ::testing::AssertionSuccess();
        };
        ASSERT_TRUE(same("after enabling"));
        std::mt19937 rng(level);
        for (int move = 0; move < 60; move++)
        {
            const unsigned int k = rng() % count;
            const CPoint target = centres[rng() % count];
            // Lands on another object's centre or 0.02 or 0.04 to its right, which brings box
            // edges level with those of other objects, where tie handling matters.
            const CPoint to(target.x + (rng() % 3) * 0.02, target.y);
            for (CKestrelCollisions* c : { &bulk, &single })
                c->SetObjectBounds(indices[k], to, r);
            ASSERT_TRUE(same("after a move"));
        }
    }
}

// A copy made over a busier broadphase holds exactly its source's state: under the same changes from
// then on both report the same pairs in the same order, with the same pair bytes, and a change to the
// source alone leaves the copy as it was.
TEST(Collisions, ACopyGoesOnAsItsSourceAndForgetsWhatItHeld)
{
    const unsigned int count = 64;
    CKestrelCollisions source(2, count), copy(2, count);
    for (CKestrelCollisions* c : { &source, &copy })
    {
        c->EnableCollisionType(0, 0, true);
        c->EnableCollisionType(0, 1, true);
        for (unsigned int i = 0; i < count; i++)
            c->AllocateObject(i % 5 == 0 ? 1 : 0, i, nullptr);
    }
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> coordinate(0, 6), size(0.1, 2.5);
    // One random change (move, switch, exclude or include) to objects below `limit`.
    auto change = [&](unsigned int limit, std::initializer_list<CKestrelCollisions*> targets)
    {
        // All random values are drawn before the loop over the targets, so every target receives
        // the same change.
        const unsigned int i = rng() % limit, j = rng() % limit, action = rng() % 10;
        const double x = coordinate(rng), y = coordinate(rng);
        const CRect box = Box(x, y, x + size(rng), y + size(rng));
        for (CKestrelCollisions* c : targets)
        {
            if (action < 6)
                c->SetObjectBounds(i, box);
            else if (action < 8)
                c->SetObjectEnabled(i, !c->IsObjectEnabled(i));
            else if (i != j)
                c->EnableCollision(i, j, action == 9);
        }
    };
    // The copy gets ten times as many changes, over all 64 objects, while the source is touched
    // only below 16. CopyFrom therefore has much to discard, not only state to add.
    for (int step = 0; step < 3000; step++)
        change(count, { &copy });
    for (int step = 0; step < 300; step++)
        change(16, { &source });
    // The result is dropped on purpose: the copy has had its list read before being overwritten,
    // while the source still has unread changes.
    Reported(copy);

    copy.CopyFrom(source);
    const Pairs atCopy = Reported(copy);
    EXPECT_EQ(atCopy, Reported(source));
    // Only the source changes here, with a box covering most of the area; anything shared between
    // the two would alter the copy's pairs.
    source.SetObjectBounds(3, Box(0, 0, 6, 6));
    source.SetObjectEnabled(3, true);
    EXPECT_EQ(Reported(copy), atCopy);
    // Repeats the source's change on the copy, so both are level again before the shared run.
    copy.SetObjectBounds(3, Box(0, 0, 6, 6));
    copy.SetObjectEnabled(3, true);

    for (int step = 0; step < 3000; step++)
    {
        change(count, { &source, &copy });
        if (step % 5 != 0)
            continue;
        ASSERT_EQ(Reported(copy), Reported(source)) << "at step " << step;
        for (unsigned int a = 0; a < count; a++)
            for (unsigned int b = a + 1; b < count; b++)
                ASSERT_EQ(copy.GetPairState(a, b), source.GetPairState(a, b))
                    << a << ", " << b << " at step " << step;
    }
}
