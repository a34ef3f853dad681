// The component reader: builds live components from a form description.
//
// Reading a root (a form) creates each object of the description as a component owned by the
// root, through the class registry, stores it in the root's field of the same name and sets its
// published properties by name; events are bound to the root's handlers by name. Every
// component is in the loading state (csLoading) while the description is read; when all of it
// has been read the state is cleared and each component's Loaded runs, the root first.
//
// Everything the description names must exist: an unknown class, property, field or handler, a
// value of the wrong type and a field of the root that the description leaves empty are all
// errors (EReadError, naming the object, the property and where it stands in the description).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Classes.h"
#include "platform/FormTree.h"

// Reads a binary form description (TPF0) into Root.
void ReadComponentRes(TComponent& Root, const uint8_t* Data, size_t Size);
// Reads an already parsed form description into Root.
void ReadRootComponent(TComponent& Root, const FormObject& Form);
// Reads one object's properties into Instance (no children, no fields, no handlers), with
// Instance in the loading state meanwhile. Used by tools that handle one component alone.
void ReadComponentProperties(TComponent& Instance, const FormObject& Object);
