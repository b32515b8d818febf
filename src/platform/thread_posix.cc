#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>

#include "platform/thread.h"

namespace marvol::platform {

// The stack is mapped here rather than by the thread library, which keeps the stacks of ended
// threads mapped for threads to come: a survey short of memory that stops its readers gets the
// address space back.
struct Thread::Started {
  std::function<void()> body;
  pthread_t handle{};
  void* stack = nullptr;  // a guard page, then the stack
  std::size_t mapped = 0;

  static void* run(void* started) {
    static_cast<Started*>(started)->body();
    return nullptr;
  }
};

void Thread::JoinAndFree::operator()(Started* started) const {
  ::pthread_join(started->handle, nullptr);
  ::munmap(started->stack, started->mapped);
  delete started;
}

Thread Thread::start(std::size_t stack_bytes, std::function<void()> body) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size =
      (std::max(stack_bytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)) + page - 1) / page * page;
  void* const stack = ::mmap(nullptr, page + size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return Thread();
  // A stack that overflows meets the guard page at its low end instead of other memory.
  Started* const started = ::mprotect(stack, page, PROT_NONE) == 0 ? new (std::nothrow)
                                                                         Started{std::move(body)}
                                                                   : nullptr;
  if (started == nullptr) {
    ::munmap(stack, page + size);
    return Thread();
  }
  started->stack = stack;
  started->mapped = page + size;
  pthread_attr_t attributes;
  int error = ::pthread_attr_init(&attributes);
  if (error == 0) {
    error = ::pthread_attr_setstack(&attributes, static_cast<char*>(stack) + page, size);
    if (error == 0) error = ::pthread_create(&started->handle, &attributes, &Started::run, started);
    ::pthread_attr_destroy(&attributes);
  }
  if (error != 0) {
    ::munmap(stack, page + size);
    delete started;
    return Thread();
  }
  return Thread(started);
}

}  // namespace marvol::platform
