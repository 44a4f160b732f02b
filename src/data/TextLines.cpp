/*
 * Splits a byte source into lines. LineReader pulls bytes from a ByteSource: MemoryBytes for a
 * text in memory, or FileBytes for an open descriptor. Start looks at up to three bytes for a
 * byte-order mark, then either reads an in-memory text in place or has Fill grow a buffer piece by
 * piece. UTF-16 input goes through Utf16Decoder, a ByteSource in front of the raw one that hands
 * out UTF-8, so Next only ever splits bytes. Next finds the nearer of LF and CR through NextOf,
 * whose cached results in nextLf_ and nextCr_ stay valid until Fill changes end_.
 */
#include "data/TextLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Text.h"

namespace data {

namespace {

// The least free space Fill keeps for a read, and the first buffer size; the decoder reads half of
// it in raw bytes per step.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// The value nextLf_ and nextCr_ hold while no search result is kept.
constexpr std::size_t kNotSearched = static_cast<std::size_t>(-1);

// Reads until size bytes are there or the source ends.
std::optional<std::size_t> ReadFully(ByteSource& source, char* buffer, std::size_t size)
{
    // A read error returns nullopt even after some bytes arrived; a result below size means the
    // source ended, e.g. 2 bytes then 0 gives 2.
    std::size_t done = 0;
    while (done < size) {
        const std::optional<std::size_t> n = source.Read(buffer + done, size - done);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        done += *n;
    }
    return done;
}

// UTF-16 (after its byte-order mark) as UTF-8, a piece at a time. A lone
// surrogate becomes U+FFFD; an odd last byte is dropped.
class Utf16Decoder final : public ByteSource {
public:
    bool Rewind() override { return false; }  // the line reader starts anew on the raw source

    // alreadyRead holds the bytes after the mark that Start already took from the raw source; they
    // are decoded before anything new is read.
    Utf16Decoder(ByteSource& raw, bool littleEndian, std::string_view alreadyRead)
        : raw_(raw), little_(littleEndian), pending_(alreadyRead)
    {
    }

    std::optional<std::size_t> Read(char* buffer, std::size_t size) override
    {
        // Decodes again until some UTF-8 is ready or the raw source ended, so 0 comes back only at
        // the real end, not when a piece held back its last unit.
        while (decodedPos_ == decoded_.size() && !rawEnded_) {
            if (!DecodeMore())
                return std::nullopt;
        }
        const std::size_t n = std::min(size, decoded_.size() - decodedPos_);
        std::memcpy(buffer, decoded_.data() + decodedPos_, n);
        decodedPos_ += n;
        return n;
    }

private:
    // The caller keeps at + 1 inside pending_; e.g. bytes 0x41 0x00 little-endian give 0x0041.
    char32_t Unit(std::size_t at) const
    {
        const auto a = static_cast<unsigned char>(pending_[at]), b = static_cast<unsigned char>(pending_[at + 1]);
        return little_ ? a | (b << 8) : (a << 8) | b;
    }
    static bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // Only called once decoded_ is used up, since it is cleared here; an odd byte or a high
    // surrogate without its partner stays in pending_ for the next call.
    bool DecodeMore()
    {
        std::string piece(kPieceSize / 2, '\0');
        const std::optional<std::size_t> n = raw_.Read(piece.data(), piece.size());
        if (!n)
            return false;
        rawEnded_ = *n == 0;
        pending_.append(piece.data(), *n);
        decoded_.clear();
        decodedPos_ = 0;
        std::size_t at = 0;
        for (; at + 1 < pending_.size(); at += 2) {
            char32_t c = Unit(at);
            if (IsHigh(c)) {
                // Both bytes of the following unit are there.
                if (at + 3 < pending_.size()) {
                    if (IsLow(Unit(at + 2))) {
                        // E.g. 0xD800 then 0xDC00 gives 0x10000.
                        c = 0x10000 + ((c - 0xD800) << 10) + (Unit(at + 2) - 0xDC00);
                        at += 2;
                    } else {
                        // The next unit is not skipped: it is decoded on its own next round.
                        c = 0xFFFD;
                    }
                } else if (!rawEnded_) {
                    break;  // its partner may come with the next piece
                } else {
                    c = 0xFFFD;
                }
            } else if (IsLow(c)) {
                c = 0xFFFD;
            }
            text::AppendUtf8(decoded_, c);
        }
        // At the raw end an odd last byte stays here and is never decoded.
        pending_.erase(0, at);
        return true;
    }

    ByteSource& raw_;
    bool little_;
    std::string pending_;  // raw bytes not decoded yet
    std::string decoded_;
    std::size_t decodedPos_ = 0;
    bool rawEnded_ = false;
};

} // namespace

std::optional<std::size_t> MemoryBytes::Read(char* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

// size_ stays 0, unknown, for anything but a non-empty regular file.
FileBytes::FileBytes(int fd) : fd_(fd)
{
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        size_ = static_cast<std::size_t>(status.st_size);
}

FileBytes::~FileBytes()
{
    ::close(fd_);
}

// Retries reads cut by a signal; given_ counts bytes handed out, which BytesPassed reports.
std::optional<std::size_t> FileBytes::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) {
            given_ += static_cast<std::size_t>(n);
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR)
            return std::nullopt;
    }
}

// True only when the offset is back at 0.
bool FileBytes::Rewind()
{
    given_ = 0;
    return ::lseek(fd_, 0, SEEK_SET) == 0;
}


// Start may put a decoder in source_; origin_ keeps the given source for the progress counts.
LineReader::LineReader(ByteSource& source, std::size_t longestLine)
    : source_(&source), origin_(&source), longestLine_(longestLine)
{
}

