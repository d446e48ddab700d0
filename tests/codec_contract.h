// The two line codecs behind one description, for the tests, the fuzz targets and the
// benchmark: each codec's capacity, its fast line method, its method for small machines where
// it has one, its step-by-step reference and its method over whole lines of a text, and one
// check of that text method by lines which needs no test framework.

#ifndef TESTS_CODEC_CONTRACT_H_
#define TESTS_CODEC_CONTRACT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "lineio/bounded_line.h"
#include "lineio/line_text.h"
#include "lineio/vector_dispatch.h"

namespace packtext::codec_contract {

// Converts a line in place; true when it cut the line at the capacity.
using LineMethod = bool (*)(lineio::BoundedLine& line);
// Converts whole lines at the start of a text into a dst, as the programs run it.
using TextMethod = lineio::TextCounts (*)(const std::uint8_t* text, int size, std::uint8_t* dst,
                                          int dst_capacity);
// The same on the given vector code, which the processor must have.
using TextMethodOn = lineio::TextCounts (*)(const std::uint8_t* text, int size, std::uint8_t* dst,
                                            int dst_capacity, lineio::Vectors vectors);

struct Codec {
  const char* name;
  int capacity;          // of the lines it reads and writes
  LineMethod line;       // the fast method
  LineMethod reference;  // the step-by-step reference
  TextMethod text;       // on the best vector code the processor has
  TextMethodOn text_on;
  // The most vector code it has of its own: on more, its text method runs the same code.
  lineio::Vectors vectors;
  // Through text, as a program runs one line: the text method when it takes the line,
  // the line method otherwise.
  LineMethod through_text;
  // Whether the text method notes the lines that the unpacker will not give back as they
  // were (the packer's notice): those it will cut, and those ended by a CR alone.
  bool notes_round_trip;
  // The line method of small machines (the DOS programs'), or null.
  LineMethod small;
};

extern const Codec kPackCodec;
extern const Codec kUnpackCodec;
inline const Codec* const kCodecs[] = {&kPackCodec, &kUnpackCodec};

// Runs the text method on the text, in buffers that go on kSpareBytes past the text and the
// dst as the programs' do, and checks that it wrote nothing outside dst and its spare
// bytes; took whole lines from the start, as lineio::split_line finds them with the capacity;
// wrote each as the reference converts it, with a CR LF, within dst; counted the lines and
// the cuts as the reference notes them, and for the packer the lines that the reference unpacker
// does not give back whole and those ended by a CR alone; and stopped before a line only for the
// end of the text or for a dst shorter than a longest line and its line end. Returns what went
// wrong first, or an empty string.
// The reference is the reference method unless given; the text method runs on the vector code
// given, by default the best the processor has.
std::string check_text(const Codec& codec, std::string_view text, int dst_capacity,
                       LineMethod reference = nullptr,
                       lineio::Vectors vectors = lineio::best_vectors());

}  // namespace packtext::codec_contract

#endif  // TESTS_CODEC_CONTRACT_H_
