#pragma once
// The one byte stream every logger protocol is written against: read with a
// time-out, write, purge and sleep, each answering with one status type.
// The REZ 500 protocol runs on a serial port through it and the REZ 128
// frame layer on the FTDI chip, so both read as straight code: a call
// blocks the calling thread (the logger session's device thread) until
// its bytes are there, its time is up or the device is gone. Nothing here
// lets events run.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Seams.h"

namespace comm {

enum class IoStatus {
    Ok,       // the call did what it was asked
    Timeout,  // nothing (more) arrived within the time-out
    Gone,     // the device is no longer there (pulled out, port closed)
    Error,    // the device is there but the call failed
};

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Appends to `out` what has arrived, at most `max` bytes. Waits up to
    // `timeout` for the first byte and returns as soon as one is there:
    // Ok with at least one byte appended, Timeout with none.
    virtual IoStatus Read(std::string& out, std::size_t max, platform::Millis timeout) = 0;
    // Writes all bytes.
    virtual IoStatus Write(std::string_view bytes) = 0;
    // Drops what has arrived and not been read, so that a late answer to an
    // earlier request is never taken for the next one.
    virtual IoStatus Purge() = 0;
    // Pauses the conversation (the pauses some commands need).
    virtual void Sleep(platform::Millis duration) = 0;
    // The device is still there.
    virtual bool Alive() = 0;
};

} // namespace comm
