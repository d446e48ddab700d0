// unpack: restores the packed file "w.w" of the current folder into the text file "e.e".

#include "programs/unpack_program.h"

int main(int argc, char** argv) {
  packtext::programs::run_program(packtext::programs::kUnpack, argc, argv);
}
