#pragma once

// Counts heap calls made in this test binary: its operator new and operator
// delete (every usual form) are replaced, and, where the C library allows it, so
// are malloc, calloc, realloc and free. JsonCpp keeps string values in malloc'd
// memory, so without the malloc hook a string copy would go unseen.

struct HeapCalls {
  long news = 0;
  long deletes = 0;
  long mallocs = 0;  // malloc, calloc and realloc, operator new's own included
  long frees = 0;
  long total() const { return news + deletes + mallocs + frees; }
};

// True when malloc and free are counted too, not only operator new and delete.
bool countsMalloc();

// True when a memory checker (valgrind) has put its own allocator in the place of
// this binary's, so that nothing here is counted.
bool allocatorReplacedByChecker();

void startCountingHeapCalls();
HeapCalls stopCountingHeapCalls();

template <typename Work>
HeapCalls heapCallsDuring(Work work) {
  startCountingHeapCalls();
  work();
  return stopCountingHeapCalls();
}
