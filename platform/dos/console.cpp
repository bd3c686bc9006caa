// The console on the PC: text stored straight into the screen memory, the
// cursor and scrolling through the video BIOS, keys through the keyboard
// BIOS.
#include "platform/dos/bios.h"
#include "platform/dos/internal.h"

static uint16_t ScreenSegment = 0xB800;
static uint16_t PageOffset = 0;
static uint16_t PageBits = 0;  // the active page in BH
static uint8_t Rows = 25;
static uint8_t Row = 0;
static uint8_t ScreenAttribute = 0x07;

// Function 0Fh: AL the mode, AH the columns, BH the page.
static uint8_t ReadVideoMode() {
  uint16_t ax = 0x0F00, bx = 0, cx = 0, dx = 0;
  CallVideo(ax, bx, cx, dx);
  ConsoleColumns = static_cast<uint8_t>(ax >> 8);
  PageBits = bx & 0xFF00;
  return static_cast<uint8_t>(ax & 0x7F);
}

static void ReadVideoState() {
  uint8_t mode = ReadVideoMode();
  if (mode > 3 && mode != 7) {
    Video(0x0003);
    mode = ReadVideoMode();
  }
  ScreenSegment = mode == 7 ? 0xB000 : 0xB800;
  PageOffset = static_cast<uint16_t>(PeekByte(BiosData, 0x4E) | PeekByte(BiosData, 0x4F) << 8);
  // An EGA or VGA BIOS answers function 12h/10h and keeps the row count.
  uint16_t ax = 0x1200, bx = 0x0010, cx = 0, dx = 0;
  CallVideo(ax, bx, cx, dx);
  Rows = (bx & 0xFF) != 0x10 ? static_cast<uint8_t>(PeekByte(BiosData, 0x84) + 1) : 25;
}

bool StartConsole() {
  ReadVideoState();
  uint16_t ax = 0x0300, bx = PageBits, cx = 0, dx = 0;
  CallVideo(ax, bx, cx, dx);
  Row = static_cast<uint8_t>(dx >> 8);
  ConsoleColumn = static_cast<uint8_t>(dx);
  ax = 0x0800;
  bx = PageBits;
  CallVideo(ax, bx, cx, dx);
  ScreenAttribute = static_cast<uint8_t>((ax >> 8) & 0x7F);
  PendingScanCode = 0;
  BreakRequested = 0;
  return true;
}

static void PlaceCursor() { Video(0x0200, PageBits, 0, static_cast<uint16_t>(Row << 8 | ConsoleColumn)); }

// Function 06h over the whole screen: lines 0 blanks it, 1 scrolls it up.
static void ScrollUp(uint8_t lines) {
  Video(static_cast<uint16_t>(0x0600 | lines), static_cast<uint16_t>(ScreenAttribute << 8), 0,
            static_cast<uint16_t>((Rows - 1) << 8 | (ConsoleColumns - 1)));
}

static void NextRow() {
  if (Row + 1 < Rows) {
    Row++;
  } else {
    ScrollUp(1);
  }
}

// Glyphs are stored straight into the screen memory; the cursor is put in
// place once a write is done.
void PortPutGlyph(uint8_t code) {
  const uint16_t cell = static_cast<uint16_t>((Row * ConsoleColumns + ConsoleColumn) * 2);
  PokeWord(ScreenSegment, static_cast<uint16_t>(PageOffset + cell),
           static_cast<uint16_t>(ScreenAttribute << 8 | code));
}

// The rules keep the column; a move here only rings the bell or changes
// the row.
void PortPutMove(ConsoleMove move) {
  if (move == RingBell) Video(0x0E07, PageBits);
  if (move == LineFeed || move == NextRowStart) NextRow();
}

void PortSendConsoleOutput() { PlaceCursor(); }

void ClearScreen() {
  ScrollUp(0);
  Row = 0;
  ConsoleColumn = 0;
  PlaceCursor();
}

bool PortTakeBreakRequest() { return TakeFlag(BreakRequested); }

void PortDropTypedKeys() {
  while (KeyIsWaiting()) ReadKeyWord();
}

uint16_t PortNextKeyWord() { return ReadKeyWord(); }

// A PC always has its screen and keyboard: the console always starts.
void PortExplainNoConsole() {}
