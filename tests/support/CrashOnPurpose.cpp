// Reads through a null pointer: the test of the same name passes only when
// the Wine runner reports the crash as a failed program, as it must for
// every Windows test.

#include <cstdio>

int* volatile target = nullptr;

int main() {
    std::puts("about to crash");
    std::fflush(stdout);
    return *target;
}
