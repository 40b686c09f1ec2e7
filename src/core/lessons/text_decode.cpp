/*
 * Turns raw lesson bytes into a QString for two encodings. Each function returns no value instead
 * of guessing when the bytes do not fit its encoding, so a caller can tell which encoding fits.
 * Both write UTF-16 units straight into a buffer sized from the byte count. has_utf8_bom lets a
 * caller spot and cut a leading mark before decoding.
 */
#include "core/lessons/text_decode.h"

#include <array>

namespace clavora {

std::optional<QString> decode_utf8_strict(QByteArrayView bytes)
{
    // A UTF-8 text never needs more UTF-16 units than it has bytes, so one allocation does.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* dst = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();

    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *dst++ = char16_t(lead);
            ++p;
            continue;
        }
        // These hold the sequence length, the bits gathered so far and the smallest value that
        // length may carry. A result below that value is an overlong form: E0 80 80 gives 0, which
        // is under 0x800, and is refused.
        int length = 0;
        char32_t cp = 0;
        char32_t smallest = 0;
        // C0 and C1 could only start overlong forms; F5..FF would go past U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
            smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        if (end - p < length)
            return std::nullopt;
        // Each continuation byte must be 10xxxxxx and adds six bits: C3 A9 gives (0x03 << 6) |
        // 0x29 = 0xE9.
        for (int i = 1; i < length; ++i) {
            const unsigned next = p[i];
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < smallest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return std::nullopt;
        p += length;
        // Values past U+FFFF take two units: U+1F600 minus 0x10000 is 0xF600, which gives 0xD83D
        // and 0xDE00.
        if (cp >= 0x10000) {
            *dst++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *dst++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *dst++ = char16_t(cp);
        }
    }
    // Multi-byte sequences yield fewer units than bytes, so the unused tail of the buffer is cut.
    out.truncate(dst - begin);
    return out;
}

std::optional<QString> decode_windows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; zero marks the five bytes that Windows-1252 leaves undefined.
    static constexpr std::array<char16_t, 32> HIGH = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    // Bytes outside 0x80..0x9F keep their own value as the code point, and each byte gives exactly
    // one unit, so the buffer needs no truncation.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t mapped = HIGH[byte - 0x80];
            if (mapped == 0)
                return std::nullopt;
            *dst++ = mapped;
        } else {
            *dst++ = char16_t(byte);
        }
    }
    return out;
}

bool has_utf8_bom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace clavora
