// Shared helpers of the fuzz targets: a check that aborts with a message (so libFuzzer and the
// corpus replay both report it), and a reader that takes parameters from the front of an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#define FUZZ_CHECK(condition, what)                                                          \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, what, \
                         #condition);                                                        \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)

namespace velmora::fuzz {

// Takes bytes from the front of the input; once it is used up, every further value is 0 or
// empty, so any input is a valid one.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (rest_.empty())
            return 0;
        auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }
    std::uint16_t Word() {
        std::uint16_t high = Byte();
        return static_cast<std::uint16_t>(high << 8 | Byte());
    }
    std::string Take(std::size_t count) {
        std::string_view part = rest_.substr(0, count);
        rest_.remove_prefix(part.size());
        return std::string(part);
    }
    // A text of at most 254 bytes after a length byte.
    std::string ShortText() { return Take(Byte() % 255); }
    std::string Rest() { return Take(rest_.size()); }
    bool empty() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

// Shows a text as C escapes, for the message of a failed check.
inline std::string Escaped(std::string_view text, std::size_t limit = 200) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (text.size() > limit)
        out += "...";
    return out;
}

}  // namespace velmora::fuzz
