#include "files/dos_interrupts.h"

#include <cstdint>

#include "files/dos_services.h"

// Written by the handlers, which reach them through CS: DOS may call int 24h with its own
// data segment in DS.
extern "C" {
volatile std::uint8_t dos_ctrl_break = 0;
volatile std::uint8_t dos_critical_seen = 0;
volatile std::uint8_t dos_critical_code = 0;
void dos_on_ctrl_c();
void dos_on_ctrl_break();
void dos_on_critical_error();
}

namespace packtext::files::dos {

namespace {

constexpr std::uint8_t kCtrlBreak = 0x1B;
constexpr std::uint8_t kCtrlC = 0x23;
constexpr std::uint8_t kCriticalError = 0x24;

struct Saved {
  std::uint8_t number;
  Vector vector;
};
Saved saved[3];
bool installed = false;

Vector handler(void (*function)()) {
  return {code_segment(), static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(function))};
}

}  // namespace

void install_handlers() {
  const Saved ours[] = {{kCtrlBreak, handler(dos_on_ctrl_break)},
                        {kCtrlC, handler(dos_on_ctrl_c)},
                        {kCriticalError, handler(dos_on_critical_error)}};
  for (int k = 0; k < 3; ++k) {
    saved[k] = {ours[k].number, get_vector(ours[k].number)};
  }
  installed = true;
  for (const Saved& s : ours) set_vector(s.number, s.vector);
}

void restore_vectors() {
  if (!installed) return;
  installed = false;
  for (const Saved& s : saved) set_vector(s.number, s.vector);
}

bool ctrl_break_noted() {
  return dos_ctrl_break != 0;
}

int take_critical_error() {
  if (dos_critical_seen == 0) return -1;
  dos_critical_seen = 0;
  return dos_critical_code & 0x1F;
}

}  // namespace packtext::files::dos

// Ctrl-C: DOS calls int 23h on the program's own stack, with its registers as they were at the
// call that found the key, so SS is the program's; DS and ES are set again all the same. The
// program ends there: the exit puts the vectors back and ends through DOS, which a handler of
// int 23h may call.
// Ctrl-Break and the critical error only write a byte through CS and return; AL = 3 asks DOS
// to fail the call.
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
  calll _ZN8packtext5files9host_exitEi

  .globl dos_on_ctrl_break
dos_on_ctrl_break:
  movb $1, %cs:dos_ctrl_break
  iret

  .globl dos_on_critical_error
dos_on_critical_error:
  push %ax
  mov %di, %ax
  movb %al, %cs:dos_critical_code
  movb $1, %cs:dos_critical_seen
  pop %ax
  mov $3, %al
  iret
  .code16gcc
)");
