// Big arrays straight from the system: a directory's names and keys take tens of megabytes for a
// moment, and given back they leave at once (the allocator's heap would keep them, and raise
// its own limit for what it maps after the first big one is freed). Small ones come from the heap.
#pragma once
#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

template <typename T>
struct MappedAllocator {
  using value_type = T;
  static constexpr size_t mappedFrom = 256 * 1024;  // bytes

  MappedAllocator() = default;
  template <typename U>
  MappedAllocator(const MappedAllocator<U>&) {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    void* memory = bytes < mappedFrom ? std::malloc(bytes) : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == nullptr || memory == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < mappedFrom) std::free(memory);
    else munmap(memory, bytes);
  }
  template <typename U>
  bool operator==(const MappedAllocator<U>&) const { return true; }
};

template <typename T>
using MappedVector = std::vector<T, MappedAllocator<T>>;
using MappedString = std::basic_string<char, std::char_traits<char>, MappedAllocator<char>>;
