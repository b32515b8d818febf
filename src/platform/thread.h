#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace marvol::platform {

// A thread with a stack of the size its caller asks for, joined when the Thread goes.
// std::thread cannot be given a stack size, and the system's default (8 MiB on Linux, from
// ulimit -s) for each of many threads takes address space that a process under a memory limit
// (ulimit -v) needs for its data. Starting a thread is allowed to fail: a caller goes on without
// it.
class Thread {
 public:
  // Runs body on a new thread with a stack of stack_bytes (at least the least the system
  // takes). Without memory, threads or anything else the system needs for one, returns a Thread
  // that is not running, and body never runs. body must not throw.
  static Thread start(std::size_t stack_bytes, std::function<void()> body);

  Thread() = default;
  Thread(Thread&&) noexcept = default;
  Thread& operator=(Thread&&) noexcept = default;  // joins the thread it held first
  ~Thread() = default;                             // joins

  bool running() const { return started_ != nullptr; }
  void join() { started_.reset(); }

 private:
  struct Started;  // the body and the system's handle of its thread
  struct JoinAndFree {
    void operator()(Started* started) const;
  };
  explicit Thread(Started* started) : started_(started) {}

  std::unique_ptr<Started, JoinAndFree> started_;
};

}  // namespace marvol::platform
