/* pack_file: packs one file into another with libpacktext, as pack packs q.q into w.w.
 *
 *   pack_file TEXT PACKED
 *
 * The text is read and packed in pieces, through a stream, so a file of any size takes the
 * same memory. When unpacking will not give the text back byte for byte, standard error says
 * so, and the exit status is still 0. A failure gives status 1, and wrong arguments 2.
 *
 * Built with nothing but packtext.h and the library:
 *   cc -std=c99 -o pack_file pack_file.c $(pkg-config --cflags --libs packtext)
 * or with examples/cmake-consumer/CMakeLists.txt. It is C99, and C++ too. */

#include <packtext.h>

#include <stdio.h>

static unsigned char text[64 * 1024];
static unsigned char packed[64 * 1024];

/* What pack_all returns when a file cannot be read or written: no status of the library. */
#define PACK_FILE_IO_FAILURE 100

static int fail(const char* what, const char* name) {
  fprintf(stderr, "pack_file: %s %s\n", what, name);
  return 1;
}

/* Packs all of from into to; returns PACKTEXT_OK, a negative status of the library, or
 * PACK_FILE_IO_FAILURE. */
static int pack_all(packtext_stream* stream, FILE* from, FILE* to) {
  int mode = PACKTEXT_CONTINUE;
  int status = PACKTEXT_OK;
  while (mode != PACKTEXT_END) {
    packtext_in in = {text, 0, 0};
    in.size = fread(text, 1, sizeof text, from);
    if (ferror(from)) return PACK_FILE_IO_FAILURE;
    if (in.size < sizeof text) mode = PACKTEXT_END; /* fread fills the buffer until the end */
    /* Until the stream has taken all of this piece and given all it holds. */
    do {
      packtext_out out = {packed, sizeof packed, 0};
      status = packtext_stream_run(stream, &out, &in, mode);
      if (status < 0) return status;
      if (fwrite(packed, 1, out.pos, to) != out.pos) return PACK_FILE_IO_FAILURE;
    } while (status == PACKTEXT_MORE_OUTPUT || in.pos < in.size);
  }
  return status;
}

int main(int argc, char** argv) {
  FILE* from;
  FILE* to;
  packtext_stream* stream;
  packtext_counts counts;
  int status;

  if (argc != 3) {
    fprintf(stderr, "usage: pack_file TEXT PACKED\n");
    return 2;
  }
  from = fopen(argv[1], "rb");
  if (from == NULL) return fail("cannot open", argv[1]);
  to = fopen(argv[2], "wb");
  if (to == NULL) {
    fclose(from);
    return fail("cannot create", argv[2]);
  }
  stream = packtext_stream_create(PACKTEXT_PACK);
  if (stream == NULL) {
    fclose(from);
    fclose(to);
    return fail("cannot pack:", packtext_status_text(PACKTEXT_ERROR_MEMORY));
  }

  status = pack_all(stream, from, to);
  packtext_stream_counts(stream, &counts);
  packtext_stream_free(stream);
  if (fclose(from) != 0 && status == PACKTEXT_OK) status = PACK_FILE_IO_FAILURE;
  if (fclose(to) != 0 && status == PACKTEXT_OK) status = PACK_FILE_IO_FAILURE;
  if (status == PACK_FILE_IO_FAILURE) {
    fprintf(stderr, "pack_file: cannot read %s or write %s\n", argv[1], argv[2]);
    return 1;
  }
  if (status != PACKTEXT_OK) return fail("cannot pack:", packtext_status_text(status));

  if (counts.cut_lines > 0) {
    fprintf(
        stderr,
        "pack_file: %llu of the %llu lines of %s were cut at 255 bytes; the first is line %llu\n",
        (unsigned long long)counts.cut_lines, (unsigned long long)counts.lines, argv[1],
        (unsigned long long)counts.first_cut_line);
  }
  if (counts.ended_by_ctrl_z) fprintf(stderr, "pack_file: a Ctrl-Z ends %s\n", argv[1]);
  if (!counts.exact) {
    fprintf(stderr, "pack_file: unpacking will not give %s back byte for byte\n", argv[1]);
  }
  return 0;
}
