// The DOS services that the DOS host layer stands on, each one int 21h call: AH names the
// function, and a set carry flag means that it failed, with the DOS error code in AX.
//
// For 16-bit code on a 386 or later (the compiler's -m16) in a .COM program, where DS, ES and
// SS name the program's one segment: DOS keeps every register that a function does not
// answer in, and, being 16-bit code, the upper halves of all of them.

#ifndef PROGRAMS_DOS_DOS_SERVICES_H_
#define PROGRAMS_DOS_DOS_SERVICES_H_

#include <cstdint>

namespace packtext::programs::dos {

struct Answer {
  std::uint16_t ax;  // the answer, or the error code when failed
  bool failed;
};

// One call with AX, BX, CX and DX as given; the answer is AX and the carry flag.
inline Answer call(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uintptr_t dx) {
  bool carry = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory");
  return {ax, carry};
}

inline std::uintptr_t address(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// 3Dh: opens an existing file; mode 0 is read-only access and compatibility sharing.
inline Answer open(const char* name, std::uint8_t mode) {
  return call(static_cast<std::uint16_t>(0x3D00 | mode), 0, 0, address(name));
}

// 3Ch: creates a file with these attributes, or cuts an existing one to length 0.
inline Answer create(const char* name, std::uint16_t attributes) {
  return call(0x3C00, 0, attributes, address(name));
}

// 3Fh and 40h: the answer is the number of bytes read or written.
inline Answer read(std::uint16_t handle, void* bytes, std::uint16_t n) {
  return call(0x3F00, handle, n, address(bytes));
}
inline Answer write(std::uint16_t handle, const void* bytes, std::uint16_t n) {
  return call(0x4000, handle, n, address(bytes));
}

// 3Eh.
inline Answer close(std::uint16_t handle) {
  return call(0x3E00, handle, 0, 0);
}

// 4400h: the device information word of a handle; bit 7 is set for a device.
inline constexpr std::uint16_t kIsDevice = 0x80;
inline Answer device_information(std::uint16_t handle) {
  std::uint16_t ax = 0x4400;
  std::uint16_t dx = 0;
  bool carry = false;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry), "=d"(dx) : "b"(handle) : "memory");
  return {carry ? ax : dx, carry};
}

// 06h: writes one character to standard output (any byte but 0FFh, which asks for input).
inline void console_output(char c) {
  std::uint16_t ax = 0x0600;  // DOS answers with the character in AL
  asm volatile("int $0x21" : "+a"(ax) : "d"(static_cast<unsigned char>(c)) : "memory");
}

// 4Ch: ends the program with the status.
[[noreturn]] inline void exit(std::uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | status)));
  __builtin_unreachable();
}

// An interrupt vector: the segment and offset of its handler.
struct Vector {
  std::uint16_t segment;
  std::uint16_t offset;
};

// 35h.
inline Vector get_vector(std::uint8_t number) {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  asm volatile(
      "push %%es\n\t"
      "int $0x21\n\t"
      "mov %%es, %0\n\t"
      "pop %%es"
      : "=r"(segment), "=b"(offset)
      : "a"(static_cast<std::uint16_t>(0x3500 | number))
      : "memory");
  return {segment, offset};
}

// 25h; the handler's segment goes in DS for the call.
inline void set_vector(std::uint8_t number, Vector vector) {
  asm volatile(
      "push %%ds\n\t"
      "mov %1, %%ds\n\t"
      "int $0x21\n\t"
      "pop %%ds"
      :
      : "a"(static_cast<std::uint16_t>(0x2500 | number)), "r"(vector.segment), "d"(vector.offset)
      : "memory");
}

// The program's own code segment.
inline std::uint16_t code_segment() {
  std::uint16_t segment = 0;
  asm("mov %%cs, %0" : "=r"(segment));
  return segment;
}

// 62h: the segment of the program segment prefix, where DOS counts the program from.
inline std::uint16_t prefix_segment() {
  std::uint16_t segment = 0;
  asm volatile("int $0x21" : "=b"(segment) : "a"(std::uint16_t{0x6200}));
  return segment;
}

}  // namespace packtext::programs::dos

#endif  // PROGRAMS_DOS_DOS_SERVICES_H_
