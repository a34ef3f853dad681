// A control of class T on Form at the given place, as the form reader would make it.
#pragma once

template <class T, class TFormClass>
T* AddControl(TFormClass* Form, int Left, int Top, int Width, int Height) {
  T* control = new T(Form);
  control->SetBounds(Left, Top, Width, Height);
  control->SetParentComponent(Form);
  return control;
}
