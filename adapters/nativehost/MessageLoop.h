#pragma once

// The host's read loop: one message is read, handled to the end (every call
// into the component and every frame it causes) and only then the next.

#include <functional>
#include <string>

#include "adapters/nativehost/FrameReader.h"

class ScriptableClassBase;

// Makes a new service object (entered into ObjectRegistry) and answers it.
using ServiceFactory = std::function<ScriptableClassBase*()>;

enum class LoopStep { Continue, Exit };

// Acts on one message text. Anything that is not a complete JSON object
// with a readable numeric "type" is ignored; nothing a message holds ends
// the host except Exit.
LoopStep handleMessage(const std::string& text, const ServiceFactory& makeService);

// Reads and handles frames until the input ends or an Exit message arrives.
void runMessageLoop(ByteSource& input, const ServiceFactory& makeService);
