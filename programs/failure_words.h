// The words that explain a failure to a person: what the error number means, and its likely
// cause for the operation that met it, in a user's terms. One table for every host, since
// each maps its own errors to these numbers.

#ifndef PROGRAMS_FAILURE_WORDS_H_
#define PROGRAMS_FAILURE_WORDS_H_

#include "programs/text_line_file.h"

namespace packtext::programs {

// "no such file" for 2; "failure" for a number that has no words of its own.
const char* error_words(int number);

// What the operation failed to do, as a verb: "open", "create", "read", "write", "close".
const char* operation_verb(FileOperation operation);

// The likely cause of the number for the operation, or nullptr where the words say enough.
const char* likely_cause(int number, FileOperation operation);

}  // namespace packtext::programs

#endif  // PROGRAMS_FAILURE_WORDS_H_
