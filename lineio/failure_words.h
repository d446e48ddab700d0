// The words that explain a failure to a person: what the error number means, and its likely
// cause for the operation that met it, in a user's terms. One table for every host, since
// each maps its own errors to these numbers.

#ifndef LINEIO_FAILURE_WORDS_H_
#define LINEIO_FAILURE_WORDS_H_

#include "lineio/text_line_file.h"

namespace lineio {

// "no such file" for 2; "failure" for a number that has no words of its own.
const char* error_words(int number);

// What the operation failed to do, as a verb: "open", "create", "read", "write", "close".
const char* operation_verb(FileOperation operation);

// The likely cause of the number for the operation, or nullptr where the words say enough.
const char* likely_cause(int number, FileOperation operation);

}  // namespace lineio

#endif  // LINEIO_FAILURE_WORDS_H_
