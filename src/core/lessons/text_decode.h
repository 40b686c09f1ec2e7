#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace clavora {

// Bytes as UTF-8, or no value when they are not valid UTF-8: a stray or missing continuation
// byte, a truncated sequence, an overlong form, an encoded surrogate or a value past U+10FFFF.
// A byte-order mark is kept; callers that want it dropped cut it first.
std::optional<QString> decode_utf8_strict(QByteArrayView bytes);

// Bytes as Windows-1252, or no value when a byte has no character there (0x81, 0x8D, 0x8F,
// 0x90, 0x9D).
std::optional<QString> decode_windows1252(QByteArrayView bytes);

// True when the bytes begin with the UTF-8 byte-order mark EF BB BF.
bool has_utf8_bom(QByteArrayView bytes);

} // namespace clavora
