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
 * Since 1.1 a stream may read a text with LF line ends instead (packtext_stream_set), and
 * tells what it found of the text, kind by kind, as the programs' notices do
 * (packtext_stream_note).
 *
 * Statuses: PACKTEXT_OK (0), PACKTEXT_MORE_OUTPUT (1, a stream holds output still to give),
 * and negative errors; packtext_status_text says each in words. Nothing is global: streams
 * are independent of each other, and may run on any threads, one thread at a time each. Only
 * packtext_stream_create allocates memory (and the whole-text forms, through it). The input
 * and the output of a call must not overlap.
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
  int exact;               /* pack: unpack, with the same line ends, will give the text
                              back byte for byte; unpack: nothing was cut */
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

/* direction is PACKTEXT_PACK or PACKTEXT_UNPACK; NULL for another, and when there is no
 * memory. */
PACKTEXT_API packtext_stream* packtext_stream_create(int direction);
PACKTEXT_API void packtext_stream_free(packtext_stream* stream);
/* Ready for a new text, as if just created, with the settings it has. */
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

/* Since 1.1. A stream's settings, each made on a new or reset stream (a reset keeps them): a
 * stream that has run, an unknown parameter or an unknown value gives PACKTEXT_ERROR_ARGUMENT.
 *   PACKTEXT_LINE_ENDS, the line ends of the text side:
 *     PACKTEXT_CRLF, the programs' rules (the default): a line ends with CR LF or a CR alone,
 *       an LF alone is data, and unpacking writes every line with CR LF;
 *     PACKTEXT_LF: packing, an LF ends a line too; unpacking, every line is written with LF.
 * The packed side is the format's either way, so every packed text unpacks with either. */
#define PACKTEXT_LINE_ENDS 1
#define PACKTEXT_CRLF 0
#define PACKTEXT_LF 1
PACKTEXT_API int packtext_stream_set(packtext_stream* stream, int parameter, int value);

/* Since 1.1. What the text so far holds of one kind: *count lines of it (for PACKTEXT_NOTE_CTRL_Z,
 * the bytes after the Ctrl-Z) and *first_line the first of them, from 1, or 0 when there are
 * none; the programs' notices say the same. Final once a run with PACKTEXT_END returned
 * PACKTEXT_OK. An unknown kind gives PACKTEXT_ERROR_ARGUMENT, so that kinds can be added;
 * either pointer may be NULL. The packer's kinds are 0 for an unpacking stream.
 *   PACKTEXT_NOTE_CUT: lines cut at this direction's capacity (the cut_lines of the counts);
 *   PACKTEXT_NOTE_COMES_BACK_CUT: pack: lines kept whole that unpack will cut at 160 bytes;
 *   PACKTEXT_NOTE_LINE_END_CHANGED: pack: lines whose line end comes back otherwise: those
 *     ended by a CR alone, and with LF line ends those ended by CR LF;
 *   PACKTEXT_NOTE_UNENDED_LAST_LINE: the last line, which has no line end (count 1);
 *   PACKTEXT_NOTE_CTRL_Z: the line of the Ctrl-Z that ended the text, and the bytes given
 *     after it, UINT64_MAX where they could not be counted;
 *   PACKTEXT_NOTE_LF_IN_LINE: pack with CR LF line ends: lines holding an LF byte, a sign of
 *     a text with LF line ends;
 *   PACKTEXT_NOTE_UTF16_MARK: pack: the text starts with the UTF-16 byte-order mark FF FE or
 *     FE FF (count 1, line 1).
 * A packed text comes back byte for byte (exact in the counts) when each of the first five
 * kinds has first_line 0. */
#define PACKTEXT_NOTE_CUT 1
#define PACKTEXT_NOTE_COMES_BACK_CUT 2
#define PACKTEXT_NOTE_LINE_END_CHANGED 3
#define PACKTEXT_NOTE_UNENDED_LAST_LINE 4
#define PACKTEXT_NOTE_CTRL_Z 5
#define PACKTEXT_NOTE_LF_IN_LINE 6
#define PACKTEXT_NOTE_UTF16_MARK 7
PACKTEXT_API int packtext_stream_note(const packtext_stream* stream, int kind, uint64_t* count,
                                      uint64_t* first_line);

/* Since 1.1. The note of one kind in the programs' words, for a text named name (which may be
 * NULL for "the text"): "2 lines will not fit in unpack's 160 bytes and will come back cut; the
 * first is line 17 of notes.txt." Writes at most size bytes of it, with the closing NUL, into
 * text (which may be NULL when size is 0), and returns the length of the whole sentence, 0
 * when the text holds nothing of the kind, or a negative error, as packtext_stream_note. */
PACKTEXT_API int packtext_stream_note_text(const packtext_stream* stream, int kind,
                                           const char* name, char* text, size_t size);

/* Since 1.1. A whole text through the stream, with its settings, as packtext_pack and
 * packtext_unpack do: the stream is reset first, and its counts and notes are then the text's.
 * With a dst shorter than the result, returns PACKTEXT_ERROR_DST_TOO_SMALL, having written
 * nothing past dst_capacity. */
PACKTEXT_API int packtext_stream_turn(packtext_stream* stream, const void* src, size_t src_size,
                                      void* dst, size_t dst_capacity, size_t* dst_size);

/* The status in words, for any number. */
PACKTEXT_API const char* packtext_status_text(int status);

#ifdef __cplusplus
}
#endif

#endif /* PACKTEXT_H_ */
