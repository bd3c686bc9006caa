// The console's output rules, on the steps each platform gives.
#include "platform/console.h"

#include "platform/shared.h"

uint16_t ConsoleColumn = 0;
uint16_t ConsoleColumns = 80;

static void PutCharacter(uint8_t code) {
  switch (code) {
    case 7:
      PutMove(RingBell);
      return;
    case 8:
      if (ConsoleColumn > 0) {
        PutMove(StepBack);
        ConsoleColumn--;
      }
      return;
    case 10:
      PutMove(LineFeed);
      return;
    case 13:
      PutMove(CarriageReturn);
      ConsoleColumn = 0;
      return;
  }
  PutGlyph(code);
  if (++ConsoleColumn >= ConsoleColumns) {
    ConsoleColumn = 0;
    PutMove(NextRowStart);
  }
}

void WriteCharacters(const char* text, bool lineEnd) {
  for (const char* p = text; *p != 0; p++) PutCharacter(static_cast<uint8_t>(*p));
  if (lineEnd) {
    PutCharacter(13);
    PutCharacter(10);
  }
  SendConsoleOutput();
  HandleBreak();
}

void WriteChar(char c) {
  PutCharacter(static_cast<uint8_t>(c));
  SendConsoleOutput();
  HandleBreak();
}
