// Incremental sweep-and-prune broadphase: which pairs of boxes overlap right now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "ui/Geometry.h"

class CKestrelCollisions
{
public:
    // One endpoint of an object's box in the sorted list of its axis.
    struct RangeNode
    {
        double value;
        RangeNode* next;
        RangeNode* previous;
        uint32_t object;
        uint8_t kind; // 0 minimum x, 1 maximum x, 2 minimum y, 3 maximum y
    };

    // One candidate pair on the list handed out by begin().
    struct IntersectionNode
    {
        uint32_t lower;
        uint32_t higher;
        uint32_t entry; // of the pair in the pair table
    };

    // Walks the candidate list; yields (lower object index, higher object index), newest first.
    // The list is kept oldest first in one array, so the walk runs from its end to its start.
    class iterator
    {
    public:
        explicit iterator(const IntersectionNode* past = nullptr)
            : mPast(past)
        {
        }
        // The pair at this position, lower index first.
        std::pair<unsigned int, unsigned int> operator*() const
        {
            return { mPast[-1].lower, mPast[-1].higher };
        }
        // Moves to the next (older) pair.
        iterator& operator++()
        {
            --mPast;
            return *this;
        }
        // Moves to the next pair and returns the position before the move.
        iterator operator++(int)
        {
            iterator old = *this;
            --mPast;
            return old;
        }
        // True while the two positions differ.
        bool operator!=(const iterator& other) const { return mPast != other.mPast; }
        // True when both positions are the same.
        bool operator==(const iterator& other) const { return mPast == other.mPast; }

    private:
        const IntersectionNode* mPast; // just past the pair this position names
    };

    // Allocates every table at full size for `capacity` objects of `typeCount` types; no objects yet.
    CKestrelCollisions(unsigned char typeCount, unsigned int capacity);
    // Frees the pair-node blocks and all tables.
    ~CKestrelCollisions();

    CKestrelCollisions(const CKestrelCollisions&) = delete;
    CKestrelCollisions& operator=(const CKestrelCollisions&) = delete;

    // Makes this broadphase an exact copy of `other` (same type count and capacity, else throws its
    // site's GUID string): objects, boxes, list orders, pair states and candidates, so that both report
    // the same pairs in the same order from now on. User pointers are copied as they are; point them at
    // the copy's own records with SetObjectPtr. Memory already held is reused.
    void CopyFrom(const CKestrelCollisions& other);

    // Allows or forbids reporting pairs of types t1 and t2 (symmetric); affects pairs that overlap later.
    void EnableCollisionType(unsigned char t1, unsigned char t2, bool enable);
    // Adds a disabled object with a zero box; returns its index (allocation order).
    unsigned int AllocateObject(unsigned char type, unsigned int data, void* ptr);
    // The type given at allocation.
    unsigned char GetObjectType(unsigned int index) const { return mObjectType[index]; }
    // The user integer given at allocation.
    unsigned int GetObjectData(unsigned int index) const { return mObjectData[index]; }
    // The user pointer given at allocation.
    void* GetObjectPtr(unsigned int index) const { return mObjectPtr[index]; }
    // Replaces the user pointer of an allocated object (a copy's objects name the copy's records).
    void SetObjectPtr(unsigned int index, void* ptr) { mObjectPtr[index] = ptr; }
    // Sets the object's box, enabled or not.
    void SetObjectBounds(unsigned int index, const CRect& box)
    {
        // Most boxes of a level do not move from one step to the next.
        const RangeNode* nodes = &mRangeNodes[size_t(index) * 4];
        if (nodes[0].value != box.min_x || nodes[1].value != box.max_x || nodes[2].value != box.min_y
            || nodes[3].value != box.max_y)
            MoveBounds(index, box);
    }
    // Sets the box to the square of half-size `radius` around `centre`.
    void SetObjectBounds(unsigned int index, const CPoint& centre, double radius)
    {
        CRect box;
        box.min_x = centre.x - radius;
        box.min_y = centre.y - radius;
        box.max_y = centre.y + radius;
        box.max_x = centre.x + radius;
        SetObjectBounds(index, box);
    }
    // Sets the box to the one swept by a circle of `radius` moving from `from` to `to`.
    void SetObjectBounds(unsigned int index, const CPoint& from, const CPoint& to, double radius)
    {
        CRect box;
        box.min_x = (from.x < to.x ? from.x : to.x) - radius;
        box.min_y = (from.y < to.y ? from.y : to.y) - radius;
        box.max_y = (from.y > to.y ? from.y : to.y) + radius;
        box.max_x = (from.x > to.x ? from.x : to.x) + radius;
        SetObjectBounds(index, box);
    }
    // Puts the object's endpoints into the lists or takes them out; no effect if already so.
    void SetObjectEnabled(unsigned int index, bool enable);
    // True while the object's endpoints are in the lists.
    bool IsObjectEnabled(unsigned int index) const
    {
        return (mObjectEnabled[index >> 6] >> (index & 63)) & 1;
    }
    // Enables the objects in list order, each as if enabled with its box still at zero and then moved to
    // boxes[k]; the result is the same as doing exactly that, only faster on a fresh broadphase.
    void EnableObjects(const unsigned int* indices, const CRect* boxes, unsigned int count);
    // Excludes the pair from being reported (false) or includes it again (true); order of a, b irrelevant.
    void EnableCollision(unsigned int a, unsigned int b, bool enable);
    // Drops stale candidates and returns the first overlapping pair, newest first.
    iterator begin();
    // The position after the last candidate.
    iterator end() const { return iterator(mPairs); }

