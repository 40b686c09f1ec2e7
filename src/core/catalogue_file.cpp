#include "core/catalogue_file.h"

#include <cstdint>
#include <cstring>

namespace clavora {

namespace {

constexpr std::uint32_t MAGIC = 0x950412deu;
constexpr std::uint32_t MAGIC_SWAPPED = 0xde120495u;
constexpr std::uint64_t HEADER_SIZE = 28;
constexpr std::uint64_t HASH_SIZE_AT = 20;

// Reads the words of a catalogue in the byte order it was written in.
class MoReader {
public:
    explicit MoReader(const QByteArray& bytes)
        : _data(reinterpret_cast<const unsigned char*>(bytes.constData())),
          _size(static_cast<std::uint64_t>(bytes.size()))
    {
        if (_size < HEADER_SIZE)
            return;
        if (raw(0) == MAGIC_SWAPPED)
            _swapped = true;
        else if (raw(0) != MAGIC)
            return;
        _valid = true;
    }

    bool valid() const { return _valid; }
    std::uint64_t size() const { return _size; }
    // The caller makes sure that `at` + 4 <= size().
    std::uint64_t word(std::uint64_t at) const
    {
        const std::uint32_t v = raw(at);
        return _swapped ? ((v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24)) : v;
    }
    unsigned char byte(std::uint64_t at) const { return _data[at]; }

private:
    std::uint32_t raw(std::uint64_t at) const
    {
        return std::uint32_t(_data[at]) | std::uint32_t(_data[at + 1]) << 8
            | std::uint32_t(_data[at + 2]) << 16 | std::uint32_t(_data[at + 3]) << 24;
    }

    const unsigned char* _data;
    std::uint64_t _size;
    bool _swapped = false;
    bool _valid = false;
};

// A string of a table: offset and length, its terminating NUL inside the file.
bool string_fits(const MoReader& mo, std::uint64_t length, std::uint64_t offset)
{
    return offset < mo.size() && length < mo.size() - offset && mo.byte(offset + length) == 0;
}

} // namespace

std::optional<QByteArray> loadable_catalogue(const QByteArray& bytes)
{
    const MoReader mo(bytes);
    if (!mo.valid())
        return std::nullopt;
    if ((mo.word(4) >> 16) > 1)
        return std::nullopt;  // a major revision this format does not know
    const std::uint64_t count = mo.word(8), originals = mo.word(12), translations = mo.word(16);
    const std::uint64_t hash_size = mo.word(HASH_SIZE_AT), hash_offset = mo.word(24);
    // The library reads the first translation as the header even when the file declares no
    // message at all; such a catalogue translates nothing anyway.
    if (count == 0)
        return std::nullopt;
    // Every value is below 2³², so none of these sums can wrap.
    for (const std::uint64_t table : {originals, translations}) {
        if (table + count * 8 > mo.size())
            return std::nullopt;
        for (std::uint64_t i = 0; i < count; ++i)
            if (!string_fits(mo, mo.word(table + i * 8), mo.word(table + i * 8 + 4)))
                return std::nullopt;
    }
    // The hash table is dropped below, but one that lies outside the file or points past the
    // messages marks a damaged file. An entry holds a message number plus one, 0 for none.
    if (hash_size != 0) {
        if (hash_offset + hash_size * 4 > mo.size())
            return std::nullopt;
        for (std::uint64_t i = 0; i < hash_size; ++i)
            if (mo.word(hash_offset + i * 4) > count)
                return std::nullopt;
    }

    QByteArray loadable = bytes;
    std::memset(loadable.data() + HASH_SIZE_AT, 0, 4);
    // The library takes the plural formula from the first message's translation (the header),
    // from "plural=" to the end of the line or the first ";". A long one loses its key.
    if (count > 0) {
        const std::uint64_t length = mo.word(translations), offset = mo.word(translations + 4);
        char* const header = loadable.data() + offset;
        static constexpr char KEY[] = "plural=";
        constexpr std::uint64_t KEY_LENGTH = sizeof KEY - 1;
        for (std::uint64_t i = 0; i + KEY_LENGTH <= length; ++i) {
            if (std::memcmp(header + i, KEY, KEY_LENGTH) != 0)
                continue;
            std::uint64_t end = i + KEY_LENGTH;
            while (end < length && header[end] != ';' && header[end] != '\n' && header[end] != '\r')
                ++end;
            if (end - (i + KEY_LENGTH) > std::uint64_t(PLURAL_FORMULA_LIMIT))
                header[i + KEY_LENGTH - 1] = '_';
        }
    }
    return loadable;
}

} // namespace clavora
