/*
 * Finds overlapping bounding boxes by keeping box edges sorted in two linked lists, one for x and
 * one for y. An object is allocated, given bounds and enabled, which links its four edges in;
 * moving it then swaps edges with their neighbours, and a swap of a minimum with a maximum adjusts
 * a per-pair counter. At 4 the boxes overlap on both axes, and the pair joins a candidate list if
 * its types may collide. A falling counter leaves the candidate in place; begin() discards stale
 * ones before handing the list out.
 */
#include "KestrelCollisions.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
const unsigned int kPairNodesPerBlock = 340;
const uint8_t kCounterMask = 63;
// A pair's byte holds its overlap count in the low bits and two flags above it. Either flag makes
// the byte differ from a plain 4, so an excluded or already listed pair is not listed again.
const uint8_t kExcludedBit = 64;
const uint8_t kListedBit = 128;
const uint8_t kReported = 4 | kListedBit;

// A count of 0 still asks for one element, because calloc may return null for an empty request and
// that would look like a failure.
template <typename T> T* AllocateZeroed(size_t count)
{
    // calloc hands large blocks out as untouched zero pages, so a level does not pay for clearing
    // its pair table up front.
    void* memory = std::calloc(count ? count : 1, sizeof(T));
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<T*>(memory);
}
} // namespace

struct CKestrelCollisions::PairBlock
{
    PairBlock* previous;
    IntersectionNode nodes[kPairNodesPerBlock];
};

CKestrelCollisions::CKestrelCollisions(unsigned char typeCount, unsigned int capacity)
    : mTypeCount(typeCount)
    , mCapacity(capacity)
    , mObjectCount(0)
    , mTypePairEnabled(nullptr)
    , mObjectEnabled(nullptr)
    , mObjectType(nullptr)
    , mObjectData(nullptr)
    , mObjectPtr(nullptr)
    , mRangeNodes(nullptr)
    , mPairTable(nullptr)
    , mPairBlocks(nullptr)
    , mFreePairs(nullptr)
    , mPairs(nullptr)
    , mStrayPairBits(false)
{
    try
    {
        // One bit per ordered type pair, rounded up to whole words: 9 types need 81 bits, and (81
        // + 63) / 64 gives 2 words.
        mTypePairEnabled = AllocateZeroed<uint64_t>((size_t(typeCount) * typeCount + 63) / 64);
        mObjectEnabled = AllocateZeroed<uint64_t>((size_t(capacity) + 63) / 64);
        mObjectType = AllocateZeroed<uint8_t>(capacity);
        mObjectData = AllocateZeroed<uint32_t>(capacity);
        mObjectPtr = AllocateZeroed<void*>(capacity);
        mRangeNodes = AllocateZeroed<RangeNode>(size_t(capacity) * 4);
        mPairTable = AllocateZeroed<uint8_t>(size_t(capacity) * capacity);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the arrays are released here.
        // mPairTable is allocated last and is still null whenever this runs.
        std::free(mTypePairEnabled);
        std::free(mObjectEnabled);
        std::free(mObjectType);
        std::free(mObjectData);
        std::free(mObjectPtr);
        std::free(mRangeNodes);
        throw;
    }

    const double infinity = std::numeric_limits<double>::infinity();
    // The infinite end nodes stop a shift before it runs off its list, since the comparisons are
    // strict, so the stepping code needs no null checks.
    mXHead = { -infinity, &mXTail, nullptr, 0, 0 };
    mXTail = { infinity, nullptr, &mXHead, 0, 1 };
    mYHead = { -infinity, &mYTail, nullptr, 0, 2 };
    mYTail = { infinity, nullptr, &mYHead, 0, 3 };

    for (unsigned int i = 0; i < capacity; i++)
    {
        for (unsigned int kind = 0; kind < 4; kind++)
        {
            RangeNode& node = mRangeNodes[size_t(i) * 4 + kind];
            node.object = i;
            node.kind = uint8_t(kind);
        }
    }
}

CKestrelCollisions::~CKestrelCollisions()
{
    while (mPairBlocks != nullptr)
    {
        PairBlock* previous = mPairBlocks->previous;
        delete mPairBlocks;
        mPairBlocks = previous;
    }
    std::free(mTypePairEnabled);
    std::free(mObjectEnabled);
    std::free(mObjectType);
    std::free(mObjectData);
    std::free(mObjectPtr);
    std::free(mRangeNodes);
    std::free(mPairTable);
}

