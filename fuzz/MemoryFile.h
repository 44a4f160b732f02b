#pragma once
// A fuzzer's input as an anonymous file, for readers that take a descriptor
// or a file name: they see exactly these bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The descriptor, positioned at the start; -1 when none could be made.
inline int MemoryFile(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("fuzz-input", 0);
    if (fd < 0)
        return -1;
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// A name of the memory file that any process of this user can open while
// this process holds fd: a reader's child process that closed its inherited
// descriptors (and /proc/self/fd with them) still reaches the bytes.
inline std::string MemoryFileName(int fd)
{
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
}
