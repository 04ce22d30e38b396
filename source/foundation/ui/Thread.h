// Reference counting shared between the main thread and the audio thread.
#pragma once

#include <cstdint>

#include <wx/thread.h>

// The one process-wide lock under which reference counts change; never take gSoundEngineLock inside it.
extern wxCriticalSection gAtomicIncrementLock;

// Adds one to value under gAtomicIncrementLock and returns the new value.
int AtomicIncrement(int& value);
// Takes one from value under gAtomicIncrementLock and returns the new value.
int AtomicDecrement(int& value);

// Base of objects shared by reference count; the creator holds the first reference.
class CRefCountedObject
{
public:
    // Starts with one reference, the creator's.
    CRefCountedObject()
        : mRefCount(1)
    {
    }
    // Frees what the derived object owns.
    virtual ~CRefCountedObject() { }

    // Takes another reference.
    void AddRef();
    // Drops a reference; the object deletes itself when the last one goes.
    void RemoveRef();

    int32_t mRefCount; // references held; changed only under gAtomicIncrementLock

private:
    CRefCountedObject(const CRefCountedObject&) = delete;
    CRefCountedObject& operator=(const CRefCountedObject&) = delete;
};
