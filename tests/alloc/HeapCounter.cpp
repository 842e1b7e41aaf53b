/*
 * Replaces the global allocation functions so that heap calls made between startCountingHeapCalls
 * and stopCountingHeapCalls land in one shared tally. The operator forms funnel into allocate,
 * allocateAligned and release, which take memory from the C library. With the malloc hook on, a
 * plain operator new passes through the hooked malloc, so it adds one to news and one to mallocs.
 * Outside a counted stretch, requests are served the same way but leave the tally alone.
 */
#include "tests/alloc/HeapCounter.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The malloc hook forwards to glibc's own entry points. It is left out where
// something else already owns malloc (the sanitizers) or where the C library is
// linked in statically and would define malloc a second time.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(TOVRIN_NO_MALLOC_HOOK)
#define TOVRIN_MALLOC_HOOK 1
#endif

namespace {

bool counting = false;
HeapCalls calls;

void* allocate(std::size_t size) {
  if (counting) ++calls.news;
  // malloc(0) may return null, which the next line would take for a failure, so a zero size asks
  // for one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) ++calls.news;
  void* block = nullptr;
  std::size_t align = static_cast<std::size_t>(alignment);
  // posix_memalign rejects alignments that are not a multiple of the pointer size: with 8-byte
  // pointers, a request for 4 becomes 8.
  if (align < sizeof(void*)) align = sizeof(void*);
  if (posix_memalign(&block, align, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
  return block;
}

void release(void* block) noexcept {
  // Deleting null does nothing, so it is not counted either.
  if (!block) return;
  if (counting) ++calls.deletes;
  std::free(block);
}

}  // namespace

bool countsMalloc() {
#ifdef TOVRIN_MALLOC_HOOK
  return true;
#else
  return false;
#endif
}

bool allocatorReplacedByChecker() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::strstr(preload, "vgpreload");
}

void startCountingHeapCalls() {
  // Clearing comes before switching on. A second start within a counted stretch throws away what
  // was counted so far.
  calls = HeapCalls();
  counting = true;
}

HeapCalls stopCountingHeapCalls() {
  counting = false;
  return calls;
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The nothrow forms reuse the throwing path and turn bad_alloc into null; a failed attempt still
  // counts as a new.
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
// free needs only the pointer, so size and alignment are ignored here and below; it also takes
// blocks from posix_memalign.
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}

#ifdef TOVRIN_MALLOC_HOOK
// A malloc defined in the executable takes the place of the C library's for every
// shared library too; glibc keeps its own under these names.
extern "C" {
// Forwarding to these names keeps the hooks below from calling themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
  if (counting) ++calls.mallocs;
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  if (counting) ++calls.mallocs;
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  // Counts as one malloc, even when the block moves or is freed.
  if (counting) ++calls.mallocs;
  return __libc_realloc(block, size);
}

void free(void* block) noexcept {
  // As in release, a null pointer is not counted.
  if (block && counting) ++calls.frees;
  __libc_free(block);
}
}
#endif
