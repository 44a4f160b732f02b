#pragma once
// A sequence that grows a block at a time and never moves what it holds:
// a long import does not need twice its memory for a moment, as a vector
// does each time it grows, and blocks it has not yet filled cost no memory
// until they are written.

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace data {

template <class T>
class ChunkedVector {
public:
    void push_back(const T& value)
    {
        if (size_ == capacity_) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
            last_ = blocks_.back().get();
            capacity_ += kBlockSize;
        }
        last_[size_ % kBlockSize] = value;
        ++size_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const
    {
        assert(i < size_);
        return blocks_[i / kBlockSize][i % kBlockSize];
    }
    const T& back() const { return (*this)[size_ - 1]; }
    void clear()
    {
        blocks_.clear();
        last_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 16;
    std::vector<std::unique_ptr<T[]>> blocks_;
    T* last_ = nullptr;  // the block being filled
    std::size_t size_ = 0, capacity_ = 0;
};

} // namespace data
