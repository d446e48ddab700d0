// DOSRUN.COM, the DOS tests' launcher: runs a program as DOS runs it from the command line,
// with what a test needs around it.
//
//   DOSRUN fault program [arguments]
//
// Its own files are in the current folder of drive C, whichever drive is current, so that a
// program can be run on a full disk or a write-protected one.
// The program's standard error goes to ERR.TXT, and STATUS.TXT gets one line: its exit
// status, DOS's word for how it ended (0 normal, 1 Ctrl-C, 2 critical error), and "kept" or
// "moved": whether the vectors of int 1Bh, 23h and 24h are as they were before it ran.
// DOSRUN itself ends with the program's status.
//
// fault is "-" for none, or what DOS, the BIOS or a full system would do to the program:
//   C:ff:k       Ctrl-C at its k-th call of function ff (hex): int 23h, as DOS raises it
//   B:ff:k       Ctrl-Break at that call: int 1Bh, as the BIOS raises it
//   E:ff:k:n     that call fails with DOS error n
//   S:ff:k       that call writes nothing and answers 0 bytes, as DOS does on a full disk
//   X:ff:k:n[:a] that call meets device failure n: int 24h, as DOS raises it, with AH = a
//                (hex, default 39: fail, retry and ignore allowed, in a write), DS and ES not
//                the program's; then the call fails with error 83 if the handler answers
//                "fail" where that is allowed, and the program ends with 254 (DOS's abort) if
//                it answers "abort"; any other answer, or a register of the call that the
//                handler did not keep, fails the call with error 99
//   H:n          n more handles open, as a parent passes them on, leaving fewer for it
//   M:n          no more than n paragraphs (16 bytes each) of free memory to load it in

#include <cstdint>

#include "programs/dos/dos_services.h"

extern "C" {
extern char* dos_argv[];
extern int dos_argc;
extern char dos_stack_top[];

// Read and written by the hook of int 21h through CS.
volatile std::uint8_t run_armed = 0;
volatile std::uint8_t run_kind = 0;
volatile std::uint8_t run_function = 0;
volatile std::uint16_t run_countdown = 0;
volatile std::uint16_t run_code = 0;
volatile std::uint8_t run_allowed = 0x39;  // AH for int 24h: fail, retry, ignore; a write
volatile std::uint8_t run_answer = 0;
std::uint16_t run_registers[5];  // BX, CX, DX, SI, BP of the call, which int 24h must keep
std::uint16_t run_segment = 0;   // DOSRUN's own
std::uint16_t run_old21[2];      // offset, segment
std::uint16_t run_saved_sp = 0;
void run_hook();
}

namespace {

namespace dos = packtext::programs::dos;

// The vectors a program must put back, as they stand.
struct Vectors {
  dos::Vector of[3];
};
Vectors vectors() {
  return {{dos::get_vector(0x1B), dos::get_vector(0x23), dos::get_vector(0x24)}};
}
bool same(const Vectors& a, const Vectors& b) {
  for (int k = 0; k < 3; ++k) {
    if (a.of[k].segment != b.of[k].segment || a.of[k].offset != b.of[k].offset) return false;
  }
  return true;
}

int number(const char*& text, int base) {
  int n = 0;
  for (;; ++text) {
    const char c = *text;
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return n;
    n = n * base + digit;
  }
}

// Takes "K:ff:k[:n]", "H:n" or "M:n".
bool take_fault(const char* text, int& handles, int& memory) {
  if (text[0] == '-') return true;
  if (text[1] != ':') return false;
  const char kind = text[0];
  text += 2;
  if (kind == 'H' || kind == 'M') {
    (kind == 'H' ? handles : memory) = number(text, 10);
    return true;
  }
  run_function = static_cast<std::uint8_t>(number(text, 16));
  if (*text++ != ':') return false;
  run_countdown = static_cast<std::uint16_t>(number(text, 10));
  if (kind == 'E' || kind == 'X') {
    if (*text++ != ':') return false;
    run_code = static_cast<std::uint16_t>(number(text, 10));
  }
  if (kind == 'X' && *text == ':') {
    ++text;
    run_allowed = static_cast<std::uint8_t>(number(text, 16));
  }
  run_kind = static_cast<std::uint8_t>(kind);
  return kind == 'C' || kind == 'B' || kind == 'E' || kind == 'X' || kind == 'S';
}

void write_text(std::uint16_t handle, const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  dos::write(handle, text, static_cast<std::uint16_t>(n));
}

char* put_number(char* to, unsigned n) {
  char digits[6];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) *to++ = digits[--count];
  return to;
}

