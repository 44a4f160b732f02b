#pragma once
// The cells A to D of the first sheet of an .xls workbook, row by row, read
// by FreeXL in a child process. FreeXL parses a hostile file with too
// little care (a damaged workbook can make it read past its buffers or loop
// for minutes), so it never runs inside the program: the program starts
// its own executable anew in reader mode (`varomet --xls-reader`), which
// reads the workbook under CPU and memory limits and streams the cells
// through a pipe; whatever happens to the child, the program gets cells or
// an error. Being the program itself, the reader is always of the
// program's own version: an update that replaces the executable replaces
// both, and a program still running after its file was replaced starts its
// own image, not the new file.

#include <sys/types.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace data::xls {

struct Cell {
    unsigned char type = 0;  // a FreeXL cell type (FREEXL_CELL_...)
    double number = 0;       // INT and DOUBLE cells
    std::string text;        // text, date, date-time and time cells (UTF-8)
};

using Row = std::array<Cell, 4>;  // columns A, B, C, D

// Called about every 50 ms while the reader works, whether or not cells
// arrive, so that the caller can stop a read that is no longer wanted;
// false ends the child and the read.
using KeepReading = std::function<bool()>;

// What kept a workbook from being read, as far as its reader can tell.
// Stopped: the reader was ended by a signal or by its own limits (the
// detail says which), whatever the workbook holds.
enum class Trouble { Reader, Missing, NotWorkbook, Damaged, PasswordProtected, NoSheet, TooLarge, Stalled, Stopped };

class SheetReader {
public:
    explicit SheetReader(KeepReading keepReading = {},
                         std::chrono::seconds inactivityLimit = std::chrono::seconds(30));
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // Starts the child and waits for the workbook to be opened. On failure
    // the detail says why (missing, not a workbook, password, no sheet, the
    // reader failed).
    bool Open(const std::string& path, std::string& failure);
    // The same on a stream in the child's format from fd (which it then
    // owns), without a child: this side of the pipe on its own, for the
    // fuzzer.
    bool OpenStream(int fd, std::string& failure);
    // The next row, from row 1 (the spreadsheet's row 1) on; false after the
    // last row, or when the reader failed (then failure is set).
    bool Next(Row& row, std::string& failure);
    // The read was ended because keepReading said so.
    bool Cancelled() const { return cancelled_; }
    // The rows of the sheet (known once it is open).
    unsigned Rows() const { return rows_; }
    // After a failure: its kind (the failure's text has the details).
    Trouble WhatFailed() const { return trouble_; }

private:
    bool ReadExactly(void* buffer, std::size_t size, std::string& failure);
    bool ShouldStop();
    bool ReadCell(Cell& cell, std::string& failure);
    std::string ChildFailure();
    void Stop();

    KeepReading keepReading_;
    std::chrono::seconds inactivityLimit_;
    std::chrono::steady_clock::time_point lastAsked_{};
    bool cancelled_ = false;
    Trouble trouble_ = Trouble::Reader;
    pid_t child_ = -1;
    int fd_ = -1;
    unsigned rows_ = 0;
    unsigned nextRow_ = 0;
    std::vector<char> buffer_;
    std::size_t bufferPos_ = 0;
};

// The first argument that starts the program as a workbook reader.
inline constexpr char kReaderMode[] = "--xls-reader";
// The program was started as a workbook reader (its first argument is
// kReaderMode).
bool IsReaderStart(int argc, char* argv[]);
// The reader: `varomet --xls-reader PARENT-PID WORKBOOK` writes the
// workbook's cell stream to its standard output, for the process
// PARENT-PID only (it ends when that process ends).
int ReaderMain(int argc, char* argv[]);

// For test programs, whose own executable holds no reader: the readers are
// started from this executable (in reader mode) instead of the running one.
// Empty restores the running executable.
void StartReadersFrom(std::string program);

} // namespace data::xls
