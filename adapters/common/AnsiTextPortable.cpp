#include "adapters/common/AnsiText.h"

// Builds without Windows headers have no code page of their own: bytes are
// taken as Latin-1, which keeps ASCII as it is.
void ansiToWide(const char* text, std::size_t length, WideString& out) {
    out.clear();
    if (text == nullptr) return;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(static_cast<WCHAR_T>(static_cast<unsigned char>(text[i])));
}
