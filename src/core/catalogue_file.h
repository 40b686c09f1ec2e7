#pragma once

#include <QByteArray>

#include <optional>

namespace clavora {

// The bytes of a GNU message catalogue (.mo) in the form the translation library may be given,
// or no value when the file is damaged: a wrong magic number or revision, or a table, string or
// hash table that does not lie inside the file, a hash entry past the messages, or no message
// at all.
//
// The library trusts the file: a hash table of size 2 makes it divide by zero, and a deeply
// nested plural formula in the header overflows its parser's stack. The copy returned therefore
// has no hash table (the library then indexes the messages itself), and a plural formula longer
// than PLURAL_FORMULA_LIMIT bytes is hidden from it (plurals then follow the English rule).
std::optional<QByteArray> loadable_catalogue(const QByteArray& bytes);

// The longest plural formula handed to the library. Real ones are well below it (the six-form
// Arabic rule is under 90 bytes), and a formula this short cannot nest deep enough to hurt.
inline constexpr int PLURAL_FORMULA_LIMIT = 256;

} // namespace clavora
