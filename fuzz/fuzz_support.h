// Helpers shared by the fuzz targets: lines built from input bytes, and the checks that end a
// run with a report, which libFuzzer then saves as a crash.

#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <string>
#include <string_view>

#include "lineio/bounded_line.h"

namespace packtext::fuzz_support {

// Reports what failed on standard error and aborts unless the condition holds.
void expect(bool condition, const char* what);

// Reports both byte strings in hex, and the input they came from, and aborts unless they are
// equal.
void expect_equal(std::string_view actual, std::string_view expected, std::string_view input,
                  const char* what);

}  // namespace packtext::fuzz_support

#endif  // FUZZ_FUZZ_SUPPORT_H_
