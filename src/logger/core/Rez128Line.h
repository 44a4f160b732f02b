#pragma once
// The REZ 128 opened for one operation: by its USB description, with its
// line settings and the operation's time-outs, as a byte stream; closed
// when it goes out of scope.

#include <optional>

#include "comm/FtdiByteStream.h"
#include "comm/m_FTD128IO.h"
#include "logger/core/Rez128Conversation.h"

namespace logger::rez128 {

class Rez128Line {
public:
    Rez128Line(const Rez128Port& port, std::int32_t readMs, std::int32_t writeMs);
    ~Rez128Line();
    Rez128Line(const Rez128Line&) = delete;
    Rez128Line& operator=(const Rez128Line&) = delete;

    bool Opened() const { return stream_.has_value(); }
    // It did not open because this user may not open it.
    bool NoAccess() const { return io_.FtStatus == comm::kFtNoAccess; }
    m_FTD128IO::Ftd128Io& Io() { return io_; }
    // One command; the reply must come within the read time-out.
    m_FTD128IO::Rez128Reply Ask(char letter, std::string_view parameter = {});
    // Lets a reply that is late (a logger busy for a moment) arrive and go,
    // waiting at most `wait` for it, so that it cannot be taken for the
    // reply to the next command.
    void DropLateReply(platform::Millis wait);

private:
    const platform::Clock& clock_;
    m_FTD128IO::Ftd128Io io_;
    platform::Millis readTimeout_;
    std::optional<comm::FtdiByteStream> stream_;
};

// What a reply says about the conversation: Ok for a frame of the letter.
LinkStatus StatusOf(const m_FTD128IO::Rez128Reply& reply);

} // namespace logger::rez128
