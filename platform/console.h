// The console's output rules, the same on every platform. A write puts its
// characters one by one, sends what was put to the screen in one piece,
// and then ends the run if the break key was pressed. BEL rings the bell;
// BS moves the cursor one column back within its row; LF moves it one row
// down, CR to the start of its row; every other code shows its code page
// 437 glyph, and a glyph in the last column moves the cursor to the start
// of the next row at once, as on the PC.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <stdint.h>

// The cursor's column (from 0) and the console's width, as the rules keep
// them; a platform sets the width when it measures its console and the
// column when it moves the cursor by other means (a cleared screen).
extern uint16_t ConsoleColumn;
extern uint16_t ConsoleColumns;

// The cursor moves that the rules ask of a platform.
enum ConsoleMove { RingBell, StepBack, LineFeed, CarriageReturn, NextRowStart };

// What each platform does for the rules: shows a glyph at the cursor (the
// rules then count the column on), makes a move, sends what was put to
// the screen, and ends the run with ^C after the break key.
void PutGlyph(uint8_t code);
void PutMove(ConsoleMove move);
void SendConsoleOutput();
void HandleBreak();

#endif
