/*
 * Takes private anonymous pages from mmap, turning MAP_FAILED, which is not null, into
 * std::bad_alloc, and unmaps by size.
 */
#include "MappedBlocks.h"

#include <sys/mman.h>

#include <new>

namespace ombel {

void* mapBlock(std::size_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANON, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void unmapBlock(void* block, std::size_t bytes) noexcept { ::munmap(block, bytes); }

}  // namespace ombel
