// How many threads a pair scan takes: the CPUs the process may use, and the
// environment's limit.
#include "terms/rowparts.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

TEST(RowPartsThreads, LimitSettingReadsOnlyPositiveWholeNumbers)
{
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"0", 0}, {"-3", 0}, {"two", 0}, {"4x", 0},
        {"1", 1}, {"4", 4}, {"99999999999999999999", 0}, {"100000", 1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowparts::thread_limit_from(c.text), c.limit) << (c.text ? c.text : "(none)");
}

TEST(RowPartsThreads, QuotaInWholeCpusRoundedUp)
{
    const struct {
        const char* quota;
        const char* period;
        int cpus;
    } cases[] = {
        {"max", "100000", 0}, {"-1", "100000", 0}, {"", "", 0}, {"400000", "100000", 4},
        {"150000", "100000", 2}, {"50000", "100000", 1}, {"400000", "0", 0}, {"4e5x", "100000", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowparts::quota_cpus(c.quota, c.period), c.cpus) << c.quota << " " << c.period;
}

// Runs f on a thread of its own confined to the first CPU of this process's
// mask, so that the test's own affinity stays as it was.
template <class F>
void on_one_cpu(F f)
{
    std::thread t([&] {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
        int first = 0;
        while (!CPU_ISSET(first, &mine))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        f();
    });
    t.join();
}

TEST(RowPartsThreads, FollowTheAffinityMaskAndTheSetting)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof(mine), &mine), 0);
    const int cpus = CPU_COUNT(&mine);
    const int usable = rowparts::usable_threads();
    EXPECT_GE(usable, 1);
    EXPECT_LE(usable, cpus);

    on_one_cpu([] { EXPECT_EQ(rowparts::usable_threads(), 1); });

    // A scan with the default count on one CPU runs on the calling thread.
    on_one_cpu([] {
        std::set<std::thread::id> ids;
        std::atomic<int> done{0};
        const std::thread::id self = std::this_thread::get_id();
        bool others = false;
        rowparts::run(16, 0, [&](int) {
            others = others || std::this_thread::get_id() != self;
            ++done;
        });
        EXPECT_EQ(done.load(), 16);
        EXPECT_FALSE(others);
    });

    const char* old = std::getenv("ZINTARY_THREADS");
    const std::string saved = old ? old : "";
    setenv("ZINTARY_THREADS", "1", 1);
    EXPECT_EQ(rowparts::usable_threads(), 1);
    setenv("ZINTARY_THREADS", "100000", 1);
    EXPECT_EQ(rowparts::usable_threads(), usable);
    if (old)
        setenv("ZINTARY_THREADS", saved.c_str(), 1);
    else
        unsetenv("ZINTARY_THREADS");
}

}  // namespace
