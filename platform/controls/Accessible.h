// How the controls and forms show themselves to assistive technology (AT-SPI on Linux, through
// Qt's accessibility bridge). Qt asks for these only while an assistive technology listens.
// The Qt back end's alone: the Win32 back end's form shows its windowless pictures and labels
// through an MSAA object of its own (win32/Accessible.h).
#pragma once

class QWidget;

// Lets Qt ask the controls what they are (see TControl::SetAccessible). Called by the controls;
// installing twice does nothing.
void InstallAccessibleControls();

// Makes Window, a form's window, list its controls to assistive technology without those that
// are part of another (arHidden).
void RegisterAccessibleForm(const QWidget* Window);
void UnregisterAccessibleForm(const QWidget* Window);

// Leaves Widget (a form's own drawing, not a control) out of what assistive technology sees.
void HideFromAccessibility(const QWidget* Widget);
