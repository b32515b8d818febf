#include <windows.h>
// After windows.h, which it needs.
#include <process.h>

#include <climits>
#include <cstdint>
#include <new>

#include "platform/thread.h"

namespace marvol::platform {

struct Thread::Started {
  std::function<void()> body;
  HANDLE handle = nullptr;

  static unsigned __stdcall run(void* started) {
    static_cast<Started*>(started)->body();
    return 0;
  }
};

void Thread::JoinAndFree::operator()(Started* started) const {
  ::WaitForSingleObject(started->handle, INFINITE);
  ::CloseHandle(started->handle);
  delete started;
}

Thread Thread::start(std::size_t stack_bytes, std::function<void()> body) {
  if (stack_bytes > UINT_MAX) return Thread();  // more than a stack's size can say
  Started* const started = new (std::nothrow) Started{std::move(body)};
  if (started == nullptr) return Thread();
  // The C runtime's start of a thread, so that its per-thread state is set up; the size is the
  // stack's reservation of address space, not only what is committed at first.
  const std::uintptr_t handle =
      ::_beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), &Started::run, started,
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    delete started;
    return Thread();
  }
  started->handle = reinterpret_cast<HANDLE>(handle);
  return Thread(started);
}

}  // namespace marvol::platform
