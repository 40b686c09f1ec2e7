// The strict UTF-8 decoder against a reference: the well-formed byte sequences of the Unicode
// standard (table 3-7) for the verdict, Qt's own decoder for the text.

#include "core/lessons/text_decode.h"
#include "fuzz_check.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

using namespace clavora;

namespace {

// Table 3-7: each row gives the lead byte range and the allowed range of the second byte;
// every later byte is 80..BF.
bool well_formed(const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        size_t length = 0;
        uint8_t low = 0x80, high = 0xBF;
        if (b <= 0x7F) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b == 0xE0) {
            length = 3, low = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            length = 3;
        } else if (b == 0xED) {
            length = 3, high = 0x9F;
        } else if (b == 0xF0) {
            length = 4, low = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
        } else if (b == 0xF4) {
            length = 4, high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> decoded = decode_utf8_strict(bytes);
    FUZZ_CHECK(decoded.has_value() == well_formed(data, size));
    if (decoded) {
        // A byte-order mark stays: it is the caller's to drop.
        QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString reference = qt.decode(bytes);
        FUZZ_CHECK(!qt.hasError());
        FUZZ_CHECK(*decoded == reference);
        FUZZ_CHECK(decoded->toUtf8() == bytes);
    }

    // Windows-1252 keeps ASCII and Latin-1's upper half and refuses exactly its five holes.
    const std::optional<QString> cp1252 = decode_windows1252(bytes);
    bool has_hole = false;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        has_hole = has_hole || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    }
    FUZZ_CHECK(cp1252.has_value() == !has_hole);
    if (cp1252) {
        FUZZ_CHECK(cp1252->size() == qsizetype(size));
        for (size_t i = 0; i < size; ++i)
            if (data[i] < 0x80 || data[i] >= 0xA0)
                FUZZ_CHECK(cp1252->at(qsizetype(i)).unicode() == data[i]);
    }
    return 0;
}