// Text read in place: the mark bytes skipped plus pos_, e.g. 100 bytes with a UTF-8 mark, pos_ 10
// gives 13. UTF-16 in memory: 2 mark bytes plus what the decoder took.
std::size_t LineReader::BytesPassed() const
{
    if (!started_)
        return 0;
    // A text read in place: where the next line starts in it.
    if (origin_->Whole() && !wholeRest_)
        return std::min(origin_->Size(), origin_->Size() - text_.size() + pos_);
    return wholeRest_ ? 2 + wholeRest_->Given() : origin_->Given();
}

LineReader::~LineReader() = default;

// Looks at the first bytes for a byte-order mark.
bool LineReader::Start()
{
    // Set first, so a failed Start is not repeated: Next then returns false on stop_.
    started_ = true;
    char head[3];
    // A short read cannot hide a mark; fewer than three bytes means the source is that short.
    const std::optional<std::size_t> n = ReadFully(*source_, head, sizeof head);
    if (!n) {
        stop_ = Stop::ReadError;
        return false;
    }
    const std::string_view start(head, *n);
    if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        encoding_ = Encoding::Utf16;
        // A text in memory is read after the three bytes looked at.
        const std::string_view rest = source_->Whole() ? source_->Whole()->substr(2) : start.substr(2);
        if (source_->Whole())
            wholeRest_ = std::make_unique<MemoryBytes>(rest);
        decoder_ = std::make_unique<Utf16Decoder>(wholeRest_ ? *wholeRest_ : *source_, start[0] == '\xFF',
                                                  wholeRest_ ? std::string_view{} : rest);
        source_ = decoder_.get();
        // UTF-16 is always buffered, even from memory, and Fill skips the zero-byte test for it.
        buffer_.assign(kPieceSize, '\0');
        text_ = buffer_;
        return true;
    }
    const std::size_t mark = start == "\xEF\xBB\xBF" ? start.size() : 0;
    if (mark > 0)
        encoding_ = Encoding::Utf8WithMark;
    // Read in place: atEnd_ is set, so Fill is never called, and the whole text is checked for a
    // zero byte at once.
    if (const std::optional<std::string_view> whole = source_->Whole()) {
        text_ = whole->substr(mark);
        end_ = text_.size();
        atEnd_ = true;
        if (text_.find('\0') != std::string_view::npos) {
            stop_ = Stop::ZeroByte;
            return false;
        }
        return true;
    }
    buffer_.assign(kPieceSize, '\0');
    text_ = buffer_;
    // A UTF-8 mark is dropped, so the buffer starts empty; otherwise the head bytes open the text.
    if (mark > 0)
        return true;
    if (start.find('\0') != std::string_view::npos) {
        stop_ = Stop::ZeroByte;
        return false;
    }
    std::memcpy(buffer_.data(), start.data(), start.size());
    end_ = start.size();
    atEnd_ = start.size() < sizeof head;
    return true;
}

// Moves the unread bytes to the front and reads the next piece behind them.
bool LineReader::Fill()
{
    // Keeps the unfinished line at the front so the buffer need not grow for bytes already passed.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // E.g. a 1 MiB buffer holding 0.6 MiB grows to 2 MiB; text_ is set again because resize may
    // move the bytes.
    if (buffer_.size() - end_ < kPieceSize) {
        buffer_.resize(std::max(buffer_.size() * 2, end_ + kPieceSize));
        text_ = buffer_;
    }
    const std::optional<std::size_t> n = source_->Read(buffer_.data() + end_, buffer_.size() - end_);
    if (!n) {
        stop_ = Stop::ReadError;
        return false;
    }
    // Only the new bytes are checked.
    if (encoding_ != Encoding::Utf16 && std::memchr(buffer_.data() + end_, '\0', *n) != nullptr) {
        stop_ = Stop::ZeroByte;
        return false;
    }
    end_ += *n;
    atEnd_ = *n == 0;
    // Both cached searches are dropped: a "none found" result equal to the old end_ is no longer
    // true.
    nextLf_ = nextCr_ = kNotSearched;
    return true;
}

std::size_t LineReader::NextOf(char c, std::size_t& found) const
{
    // A kept result still at or after pos_ holds, including end_ for none.
    if (found == kNotSearched || found < pos_) {
        const void* at = std::memchr(text_.data() + pos_, c, end_ - pos_);
        found = at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data()) : end_;
    }
    return found;
}

bool LineReader::Next(std::string_view& line)
{
    if (!started_ && !Start())
        return false;
    for (;;) {
        if (stop_ != Stop::None)
            return false;
        const std::size_t end = std::min(NextOf('\n', nextLf_), NextOf('\r', nextCr_));
        // A CR at the end of what is read may be the first half of a CR LF.
        const bool lineEnd = end < end_ && !(text_[end] == '\r' && end + 1 == end_ && !atEnd_);
        // lineNumber_ counts the line too long, so LineNumber names it.
        if ((lineEnd || atEnd_) && end - pos_ > longestLine_) {
            ++lineNumber_;
            stop_ = Stop::LineTooLong;
            return false;
        }
        // At the end, remaining bytes form a last line without terminator; with none left, no
        // empty line follows.
        if (lineEnd || (atEnd_ && pos_ < end_)) {
            line = text_.substr(pos_, end - pos_);
            pos_ = std::min(end + 1, end_);
            if (end < end_ && text_[end] == '\r' && pos_ < end_ && text_[pos_] == '\n')
                ++pos_;
            ++lineNumber_;
            return true;
        }
        if (atEnd_)
            return false;
        // No line end within the limit: stops here before the buffer grows past about one piece
        // and the longest line.
        if (end_ - pos_ > longestLine_) {
            ++lineNumber_;
            stop_ = Stop::LineTooLong;
            return false;
        }
        // A failure sets stop_, which the next round returns.
        Fill();
    }
}

} // namespace data
