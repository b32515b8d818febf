#pragma once

#include <cstdint>

namespace marvol::platform {

// Sets the process up so that no outside condition kills a run halfway or misleads it:
// - standard input, output and error are kept open (on the null device where they were closed),
//   so no file the run opens takes their place and gets console text written into it;
// - a file-size limit (SIGXFSZ) or a closed pipe (SIGPIPE) never kills the program: the write
//   fails with its reason instead;
// - a memory limit (ulimit -v) is not spent on address space the C library would reserve for
//   each thread that allocates (64 MiB each with glibc): all threads share one heap, which costs
//   nothing since the reading threads allocate seldom.
void prepare_process();

// The system's number for this process.
std::uint64_t current_process_id();

// Throws marvol::Failure if a request to stop came while a StopSignals lives: the reason names the
// signal, the exit status is 128 + its number. Called at the safe points of a run (every read and
// write of a file, and the moment before a replaced file is put in place), so that a stopped run
// ends through the error exit with its files as a failure leaves them.
void stop_if_asked();

}  // namespace marvol::platform
