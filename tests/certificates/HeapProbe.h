#pragma once

// Puts a counting heap under the certificate decoder for the life of the
// object: it counts live blocks and can make one chosen allocation fail.

#include <cstddef>

namespace certificates_test {

class HeapProbe {
public:
    HeapProbe();
    ~HeapProbe();
    HeapProbe(const HeapProbe&) = delete;
    HeapProbe& operator=(const HeapProbe&) = delete;

    // The n-th allocation or resize from now (1-based) fails; 0 fails none.
    void FailAt(long n);
    long LiveBlocks() const;
    bool Failed() const;  // whether the chosen failure happened
};

}  // namespace certificates_test
