// pack: packs the text file "q.q" of the current folder into "w.w".

#include "programs/pack_program.h"

int main(int argc, char** argv) {
  packtext::programs::run_program(packtext::programs::kPack, argc, argv);
}
