#pragma once
// 64-bit unique ids: milliseconds since an epoch of ours, a data-centre id, a machine id and a
// sequence within the millisecond. All state is shared by every instance; NextId is thread-safe.
#include <cstdint>
#include <mutex>

namespace fh::Utils {

class Snowflake final {
public:
    // 1991-10-19 16:00:01.020 UTC, in milliseconds after 1970-01-01 00:00:00 UTC.
    static constexpr std::int64_t twepoch = 687888001020LL;
    static constexpr std::int64_t machineIdBits = 5;
    static constexpr std::int64_t datacenterIdBits = 5;
    static constexpr std::int64_t maxMachineId = ~(-1LL << machineIdBits);
    static constexpr std::int64_t maxDatacenterId = ~(-1LL << datacenterIdBits);
    static constexpr std::int64_t sequenceBits = 12;
    static constexpr std::int64_t machineIdShift = sequenceBits;
    static constexpr std::int64_t datacenterIdShift = sequenceBits + machineIdBits;
    static constexpr std::int64_t timestampLeftShift = sequenceBits + machineIdBits + datacenterIdBits;
    static constexpr std::int64_t sequenceMask = ~(-1LL << sequenceBits);

    static constexpr const char* BadMachineId = "机器码ID非法";
    static constexpr const char* BadDatacenterId = "数据中心ID非法";
    static constexpr const char* ClockWentBack = "时间戳比上一次生成ID时时间戳还小，故异常";

    // The shared instance, made on first use with machine id 0 and the data-centre id left as it is.
    static Snowflake& Instance();

    Snowflake() : Snowflake(0, -1) {}
    explicit Snowflake(std::int64_t machineId) : Snowflake(machineId, -1) {}
    // Ids of 0 or more replace the shared ones; a negative one leaves it. Throws
    // std::invalid_argument when an id is above its maximum (the fields set before it stay set).
    Snowflake(std::int64_t machineId, std::int64_t datacenterId) { Snowflakes(machineId, datacenterId); }

    void Snowflakes(std::int64_t machineId, std::int64_t datacenterId);

    // Milliseconds after 1970-01-01 00:00:00 UTC on the game clock, fraction dropped.
    static std::int64_t GetTimestamp();
    // A clock reading after `lastTimestamp` if the clock gives one within two readings, else the second reading.
    static std::int64_t GetNextTimestamp(std::int64_t lastTimestamp);

    // Never the same id twice in a run: when more ids than the sequence holds are asked for within
    // one millisecond, the next ones take the following milliseconds even before the clock gets
    // there. Throws std::runtime_error when the clock reads earlier than at the previous id.
    std::int64_t NextId();

    static std::int64_t MachineId();
    static std::int64_t DatacenterId();

    static void ResetForTests();

private:
    static inline std::mutex syncRoot;
    static inline std::int64_t machineId_ = 0;
    static inline std::int64_t datacenterId_ = 0;
    static inline std::int64_t sequence_ = 0;
    static inline std::int64_t lastTimestamp_ = -1;  // the time part of the last id
    static inline std::int64_t lastReading_ = -1;    // the clock at the last id; behind lastTimestamp_ after a borrow
};

}  // namespace fh::Utils
