// The application's icon from PNG pictures among the program's resources, one per size.
//
// Qt's own icon reads them through its image plugins, loading every one installed (SVG's among
// them) on the way to the window's first frame, and keeps every size decoded for the life of the
// process. Here a size is decoded with the program's own PNG reader when it is asked for, and
// only the compressed bytes are kept.
//
// On X11 the windows' icon property is written here too, one size after another, so that no
// window holds all of them decoded at once (Qt gathers them all, about 0.9 MB at 256 pixels,
// before the window is first shown), and the main window's after its first frame.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The icon of the pictures in Folder (":/icon"), each named by its size ("16x16.png"); a file
// whose name gives no size is left out. Null when there are none.
QIcon ResourceIcon(const QString& Folder);

// Gives Window (a top-level widget) the pictures in Folder as its icon where the window system
// takes it from the window itself (X11): false elsewhere, where the application's icon
// (QApplication::setWindowIcon) is the way.
bool SetWindowIconFrom(QWidget& Window, const QString& Folder);

// The program's icon, the pictures under :/icon/: the application's (every window's) where the
// window system takes an icon from the application; on X11 each top-level window gets it with
// GiveApplicationIconOnceShown.
void SetApplicationIcon();
// On X11, gives Window's native window the program's icon as soon as the event loop runs again:
// after the frame being drawn (a form's first), or once a dialog about to be shown modally has
// its window (made before, it would lose its place over its parent). Elsewhere it does nothing.
void GiveApplicationIconOnceShown(QWidget& Window);
