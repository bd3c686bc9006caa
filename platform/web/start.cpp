// Program start in the web page: the page calls run, the services come
// up, then the main procedure. While a call of the page's waits, the run
// is unwound into UnwindState and wound up again from it.
#include "platform/web/internal.h"

// Where the asyncify step keeps the unwound calls: its two words (the
// next free byte, the end) and the room after them.
struct UnwindState {
  uint32_t Next;
  uint32_t End;
  alignas(16) uint8_t Room[8192];
};
static UnwindState Unwound;

// The state's place, set up for a new unwinding.
extern "C" __attribute__((export_name("unwind_state"))) UnwindState* UnwindStateFor() {
  Unwound.Next = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Unwound.Room));
  Unwound.End = Unwound.Next + sizeof Unwound.Room;
  return &Unwound;
}

extern "C" __attribute__((export_name("run"))) void Run() {
  RequireConsole(StartConsole());
  RunProgram();
  EndRun(0);
}
