// Entry of a .COM program: CS = DS = ES = SS, IP = 100h, placed first in
// the image by the linker script. It clears the uninitialised data, runs
// the static constructors and calls DosMain, the program's start-up (the
// test helpers have their own).
asm(R"(
        .section .startup, "ax"
        .globl _start
_start:
        cld
        # -m16 code addresses the stack through ESP: its high word must be 0.
        movzwl  %sp, %esp
        # DOS does not clear the uninitialised data.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Static constructors.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b
2:      calll   DosMain
        movw    $0x4CFF, %ax
        int     $0x21
        .text
)");
