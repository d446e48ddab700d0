/* The memory plan of a .COM program: code, constants and initial values from offset 0x100,
   as the file holds them; then the variables that start at zero (cleared by the start, not
   stored in the file); then the stack. All of it in one 64 KiB segment. */

ENTRY(_start)

/* The command tail, at 0x80 of the program segment prefix that precedes the image. */
dos_command_tail = 0x80;
/* The first major version of DOS that the program runs on. */
PROVIDE(dos_minimum_version = 3);

SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Static constructors would never run: there is no C++ runtime to call them. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
  ASSERT(SIZEOF(.init_array) == 0, "a variable needs a constructor at run time")
  .bss (NOLOAD) : {
    dos_bss_start = .;
    *(.bss .bss.* COMMON)
    dos_bss_end = .;
  }
  . = ALIGN(16);
  . += 8192;
  dos_stack_top = .;
  ASSERT(dos_stack_top <= 0xFFF0, "the program, its variables and its stack pass 64 KiB")
  /* The memory the program needs from the start of its prefix, in 16-byte paragraphs. */
  dos_memory_paragraphs = (dos_stack_top + 15) / 16;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.*) }
}
