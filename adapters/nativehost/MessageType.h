#pragma once

// Numbers of the messages between the page and the host.

#include <cstddef>

enum class MessageType : int {
    Init = 0,
    InitDone = 1,
    CallMethod = 2,
    MethodResult = 3,
    Create = 4,
    Description = 5,
    SetProperty = 6,
    GetProperty = 8,
    PropertyValue = 9,
    Release = 10,
    Error = 11,
    Exit = 12,
    HostCall = 15,
    Chunk = 17,
};

// Browsers refuse a frame from the host above 1 MiB; the host keeps its
// texts below this, cutting longer ones into Chunk messages.
constexpr std::size_t MaxUnchunkedLength = 1048566;
// What one Chunk message may take, header included: 1 MiB less 10 KiB.
constexpr std::size_t ChunkBudget = 1038336;
