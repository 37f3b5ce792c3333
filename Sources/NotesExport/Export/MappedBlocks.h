// MappedBlocks, a sequence of plain values that grows a block at a time, where a run keeps a few bytes
// for each of its notes.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace ombel {

// Maps `bytes` of zeroed memory apart from the heap. Throws std::bad_alloc.
void* mapBlock(std::size_t bytes);
// Gives back what mapBlock mapped.
void unmapBlock(void* block, std::size_t bytes) noexcept;

// Values added at the end, a block at a time, which never move: growing copies nothing and needs no
// second copy for a while, as a doubling vector does. The blocks are mapped from the system, so their
// pages go back to it with the sequence; the heap of the thread that added them would keep them for
// itself, out of reach of the others.
template <class T>
class MappedBlocks {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  class iterator;

  MappedBlocks() = default;
  ~MappedBlocks() {
    for (T* block : blocks_) unmapBlock(block, blockBytes);
  }
  MappedBlocks(MappedBlocks&& other) noexcept
      : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0)) {}
  MappedBlocks& operator=(MappedBlocks&& other) noexcept {
    std::swap(blocks_, other.blocks_);
    std::swap(size_, other.size_);
    return *this;
  }

  // Throws std::bad_alloc.
  void push_back(const T& value) {
    if (size_ % perBlock == 0) {
      T* block = static_cast<T*>(mapBlock(blockBytes));
      try {
        blocks_.push_back(block);
      } catch (...) {
        unmapBlock(block, blockBytes);
        throw;
      }
    }
    blocks_[size_ / perBlock][size_ % perBlock] = value;
    ++size_;
  }

  std::size_t size() const { return size_; }
  T& operator[](std::size_t index) { return blocks_[index / perBlock][index % perBlock]; }
  const T& operator[](std::size_t index) const { return blocks_[index / perBlock][index % perBlock]; }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, static_cast<std::ptrdiff_t>(size_)}; }

 private:
  // A power of two of values in at most 1 MiB, so that finding one takes a shift and a mask.
  static constexpr std::size_t perBlock = std::bit_floor((std::size_t{1} << 20) / sizeof(T));
  static constexpr std::size_t blockBytes = perBlock * sizeof(T);

  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

// Random access, for std::sort.
template <class T>
class MappedBlocks<T>::iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = T*;
  using reference = T&;

  iterator() = default;
  iterator(MappedBlocks* blocks, difference_type index) : blocks_(blocks), index_(index) {}

  T& operator*() const { return (*blocks_)[static_cast<std::size_t>(index_)]; }
  T* operator->() const { return &**this; }
  T& operator[](difference_type offset) const { return *(*this + offset); }

  iterator& operator++() { return *this += 1; }
  iterator& operator--() { return *this -= 1; }
  iterator operator++(int) { return std::exchange(*this, *this + 1); }
  iterator operator--(int) { return std::exchange(*this, *this - 1); }
  iterator& operator+=(difference_type offset) {
    index_ += offset;
    return *this;
  }
  iterator& operator-=(difference_type offset) { return *this += -offset; }
  friend iterator operator+(iterator at, difference_type offset) { return at += offset; }
  friend iterator operator+(difference_type offset, iterator at) { return at += offset; }
  friend iterator operator-(iterator at, difference_type offset) { return at -= offset; }
  friend difference_type operator-(const iterator& a, const iterator& b) { return a.index_ - b.index_; }
  friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
  friend std::strong_ordering operator<=>(const iterator& a, const iterator& b) {
    return a.index_ <=> b.index_;
  }

 private:
  MappedBlocks* blocks_ = nullptr;
  difference_type index_ = 0;
};

}  // namespace ombel
