// Plain shapes where the skin's pictures go, so the window has a face, a dial and buttons to
// press until the real pictures come from the window's asset store.
#pragma once

class TZelmorOkno;

void ShowPlaceholderSkin(TZelmorOkno& Window);
