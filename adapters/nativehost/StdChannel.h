#pragma once

// The channel to the browser is standard output; everything else in the
// process that writes there (the component library, the runtime) must not
// reach it.

#include <cstdio>

// Switches standard input and output to binary mode, takes a private
// duplicate of standard output as the channel stream, and points
// descriptors 1 and 2 and the process's standard output and error handles
// at the null device.
std::FILE* takePrivateChannel();
