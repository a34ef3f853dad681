// The component writer: describes live components as a form description.
//
// Each component is written with its class and name, then its published properties in
// declaration order (base class first) that are stored: a property with a declared default is
// left out while it has that value, an unset event is left out, and a property with a storage
// rule is written only when the rule says so. Properties that an object declares through
// DefineProperties follow its published ones. A root's owned components follow as its children,
// in creation order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Classes.h"
#include "platform/FormTree.h"

FormObject WriteRootComponent(TComponent& Root);
// The binary form (TPF0) of Root and its components.
std::vector<uint8_t> WriteComponentRes(TComponent& Root);
// One component with its properties alone, without children.
FormObject WriteComponentObject(TComponent& Instance);
