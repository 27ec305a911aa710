/*
 * Checks the ids that Snowflake hands out by splitting them back into their bit fields and
 * comparing each field with a clock the tests control. The machine id, the data-centre id and the
 * sequence are static, so constructing an instance changes them for all instances, and the fixture
 * resets them around each test. The clock stands still unless a test moves it, which lets the
 * tests fill a millisecond, step into the next one or go back in time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "EngineFixture.h"
#include "platform/server/Snowflake.h"

namespace {

using fh::Utils::Snowflake;

// 2026-03-10 12:00:00.250 UTC.
constexpr double kNow = 1773144000.25;
// The same instant as kNow; a quarter second is exact in a double, so no rounding separates the
// two.
constexpr std::int64_t kNowMs = 1773144000250LL;

// From the low end an id holds 12 bits of sequence, 5 of machine, 5 of data centre, then the time.
// Machine 3, data centre 2 and sequence 0 give 2 * 131072 + 3 * 4096 = 274432 in the low 22 bits.
std::int64_t TimePart(std::int64_t id) { return id >> 22; }
std::int64_t DatacenterPart(std::int64_t id) { return (id >> 17) & 31; }
std::int64_t MachinePart(std::int64_t id) { return (id >> 12) & 31; }
std::int64_t SequencePart(std::int64_t id) { return id & 4095; }

class IdGeneratorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Snowflake::ResetForTests();
        engine().clock().SetNowUtc(kNow);
    }
    void TearDown() override {
        Snowflake::ResetForTests();
        EngineTest::TearDown();
    }
};

TEST_F(IdGeneratorTest, AnIdHoldsTheMillisecondsSinceTheEpochTheIdsAndTheSequence) {
    // The machine id comes first, the data-centre id second.
    Snowflake gen(3, 2);
    const std::int64_t first = gen.NextId();
    const std::int64_t second = gen.NextId();
    // The time part is 1773144000250 - 687888001020 = 1085255999230.
    EXPECT_EQ(TimePart(first), kNowMs - 687888001020LL);
    EXPECT_EQ(DatacenterPart(first), 2);
    EXPECT_EQ(MachinePart(first), 3);
    EXPECT_EQ(SequencePart(first), 0);
    EXPECT_EQ(second, first + 1) << "same millisecond: only the sequence moves";

    engine().clock().AdvanceNow(0.001);
    const std::int64_t later = gen.NextId();
    EXPECT_EQ(TimePart(later), TimePart(first) + 1);
    EXPECT_EQ(SequencePart(later), 0);
    EXPECT_GT(later, second);
}

TEST_F(IdGeneratorTest, TheIdsAreSharedByEveryInstance) {
    Snowflake(7, 9);
    Snowflake machineOnly(4);  // the data-centre id stays
    EXPECT_EQ(Snowflake::MachineId(), 4);
    EXPECT_EQ(Snowflake::DatacenterId(), 9);
    const std::int64_t a = machineOnly.NextId();
    // The constructor sets the shared machine id to 0 before NextId runs, so the id for machine 4
    // has to be taken first.
    const std::int64_t b = Snowflake().NextId();  // no arguments: machine id 0
    EXPECT_EQ(MachinePart(a), 4);
    EXPECT_EQ(MachinePart(b), 0);
    EXPECT_EQ(DatacenterPart(b), 9);
    EXPECT_EQ(SequencePart(b), 1) << "one sequence for all instances";
}

TEST_F(IdGeneratorTest, IdsAboveTheirMaximumAreRefusedAndLeaveTheOldOnes) {
    Snowflake(5, 6);
    struct Case {
        std::int64_t machine, datacenter;
        const char* message;
        // The ids expected after the throw: in the last case the valid machine id 31 is already
        // stored when data-centre id 40 is refused.
        std::int64_t machineAfter, datacenterAfter;
    };
    const Case cases[] = {
        {32, -1, "机器码ID非法", 5, 6},
        {-1, 32, "数据中心ID非法", 5, 6},
        {31, 40, "数据中心ID非法", 31, 6},
    };
    for (const Case& c : cases) {
        // Puts 5 and 6 back, as an earlier case may have stored a part of its ids.
        Snowflake(5, 6);
        try {
            Snowflake s(c.machine, c.datacenter);
            ADD_FAILURE() << "accepted " << c.machine << "," << c.datacenter;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(Snowflake::MachineId(), c.machineAfter);
        EXPECT_EQ(Snowflake::DatacenterId(), c.datacenterAfter);
    }
    // The largest ones are fine; negative ones change nothing.
    Snowflake(31, 31);
    Snowflake(-1, -1);
    EXPECT_EQ(Snowflake::MachineId(), 31);
    EXPECT_EQ(Snowflake::DatacenterId(), 31);
}

TEST_F(IdGeneratorTest, MoreIdsThanTheSequenceHoldsInOneStoppedMillisecondAreAllDifferent) {
    Snowflake gen(1, 1);
    // 20497 ids: five full sequences and 17 more, so they need at least six different
    // milliseconds.
    const int count = 4096 * 5 + 17;
    std::vector<std::int64_t> ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i) ids.push_back(gen.NextId());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // Comparing neighbours is enough because the list is sorted.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "an id was handed out twice";
    // The ones after a full sequence take the following milliseconds.
    EXPECT_EQ(TimePart(ids[4095]), TimePart(ids[0]));
    EXPECT_EQ(TimePart(ids[4096]), TimePart(ids[0]) + 1);
    EXPECT_EQ(SequencePart(ids[4096]), 0);

    // When the clock catches up, nothing repeats either, and no error is raised.
    engine().clock().AdvanceNow(0.002);
    // The clock has moved 2 ms while the last id is at least 5 ms ahead of the start, so the
    // generator must go on from its own last time.
    const std::int64_t next = gen.NextId();
    EXPECT_GT(next, ids.back());
}

// The error is for a clock that itself steps back; one that merely lags behind the ids, as in the
// test above, raises none.
TEST_F(IdGeneratorTest, AClockThatGoesBackIsAnError) {
    Snowflake gen;
    gen.NextId();
    engine().clock().AdvanceNow(-0.005);
    try {
        gen.NextId();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "时间戳比上一次生成ID时时间戳还小，故异常");
    }
    // Now 5 ms past the first id: the refused call must leave the generator usable.
    engine().clock().AdvanceNow(0.010);
    EXPECT_NO_THROW(gen.NextId());
}

TEST_F(IdGeneratorTest, ManyThreadsInOneStoppedMillisecondNeverShareAnId) {
    const int threads = 8, each = 3000;
    // Sized up front, so each thread appends to its own list and the outer vector never moves.
    std::vector<std::vector<std::int64_t>> got(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&got, t] {
            for (int i = 0; i < each; ++i) got[t].push_back(Snowflake::Instance().NextId());
        });
    for (auto& th : pool) th.join();
    std::unordered_set<std::int64_t> all;
    for (auto& list : got) all.insert(list.begin(), list.end());
    // The set drops duplicates, so one repeated id would leave fewer than 24000.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(threads * each));
}

}  // namespace
