// The console in the web page: a screen of 80 by 25 code page 437 glyphs,
// which the page shows as text, and the keys the page's keyboard events
// give.
#include "platform/shared/cp437.h"
#include "platform/shared/key_word.h"
#include "platform/web/internal.h"

static const int ScreenRows = 25;
static const int ScreenColumns = 80;
static uint16_t Cells[ScreenRows * ScreenColumns];
static int CursorRow = 0;
static volatile uint8_t BreakRequested = 0;

static void Blank(int from, int to) {
  for (int cell = from; cell < to; cell++) Cells[cell] = Cp437Glyph[0x20];
}

bool StartConsole() {
  ConsoleColumns = ScreenColumns;
  ConsoleColumn = 0;
  CursorRow = 0;
  PendingScanCode = 0;
  Blank(0, ScreenRows * ScreenColumns);
  return true;
}

void PortSendConsoleOutput() { PageShow(Cells, ScreenRows, ScreenColumns, CursorRow, ConsoleColumn); }

void ClearScreen() {
  Blank(0, ScreenRows * ScreenColumns);
  CursorRow = 0;
  ConsoleColumn = 0;
  PortSendConsoleOutput();
}

void PortPutGlyph(uint8_t code) { Cells[CursorRow * ScreenColumns + ConsoleColumn] = Cp437Glyph[code]; }

// One row down; on the last row every row moves up instead, the top one
// lost and the bottom one blank.
static void NextRow() {
  if (CursorRow < ScreenRows - 1) {
    CursorRow++;
    return;
  }
  for (int cell = 0; cell < (ScreenRows - 1) * ScreenColumns; cell++) Cells[cell] = Cells[cell + ScreenColumns];
  Blank((ScreenRows - 1) * ScreenColumns, ScreenRows * ScreenColumns);
}

// The rules keep the column; a move of rows is the screen's own.
void PortPutMove(ConsoleMove move) {
  switch (move) {
    case RingBell:
      PageBell();
      return;
    case LineFeed:
    case NextRowStart:
      NextRow();
      return;
    case StepBack:
    case CarriageReturn:
      return;
  }
}

// Ctrl-C in the page stands for the PC's Ctrl-Break.
bool PortTakeBreakRequest() {
  if (PageBreakPressed()) BreakRequested = 1;
  return TakeFlag(BreakRequested);
}

void PortDropTypedKeys() { PageDropKeys(); }

// The keys the page names that the PC keyboard gives with a character of
// their own, and its extended keys.
struct NamedKey {
  const char* Name;
  uint16_t KeyWord;
};

static const NamedKey NamedKeys[] = {
    {"Enter", 13},
    {"Escape", 27},
    {"Backspace", 8},
    {"Tab", 9},
    {"ArrowUp", ScanCode::Up << 8},
    {"ArrowDown", ScanCode::Down << 8},
    {"ArrowLeft", ScanCode::Left << 8},
    {"ArrowRight", ScanCode::Right << 8},
    {"Home", ScanCode::Home << 8},
    {"End", ScanCode::End << 8},
    {"PageUp", ScanCode::PageUp << 8},
    {"PageDown", ScanCode::PageDown << 8},
    {"Insert", ScanCode::Insert << 8},
    {"Delete", ScanCode::Delete << 8},
    {"F1", ScanCode::F1 << 8},
    {"F2", (ScanCode::F1 + 1) << 8},
    {"F3", (ScanCode::F1 + 2) << 8},
    {"F4", (ScanCode::F1 + 3) << 8},
    {"F5", (ScanCode::F1 + 4) << 8},
    {"F6", (ScanCode::F1 + 5) << 8},
    {"F7", (ScanCode::F1 + 6) << 8},
    {"F8", (ScanCode::F1 + 7) << 8},
    {"F9", (ScanCode::F1 + 8) << 8},
    {"F10", ScanCode::F10 << 8},
    {"F11", ScanCode::F11 << 8},
    {"F12", ScanCode::F12 << 8},
};

// The one character a name of one holds (UTF-8), or -1 for a longer name.
static int32_t OneCharacter(const char* name, int32_t length) {
  const uint8_t lead = static_cast<uint8_t>(name[0]);
  const int32_t more = Utf8Following(lead);
  if (length != more + 1) return -1;
  uint32_t character = Utf8LeadBits(lead);
  for (int32_t i = 1; i <= more; i++) character = character << 6 | (static_cast<uint8_t>(name[i]) & 0x3F);
  return static_cast<int32_t>(character);
}

// A key as the PC keyboard BIOS would give it: a character code, or 0
// with a scan code for an extended key. Keys the PC has no code for
// (Shift, Control and the like alone) are passed over.
uint16_t PortNextKeyWord() {
  for (;;) {
    char name[16];
    const int32_t length = PageKey(name, sizeof name - 1);
    if (length < 0) {
      BreakRequested = 1;
      return 0;
    }
    name[length] = 0;
    const int32_t character = OneCharacter(name, length);
    if (character >= 0) return Cp437CodeOf(static_cast<uint32_t>(character));
    for (const NamedKey& key : NamedKeys) {
      if (SameText(name, key.Name)) return key.KeyWord;
    }
  }
}

// The page is the console, and it is always there.
void PortExplainNoConsole() {}
