/*
 * Builds 64-bit ids by packing the time since twepoch, the two configured ids and a
 * per-millisecond counter into one integer. The state is static, so separate instances continue
 * one series, and a single mutex guards it. NextId reads the clock, settles the millisecond and
 * the counter, and stores both for the next call.
 */
#include "platform/server/Snowflake.h"

#include <cmath>
#include <stdexcept>

#include "host/engine.h"

namespace fh::Utils {

namespace {

host::Clock& ClockRef() {
    // Stands in while no engine is running, so ids can be made before start-up or after shutdown.
    static host::Clock fallback;
    return host::Engine::Running() ? host::Engine::Get().clock() : fallback;
}

}  // namespace

Snowflake& Snowflake::Instance() {
    static Snowflake shared;
    return shared;
}

void Snowflake::Snowflakes(std::int64_t machineId, std::int64_t datacenterId) {
    std::lock_guard<std::mutex> lock(syncRoot);
    if (machineId >= 0) {
        if (machineId > maxMachineId) throw std::invalid_argument(BadMachineId);
        machineId_ = machineId;
    }
    if (datacenterId >= 0) {
        if (datacenterId > maxDatacenterId) throw std::invalid_argument(BadDatacenterId);
        datacenterId_ = datacenterId;
    }
}

std::int64_t Snowflake::GetTimestamp() {
    return static_cast<std::int64_t>(std::floor(ClockRef().NowUtcSeconds() * 1000.0));
}

std::int64_t Snowflake::GetNextTimestamp(std::int64_t lastTimestamp) {
    std::int64_t t = GetTimestamp();
    if (t > lastTimestamp) return t;
    return GetTimestamp();
}

std::int64_t Snowflake::NextId() {
    std::lock_guard<std::mutex> lock(syncRoot);
    const std::int64_t reading = GetTimestamp();
    // Compared with the last reading, not with the last id's time, so a borrowed millisecond is
    // not taken for a clock that went back.
    if (reading < lastReading_) throw std::runtime_error(ClockWentBack);
    lastReading_ = reading;
    // After a borrow the last id's time is ahead of the clock, and the larger one must win. With
    // the last id at 1005 and the clock at 1003, t stays 1005 and the sequence goes on counting.
    std::int64_t t = reading > lastTimestamp_ ? reading : lastTimestamp_;
    if (t == lastTimestamp_) {
        // The mask wraps 4095 to 0, so 0 here means that the millisecond's 4096 numbers are used
        // up.
        sequence_ = (sequence_ + 1) & sequenceMask;
        if (sequence_ == 0) {
            const std::int64_t next = GetNextTimestamp(lastTimestamp_);
            if (next > lastReading_) lastReading_ = next;
            // The clock has not moved on: take the next millisecond rather than repeat an id.
            t = next > lastTimestamp_ ? next : lastTimestamp_ + 1;
        }
    } else {
        sequence_ = 0;
    }
    lastTimestamp_ = t;
    // The sequence starts at bit 0, the machine id at 12, the data-centre id at 17 and the time at
    // 22. The limit of 31 on both ids keeps them out of their neighbours' bits. A value of 1 in
    // all four gives 4194304 + 131072 + 4096 + 1 = 4329473.
    const auto bits = (static_cast<std::uint64_t>(t - twepoch) << timestampLeftShift) |
                      (static_cast<std::uint64_t>(datacenterId_) << datacenterIdShift) |
                      (static_cast<std::uint64_t>(machineId_) << machineIdShift) | static_cast<std::uint64_t>(sequence_);
    return static_cast<std::int64_t>(bits);
}

std::int64_t Snowflake::MachineId() {
    std::lock_guard<std::mutex> lock(syncRoot);
    return machineId_;
}

std::int64_t Snowflake::DatacenterId() {
    std::lock_guard<std::mutex> lock(syncRoot);
    return datacenterId_;
}

void Snowflake::ResetForTests() {
    std::lock_guard<std::mutex> lock(syncRoot);
    machineId_ = datacenterId_ = sequence_ = 0;
    lastTimestamp_ = lastReading_ = -1;
}

}  // namespace fh::Utils
