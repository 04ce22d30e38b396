/*
 * Runs the counting functions and the reference-counted base from ui/Thread.h on two threads at
 * once, first on a bare int and then on a shared object, and checks that no count is lost.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ui/Thread.h"

namespace
{
class CCounted : public CRefCountedObject
{
public:
    explicit CCounted(int& deaths)
        : mDeaths(deaths)
    {
    }
    // Reported to an int the test owns, as the object itself cannot be asked once it is deleted.
    ~CCounted() override { ++mDeaths; }

private:
    int& mDeaths;
};

TEST(Thread, AtomicCountsFromTwoThreadsLoseNothing)
{
    int value = 0;
    const int rounds = 200000;
    auto up = [&]
    {
        for (int i = 0; i < rounds; ++i)
            AtomicIncrement(value);
    };
    std::thread a(up), b(up);
    a.join();
    b.join();
    EXPECT_EQ(2 * rounds, value);

    auto down = [&]
    {
        for (int i = 0; i < rounds; ++i)
            AtomicDecrement(value);
    };
    std::thread c(down), d(down);
    c.join();
    d.join();
    EXPECT_EQ(0, value);
    // Both return the new value: 0 becomes 1, then 1 becomes 0.
    EXPECT_EQ(1, AtomicIncrement(value));
    EXPECT_EQ(0, AtomicDecrement(value));
}

TEST(Thread, SharedObjectDiesWithItsLastReference)
{
    int deaths = 0;
    CCounted* object = new CCounted(deaths);
    EXPECT_EQ(1, object->mRefCount);

    const int rounds = 100000;
    auto churn = [&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            object->AddRef();
            object->RemoveRef();
        }
    };
    object->AddRef(); // the second thread's reference
    std::thread a(churn),
        b(
            [&]
            {
                churn();
                // churn pairs its calls, so this release is what brings the count from 2 down to
                // 1.
                object->RemoveRef();
            });
    a.join();
    b.join();
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(1, object->mRefCount);
    object->RemoveRef();
    EXPECT_EQ(1, deaths);
}
} // namespace
