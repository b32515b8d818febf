// exchange_names A B: swaps the two names A and B again and again, each time in one step
// (renameat2 with RENAME_EXCHANGE), until it is killed; what a hostile account does to make a
// file checked by its name differ from the one then opened by that name. Exits 1 at once, with
// the reason on standard error, when the system cannot swap the two.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    ::fprintf(stderr, "usage: exchange_names A B\n");
    return 2;
  }
  for (;;) {
    if (::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      ::fprintf(stderr, "exchange_names: %s, %s: %s\n", argv[1], argv[2], std::strerror(errno));
      return 1;
    }
  }
}
