// Entry of a .COM program: CS = DS = ES = SS, IP = 100h, placed first in
// the image by the linker script. It makes sure the processor is a 386 or
// later, clears the uninitialised data, runs the static constructors and
// calls DosMain, the program's start-up (the test helpers have their own).
// Assembled as GCC's -m16 code is, 16-bit code with 32-bit operands.
        .code16gcc
        .section .startup, "ax"
        .globl _start
_start:
        // The test runs on every processor, so it is plain 8086 code. An
        // 8086 or 80186 pushes SP as it is after the push, later ones as it
        // was before; an 80286 in real mode keeps bits 12 to 14 of FLAGS
        // clear, a 386 or later lets them be set. The flags go back as they
        // were.
        .code16
        pushfw
        pushw   %sp
        popw    %ax
        cmpw    %sp, %ax
        jne     3f
        movw    $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testb   $0x70, %ah
        jz      3f
        popfw
        .code16gcc
        cld
        // -m16 code addresses the stack through ESP: its high word must be 0.
        movzwl  %sp, %esp
        // DOS does not clear the uninitialised data.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        // Static constructors.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b
2:      calll   DosMain
        movw    $0x4CFF, %ax
        int     $0x21
        // An older processor: one line on standard output and exit status
        // 242, before anything else is touched.
        .code16
3:      movw    $4f, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4CF2, %ax
        int     $0x21
4:      .ascii  "Needs a 386 or later processor.\r\n$"
        .code16gcc
        .text
        // No executable stack, as a compiled object says.
        .section .note.GNU-stack, "", @progbits
