// Stands in for the program to prove that the memcheck run fails when it should:
// it logs what the program logs when no camera listens, then makes one memory
// error of the kind it was built for (a leak or a read past a heap block).
#include <cstdlib>
#include <iostream>

#if defined(TOVRIN_PROBE_LEAK)
namespace {

void* volatile kept;  // volatile, so that the compiler keeps the allocation

}  // namespace
#endif

int main() {
  std::cout << "SUCCESS" << std::endl;
#if defined(TOVRIN_PROBE_LEAK)
  kept = std::malloc(64);
  kept = nullptr;
#elif defined(TOVRIN_PROBE_BAD_READ)
  int* block = static_cast<int*>(std::calloc(4, sizeof(int)));
  volatile int past = 4;  // one past the end, unknown to the compiler
  if (block[past] == 12345) std::cout << "";
  std::free(block);
#endif
  std::cout << "ERROR connecting" << std::endl;
  std::cout << "Could not connect: Connection refused" << std::endl;
  return 0;
}
