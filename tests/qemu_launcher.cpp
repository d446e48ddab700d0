// Starts a program built for another processor under qemu-user, for the tests that start the
// built programs of a cross build: where no binfmt_misc hands foreign programs to qemu, the
// host cannot start them itself.
//
//   qemu_launcher QEMU ROOT PROGRAM ARGUMENTS...
//
// runs QEMU -L ROOT PROGRAM ARGUMENTS. It takes the place of the test's child by exec, and qemu
// runs the program in its own place in turn, so that the signals, limits, handles and exit
// status the test deals with are the program's. It is built for this host and linked
// statically: a library meant for the program in LD_PRELOAD would otherwise be loaded into
// the launcher and into qemu, and fail there with a message. LD_PRELOAD goes to qemu's -E
// instead, which sets it for the program alone.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qemu_launcher QEMU ROOT PROGRAM ARGUMENTS...\n");
    return 127;
  }
  std::vector<std::string> words = {argv[1], "-L", argv[2]};
  if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr) {
    words.emplace_back("-E");
    words.emplace_back(std::string("LD_PRELOAD=") + preload);
    unsetenv("LD_PRELOAD");
  }
  words.insert(words.end(), argv + 3, argv + argc);
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  execv(arguments[0], arguments.data());
  std::perror(argv[1]);
  return 127;
}
