/*
 * Holds the process-wide FtdiLibrary, created as FtdiLibftdiBackend on first use and replaceable
 * under a mutex. Also provides TakeReadBytes for the backends' reads.
 */
#include "comm/FtdiDevice.h"

#include <algorithm>
#include <mutex>

#include "comm/FtdiLibftdiBackend.h"

namespace comm {

namespace {

std::mutex& LibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<FtdiLibrary>& InstalledLibrary()
{
    static std::shared_ptr<FtdiLibrary> library;
    return library;
}

} // namespace

bool TakeReadBytes(std::string& pending, std::string& out, std::size_t maxBytes, const FtReadComplete& complete)
{
    // The guard keeps the subtraction from wrapping when out is already at or past maxBytes.
    const std::size_t take = std::min(pending.size(), maxBytes > out.size() ? maxBytes - out.size() : 0);
    out.append(pending, 0, take);
    pending.erase(0, take);
    if (complete) {
        // With out "ABCDE" and complete returning 3, "DE" goes back to the front of pending and
        // out becomes "ABC". A length past out.size() is ignored.
        if (const std::size_t length = complete(out); length > 0 && length <= out.size()) {
            pending.insert(0, out, length, std::string::npos);
            out.resize(length);
            return true;
        }
    }
    return out.size() >= maxBytes;
}

FtdiLibrary& ProcessFtdiLibrary()
{
    std::lock_guard lock(LibraryMutex());
    auto& library = InstalledLibrary();
    if (!library)
        library = std::make_shared<FtdiLibftdiBackend>();
    return *library;
}

void SetProcessFtdiLibrary(std::shared_ptr<FtdiLibrary> library)
{
    std::lock_guard lock(LibraryMutex());
    InstalledLibrary() = std::move(library);
}

} // namespace comm
