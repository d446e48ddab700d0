// The few pieces of the C library that the programs' freestanding DOS build calls: the
// memory and string functions the compiler and the line code use, and snprintf for messages,
// with just the conversions the messages need (%s, %c, %d, %u, %X, a width with zeros, and
// the l and ll lengths). 64-bit numbers are divided 16 bits at a time, since the compiler's
// own helpers for that are 32-bit code and cannot run here.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t n) {
  void* const start = to;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return start;
}

void* memmove(void* to, const void* from, std::size_t n) {
  if (to <= from || static_cast<const char*>(from) + n <= static_cast<char*>(to)) {
    return memcpy(to, from, n);
  }
  void* last_to = static_cast<char*>(to) + n - 1;
  const void* last_from = static_cast<const char*>(from) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_to), "+S"(last_from), "+c"(n) : : "memory");
  return to;
}

void* memset(void* to, int byte, std::size_t n) {
  void* const start = to;
  asm volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(byte) : "memory");
  return start;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t k = 0; k < n; ++k) {
    if (x[k] != y[k]) return x[k] - y[k];
  }
  return 0;
}

void* memchr(const void* bytes, int byte, std::size_t n) {
  if (n == 0) return nullptr;
  // One string instruction for the whole search, as for the copies: it stops one past the
  // first match, or past the end, where the byte before is then no match.
  const auto* p = static_cast<const unsigned char*>(bytes);
  asm volatile("repne scasb" : "+D"(p), "+c"(n) : "a"(byte) : "cc", "memory");
  return p[-1] == static_cast<unsigned char>(byte) ? const_cast<unsigned char*>(p - 1) : nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

int strcmp(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

}  // extern "C"

namespace {

struct Output {
  char* to;
  std::size_t room;  // including the terminating NUL
  int n = 0;         // bytes the whole text takes, written or not
};

void put(Output& out, char c) {
  if (static_cast<std::size_t>(out.n) + 1 < out.room) out.to[out.n] = c;
  ++out.n;
}

// Divides the number by the base in place and returns the remainder.
unsigned divide(std::uint64_t& number, unsigned base) {
  std::uint32_t remainder = 0;
  std::uint64_t quotient = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    const std::uint32_t part =
        (remainder << 16) | static_cast<std::uint32_t>((number >> shift) & 0xFFFF);
    quotient |= static_cast<std::uint64_t>(part / base) << shift;
    remainder = part % base;
  }
  number = quotient;
  return remainder;
}

void put_number(Output& out, std::uint64_t number, bool negative, unsigned base, int width,
                bool zeros) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = "0123456789ABCDEF"[divide(number, base)];
  } while (number != 0);
  int length = count + (negative ? 1 : 0);
  if (negative && zeros) put(out, '-');
  for (; length < width; ++length) put(out, zeros ? '0' : ' ');
  if (negative && !zeros) put(out, '-');
  while (count > 0) put(out, digits[--count]);
}

}  // namespace

extern "C" {

// NOLINTNEXTLINE(readability-non-const-parameter): the C library's own signature
int vsnprintf(char* to, std::size_t room, const char* format, va_list items) {
  Output out{to, room};
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      put(out, *f);
      continue;
    }
    ++f;
    const bool zeros = *f == '0';
    int width = 0;
    for (; *f >= '0' && *f <= '9'; ++f) width = width * 10 + (*f - '0');
    int longs = 0;
    for (; *f == 'l'; ++f) ++longs;
    switch (*f) {
      case 'd': {
        const std::int64_t value = longs == 2   ? va_arg(items, long long)
                                   : longs == 1 ? va_arg(items, long)
                                                : va_arg(items, int);
        const bool negative = value < 0;
        put_number(
            out,
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
            negative, 10, width, zeros);
        break;
      }
      case 'u':
      case 'X': {
        const std::uint64_t value = longs == 2   ? va_arg(items, unsigned long long)
                                    : longs == 1 ? va_arg(items, unsigned long)
                                                 : va_arg(items, unsigned);
        put_number(out, value, false, *f == 'u' ? 10 : 16, width, zeros);
        break;
      }
      case 's':
        for (const char* s = va_arg(items, const char*); *s != '\0'; ++s) put(out, *s);
        break;
      case 'c':
        put(out, static_cast<char>(va_arg(items, int)));
        break;
      case '%':
        put(out, '%');
        break;
      default:  // not one of the messages' own
        return -1;
    }
  }
  if (room > 0) to[static_cast<std::size_t>(out.n) < room ? out.n : room - 1] = '\0';
  return out.n;
}

int snprintf(char* to, std::size_t room, const char* format, ...) {
  va_list items;
  va_start(items, format);
  const int n = vsnprintf(to, room, format, items);
  va_end(items);
  return n;
}

}  // extern "C"
