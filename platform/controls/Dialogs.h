// File dialogs.
#pragma once

// When false, the save dialogs are the classic file dialog (Qt's own, the same on every
// desktop) rather than the desktop's native one. The main window switches it off at creation.
inline bool UseLatestCommonDialogs = true;
