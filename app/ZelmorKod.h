// The main window: the stopwatch's one borderless window and its handlers.
#pragma once

#include "platform/controls/Forms.h"

class TZelmorOkno : public TForm {
  VCL_CLASS(TZelmorOkno, TForm)

 public:
  explicit TZelmorOkno(TComponent* AOwner) : TForm(AOwner) {}

  // Runs once, after every component of the window has been built from the form description.
  void FormCreate(TObject* Sender);
};

// The one main window, from its creation at start-up to the end of the process.
extern TZelmorOkno* ZelmorOkno;
