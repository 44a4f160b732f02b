#pragma once
// Errors of the data layer as values. The window that shows an error picks
// its text from the string tables by list and item, so the data layer names
// the message, never its words; detail carries the system's reason (errno
// text) or the offending bytes for a log.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace data {

enum class MessageList { strMsg, strLabels, strStates };

struct DataError {
    MessageList list = MessageList::strMsg;
    int item = 1;            // index in the list
    std::string file;        // the file concerned, when there is one
    std::string detail;      // the underlying reason, for logs and details
    bool cancelled = false;  // the person stopped the operation: nothing to report
};

// The value of an operation or the error that stopped it.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(DataError error) : error_(std::move(error)) {}
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const DataError& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<DataError> error_;
};

// Progress of a long operation: done out of total; the callback may let
// pending window events run.
using ProgressSink = std::function<void(std::size_t done, std::size_t total)>;

} // namespace data
