// The storage that pack_text works in: the chunk of lines it takes at once and the choice of
// their phrases, about 78 KB. The caller owns it (a program in its fixed storage, the library
// in a stream), so that pack_text runs on a small stack or a thread's, and keeps nothing of
// its own between calls.

#ifndef PACK_PACK_WORK_H_
#define PACK_PACK_WORK_H_

#include "pack/line_chunk.h"
#include "pack/phrase_choice.h"

namespace packtext::pack {

struct PackWork {
  Chunk chunk;
  ChunkChoice choice;
};

}  // namespace packtext::pack

#endif  // PACK_PACK_WORK_H_
