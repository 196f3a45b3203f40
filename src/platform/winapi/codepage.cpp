/*
 * Converts between Windows code pages and UTF-16 through iconv. iconvName maps a code page number
 * to an iconv encoding name, and Iconv owns one conversion descriptor for the length of one call.
 * MultiByteToWideChar runs the input through a 256-byte buffer and turns each rejected byte into a
 * question mark. WideCharToMultiByte converts one character at a time so that an unconvertible one
 * costs only the fallback byte. Both functions build the whole result first, then either report
 * its size or copy it out when it fits.
 */
#include "platform/winapi/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace winapi {

namespace {

// CP_ACP is resolved first, so 0 names the same encoding as GetACP's page. Unlisted pages become
// "CP" plus the number, e.g. 936 gives "CP936"; a name iconv_open does not know makes both callers
// return 0.
std::string iconvName(unsigned codePage) {
  if (codePage == CP_ACP) codePage = GetACP();
  switch (codePage) {
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    case 54936:
      return "GB18030";
    case CP_UTF8:
      return "UTF-8";
    default:
      return "CP" + std::to_string(codePage);
  }
}

class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as (iconv_t)-1, so the destructor closes only a descriptor that
  // actually opened.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts as much as possible; returns false with errno on a stop.
  bool run(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
    char* src = const_cast<char*>(in);
    // iconv advances src, out and both counts past what it converted, even when it stops early, so
    // the caller can resume from the updated in.
    size_t r = iconv(cd_, &src, &inLeft, &out, &outLeft);
    in = src;
    return r != static_cast<size_t>(-1);
  }
  // Null arguments return the descriptor to its initial shift state, so a failed sequence leaves
  // nothing pending for the next conversion.
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

}  // namespace

unsigned GetACP() { return 936; }

int MultiByteToWideChar(unsigned codePage, std::uint32_t, const char* multiByte, int cbMultiByte, char16_t* wideChar,
                        int cchWideChar) {
  if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !wideChar)) return 0;
  // With -1 the terminating zero is counted, so it is converted and included in the returned
  // count.
  size_t inLen = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : size_t(cbMultiByte);
  Iconv cv("UTF-16LE", iconvName(codePage));
  if (!cv.ok()) return 0;

  std::vector<char16_t> units;
  units.reserve(inLen);
  const char* in = multiByte;
  size_t inLeft = inLen;
  char buf[256];
  while (inLeft > 0) {
    char* out = buf;
    size_t outLeft = sizeof buf;
    bool done = cv.run(in, inLeft, out, outLeft);
    // Each unit is assembled low byte first, as UTF-16LE orders them.
    for (char* p = buf; p + 1 < out; p += 2)
      units.push_back(char16_t(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)));
    if (done) break;
    // E2BIG only means buf filled up; its units are already saved, so the loop goes round with an
    // empty buffer and continues from where iconv stopped.
    if (errno == E2BIG) continue;
    // An invalid or incomplete sequence: one byte becomes a question mark.
    units.push_back(u'?');
    ++in;
    --inLeft;
    cv.reset();
  }
  // A size of 0 asks only for the count; a buffer too small gives 0 rather than a truncated
  // result.
  if (cchWideChar == 0) return int(units.size());
  if (units.size() > size_t(cchWideChar)) return 0;
  std::memcpy(wideChar, units.data(), units.size() * sizeof(char16_t));
  return int(units.size());
}

int WideCharToMultiByte(unsigned codePage, std::uint32_t, const char16_t* wideChar, int cchWideChar, char* multiByte,
                        int cbMultiByte, const char* defaultChar, bool* usedDefaultChar) {
  if (!wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte)) return 0;
  size_t units = 0;
  if (cchWideChar == -1) {
    while (wideChar[units] != 0) ++units;
    ++units;
  } else {
    units = size_t(cchWideChar);
  }
  Iconv cv(iconvName(codePage), "UTF-16LE");
  if (!cv.ok()) return 0;
  const char fallback = defaultChar ? *defaultChar : '?';

  std::string bytes;
  bytes.reserve(units * 2);
  for (size_t i = 0; i < units;) {
    size_t n = 1;
    char16_t u = wideChar[i];
    bool lone = false;
    // A high surrogate followed by a low one is converted together as one character. Either half
    // alone is lone and gets the fallback, e.g. 0xD83D then 'A' yields the fallback byte then 'A'.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units && wideChar[i + 1] >= 0xDC00 && wideChar[i + 1] <= 0xDFFF) n = 2;
      else lone = true;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      lone = true;
    }
    bool converted = false;
    if (!lone) {
      char in16[4];
      for (size_t k = 0; k < n; ++k) {
        in16[2 * k] = char(wideChar[i + k] & 0xFF);
        in16[2 * k + 1] = char(wideChar[i + k] >> 8);
      }
      const char* in = in16;
      size_t inLeft = 2 * n;
      char out8[16];
      char* out = out8;
      size_t outLeft = sizeof out8;
      // Success needs iconv to have consumed all 2*n bytes; otherwise the state is reset so the
      // next character starts clean.
      if (cv.run(in, inLeft, out, outLeft) && inLeft == 0) {
        bytes.append(out8, size_t(out - out8));
        converted = true;
      } else {
        cv.reset();
      }
    }
    if (!converted) {
      bytes.push_back(fallback);
      if (usedDefaultChar) *usedDefaultChar = true;
    }
    i += n;
  }
  if (cbMultiByte == 0) return int(bytes.size());
  if (bytes.size() > size_t(cbMultiByte)) return 0;
  std::memcpy(multiByte, bytes.data(), bytes.size());
  return int(bytes.size());
}

}  // namespace winapi
