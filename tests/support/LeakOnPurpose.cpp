// Leaks one block and exits with 0: the test of the same name passes only
// when LeakSanitizer reports the leak and fails the program, as it must for
// every native test.

#include <cstdlib>

void* volatile sink;

int main() {
    sink = std::malloc(77);
    sink = nullptr;
    return 0;
}