    // Number of objects allocated so far.
    unsigned int GetObjectCount() const { return mObjectCount; }
    // The number of object types and of objects it was made for.
    unsigned char GetTypeCount() const { return mTypeCount; }
    unsigned int GetCapacity() const { return mCapacity; }
    // The object's current box (as last set).
    CRect GetObjectBounds(unsigned int index) const;
    // Raw state byte of a pair: counter in bits 0-5, excluded 64, listed 128.
    unsigned char GetPairState(unsigned int a, unsigned int b) const;

private:
    bool TypePairEnabled(unsigned int a, unsigned int b) const;
    void PushPair(unsigned int a, unsigned int b, uint8_t& state);
    template <bool Add> void UpdateIntersectionTable(const RangeNode* moving, const RangeNode* other);
    void UpdateIntersectionTable(const RangeNode* moving, const RangeNode* other, bool add);
    template <bool Add> struct WalkRecorder;
    template <bool Add> void WalkRight(RangeNode* node);
    template <bool Add> void WalkLeft(RangeNode* node);
    void StepRangeRight(RangeNode* node, bool add);
    void StepRangeLeft(RangeNode* node, bool add);
    void ShiftRangeRight(unsigned int index, unsigned int kind, bool add);
    void ShiftRangeLeft(unsigned int index, unsigned int kind, bool add);
    void ShiftRangeRight(unsigned int index, unsigned int kind, double value, bool add);
    void ShiftRangeLeft(unsigned int index, unsigned int kind, double value, bool add);
    // Entry of pair (a, b), a < b: the row part of a plus the column part of b (8 x 8 tiles).
    size_t PairIndex(unsigned int a, unsigned int b) const { return size_t(mPairRow[a]) + mPairColumn[b]; }
    void MoveBounds(unsigned int index, const CRect& box);
    // Gives the object's four nodes their object index and kind (done on enabling, so the nodes of
    // objects never enabled are never touched).
    void NameNodes(unsigned int index);
    void InsertAfter(RangeNode* node, RangeNode* where);
    bool EnableObjectsAtOnce(const unsigned int* indices, const CRect* boxes, unsigned int count);
    void Unlink(RangeNode* node);

    uint8_t mTypeCount;
    uint32_t mCapacity;
    uint32_t mObjectCount;
    uint64_t* mTypePairEnabled;
    RangeNode mXHead;
    RangeNode mXTail;
    RangeNode mYHead;
    RangeNode mYTail;
    uint64_t* mObjectEnabled;
    uint8_t* mObjectType;
    uint32_t* mObjectData;
    void** mObjectPtr;
    RangeNode* mRangeNodes;
    uint8_t* mPairTable;
    // Per object: its offset in the pair table as the lower (row) and as the higher (column) index.
    uint32_t* mPairRow;
    uint32_t* mPairColumn;
    // Candidate pairs, oldest first; mPairCount in use out of room for mPairRoom.
    IntersectionNode* mPairs;
    uint32_t mPairCount;
    uint32_t mPairRoom;
    // Set once an exclusion bit was written for a pair with a disabled member; until then a disable
    // only needs to clear the pairs of enabled objects.
    bool mStrayPairBits;
    // Nothing was enabled or excluded yet: every pair byte is still zero and the lists are empty.
    bool mUntouched;
    // Every pair byte ever written is of two objects below this index, so a copy need only take the
    // part of the pair table that holds their pairs.
    uint32_t mPairHighWater;
};
