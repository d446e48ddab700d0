#include "programs/dos/dos_interrupts.h"

#include <cstddef>
#include <cstdint>

#include "programs/dos/dos_services.h"

// Written by the handlers, which reach them through CS: DOS may call int 24h with its own
// data segment in DS.
extern "C" {
volatile std::uint8_t dos_ctrl_break = 0;
volatile std::uint8_t dos_critical_seen = 0;
volatile std::uint8_t dos_critical_code = 0;
// The vectors of int 1Bh, 23h and 24h as they were; the handler of int 24h puts back the
// first.
packtext::programs::dos::Vector dos_saved_vectors[3];
void dos_on_ctrl_c();
void dos_on_ctrl_break();
void dos_on_critical_error();
}

namespace packtext::programs::dos {

namespace {

// In the order of dos_saved_vectors.
constexpr std::uint8_t kNumbers[] = {0x1B, 0x23, 0x24};
// Where the handler of int 24h finds the offset and the segment of int 1Bh's.
static_assert(offsetof(Vector, segment) == 0 && offsetof(Vector, offset) == 2);
bool installed = false;

Vector handler(void (*function)()) {
  return {code_segment(), static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(function))};
}

}  // namespace

void install_handlers() {
  const Vector ours[] = {handler(dos_on_ctrl_break), handler(dos_on_ctrl_c),
                         handler(dos_on_critical_error)};
  for (int k = 0; k < 3; ++k) dos_saved_vectors[k] = get_vector(kNumbers[k]);
  installed = true;
  for (int k = 0; k < 3; ++k) set_vector(kNumbers[k], ours[k]);
}

void restore_vectors() {
  if (!installed) return;
  for (int k = 0; k < 3; ++k) set_vector(kNumbers[k], dos_saved_vectors[k]);
  // Only now: a Ctrl-C at one of these calls ends the program through the exit, which must
  // then put them back once more.
  installed = false;
}

bool ctrl_break_noted() {
  return dos_ctrl_break != 0;
}

void forget_critical_error() {
  dos_critical_seen = 0;
}

int take_critical_error() {
  if (dos_critical_seen == 0) return -1;
  dos_critical_seen = 0;
  return dos_critical_code & 0x1F;
}

}  // namespace packtext::programs::dos

// Ctrl-C: DOS calls int 23h on the program's own stack, with its registers as they were at the
// call that found the key, so SS is the program's; DS and ES are set again all the same. The
// program ends there: the exit puts the vectors back and ends through DOS, which a handler of
// int 23h may call.
// Ctrl-Break only writes a byte through CS and returns.
// The critical error notes its code and answers AL = 3, fail, where DOS allows it (bit 3 of
// AH). Where it does not, the only answer that never prompts is 2, abort: DOS then ends the
// program itself and puts back int 23h and 24h, but not int 1Bh, which the handler puts back
// in the vector table first, since it may call no DOS function for it.
asm(R"(
  .text
  .code16
  .globl dos_on_ctrl_c
dos_on_ctrl_c:
  cli
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %es
  mov %ax, %ss
  mov $dos_stack_top, %sp
  movzwl %sp, %esp
  xorl %ebp, %ebp
  sti
  cld
  pushl $255
  calll _ZN8packtext8programs9host_exitEi

  .globl dos_on_ctrl_break
dos_on_ctrl_break:
  movb $1, %cs:dos_ctrl_break
  iret

  .globl dos_on_critical_error
dos_on_critical_error:
  test $0x08, %ah
  jz 1f
  push %ax
  mov %di, %ax
  movb %al, %cs:dos_critical_code
  movb $1, %cs:dos_critical_seen
  pop %ax
  mov $3, %al
  iret
1:
  push %ds
  push %bx
  xor %bx, %bx
  mov %bx, %ds
  cli
  mov %cs:dos_saved_vectors+2, %bx
  mov %bx, 0x6C
  mov %cs:dos_saved_vectors, %bx
  mov %bx, 0x6E
  pop %bx
  pop %ds
  mov $2, %al
  iret
  .code16gcc
)");
