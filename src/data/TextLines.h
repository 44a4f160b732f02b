#pragma once
// The lines of a text file, read a piece at a time: memory stays within
// one piece and the longest line, whatever the file's size. Lines end at
// CR LF, LF or CR; a line end at the very end adds no empty line. A text
// in UTF-16 (told by its byte-order mark) comes out as UTF-8; any other
// text comes out as its bytes, a UTF-8 byte-order mark removed.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace data {

// Where the bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into buffer; 0 at the end; nullopt on a read error.
    virtual std::optional<std::size_t> Read(char* buffer, std::size_t size) = 0;
    // Back to the first byte; false when the source cannot.
    virtual bool Rewind() = 0;
    // All the bytes, when they are in memory already: read in place.
    virtual std::optional<std::string_view> Whole() const { return std::nullopt; }
    // How many bytes there are (0: not known) and how many Read has given.
    virtual std::size_t Size() const { return 0; }
    virtual std::size_t Given() const { return 0; }
};

class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override;
    std::optional<std::string_view> Whole() const override { return bytes_; }
    std::size_t Size() const override { return bytes_.size(); }
    std::size_t Given() const override { return pos_; }
    bool Rewind() override
    {
        pos_ = 0;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// An open descriptor, which it then owns.
class FileBytes final : public ByteSource {
public:
    explicit FileBytes(int fd);
    ~FileBytes() override;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override;
    bool Rewind() override;
    std::size_t Size() const override { return size_; }
    std::size_t Given() const override { return given_; }

private:
    int fd_;
    std::size_t size_ = 0;
    std::size_t given_ = 0;
};

class LineReader {
public:
    enum class Encoding { Bytes, Utf8WithMark, Utf16 };
    enum class Stop { None, ReadError, LineTooLong, ZeroByte };

    // A line longer than longestLine bytes stops the reading (LineTooLong).
    LineReader(ByteSource& source, std::size_t longestLine);
    ~LineReader();

    // The next line, valid until the next call; false at the end of the
    // text or when the reading stopped (then WhyStopped says why).
    bool Next(std::string_view& line);
    std::size_t LineNumber() const { return lineNumber_; }  // of the last line, from 1
    Stop WhyStopped() const { return stop_; }
    // How the text was written (known after the first Next).
    Encoding TextEncoding() const { return encoding_; }
    // How far the reading is: the bytes of the source passed (a piece read
    // ahead counts as passed) and all its bytes (0: not known).
    std::size_t BytesPassed() const;
    std::size_t BytesInAll() const { return origin_->Size(); }

private:
    bool Fill();
    bool Start();
    // The next c at pos_ or after it (end_ when there is none); found keeps
    // where the last search for c ended until it is passed or more bytes
    // are read, so that each byte is searched once for each character.
    std::size_t NextOf(char c, std::size_t& found) const;

    ByteSource* source_;
    ByteSource* origin_;  // the source as given
    std::unique_ptr<ByteSource> decoder_;  // UTF-16 to UTF-8 in front of the source
    std::unique_ptr<ByteSource> wholeRest_;  // a text in memory after its byte-order mark
    std::size_t longestLine_;
    std::string buffer_;
    std::string_view text_;  // buffer_, or the whole text when it is in memory
    std::size_t pos_ = 0, end_ = 0;  // the unread bytes are text_[pos_, end_)
    std::size_t nextLf_ = static_cast<std::size_t>(-1), nextCr_ = static_cast<std::size_t>(-1);
    bool started_ = false;
    bool atEnd_ = false;
    Encoding encoding_ = Encoding::Bytes;
    Stop stop_ = Stop::None;
    std::size_t lineNumber_ = 0;
};

} // namespace data
