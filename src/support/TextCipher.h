#pragma once
// The keystream that hides the text table inside the executable. It keeps the texts from
// being read or patched with a plain string search; it is not meant to resist analysis.
#include <cstddef>
#include <cstdint>

namespace talvora::textcipher {

inline constexpr std::uint64_t kKey = 0x7A1B'C0DE'5EED'2026ULL;

// Enciphers or deciphers (the same operation) `size` bytes of entry `index` in place.
inline void apply(unsigned char* data, std::size_t size, std::uint32_t index)
{
    std::uint64_t state = kKey ^ (0x9E37'79B9'7F4A'7C15ULL * (index + 1));
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        data[i] ^= static_cast<unsigned char>((state * 0x2545'F491'4F6C'DD1DULL) >> 56);
    }
}

} // namespace talvora::textcipher
