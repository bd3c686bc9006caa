/* A .COM image: one 64 KiB segment, loaded at offset 100h. */
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __heap_start = ALIGN(16);
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}
/* The image, the stream's buffer (StreamBufferBytes, set by the heap's
   code; a program without the heap, such as a test helper, has none) and
   a 4 KiB stack share the segment. */
ASSERT(__heap_start + (DEFINED(StreamBufferBytes) ? StreamBufferBytes : 0) + 4096 <= 0xFFFE, "image, heap and stack do not fit in one segment")
