/*
 * Changes reference counts under one global lock, so simultaneous AddRef and RemoveRef calls
 * cannot lose an update.
 */
#include "ui/Thread.h"

wxCriticalSection gAtomicIncrementLock;

int AtomicIncrement(int& value)
{
    wxCriticalSectionLocker lock(gAtomicIncrementLock);
    return ++value;
}

int AtomicDecrement(int& value)
{
    wxCriticalSectionLocker lock(gAtomicIncrementLock);
    return --value;
}

void CRefCountedObject::AddRef()
{
    AtomicIncrement(mRefCount);
}

void CRefCountedObject::RemoveRef()
{
    // The lock is already released here, so the destructor runs outside it.
    if (AtomicDecrement(mRefCount) == 0)
        delete this;
}
