/* packtext: pack and unpack English technical prose with the fixed phrase dictionary of the
 * programs pack and unpack, byte for byte as they do, from C, C++ and any language that calls
 * C.
 *
 * A text is read as a DOS text file: a line ends with CR LF, an LF right after a CR belongs to
 * the line end, a CR alone ends a line too, an LF alone is data, and the first Ctrl-Z (byte
 * 26) ends the text. Every line is written with CR LF. Packing holds a line to its first 255
 * bytes; unpacking to its first 160, while it is read and while it is restored. The packed
 * form is the programs' w.w, so text packed here unpacks with the programs and the other way
 * round.
 *
 * Three forms, each giving the same bytes:
 *   - whole texts: packtext_pack and packtext_unpack, into a buffer of the caller's that
 *     packtext_pack_bound or packtext_unpack_bound bytes always hold;
 *   - single lines: packtext_pack_line and packtext_unpack_line;
 *   - streams: packtext_stream_run, for texts of any size in constant memory, fed and drained
 *     in pieces of any size.
 *
 * Statuses: PACKTEXT_OK (0), PACKTEXT_MORE_OUTPUT (1, a stream holds output still to give),
 * and negative errors; packtext_status_text says each in words. Nothing is global: streams
 * are independent of each other, and may run on any threads, one thread at a time each. Only
 * packtext_stream_create allocates memory (and the whole-text forms, through it).
 *
 * The names and numbers here stay as they are within a major version. */

#ifndef PACKTEXT_H_
#define PACKTEXT_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(PACKTEXT_SHARED_BUILD)
#define PACKTEXT_API __declspec(dllexport)
#elif defined(__GNUC__)
#define PACKTEXT_API __attribute__((visibility("default")))
#else
#define PACKTEXT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define PACKTEXT_VERSION_MAJOR 1
#define PACKTEXT_VERSION_MINOR 1
#define PACKTEXT_VERSION_PATCH 0
#define PACKTEXT_VERSION_NUMBER \
  (PACKTEXT_VERSION_MAJOR * 10000 + PACKTEXT_VERSION_MINOR * 100 + PACKTEXT_VERSION_PATCH)

#define PACKTEXT_OK 0
#define PACKTEXT_MORE_OUTPUT 1
#define PACKTEXT_ERROR_DST_TOO_SMALL (-1) /* the output does not fit; see the bounds */
#define PACKTEXT_ERROR_ARGUMENT (-2)      /* a null pointer, a position past a size, ... */
#define PACKTEXT_ERROR_FINISHED (-3)      /* input after PACKTEXT_END */
#define PACKTEXT_ERROR_MEMORY (-4)        /* no memory for a stream */

/* The counts of a text's run, of its lines; the programs' notices say the same. */
typedef struct packtext_counts {
  uint64_t lines;          /* lines read */
  uint64_t cut_lines;      /* lines this direction cut: pack at 255, unpack at 160 */
  uint64_t first_cut_line; /* the first of them, from 1; 0 when none */
  int exact;               /* pack: unpack will give the text back byte for byte;
                              unpack: nothing was cut */
  int ended_by_ctrl_z;     /* a Ctrl-Z ended the text; it and what follows are not read */
} packtext_counts;

/* The most bytes packtext_pack or packtext_unpack can write for a text of that size; 0 when
 * that is past what a size_t holds. */
PACKTEXT_API size_t packtext_pack_bound(size_t text_size);
PACKTEXT_API size_t packtext_unpack_bound(size_t packed_size);

/* Packs, or unpacks, a whole text into dst, as the program does with q.q (or w.w): sets
 * *dst_size to the bytes written and fills *counts, which may be NULL. With a dst shorter
 * than the result, returns PACKTEXT_ERROR_DST_TOO_SMALL, having written nothing past
 * dst_capacity. */
PACKTEXT_API int packtext_pack(const void* text, size_t text_size, void* dst, size_t dst_capacity,
                               size_t* dst_size, packtext_counts* counts);
PACKTEXT_API int packtext_unpack(const void* packed, size_t packed_size, void* dst,
                                 size_t dst_capacity, size_t* dst_size, packtext_counts* counts);

/* One line, without its line end: its first 255 bytes packed (or its first 160 restored) into
 * dst. Returns the length written, or a negative error; *cut, which may be NULL, tells whether
 * bytes were lost at the capacity. dst needs 255 bytes (160 for unpack) at most. */
PACKTEXT_API int packtext_pack_line(const void* line, size_t length, void* dst, size_t dst_capacity,
                                    int* cut);
PACKTEXT_API int packtext_unpack_line(const void* line, size_t length, void* dst,
                                      size_t dst_capacity, int* cut);

typedef enum { PACKTEXT_PACK = 0, PACKTEXT_UNPACK = 1 } packtext_direction;

/* Input taken from src + pos up to size, and output given to dst + pos up to size: a run moves
 * both positions on. */
typedef struct packtext_in {
  const void* src;
  size_t size;
  size_t pos;
} packtext_in;
typedef struct packtext_out {
  void* dst;
  size_t size;
  size_t pos;
} packtext_out;

/* CONTINUE: more input follows, and the stream may gather it before it converts it. FLUSH: convert
 * and give every whole line taken so far. END: this is the last input; the text ends with it
 * (a last line without a line end is a line). */
typedef enum { PACKTEXT_CONTINUE = 0, PACKTEXT_END = 1, PACKTEXT_FLUSH = 2 } packtext_mode;

typedef struct packtext_stream packtext_stream;

/* NULL when there is no memory. */
PACKTEXT_API packtext_stream* packtext_stream_create(packtext_direction direction);
PACKTEXT_API void packtext_stream_free(packtext_stream* stream);
/* Ready for a new text, as if just created. */
PACKTEXT_API void packtext_stream_reset(packtext_stream* stream);

/* Takes what it can of in and gives what it can to out. Returns PACKTEXT_MORE_OUTPUT while it
 * holds output that out had no space for (call again with more space), and PACKTEXT_OK when it
 * holds none: with PACKTEXT_END, the text is then done, and only packtext_stream_reset lets
 * the stream take more. The bytes given are the same however the input is cut into pieces
 * and however much space each call gives it. */
PACKTEXT_API int packtext_stream_run(packtext_stream* stream, packtext_out* out, packtext_in* in,
                                     int mode);
/* The counts of the text so far; final once a run with PACKTEXT_END returned PACKTEXT_OK. */
PACKTEXT_API int packtext_stream_counts(const packtext_stream* stream, packtext_counts* counts);

/* Since 1.1. The input a stream gathers at most before it converts it: pieces of this many
 * bytes go fastest, converted straight from the caller's buffer. And the output a stream holds
 * at most: a run with this much space in out gives all it holds. */
PACKTEXT_API size_t packtext_stream_in_size(void);
PACKTEXT_API size_t packtext_stream_out_size(void);

/* The status in words, for any number. */
PACKTEXT_API const char* packtext_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif /* PACKTEXT_H_ */