struct ExecBlock {
  std::uint16_t environment;  // 0: a copy of ours
  std::uint16_t tail_offset, tail_segment;
  std::uint16_t fcb1_offset, fcb1_segment;
  std::uint16_t fcb2_offset, fcb2_segment;
};

char tail[128];
ExecBlock block;

}  // namespace

int main(int argc, char** argv) {
  int handles = 0;
  int memory = 0;
  if (argc < 3 || !take_fault(argv[1], handles, memory)) {
    write_text(2, "usage: DOSRUN fault program [arguments]\r\n");
    return 1;
  }
  // Give back the memory past the stack, for the program to be loaded there.
  const auto paragraphs = static_cast<std::uint16_t>((dos::address(dos_stack_top) + 15) / 16);
  std::uint16_t shrink = 0x4A00;
  std::uint16_t given = paragraphs;
  asm volatile("int $0x21" : "+a"(shrink), "+b"(given) : : "memory", "cc");

  const dos::Answer errors = dos::create("C:ERR.TXT", 0);
  if (errors.failed) return 1;
  dos::call(0x4600, errors.ax, 2, 0);  // handle 2 becomes ERR.TXT
  dos::close(errors.ax);
  for (int k = 0; k < handles; ++k) dos::open("NUL", 0);
  if (memory > 0) {
    // Takes all free memory but that much; DOS loads a program in the largest free block.
    std::uint16_t largest = 0xFFFF;
    std::uint16_t ax = 0x4800;
    asm volatile("int $0x21" : "+a"(ax), "+b"(largest) : : "memory", "cc");
    if (largest > memory) dos::call(0x4800, static_cast<std::uint16_t>(largest - memory), 0, 0);
  }

  int n = 0;
  for (int k = 3; k < argc; ++k) {
    tail[1 + n++] = ' ';
    for (const char* a = argv[k]; *a != '\0' && n < 125; ++a) tail[1 + n++] = *a;
  }
  tail[0] = static_cast<char>(n);
  tail[1 + n] = '\r';
  const std::uint16_t s = dos::code_segment();
  run_segment = s;
  block = {0, static_cast<std::uint16_t>(dos::address(tail)), s, 0x5C, s, 0x6C, s};

  const Vectors before = vectors();
  if (run_kind != 0) {
    const dos::Vector old = dos::get_vector(0x21);
    run_old21[0] = old.offset;
    run_old21[1] = old.segment;
    run_armed = 1;
    dos::set_vector(
        0x21,
        {s, static_cast<std::uint16_t>(dos::address(reinterpret_cast<const void*>(run_hook)))});
  }
  std::uint16_t ax = 0x4B00;
  bool failed = false;
  const char* name = argv[2];
  ExecBlock* parameters = &block;
  // DOS 2 kept none of the registers but CS and IP over an exec.
  asm volatile(
      "pushl %%ebp\n\t"
      "mov %%sp, %%cs:run_saved_sp\n\t"
      "int $0x21\n\t"
      "cli\n\t"
      "mov %%cs, %%bp\n\t"
      "mov %%bp, %%ss\n\t"
      "mov %%cs:run_saved_sp, %%sp\n\t"
      "sti\n\t"
      "mov %%bp, %%ds\n\t"
      "mov %%bp, %%es\n\t"
      "popl %%ebp"
      : "+a"(ax), "=@ccc"(failed), "+d"(name), "+b"(parameters)
      :
      : "memory", "ecx", "esi", "edi");
  if (run_kind != 0) dos::set_vector(0x21, {run_old21[1], run_old21[0]});
  if (failed) {
    write_text(2, "DOSRUN: the program could not be started\r\n");
    return 1;
  }
  const dos::Answer ended = dos::call(0x4D00, 0, 0, 0);
  const bool kept = same(before, vectors());

  char line[32];
  char* to = put_number(line, ended.ax & 0xFF);
  *to++ = ' ';
  to = put_number(to, ended.ax >> 8);
  const char* word = kept ? " kept\r\n" : " moved\r\n";
  while (*word != '\0') *to++ = *word++;
  *to = '\0';
  const dos::Answer status = dos::create("C:STATUS.TXT", 0);
  if (!status.failed) {
    write_text(status.ax, line);
    dos::close(status.ax);
  }
  return ended.ax & 0xFF;
}

