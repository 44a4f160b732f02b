#pragma once
// Errors of the data layer as values. The window that shows an error picks
// its text from the string tables by list and item, so the data layer names
// the message, never its words; detail carries the system's reason (errno
// text) or the offending bytes for a log.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace data {

enum class MessageList { strMsg, strLabels, strStates };

// The strMsg items the data layer names. Their words are in the window's
// string tables; "#1", "#2", ... (or "#" alone) stand for DataError::args.
namespace msg {
inline constexpr int Error = 1;                // the reason is in detail
inline constexpr int TooFewValues = 14;
inline constexpr int NoRezExcel = 16;         // a workbook whose A1 does not hold "nummer"
inline constexpr int NewerVersion = 28;        // a measurement file of a variant this program does not know
inline constexpr int NotMeasurementFile = 32;
inline constexpr int FileEndsEarly = 33;       // # = the readings read
inline constexpr int NoReadingsFound = 34;
inline constexpr int CsvFieldUnreadable = 35;  // #1 line, #2 field, #3 its text
inline constexpr int CsvLineTooLong = 36;      // #1 line, #2 the longest line read
inline constexpr int TooManyReadings = 37;     // #1 readings in the file, #2 the most a chart takes
inline constexpr int ReadingsNotShown = 38;    // #1 not shown, #2 in the file
inline constexpr int NotShownWithoutTime = 39; // # readings
inline constexpr int NotShownFarInTime = 40;
inline constexpr int NotShownNotANumber = 41;
inline constexpr int NotShownSameSlot = 42;    // #1 readings, #2 "second" or "minute"
inline constexpr int FileMissing = 9;          // # = the file
inline constexpr int CsvLayoutUnknown = 73;    // no line of the CSV file has the columns of a reading
inline constexpr int XlsSheetEmpty = 74;
inline constexpr int XlsDateTimeUnreadable = 76;  // #1 row, #2 the text of its date and time
inline constexpr int XlsNotWorkbook = 77;
inline constexpr int XlsDamaged = 78;
inline constexpr int XlsPasswordProtected = 79;
inline constexpr int XlsNoSheet = 80;
inline constexpr int XlsTooLarge = 81;
inline constexpr int XlsReaderStalled = 82;
inline constexpr int XlsReaderFailed = 83;     // # the system's words
inline constexpr int NoReadingWithTime = 84;   // # readings; shown after TooFewValues
inline constexpr int NoReadingWithNumber = 85;
} // namespace msg

struct DataError {
    DataError(MessageList list_ = MessageList::strMsg, int item_ = msg::Error, std::string file_ = {},
              std::string detail_ = {})
        : list(list_), item(item_), file(std::move(file_)), detail(std::move(detail_))
    {
    }

    MessageList list = MessageList::strMsg;
    int item = 1;            // index in the list
    std::string file;        // the file concerned, when there is one
    std::string detail;      // the underlying reason, for logs and details
    bool cancelled = false;  // the person stopped the operation: nothing to report
    std::vector<std::string> args;  // what the item's "#1", "#2", ... (or "#") stand for
};

// text with "#1", "#2", ... replaced by args[0], args[1], ..., and a lone
// "#" by args[0]; the values themselves are never searched again, so a "#"
// in a file's text stays as it is.
std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args);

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

// Progress of a long operation: done out of total.
using ProgressSink = std::function<void(std::size_t done, std::size_t total)>;

} // namespace data
