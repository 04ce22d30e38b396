#include "KestrelCollisions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace
{
const unsigned int kFirstPairRoom = 340;
// A pair's counter reaches this when all four axis relations hold: the boxes overlap.
const uint8_t kOverlapping = 4;
const uint8_t kExcludedBit = 64;
const uint8_t kListedBit = 128;
const uint8_t kReported = kOverlapping | kListedBit;

// Pairs are stored in 8 x 8 tiles of one cache line each, so the pairs of neighbouring objects share
// lines and pages. Only tiles on or above the diagonal are used, packed column by column: the tiles
// of the first n objects fill one block at the start, so a level touches only the pages it needs.
size_t PairTableSize(unsigned int capacity)
{
    const size_t tiles = (size_t(capacity) + 7) / 8;
    return tiles * (tiles + 1) / 2 * 64;
}

// Fresh anonymous pages are zero and cost nothing until touched, so a level does not pay for
// clearing (or even faulting in) the parts of its large tables that it never uses.
void* AllocateFreshPages(size_t size)
{
    void* memory = mmap(nullptr, size ? size : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return memory;
}

void FreePages(void* memory, size_t size)
{
    if (memory != nullptr)
        munmap(memory, size ? size : 1);
}

template <typename T> T* AllocateZeroed(size_t count)
{
    void* memory = std::calloc(count ? count : 1, sizeof(T));
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<T*>(memory);
}
} // namespace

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
    , mPairRow(nullptr)
    , mPairColumn(nullptr)
    , mPairs(nullptr)
    , mPairCount(0)
    , mPairRoom(0)
    , mStrayPairBits(false)
    , mUntouched(true)
    , mPairHighWater(0)
{
    try
    {
        mTypePairEnabled = AllocateZeroed<uint64_t>((size_t(typeCount) * typeCount + 63) / 64);
        mObjectEnabled = AllocateZeroed<uint64_t>((size_t(capacity) + 63) / 64);
        mObjectType = AllocateZeroed<uint8_t>(capacity);
        mObjectData = AllocateZeroed<uint32_t>(capacity);
        mObjectPtr = AllocateZeroed<void*>(capacity);
        // Nodes start zero; an object's nodes are given their identity when it is first enabled.
        mRangeNodes = static_cast<RangeNode*>(AllocateFreshPages(size_t(capacity) * 4 * sizeof(RangeNode)));
        mPairRow = AllocateZeroed<uint32_t>(capacity);
        mPairColumn = AllocateZeroed<uint32_t>(capacity);
        // Pair offsets are kept in 32 bits.
        if (PairTableSize(capacity) > (size_t(1) << 32))
            throw std::bad_alloc();
        mPairTable = static_cast<uint8_t*>(AllocateFreshPages(PairTableSize(capacity)));
    }
    catch (...)
    {
        std::free(mTypePairEnabled);
        std::free(mObjectEnabled);
        std::free(mObjectType);
        std::free(mObjectData);
        std::free(mObjectPtr);
        FreePages(mRangeNodes, size_t(capacity) * 4 * sizeof(RangeNode));
        std::free(mPairRow);
        std::free(mPairColumn);
        throw;
    }

    const double infinity = std::numeric_limits<double>::infinity();
    mXHead = { -infinity, &mXTail, nullptr, 0, 0 };
    mXTail = { infinity, nullptr, &mXHead, 0, 1 };
    mYHead = { -infinity, &mYTail, nullptr, 0, 2 };
    mYTail = { infinity, nullptr, &mYHead, 0, 3 };

    for (unsigned int i = 0; i < capacity; i++)
    {
        // Tile (row r, column c), r <= c, is number c (c + 1) / 2 + r.
        const size_t column = i >> 3;
        mPairRow[i] = uint32_t((column << 6) | ((i & 7) << 3));
        mPairColumn[i] = uint32_t(((column * (column + 1) / 2) << 6) | (i & 7));
    }
}

CKestrelCollisions::~CKestrelCollisions()
{
    std::free(mPairs);
    std::free(mTypePairEnabled);
    std::free(mObjectEnabled);
    std::free(mObjectType);
    std::free(mObjectData);
    std::free(mObjectPtr);
    FreePages(mRangeNodes, size_t(mCapacity) * 4 * sizeof(RangeNode));
    std::free(mPairRow);
    std::free(mPairColumn);
    FreePages(mPairTable, PairTableSize(mCapacity));
}

void CKestrelCollisions::EnableCollisionType(unsigned char t1, unsigned char t2, bool enable)
{
    if (t1 >= mTypeCount || t2 >= mTypeCount)
        throw "{75EEB779-6AB9-492b-BAE8-A3000ED70244}";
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
    if (mPairCount == mPairRoom)
    {
        // Room doubles, so steady stepping allocates nothing once the busiest moment has been seen.
        const size_t room = mPairRoom == 0 ? kFirstPairRoom : size_t(mPairRoom) * 2;
        if (room > std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
        void* memory = std::realloc(mPairs, room * sizeof(IntersectionNode));
        if (memory == nullptr)
            throw std::bad_alloc();
        mPairs = static_cast<IntersectionNode*>(memory);
        mPairRoom = uint32_t(room);
    }
    mPairs[mPairCount++] = { a, b, uint32_t(PairIndex(a, b)) };
    state |= kListedBit;
}

// Neighbours of one kind are as common as of the other, so the kind test is folded into the
// arithmetic (a step of 0) rather than branched on.
template <bool Add>
inline void CKestrelCollisions::UpdateIntersectionTable(const RangeNode* moving, const RangeNode* other)
{
    const unsigned int m = moving->object;
    const unsigned int o = other->object;
    const unsigned int a = m < o ? m : o;
    const unsigned int b = m < o ? o : m;
    const uint8_t step = moving->kind != other->kind;
    uint8_t& state = mPairTable[PairIndex(a, b)];
    if (!Add)
    {
        state = uint8_t(state - step);
        return;
    }
    const uint8_t next = uint8_t(state + step);
    state = next;
    if (next == kOverlapping && step != 0 && a != b && TypePairEnabled(a, b))
        PushPair(a, b, state);
}

void CKestrelCollisions::UpdateIntersectionTable(const RangeNode* moving, const RangeNode* other, bool add)
{
    if (add)
        UpdateIntersectionTable<true>(moving, other);
    else
        UpdateIntersectionTable<false>(moving, other);
}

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

// The pair bookkeeping of one walk, with the tables and the moving node's side read once; the kind
// test is arithmetic (a step of 0), and only a counter reaching 4 branches.
template <bool Add> struct CKestrelCollisions::WalkRecorder
{
    CKestrelCollisions& owner;
    uint8_t* const table;
    const uint32_t* const row;
    const uint32_t* const column;
    const unsigned int object;
    const uint8_t kind;

    WalkRecorder(CKestrelCollisions& collisions, const RangeNode* node)
        : owner(collisions)
        , table(collisions.mPairTable)
        , row(collisions.mPairRow)
        , column(collisions.mPairColumn)
        , object(node->object)
        , kind(node->kind)
    {
    }

    // The same as UpdateIntersectionTable<Add>(node, other).
    void Passed(const RangeNode* other) const
    {
        const unsigned int o = other->object;
        const unsigned int a = object < o ? object : o;
        const unsigned int b = object < o ? o : object;
        const uint8_t step = kind != other->kind;
        uint8_t& state = table[size_t(row[a]) + column[b]];
        if (!Add)
        {
            state = uint8_t(state - step);
            return;
        }
        const uint8_t next = uint8_t(state + step);
        state = next;
        if (__builtin_expect(next == kOverlapping, 0))
        {
            if (step != 0 && a != b && owner.TypePairEnabled(a, b))
                owner.PushPair(a, b, state);
        }
    }
};

// The walks step a node past its neighbours one at a time, as StepRangeRight and StepRangeLeft do,
// with the mode fixed at compile time. The node is taken out where it stands and linked in again
// where it stops, which leaves the same links as swapping it past each neighbour in turn.
template <bool Add> inline __attribute__((always_inline)) void CKestrelCollisions::WalkRight(RangeNode* node)
{
    RangeNode* successor = node->next;
    const double value = node->value;
    if (!(value > successor->value))
        return;
    const WalkRecorder<Add> recorder(*this, node);
    RangeNode* before = node->previous;
    before->next = successor;
    successor->previous = before;
    do
    {
        recorder.Passed(successor);
        before = successor;
        successor = successor->next;
    } while (value > successor->value);
    before->next = node;
    node->previous = before;
    node->next = successor;
    successor->previous = node;
}

template <bool Add> inline __attribute__((always_inline)) void CKestrelCollisions::WalkLeft(RangeNode* node)
{
    RangeNode* predecessor = node->previous;
    const double value = node->value;
    if (!(predecessor->value > value))
        return;
    const WalkRecorder<Add> recorder(*this, node);
    RangeNode* after = node->next;
    after->previous = predecessor;
    predecessor->next = after;
    do
    {
        recorder.Passed(predecessor);
        after = predecessor;
        predecessor = predecessor->previous;
    } while (predecessor->value > value);
    predecessor->next = node;
    node->previous = predecessor;
    node->next = after;
    after->previous = node;
}

void CKestrelCollisions::ShiftRangeRight(unsigned int index, unsigned int kind, bool add)
{
    RangeNode* node = &mRangeNodes[size_t(index) * 4 + kind];
    if (add)
        WalkRight<true>(node);
    else
        WalkRight<false>(node);
}

void CKestrelCollisions::ShiftRangeLeft(unsigned int index, unsigned int kind, bool add)
{
    RangeNode* node = &mRangeNodes[size_t(index) * 4 + kind];
    if (add)
        WalkLeft<true>(node);
    else
        WalkLeft<false>(node);
}

void CKestrelCollisions::ShiftRangeRight(unsigned int index, unsigned int kind, double value, bool add)
{
    RangeNode& node = mRangeNodes[size_t(index) * 4 + kind];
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

void CKestrelCollisions::MoveBounds(unsigned int index, const CRect& box)
{
    RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
    if (!IsObjectEnabled(index))
    {
        // Out of the lists each endpoint simply takes its new value.
        const double values[4] = { box.min_x, box.max_x, box.min_y, box.max_y };
        for (unsigned int kind = 0; kind < 4; kind++)
            if (values[kind] > nodes[kind].value || values[kind] < nodes[kind].value)
                nodes[kind].value = values[kind];
        return;
    }
    // Shrink first, then grow, so no counter passes through 4 while the box moves: the minima move
    // right and the maxima left without adding, then the other way round adding. An endpoint that
    // does not move that way keeps its value, and a walk from a sorted place takes no step, so each
    // move is done without asking first which way the endpoint goes.
    nodes[0].value = box.min_x > nodes[0].value ? box.min_x : nodes[0].value;
    WalkRight<false>(&nodes[0]);
    nodes[1].value = box.max_x < nodes[1].value ? box.max_x : nodes[1].value;
    WalkLeft<false>(&nodes[1]);
    nodes[2].value = box.min_y > nodes[2].value ? box.min_y : nodes[2].value;
    WalkRight<false>(&nodes[2]);
    nodes[3].value = box.max_y < nodes[3].value ? box.max_y : nodes[3].value;
    WalkLeft<false>(&nodes[3]);
    nodes[0].value = box.min_x < nodes[0].value ? box.min_x : nodes[0].value;
    WalkLeft<true>(&nodes[0]);
    nodes[1].value = box.max_x > nodes[1].value ? box.max_x : nodes[1].value;
    WalkRight<true>(&nodes[1]);
    nodes[2].value = box.min_y < nodes[2].value ? box.min_y : nodes[2].value;
    WalkLeft<true>(&nodes[2]);
    nodes[3].value = box.max_y > nodes[3].value ? box.max_y : nodes[3].value;
    WalkRight<true>(&nodes[3]);
}

void CKestrelCollisions::NameNodes(unsigned int index)
{
    // Only named objects take part in pairs.
    if (index >= mPairHighWater)
        mPairHighWater = index + 1;
    RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
    for (unsigned int kind = 0; kind < 4; kind++)
    {
        nodes[kind].object = index;
        nodes[kind].kind = uint8_t(kind);
    }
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
        mUntouched = false;
        NameNodes(index);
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

    for (unsigned int kind = 0; kind < 4; kind++)
        Unlink(&nodes[kind]);
    mObjectEnabled[index >> 6] &= ~(uint64_t(1) << (index & 63));

    // Forget every pair of this object. The row is contiguous; the column is strided, so unless an
    // exclusion was ever set on a pair with a disabled member only the enabled objects can hold
    // anything there.
    const unsigned int rowEnd
        = mStrayPairBits ? mCapacity : (mObjectCount > index ? mObjectCount : index + 1);
    for (unsigned int tile = index >> 3; tile <= (rowEnd - 1) >> 3; tile++)
        std::memset(&mPairTable[PairIndex(index, tile << 3)], 0, 8); // lower slots of a row are never used
    if (mStrayPairBits)
    {
        for (unsigned int i = 0; i < index; i++)
            mPairTable[PairIndex(i, index)] = 0;
    }
    else
    {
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
                mPairTable[PairIndex(i, index)] = 0;
            }
        }
    }
    // Stale candidates must be gone before this object can overlap again, or a re-listed pair
    // would be handed out twice.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < mPairCount; k++)
    {
        const IntersectionNode pair = mPairs[k];
        if (pair.lower != index && pair.higher != index)
            mPairs[kept++] = pair;
    }
    mPairCount = kept;
}

void CKestrelCollisions::EnableCollision(unsigned int a, unsigned int b, bool enable)
{
    mUntouched = false;
    if (a > b)
        std::swap(a, b);
    if (b >= mPairHighWater)
        mPairHighWater = b + 1;
    uint8_t& state = mPairTable[PairIndex(a, b)];
    if (!enable)
    {
        if (!(state & kExcludedBit))
        {
            state |= kExcludedBit;
            if (!IsObjectEnabled(a) || !IsObjectEnabled(b))
                mStrayPairBits = true;
        }
        return;
    }
    if (state & kExcludedBit)
    {
        state &= uint8_t(~kExcludedBit);
        if (state == kOverlapping && a != b && TypePairEnabled(a, b))
            PushPair(a, b, state);
    }
}

CKestrelCollisions::iterator CKestrelCollisions::begin()
{
    // Nothing moves until the first stale pair; from there the survivors close up in order.
    uint32_t k = 0;
    while (k < mPairCount && mPairTable[mPairs[k].entry] == kReported)
        k++;
    uint32_t kept = k;
    for (; k < mPairCount; k++)
    {
        const IntersectionNode pair = mPairs[k];
        uint8_t& state = mPairTable[pair.entry];
        if (state == kReported)
            mPairs[kept++] = pair;
        else
            state &= uint8_t(~kListedBit);
    }
    mPairCount = kept;
    return iterator(mPairs + mPairCount);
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

unsigned char CKestrelCollisions::GetPairState(unsigned int a, unsigned int b) const
{
    return a < b ? mPairTable[PairIndex(a, b)] : mPairTable[PairIndex(b, a)];
}

void CKestrelCollisions::EnableObjects(const unsigned int* indices, const CRect* boxes, unsigned int count)
{
    if (EnableObjectsAtOnce(indices, boxes, count))
        return;
    for (unsigned int k = 0; k < count; k++)
    {
        SetObjectEnabled(indices[k], true);
        SetObjectBounds(indices[k], boxes[k]);
    }
}

// Building a whole level one object at a time walks every new endpoint across half the list, which
// is quadratic in swaps. On a fresh broadphase the outcome of that sequence can be computed directly:
// - the lists end sorted by value; equal values are always of one kind and one sign, and an endpoint
//   that arrived from the right (negative value) stops behind its equals, one from the left in front;
// - every counter ends at its true relation count (2 on the diagonal);
// - a pair is pushed at most once while its later object comes in: on insertion when the earlier box
//   holds the origin strictly, otherwise at the last growing move that makes one of its relations
//   hold, in the order that move walks the list.
// Where a condition of this reasoning fails (an endpoint at 0, equal endpoints of different kinds, an
// improper box, a used broadphase) the caller falls back to the plain sequence.
bool CKestrelCollisions::EnableObjectsAtOnce(
    const unsigned int* indices, const CRect* boxes, unsigned int count)
{
    if (!mUntouched || mPairCount != 0 || count == 0)
        return false;
    std::vector<unsigned int> order(mCapacity, ~0u);
    for (unsigned int k = 0; k < count; k++)
    {
        const unsigned int index = indices[k];
        const CRect& box = boxes[k];
        const RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
        if (index >= mObjectCount || order[index] != ~0u || IsObjectEnabled(index))
            return false;
        if (nodes[0].value != 0 || nodes[1].value != 0 || nodes[2].value != 0 || nodes[3].value != 0)
            return false;
        if (!(box.min_x < box.max_x) || !(box.min_y < box.max_y))
            return false;
        if (box.min_x == 0 || box.max_x == 0 || box.min_y == 0 || box.max_y == 0)
            return false;
        order[index] = k;
    }

    struct Endpoint
    {
        double value;
        unsigned int position; // in the enabling order
        unsigned int node;
    };
    std::vector<Endpoint> axes[2];
    for (unsigned int dimension = 0; dimension < 2; dimension++)
    {
        std::vector<Endpoint>& axis = axes[dimension];
        axis.resize(size_t(count) * 2);
        for (unsigned int k = 0; k < count; k++)
        {
            const CRect& box = boxes[k];
            const double low = dimension == 0 ? box.min_x : box.min_y;
            const double high = dimension == 0 ? box.max_x : box.max_y;
            axis[size_t(k) * 2] = { low, k, indices[k] * 4 + dimension * 2 };
            axis[size_t(k) * 2 + 1] = { high, k, indices[k] * 4 + dimension * 2 + 1 };
        }
        std::sort(axis.begin(), axis.end(),
            [](const Endpoint& a, const Endpoint& b)
            {
                if (a.value != b.value)
                    return a.value < b.value;
                return a.value < 0 ? a.position < b.position : a.position > b.position;
            });
        for (size_t e = 1; e < axis.size(); e++)
            if (axis[e].value == axis[e - 1].value && (axis[e].node & 1) != (axis[e - 1].node & 1))
                return false;
    }
    for (unsigned int k = 0; k < count; k++)
        NameNodes(indices[k]);
    for (unsigned int dimension = 0; dimension < 2; dimension++)
    {
        RangeNode* previous = dimension == 0 ? &mXHead : &mYHead;
        for (const Endpoint& endpoint : axes[dimension])
        {
            RangeNode* node = &mRangeNodes[endpoint.node];
            node->value = endpoint.value;
            node->previous = previous;
            previous->next = node;
            previous = node;
        }
        RangeNode* tail = dimension == 0 ? &mXTail : &mYTail;
        previous->next = tail;
        tail->previous = previous;
    }

    // Counters. Every pair of the new objects holds at least one relation on each axis, so starts at
    // 2; each axis on which the two open intervals overlap adds one. The diagonal stays at 2.
    unsigned int highest = 0;
    for (unsigned int k = 0; k < count; k++)
        highest = std::max(highest, indices[k]);
    const unsigned int columns = (highest >> 3) + 1;
    // Per tile column, the byte pattern of a row: 2 for every new object of that column.
    std::vector<uint64_t> pattern(columns, 0);
    for (unsigned int k = 0; k < count; k++)
        pattern[indices[k] >> 3] |= uint64_t(2) << ((indices[k] & 7) * 8);
    for (unsigned int k = 0; k < count; k++)
    {
        const unsigned int a = indices[k];
        // In a's own tile only the slots from a on belong to its row.
        uint64_t bytes = pattern[a >> 3] & (~uint64_t(0) << ((a & 7) * 8));
        std::memcpy(&mPairTable[PairIndex(a, a & ~7u)], &bytes, 8);
        for (unsigned int column = (a >> 3) + 1; column < columns; column++)
            std::memcpy(&mPairTable[PairIndex(a, column << 3)], &pattern[column], 8);
    }
    // Sort and sweep each axis: when a minimum is reached, every box whose minimum came before and
    // whose maximum has not yet come overlaps it. The endpoint lists above are in that order already,
    // except that at equal values a maximum must come first (touching intervals do not overlap);
    // equal values of different kinds were ruled out there.
    std::vector<std::pair<unsigned int, unsigned int>> overlapX; // enabling positions
    overlapX.reserve(size_t(count) * 16);
    std::vector<unsigned int> active;
    std::vector<unsigned int> activeAt(count, 0);
    for (unsigned int dimension = 0; dimension < 2; dimension++)
    {
        active.clear();
        for (const Endpoint& endpoint : axes[dimension])
        {
            const unsigned int k = endpoint.position;
            if (endpoint.node & 1)
            {
                // Remove k from the active set: swap in the last one.
                const unsigned int at = activeAt[k];
                active[at] = active.back();
                activeAt[active[at]] = at;
                active.pop_back();
                continue;
            }
            const unsigned int b = indices[k];
            for (unsigned int other : active)
            {
                const unsigned int a = indices[other];
                mPairTable[a < b ? PairIndex(a, b) : PairIndex(b, a)] += 1;
                if (dimension == 0)
                    overlapX.push_back({ other, k });
            }
            activeAt[k] = unsigned(active.size());
            active.push_back(k);
        }
    }

    // The pushes each later object makes: a pair whose boxes overlap, and every pair whose earlier
    // box holds the origin strictly (the later box passes over it on insertion).
    struct Push
    {
        unsigned int later; // enabling position of the object whose arrival pushes the pair
        unsigned int stage; // 0 on insertion, 5..8 the growing move
        double key; // walk order within the stage
        unsigned int earlier; // enabling position of the other object, for ties
        unsigned int a, b; // object indices, a < b
    };
    auto holdsOrigin
        = [](const CRect& box) { return box.max_x > 0 && box.min_x < 0 && box.max_y > 0 && box.min_y < 0; };
    std::vector<Push> pushes;
    pushes.reserve(size_t(count) * 4);
    auto push = [&](unsigned int earlier, unsigned int later)
    {
        const unsigned int a = std::min(indices[earlier], indices[later]);
        const unsigned int b = std::max(indices[earlier], indices[later]);
        if (!TypePairEnabled(a, b))
            return;
        const CRect& old = boxes[earlier];
        const bool r1 = old.max_x > 0;
        const bool r2 = old.min_x < 0;
        const bool r3 = old.max_y > 0;
        const bool r4 = old.min_y < 0;
        Push p;
        p.later = later;
        p.earlier = earlier;
        p.a = a;
        p.b = b;
        if (r1 && r2 && r3 && r4)
        {
            p.stage = 0;
            p.key = old.min_y;
        }
        else if (!r4)
        {
            p.stage = 8;
            p.key = old.min_y;
        }
        else if (!r3)
        {
            p.stage = 7;
            p.key = -old.max_y;
        }
        else if (!r2)
        {
            p.stage = 6;
            p.key = old.min_x;
        }
        else
        {
            p.stage = 5;
            p.key = -old.max_x;
        }
        pushes.push_back(p);
    };
    for (const std::pair<unsigned int, unsigned int>& pair : overlapX)
    {
        const unsigned int earlier = std::min(pair.first, pair.second);
        const unsigned int later = std::max(pair.first, pair.second);
        const CRect& x = boxes[earlier];
        const CRect& y = boxes[later];
        if (x.min_y < y.max_y && y.min_y < x.max_y && !holdsOrigin(x))
            push(earlier, later);
    }
    for (unsigned int earlier = 0; earlier < count; earlier++)
        if (holdsOrigin(boxes[earlier]))
            for (unsigned int later = earlier + 1; later < count; later++)
                push(earlier, later);
    std::sort(pushes.begin(), pushes.end(),
        [](const Push& x, const Push& y)
        {
            if (x.later != y.later)
                return x.later < y.later;
            if (x.stage != y.stage)
                return x.stage < y.stage;
            if (x.key != y.key)
                return x.key < y.key;
            // On insertion equal values are passed in list order (all negative: enabling order); in the
            // growing moves always from the most recently enabled back.
            return x.stage == 0 ? x.earlier < y.earlier : x.earlier > y.earlier;
        });
    for (const Push& push : pushes)
        PushPair(push.a, push.b, mPairTable[PairIndex(push.a, push.b)]);

    for (unsigned int k = 0; k < count; k++)
        mObjectEnabled[indices[k] >> 6] |= uint64_t(1) << (indices[k] & 63);
    mUntouched = false;
    return true;
}

void CKestrelCollisions::CopyFrom(const CKestrelCollisions& other)
{
    if (&other == this)
        return;
    if (other.mTypeCount != mTypeCount || other.mCapacity != mCapacity)
        throw "{5B0E2C71-9D4A-4f3e-8C61-2A7F0D93B4E8}";

    if (other.mPairCount > mPairRoom)
    {
        void* memory = std::realloc(mPairs, size_t(other.mPairRoom) * sizeof(IntersectionNode));
        if (memory == nullptr)
            throw std::bad_alloc();
        mPairs = static_cast<IntersectionNode*>(memory);
        mPairRoom = other.mPairRoom;
    }
    if (other.mPairCount != 0)
        std::memcpy(mPairs, other.mPairs, size_t(other.mPairCount) * sizeof(IntersectionNode));
    mPairCount = other.mPairCount;

    std::memcpy(mTypePairEnabled, other.mTypePairEnabled, (size_t(mTypeCount) * mTypeCount + 63) / 64 * 8);
    std::memcpy(mObjectEnabled, other.mObjectEnabled, (size_t(mCapacity) + 63) / 64 * 8);
    std::memcpy(mObjectType, other.mObjectType, mCapacity);
    std::memcpy(mObjectData, other.mObjectData, size_t(mCapacity) * sizeof(uint32_t));
    std::memcpy(mObjectPtr, other.mObjectPtr, size_t(mCapacity) * sizeof(void*));

    // The lists link nodes by address: each link is taken over at the same place in this copy.
    const RangeNode* const base = other.mRangeNodes;
    const RangeNode* const end = base + size_t(mCapacity) * 4;
    auto link = [&](const RangeNode* node) -> RangeNode*
    {
        if (node >= base && node < end)
            return mRangeNodes + (node - base);
        if (node == &other.mXHead)
            return &mXHead;
        if (node == &other.mXTail)
            return &mXTail;
        if (node == &other.mYHead)
            return &mYHead;
        if (node == &other.mYTail)
            return &mYTail;
        return nullptr;
    };
    auto copyNode = [&](RangeNode& to, const RangeNode& from)
    {
        to.value = from.value;
        to.next = link(from.next);
        to.previous = link(from.previous);
        to.object = from.object;
        to.kind = from.kind;
    };
    // Nodes past both object counts were never touched in either and are still zero.
    const size_t nodes = size_t(mObjectCount > other.mObjectCount ? mObjectCount : other.mObjectCount) * 4;
    for (size_t k = 0; k < nodes; k++)
        copyNode(mRangeNodes[k], base[k]);
    copyNode(mXHead, other.mXHead);
    copyNode(mXTail, other.mXTail);
    copyNode(mYHead, other.mYHead);
    copyNode(mYTail, other.mYTail);

    // Past the higher of the two marks both tables are zero; below it this one takes the other's bytes.
    const uint32_t mark = mPairHighWater > other.mPairHighWater ? mPairHighWater : other.mPairHighWater;
    std::memcpy(mPairTable, other.mPairTable, PairTableSize(mark));

    mObjectCount = other.mObjectCount;
    mStrayPairBits = other.mStrayPairBits;
    mUntouched = other.mUntouched;
    mPairHighWater = other.mPairHighWater;
}