// The hook of int 21h: passes every call on to DOS, except the one chosen, which it turns into
// the fault. The flags that a handler returns lie 4 bytes above the return address.
asm(R"(
  .text
  .code16
  .globl run_hook
run_hook:
  cmpb $0, %cs:run_armed
  je 9f
  cmpb %cs:run_function, %ah
  jne 9f
  decw %cs:run_countdown
  jnz 9f
  movb $0, %cs:run_armed
  cmpb $'C', %cs:run_kind
  je 1f
  cmpb $'B', %cs:run_kind
  je 2f
  cmpb $'E', %cs:run_kind
  je 3f
  cmpb $'S', %cs:run_kind
  je 5f
  push %ds
  push %es
  push %ax
  push %di
  push %cs
  pop %ds
  push %cs
  pop %es
  mov %bx, %cs:run_registers
  mov %cx, %cs:run_registers+2
  mov %dx, %cs:run_registers+4
  mov %si, %cs:run_registers+6
  mov %bp, %cs:run_registers+8
  mov %cs:run_code, %di
  mov %cs:run_allowed, %ah
  mov $2, %al
  int $0x24
  mov %al, %cs:run_answer
  cmp %cs:run_registers, %bx
  jne 6f
  cmp %cs:run_registers+2, %cx
  jne 6f
  cmp %cs:run_registers+4, %dx
  jne 6f
  cmp %cs:run_registers+6, %si
  jne 6f
  cmp %cs:run_registers+8, %bp
  jne 6f
  cmp %cs:run_code, %di
  jne 6f
  mov %ds, %ax
  cmp %cs:run_segment, %ax
  jne 6f
  mov %es, %ax
  cmp %cs:run_segment, %ax
  jne 6f
  pop %di
  pop %ax
  pop %es
  pop %ds
  cmpb $2, %cs:run_answer
  je 7f
  cmpb $3, %cs:run_answer
  jne 8f
  testb $0x08, %cs:run_allowed
  jz 8f
  mov $83, %ax
  jmp 4f
7:
  mov $0x4CFE, %ax
  jmp 9f
6:
  pop %di
  pop %ax
  pop %es
  pop %ds
8:
  mov $99, %ax
  jmp 4f
1:
  int $0x23
  jmp 9f
2:
  push %ds
  push %es
  push %cs
  pop %ds
  push %cs
  pop %es
  int $0x1B
  pop %es
  pop %ds
  jmp 9f
5:
  xor %ax, %ax
  push %bp
  mov %sp, %bp
  andw $0xFFFE, 6(%bp)
  pop %bp
  iret
3:
  mov %cs:run_code, %ax
4:
  push %bp
  mov %sp, %bp
  orw $1, 6(%bp)
  pop %bp
  iret
9:
  ljmp *%cs:run_old21
  .code16gcc
)");
