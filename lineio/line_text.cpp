/*
 * Marks the bytes of a text, then answers from those marks whether a stretch holds a byte above
 * 127.
 */
#include "lineio/line_text.h"

#include "lineio/text_marker.h"

namespace packtext::lineio {

void mark_text(const std::uint8_t* bytes, int n, TextMarks& marks) {
  marks.any_high = mark_text_of<HighBytes>(bytes, n, marks, marks.high.data()) != 0;
}

bool marked_high(const TextMarks& marks, int from, int to) {
  return marked_high_where(marks, from, to, [](int /*p*/) { return true; });
}

}  // namespace packtext::lineio
