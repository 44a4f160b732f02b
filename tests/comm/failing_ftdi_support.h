/*
 * Lets a test hand comm::FtdiLibrary users a library that looks loaded but has no working device,
 * so the code under test gets past its availability check and into its failure handling. The
 * status given to the constructor is the only thing a test varies: it becomes Open's answer. Open
 * also resets the caller's handle to 0, and every later per-handle call reports kFtInvalidHandle
 * whatever handle it receives. No call keeps state apart from that one status, so calls may come
 * in any order and any number of times.
 */
#pragma once
// An FTDI library in which every device call fails: Open answers the status
// the test chooses (no device, no access, ...), everything else an invalid
// handle.

#include "comm/FtdiDevice.h"

namespace commtest {

class FailingFtdi final : public comm::FtdiLibrary {
public:
    explicit FailingFtdi(comm::FtStatusValue openStatus) : openStatus_(openStatus) {}

    // Reporting the library as usable sends callers on to Open instead of stopping at the
    // availability check.
    bool IsUsable() override { return true; }
    comm::FtStatusValue Open(std::string_view, comm::FtHandleValue& handle) override
    {
        // The handle is zeroed before returning, so callers see no open device whatever status is
        // chosen.
        handle = 0;
        return openStatus_;
    }
    comm::FtStatusValue Close(comm::FtHandleValue) override { return comm::kFtInvalidHandle; }
    comm::FtStatusValue SetBaudRate(comm::FtHandleValue, std::uint32_t) override { return comm::kFtInvalidHandle; }
    comm::FtStatusValue SetDataCharacteristics(comm::FtHandleValue, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        return comm::kFtInvalidHandle;
    }
    comm::FtStatusValue SetFlowControl(comm::FtHandleValue, std::uint16_t, std::uint8_t, std::uint8_t) override
    {
        return comm::kFtInvalidHandle;
    }
    comm::FtStatusValue SetTimeouts(comm::FtHandleValue, std::uint32_t, std::uint32_t) override
    {
        return comm::kFtInvalidHandle;
    }
    comm::FtStatusValue Read(comm::FtHandleValue, std::string&, std::size_t, const comm::FtReadComplete&) override
    {
        return comm::kFtInvalidHandle;
    }
    comm::FtStatusValue Write(comm::FtHandleValue, std::string_view, std::uint32_t&) override
    {
        return comm::kFtInvalidHandle;
    }
    comm::FtStatusValue Purge(comm::FtHandleValue) override { return comm::kFtInvalidHandle; }
    comm::FtStatusValue ReadEepromStrings(comm::FtHandleValue, comm::FtEepromStrings&) override
    {
        return comm::kFtInvalidHandle;
    }

private:
    // Set once at construction and returned by every Open call.
    comm::FtStatusValue openStatus_;
};

} // namespace commtest
