// The codecs as the stream machine drives them: with their text methods, which the library and
// the programs use; with the step-by-step reference methods alone, which need no tables nor
// working storage; and the packer with its small method, whose tables fit a small machine (the
// DOS programs use it and the reference unpacker). Defined here, inline, so that a program holds
// only the one it names.

#ifndef LIB_STREAM_CODECS_H_
#define LIB_STREAM_CODECS_H_

#include "lib/text_stream.h"
#include "pack/pack_line.h"
#include "pack/restore_check.h"
#include "unpack/unpack_line.h"

namespace packtext::pack {
struct PackWork;
}  // namespace packtext::pack

namespace packtext::lib {

namespace codecs {

// Counts a line converted by the method, as each direction counts it.
template <bool (*method)(lineio::BoundedLine&)>
void pack_line(lineio::LineNotes& notes, lineio::BoundedLine& line, bool cut_at_reading,
               bool lone_cr) {
  const int source_length = line.length;
  const bool cut = method(line) || cut_at_reading;
  pack::count_packed_line(notes, cut, source_length, line, lone_cr);
}

template <bool (*method)(lineio::BoundedLine&)>
void unpack_line(lineio::LineNotes& notes, lineio::BoundedLine& line, bool cut_at_reading,
                 bool /*lone_cr*/) {
  const bool cut = method(line) || cut_at_reading;
  lineio::count_line(notes, cut, line.bytes.data(), line.length);
}

inline lineio::TextCounts pack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                                    int dst_size, void* work) {
  return pack::pack_text(text, size, dst, dst_size, *static_cast<pack::PackWork*>(work));
}

inline lineio::TextCounts unpack_text(const std::uint8_t* text, int size, std::uint8_t* dst,
                                      int dst_size, void* /*work*/) {
  return unpack::unpack_text(text, size, dst, dst_size);
}

}  // namespace codecs

// Its work is a pack::PackWork, which the owner of the stream keeps.
inline constexpr StreamCodec kPackCodec{pack::kLineCapacity, codecs::pack_text,
                                        codecs::pack_line<pack::pack_line>, true};
inline constexpr StreamCodec kUnpackCodec{unpack::kLineCapacity, codecs::unpack_text,
                                          codecs::unpack_line<unpack::unpack_line>, false};

// The packer of small machines, line by line: the bytes of the others from 10 KiB of tables.
inline constexpr StreamCodec kPackSmallCodec{pack::kLineCapacity, nullptr,
                                             codecs::pack_line<pack::pack_line_small>, true};
inline constexpr StreamCodec kUnpackReferenceCodec{
    unpack::kLineCapacity, nullptr, codecs::unpack_line<unpack::unpack_line_reference>, false};

}  // namespace packtext::lib

#endif  // LIB_STREAM_CODECS_H_
