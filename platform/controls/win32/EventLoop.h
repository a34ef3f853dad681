// Work the event loop does after the messages already waiting: for what must not run inside
// the call that asks for it (a menu's modal loop, a burst of appended rows).
#pragma once

#include <cstdint>

// Calls Function(Argument) from the event loop, in the order asked, also inside a menu's or a
// dialog's modal loop. Argument is passed as it is: whatever it stands for may have gone by
// then, which Function checks. Throws Exception when the message cannot be posted.
void PostToEventLoop(void (*Function)(uintptr_t), uintptr_t Argument);
