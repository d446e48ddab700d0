/*
 * Checks that return silently when they hold; otherwise they print a report and abort, so the
 * first failure ends the process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace packtext::fuzz_support {

namespace {

void print_hex(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s (%zu bytes):", label, bytes.size());
  // Without the cast, a signed char holding 0xF9 would widen to a negative int and print as
  // FFFFFFF9.
  for (const char c : bytes) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
}

}  // namespace

void expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void expect_equal(std::string_view actual, std::string_view expected, std::string_view input,
                  const char* what) {
  // Compares lengths and bytes, so embedded zero bytes count too.
  if (actual == expected) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  print_hex("input", input);
  print_hex("actual", actual);
  print_hex("expected", expected);
  std::abort();
}

}  // namespace packtext::fuzz_support
