// The start of a DOS program in the .COM form: DOS loads the image at offset 0x100 of one
// segment, after the program segment prefix, and jumps to its first byte with CS, DS, ES and
// SS all naming that segment. The start checks that DOS is 3.0 or later (the critical-error
// handler's "fail" and function 62h are not in DOS 2), else it says so and ends with 1, and
// that DOS gave the program the memory of its plan (com.ld), else it says so and ends
// with 8, DOS's "insufficient memory"; it moves
// the stack to its place in the plan, clears every variable that is not given a value, splits
// the command tail of the prefix into arguments, and calls main; a main that returns ends the
// program with its value as the status.
//
// The code is 16-bit code that uses the 386's 32-bit registers (the compiler's -m16), so the
// upper halves of ESP and EBP must be zero before the first address is taken from them.

#include <cstdint>

// The command tail in the program segment prefix (com.ld): its length, then its text.
extern "C" const volatile unsigned char dos_command_tail[128];

namespace {

constexpr int kMaxArguments = 16;

char tail[128];
char empty_name[] = "";

}  // namespace

extern "C" {

int dos_argc;
char* dos_argv[kMaxArguments + 1];

// Splits the command tail at spaces and tabs; an argument past the sixteenth is dropped.
void dos_take_arguments() {
  const volatile unsigned char* prefix = dos_command_tail;
  const int length = prefix[0] < 127 ? prefix[0] : 127;
  for (int k = 0; k < length; ++k) tail[k] = static_cast<char>(prefix[1 + k]);
  dos_argv[dos_argc++] = empty_name;
  for (int k = 0; k < length;) {
    while (k < length && (tail[k] == ' ' || tail[k] == '\t')) tail[k++] = '\0';
    if (k == length || tail[k] == '\r') break;
    if (dos_argc < kMaxArguments) dos_argv[dos_argc++] = &tail[k];
    while (k < length && tail[k] != ' ' && tail[k] != '\t' && tail[k] != '\r') ++k;
  }
  for (int k = 0; k < length; ++k) {
    if (tail[k] == '\r') tail[k] = '\0';
  }
}

}  // extern "C"

asm(R"(
  .section .text.start, "ax"
  .code16
  .globl _start
_start:
  cld
  mov $0x3000, %ax
  int $0x21
  cmp $dos_minimum_version, %al
  jae 2f
  mov $dos_old_dos, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4C01, %ax
  int $0x21
2:
  mov %ds:2, %ax
  mov %cs, %bx
  sub %bx, %ax
  cmp $dos_memory_paragraphs, %ax
  jae 1f
  mov $dos_no_memory, %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4C08, %ax
  int $0x21
1:
  mov $dos_stack_top, %sp
  movzwl %sp, %esp
  xorl %ebp, %ebp
  mov $dos_bss_start, %di
  mov $dos_bss_end, %cx
  sub %di, %cx
  xor %al, %al
  rep stosb
  calll dos_take_arguments
  pushl $dos_argv
  pushl dos_argc
  calll main
  mov $0x4C, %ah
  int $0x21
  .code16gcc
  .text
  .section .rodata
dos_no_memory:
  .ascii "Not enough memory\r\n$"
dos_old_dos:
  .ascii "Needs DOS 3.0 or later\r\n$"
  .text
)");