void CKestrelCollisions::EnableCollisionType(unsigned char t1, unsigned char t2, bool enable)
{
    if (t1 >= mTypeCount || t2 >= mTypeCount)
        throw "{75EEB779-6AB9-492b-BAE8-A3000ED70244}";
    // Both orders are written so that lookups need no sorting: with 3 types, the pair 1 and 2 sets
    // bits 5 and 7. The table is read only when a counter reaches 4 or an exclusion is lifted, so
    // a change here does not touch pairs that already overlap.
    const unsigned int bits[2] = { unsigned(t1) * mTypeCount + t2, unsigned(t2) * mTypeCount + t1 };
    for (unsigned int bit : bits)
    {
        if (enable)
            mTypePairEnabled[bit >> 6] |= uint64_t(1) << (bit & 63);
        else
            mTypePairEnabled[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    }
}

unsigned int CKestrelCollisions::AllocateObject(unsigned char type, unsigned int data, void* ptr)
{
    if (type >= mTypeCount)
        throw "{D5328639-AF02-422b-AD04-42B0F0ADEB4C}";
    if (mObjectCount >= mCapacity)
        throw "{A763B482-6C39-4fea-9FFC-C07DCAB4CD76}";
    const unsigned int index = mObjectCount++;
    mObjectType[index] = type;
    mObjectData[index] = data;
    mObjectPtr[index] = ptr;
    return index;
}

bool CKestrelCollisions::TypePairEnabled(unsigned int a, unsigned int b) const
{
    const unsigned int bit = unsigned(mObjectType[a]) * mTypeCount + mObjectType[b];
    return (mTypePairEnabled[bit >> 6] >> (bit & 63)) & 1;
}

void CKestrelCollisions::PushPair(unsigned int a, unsigned int b, uint8_t& state)
{
    if (mFreePairs == nullptr)
    {
        PairBlock* block = new PairBlock;
        block->previous = mPairBlocks;
        mPairBlocks = block;
        for (unsigned int i = 0; i < kPairNodesPerBlock; i++)
        {
            block->nodes[i].next = mFreePairs;
            mFreePairs = &block->nodes[i];
        }
    }
    IntersectionNode* node = mFreePairs;
    mFreePairs = node->next;
    node->lower = a;
    node->higher = b;
    node->next = mPairs;
    mPairs = node;
    state |= kListedBit;
}

// Adjusts the counter of the pair whose edges have just swapped. Two minima or two maxima passing
// each other change nothing, as overlap depends only on each minimum lying below the other box's
// maximum. That makes two relations per axis and four in all.
void CKestrelCollisions::UpdateIntersectionTable(const RangeNode* moving, const RangeNode* other, bool add)
{
    if (moving->kind == other->kind)
        return;
    unsigned int a = moving->object;
    unsigned int b = other->object;
    if (a > b)
        std::swap(a, b);
    uint8_t& state = mPairTable[size_t(a) * mCapacity + b];
    if (!add)
    {
        state--;
        return;
    }
    state++;
    // The whole byte is compared: a listed pair going from 131 to 132, or an excluded one from 67
    // to 68, is not pushed. An object's own minimum and maximum can swap too, hence the a != b
    // test.
    if (state == 4 && a != b && TypePairEnabled(a, b))
        PushPair(a, b, state);
}

// Swaps the node with its successor by relinking both and their outer neighbours, then lets the
// pair counter follow. The successor must not be the tail, whose next is null.
void CKestrelCollisions::StepRangeRight(RangeNode* node, bool add)
{
    RangeNode* successor = node->next;
    RangeNode* before = node->previous;
    RangeNode* after = successor->next;
    before->next = successor;
    successor->previous = before;
    successor->next = node;
    node->previous = successor;
    node->next = after;
    after->previous = node;
    UpdateIntersectionTable(node, successor, add);
}

void CKestrelCollisions::StepRangeLeft(RangeNode* node, bool add)
{
    RangeNode* predecessor = node->previous;
    RangeNode* before = predecessor->previous;
    RangeNode* after = node->next;
    before->next = node;
    node->previous = before;
    node->next = predecessor;
    predecessor->previous = node;
    predecessor->next = after;
    after->previous = predecessor;
    UpdateIntersectionTable(node, predecessor, add);
}

void CKestrelCollisions::ShiftRangeRight(unsigned int index, unsigned int kind, bool add)
{
    RangeNode* node = &mRangeNodes[size_t(index) * 4 + kind];
    // Equal values do not swap, so boxes that come to touch exactly keep the count they had
    // before.
    while (node->value > node->next->value)
        StepRangeRight(node, add);
}

void CKestrelCollisions::ShiftRangeLeft(unsigned int index, unsigned int kind, bool add)
{
    RangeNode* node = &mRangeNodes[size_t(index) * 4 + kind];
    while (node->previous->value > node->value)
        StepRangeLeft(node, add);
}

void CKestrelCollisions::ShiftRangeRight(unsigned int index, unsigned int kind, double value, bool add)
{
    RangeNode& node = mRangeNodes[size_t(index) * 4 + kind];
    // The test also turns away NaN, which would break the sort order. For a disabled object only
    // the value is stored, since its nodes are not linked.
    if (!(value > node.value))
        return;
    node.value = value;
    if (IsObjectEnabled(index))
        ShiftRangeRight(index, kind, add);
}

void CKestrelCollisions::ShiftRangeLeft(unsigned int index, unsigned int kind, double value, bool add)
{
    RangeNode& node = mRangeNodes[size_t(index) * 4 + kind];
    if (!(value < node.value))
        return;
    node.value = value;
    if (IsObjectEnabled(index))
        ShiftRangeLeft(index, kind, add);
}

// Each edge moves in at most one of the two passes. Take x going from 0..10 to 20..30 past a
// neighbour at 12..15: raising the minimum first takes the x count through 1, 0, 1, while raising
// the maximum first would reach 2 and could list a false overlap.
void CKestrelCollisions::SetObjectBounds(unsigned int index, const CRect& box)
{
    // Shrink first, then grow, so no counter passes through 4 while the box moves.
    ShiftRangeRight(index, 0, box.min_x, false);
    ShiftRangeLeft(index, 1, box.max_x, false);
    ShiftRangeRight(index, 2, box.min_y, false);
    ShiftRangeLeft(index, 3, box.max_y, false);
    ShiftRangeLeft(index, 0, box.min_x, true);
    ShiftRangeRight(index, 1, box.max_x, true);
    ShiftRangeLeft(index, 2, box.min_y, true);
    ShiftRangeRight(index, 3, box.max_y, true);
}

void CKestrelCollisions::SetObjectBounds(unsigned int index, const CPoint& centre, double radius)
{
    CRect box;
    box.min_x = centre.x - radius;
    box.min_y = centre.y - radius;
    box.max_y = centre.y + radius;
    box.max_x = centre.x + radius;
    SetObjectBounds(index, box);
}

void CKestrelCollisions::SetObjectBounds(
    unsigned int index, const CPoint& from, const CPoint& to, double radius)
{
    CRect box;
    box.min_x = (from.x < to.x ? from.x : to.x) - radius;
    box.min_y = (from.y < to.y ? from.y : to.y) - radius;
    box.max_y = (from.y > to.y ? from.y : to.y) + radius;
    box.max_x = (from.x > to.x ? from.x : to.x) + radius;
    SetObjectBounds(index, box);
}

void CKestrelCollisions::InsertAfter(RangeNode* node, RangeNode* where)
{
    node->previous = where;
    node->next = where->next;
    where->next->previous = node;
    where->next = node;
}

void CKestrelCollisions::Unlink(RangeNode* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = nullptr;
    node->previous = nullptr;
}

void CKestrelCollisions::SetObjectEnabled(unsigned int index, bool enable)
{
    if (enable == IsObjectEnabled(index))
        return;
    RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
    if (enable)
    {
        // Minima start at the far right and maxima at the far left, so every relation that
        // holds is counted exactly once on the way in.
        InsertAfter(&nodes[0], mXTail.previous);
        ShiftRangeLeft(index, 0, true);
        InsertAfter(&nodes[1], &mXHead);
        ShiftRangeRight(index, 1, true);
        InsertAfter(&nodes[2], mYTail.previous);
        ShiftRangeLeft(index, 2, true);
        InsertAfter(&nodes[3], &mYHead);
        ShiftRangeRight(index, 3, true);
        mObjectEnabled[index >> 6] |= uint64_t(1) << (index & 63);
        return;
    }

    // Unlinking skips the counters, so the pair bytes are cleared wholesale below, exclusions
    // included. The nodes keep their values for a later enable.
    for (unsigned int kind = 0; kind < 4; kind++)
        Unlink(&nodes[kind]);
    mObjectEnabled[index >> 6] &= ~(uint64_t(1) << (index & 63));

    // Forget every pair of this object. The row is contiguous; the column is strided, so unless an
    // exclusion was ever set on a pair with a disabled member only the enabled objects can hold
    // anything there.
    const unsigned int rowEnd
        = mStrayPairBits ? mCapacity : (mObjectCount > index ? mObjectCount : index + 1);
    std::memset(&mPairTable[size_t(index) * mCapacity + index], 0, rowEnd - index);
    if (mStrayPairBits)
    {
        for (unsigned int i = 0; i < index; i++)
            mPairTable[size_t(i) * mCapacity + index] = 0;
    }
    else
    {
        // For index 70 this visits two words, and the mask (1 << 6) - 1 keeps only objects 64 to
        // 69 of the second.
        const unsigned int words = (index + 63) / 64;
        for (unsigned int w = 0; w < words; w++)
        {
            uint64_t bits = mObjectEnabled[w];
            if (w == index / 64)
                bits &= (uint64_t(1) << (index & 63)) - 1;
            while (bits != 0)
            {
                const unsigned int i = w * 64 + unsigned(__builtin_ctzll(bits));
                bits &= bits - 1;
                mPairTable[size_t(i) * mCapacity + index] = 0;
            }
        }
    }
    // Stale candidates must be gone before this object can overlap again, or a re-listed pair
    // would be handed out twice.
    IntersectionNode** link = &mPairs;
    while (*link != nullptr)
    {
        IntersectionNode* node = *link;
        if (node->lower == index || node->higher == index)
        {
            *link = node->next;
            node->next = mFreePairs;
            mFreePairs = node;
        }
        else
        {
            link = &node->next;
        }
    }
}

void CKestrelCollisions::EnableCollision(unsigned int a, unsigned int b, bool enable)
{
    if (a > b)
        std::swap(a, b);
    uint8_t& state = mPairTable[size_t(a) * mCapacity + b];
    if (!enable)
    {
        if (!(state & kExcludedBit))
        {
            state |= kExcludedBit;
            // The quick column clearing in SetObjectEnabled visits only enabled objects and could
            // miss this bit, so from now on it clears the full row and column.
            if (!IsObjectEnabled(a) || !IsObjectEnabled(b))
                mStrayPairBits = true;
        }
        return;
    }
    if (state & kExcludedBit)
    {
        state &= uint8_t(~kExcludedBit);
        // A pair excluded and allowed again before begin() ran is still listed and reads 132 here,
        // so only an unlisted overlap is pushed.
        if (state == 4 && a != b && TypePairEnabled(a, b))
            PushPair(a, b, state);
    }
}

CKestrelCollisions::iterator CKestrelCollisions::begin()
{
    IntersectionNode** link = &mPairs;
    while (*link != nullptr)
    {
        IntersectionNode* node = *link;
        uint8_t& state = mPairTable[size_t(node->lower) * mCapacity + node->higher];
        // Only a count of 4, listed and not excluded, is current. Others, say 131 after the boxes
        // parted, lose the listed bit so that a later overlap can list them afresh.
        if (state == kReported)
        {
            link = &node->next;
            continue;
        }
        *link = node->next;
        node->next = mFreePairs;
        mFreePairs = node;
        state &= uint8_t(~kListedBit);
    }
    return iterator(mPairs);
}

CRect CKestrelCollisions::GetObjectBounds(unsigned int index) const
{
    const RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
    CRect box;
    box.min_x = nodes[0].value;
    box.min_y = nodes[2].value;
    box.max_y = nodes[3].value;
    box.max_x = nodes[1].value;
    return box;
}

// Returns the raw byte with its flags, so a listed overlap reads 132 rather than 4.
unsigned char CKestrelCollisions::GetPairState(unsigned int a, unsigned int b) const
{
    return a < b ? mPairTable[size_t(a) * mCapacity + b] : mPairTable[size_t(b) * mCapacity + a];
}
