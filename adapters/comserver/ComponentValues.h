#pragma once

// Values between page script (VARIANT) and a Native API component
// (tVariant). Texts and blobs placed in a tVariant come from the host
// memory manager; those the component hands back are released through it.
// Binary values cross the script boundary as the marker text followed by
// base64.

#include <windows.h>
#include <ole2.h>

#include "component/NativeApiInterfaces.h"

// Fills `target` from `value`. The target's previous content is not
// released: it may be the component's own (a Read or Confirm answer). A
// value that cannot be carried, or whose memory cannot be had, leaves the
// target VTYPE_EMPTY.
void variantToTVariant(const VARIANT& value, tVariant& target, IMemoryManager& memory);

// Fills `target` (cleared first) from `value`, taking over the component's
// text or blob: it is released and `value` is left VTYPE_EMPTY.
void tVariantToVariant(tVariant& value, VARIANT& target, IMemoryManager& memory);

// Releases the text or blob a value holds (also through VTYPE_VARIANT
// references) and leaves the value VTYPE_EMPTY, so a second call is
// harmless.
void clearTVariant(tVariant& value, IMemoryManager& memory);
