#pragma once
// Stand-ins for the two Windows code-page conversions, built on iconv.
// Code page 0 (CP_ACP) is the system's ANSI code page, 936 (GBK) on this system.
#include <cstdint>

namespace winapi {

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;

// The system's ANSI code page.
unsigned GetACP();

// Decodes cbMultiByte bytes (-1: up to and including a terminating zero) of code page codePage
// into UTF-16 code units. With cchWideChar 0 it only answers how many units are needed.
// Returns the number of units written (or needed); 0 on failure: unknown code page, bad
// arguments, or a buffer too small. Bytes that are not valid in the code page become U+003F.
int MultiByteToWideChar(unsigned codePage, std::uint32_t flags, const char* multiByte, int cbMultiByte,
                        char16_t* wideChar, int cchWideChar);

// Encodes cchWideChar UTF-16 code units (-1: up to and including a terminating zero) into code
// page codePage. With cbMultiByte 0 it only answers how many bytes are needed. Every character
// that the code page cannot represent is written as *defaultChar ("?" when defaultChar is null)
// and *usedDefaultChar is set to true. Returns the number of bytes written (or needed); 0 on
// failure.
int WideCharToMultiByte(unsigned codePage, std::uint32_t flags, const char16_t* wideChar, int cchWideChar,
                        char* multiByte, int cbMultiByte, const char* defaultChar, bool* usedDefaultChar);

}  // namespace winapi
