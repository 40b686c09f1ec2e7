/*
 * Decodes a GIF stream frame by frame into a premultiplied ARGB canvas held in frame memory.
 * `next` drives everything: on its first call it reads the header, then walks the blocks, keeping
 * graphic control values in the pending fields until an image descriptor arrives. For each image
 * it applies the previous frame's disposal, records this frame's own disposal (saving the covered
 * area for "restore previous"), and has `_draw_frame` run LZW decoding straight into the canvas.
 * All input passes through `_byte` and `_bytes`, which refill a 64 KiB buffer from the source.
 * `_fail` and `_stop` set `_finished`, after which `next` only repeats End or Error.
 */
#include "core/animations/gif_decoder.h"

#include "core/i18n.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace clavora {

namespace {

// Size of each request to the source; the buffer is allocated once at this size by the
// constructor.
constexpr std::size_t CHUNK = 64 * 1024;
constexpr int MAX_CODES = 4096;  // codes are 12 bits at most

// With alpha at 255, the premultiplied and straight values are the same: opaque(0x12, 0x34, 0x56)
// is 0xFF123456.
constexpr std::uint32_t opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Every GIF size, position and delay is two bytes, least significant first: bytes 0x40, 0x01 give
// 320.
int little_endian(const std::uint8_t* p)
{
    return p[0] | p[1] << 8;
}

} // namespace

GifDecoder::GifDecoder(Source source)
    : _source(std::move(source))
    , _buffer(CHUNK)
{
}

GifDecoder::Read GifDecoder::_byte(std::uint8_t& out)
{
    // A refill happens only once every buffered byte is used; on End or Failed the cursor stays at
    // the end, so the next call asks the source again.
    if (_at == _filled) {
        // Once a read has failed, the source is never called again.
        if (_source_failed)
            return Read::Failed;
        const std::int64_t got = _source(reinterpret_cast<char*>(_buffer.data()), std::int64_t(_buffer.size()));
        if (got < 0) {
            _source_failed = true;
            return Read::Failed;
        }
        if (got == 0)
            return Read::End;
        _at = 0;
        _filled = std::size_t(got);
    }
    out = _buffer[_at++];
    return Read::Ok;
}

// Whole runs are copied from the buffer with memcpy, and `_byte` is used only to refill; on End or
// Failed, `out` holds a partial prefix that callers treat as a failure.
GifDecoder::Read GifDecoder::_bytes(std::uint8_t* out, std::int64_t count)
{
    while (count > 0) {
        if (_at == _filled) {
            std::uint8_t first = 0;
            if (const Read r = _byte(first); r != Read::Ok)
                return r;
            *out++ = first;
            --count;
            continue;
        }
        const std::size_t n = std::min<std::size_t>(std::size_t(count), _filled - _at);
        std::memcpy(out, _buffer.data() + _at, n);
        _at += n;
        out += n;
        count -= std::int64_t(n);
    }
    return Read::Ok;
}

// Consumes a chain of sub-blocks, each a length byte and that many bytes, up to a zero length;
// false if the stream ends or fails first.
bool GifDecoder::_skip_sub_blocks()
{
    std::array<std::uint8_t, 255> ignored{};
    for (;;) {
        std::uint8_t size = 0;
        if (_byte(size) != Read::Ok)
            return false;
        if (size == 0)
            return true;
        if (_bytes(ignored.data(), size) != Read::Ok)
            return false;
    }
}

// Callers pass 2 << n with n from 0 to 7, so 2 to 256 entries, which fits `rgb`. The table always
// has 256 entries, so any 8-bit index looks up safely.
bool GifDecoder::_read_palette(std::vector<std::uint32_t>& palette, int entries)
{
    std::array<std::uint8_t, 3 * 256> rgb{};
    if (_bytes(rgb.data(), 3 * entries) != Read::Ok)
        return false;
    palette.assign(256, opaque(0, 0, 0));  // indexes past the table are black
    for (int i = 0; i < entries; ++i)
        palette[std::size_t(i)] = opaque(rgb[std::size_t(3 * i)], rgb[std::size_t(3 * i + 1)], rgb[std::size_t(3 * i + 2)]);
    return true;
}

GifDecoder::Step GifDecoder::_fail(const QString& why)
{
    _finished = true;
    // Only the first reason is kept, so a later failure does not overwrite the message the caller
    // sees.
    if (_error.isEmpty())
        _error = why;
    return Step::Error;
}

GifDecoder::Step GifDecoder::_stop(const QString& why)
{
    // After at least one frame, truncation or damage is a normal End: `why` is dropped and
    // `error()` stays empty.
    if (_frames == 0)
        return _fail(why);
    _finished = true;
    return Step::End;
}

bool GifDecoder::_read_header()
{
    // The 6-byte signature, then the 7-byte logical screen descriptor.
    std::array<std::uint8_t, 13> head{};
    if (_bytes(head.data(), head.size()) != Read::Ok) {
        _fail(_source_failed ? _("le fichier ne peut pas être lu") : _("ce fichier n'est pas une image GIF"));
        return false;
    }
    if (std::memcmp(head.data(), "GIF87a", 6) != 0 && std::memcmp(head.data(), "GIF89a", 6) != 0) {
        _fail(_("ce fichier n'est pas une image GIF"));
        return false;
    }
    _width = little_endian(&head[6]);
    _height = little_endian(&head[8]);
    // The product is taken in 64 bits, as 65535 × 65535 overflows an int; 8192 × 8192 is exactly
    // MAX_PIXELS and is still accepted.
    if (_width == 0 || _height == 0 || std::int64_t(_width) * _height > MAX_PIXELS) {
        _fail(fill(_("ses dimensions ({width} × {height}) ne peuvent pas être affichées"),
                   {{QStringLiteral("width"), _width}, {QStringLiteral("height"), _height}}));
        return false;
    }
    const std::uint8_t packed = head[10];
    if (packed & 0x80) {
        // The low three bits n give 2 << n entries: n = 7 gives 256.
        if (!_read_palette(_global, 2 << (packed & 7))) {
            _fail(_("le fichier s'arrête avant sa première image"));
            return false;
        }
        // The background index is set only with a global table; otherwise it stays -1 and no
        // background colour is ever used.
        _background_index = head[11];
    }
    _pixels = std::size_t(_width) * std::size_t(_height);
    _canvas.reset(static_cast<std::uint32_t*>(frame_memory(_pixels * sizeof(std::uint32_t))));
    if (!_canvas) {
        _fail(fill(_("ses dimensions ({width} × {height}) ne peuvent pas être affichées"),
                   {{QStringLiteral("width"), _width}, {QStringLiteral("height"), _height}}));
        return false;
    }
    // All zero is fully transparent, the canvas's starting state.
    std::fill_n(_canvas.get(), _pixels, 0u);
    return true;
}

void GifDecoder::_dispose_previous()
{
    // Disposal 2 fills the previous frame's on-canvas area with the background, 3 copies back the
    // pixels saved under it; any other value leaves the canvas as it is. An empty area does
    // nothing.
    const Rect& a = _disposal_area;
    if (a.w <= 0 || a.h <= 0)
        return;
    if (_disposal == 2) {
        // Back to the background: transparent, as browsers show it, unless the frame had no
        // transparent colour and the file names a background colour.
        std::uint32_t background = 0;
        // `_global` always has 256 entries when not empty, so any 8-bit background index is in
        // range.
        if (!_disposal_transparent && _background_index >= 0 && !_global.empty())
            background = _global[std::size_t(_background_index)];
        for (int y = a.y; y < a.y + a.h; ++y)
            std::fill_n(_canvas.get() + std::size_t(y) * std::size_t(_width) + std::size_t(a.x), a.w, background);
    } else if (_disposal == 3 && _saved.size() == std::size_t(a.w) * std::size_t(a.h)) {
        for (int y = 0; y < a.h; ++y)
            std::copy_n(_saved.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(a.w)), a.w,
                        _canvas.get() + std::size_t(a.y + y) * std::size_t(_width) + std::size_t(a.x));
    }
}

GifDecoder::Step GifDecoder::next()
{
    // Repeated calls after the end keep giving the same outcome without reading.
    if (_finished)
        return _frames > 0 && _error.isEmpty() ? Step::End : Step::Error;
    if (!_started) {
        _started = true;
        if (!_read_header())
            return Step::Error;
    }
    for (;;) {
        std::uint8_t introducer = 0;
        if (const Read r = _byte(introducer); r != Read::Ok) {
            if (r == Read::Failed)
                return _fail(_("le fichier ne peut pas être lu"));
            // A file without its trailer ends with its last frame.
            return _stop(_("le fichier s'arrête avant sa première image"));
        }
        // 0x3B is the trailer, 0x21 an extension and 0x2C an image descriptor.
        if (introducer == 0x3B)
            return _stop(_("le fichier ne contient aucune image"));
        if (introducer == 0x21) {
            std::uint8_t label = 0;
            if (_byte(label) != Read::Ok)
                return _stop(_("le fichier s'arrête avant sa première image"));
            if (label == 0xF9) {
                // Graphic control: how long the next frame stays, its transparent colour and what
                // it leaves behind.
                std::uint8_t size = 0;
                std::array<std::uint8_t, 255> block{};
                if (_byte(size) != Read::Ok || _bytes(block.data(), size) != Read::Ok)
                    return _stop(_("le fichier s'arrête avant sa première image"));
                // Packed byte: bits 2 to 4 give the disposal, bit 0 says byte 3 is the transparent
                // index; bytes 1 and 2 are the delay in hundredths. A block shorter than 4 bytes
                // leaves the pending values untouched.
                if (size >= 4) {
                    _pending_disposal = (block[0] >> 2) & 7;
                    _pending_delay_cs = little_endian(&block[1]);
                    _pending_transparent = (block[0] & 1) ? block[3] : -1;
                }
            }
            // For a graphic control block its first sub-block is already read; for any other label
            // the first length byte is read here as an ordinary sub-block.
            if (!_skip_sub_blocks())
                return _stop(_("le fichier s'arrête avant sa première image"));
            continue;
        }
        if (introducer != 0x2C)
            return _stop(_("le fichier est abîmé avant sa première image"));

        std::array<std::uint8_t, 9> descriptor{};
        if (_bytes(descriptor.data(), descriptor.size()) != Read::Ok)
            return _stop(_("le fichier s'arrête avant sa première image"));
        Rect area{little_endian(&descriptor[0]), little_endian(&descriptor[2]), little_endian(&descriptor[4]),
                  little_endian(&descriptor[6])};
        const std::uint8_t packed = descriptor[8];
        std::vector<std::uint32_t> local;
        if ((packed & 0x80) && !_read_palette(local, 2 << (packed & 7)))
            return _stop(_("le fichier s'arrête avant sa première image"));
        const std::vector<std::uint32_t>* palette = (packed & 0x80) ? &local : &_global;
        // A frame with neither a local nor a global table is drawn in black.
        static const std::vector<std::uint32_t> black(256, opaque(0, 0, 0));
        if (palette->empty())
            palette = &black;

        // Disposal runs before this frame's area is saved, so "restore previous" keeps the canvas
        // as it was after the previous frame was cleared away.
        _dispose_previous();
        if (_frames == 0 && _pending_transparent < 0 && _background_index >= 0 && !_global.empty())
            std::fill_n(_canvas.get(), _pixels, _global[std::size_t(_background_index)]);

        // What this frame leaves behind applies to the part of it on the canvas.
        Rect shown = area;
        // Clipped to the canvas: with width 100, x 90 and w 20, shown.w is min(110, 100) − 90 =
        // 10; an x past the edge gives 0.
        shown.w = std::max(0, std::min(area.x + area.w, _width) - area.x);
        shown.h = std::max(0, std::min(area.y + area.h, _height) - area.y);
        _disposal = _pending_disposal;
        _disposal_area = shown;
        _disposal_transparent = _pending_transparent >= 0;
        _saved.clear();
        if (_disposal == 3 && shown.w > 0 && shown.h > 0) {
            _saved.resize(std::size_t(shown.w) * std::size_t(shown.h));
            for (int y = 0; y < shown.h; ++y)
                std::copy_n(_canvas.get() + std::size_t(shown.y + y) * std::size_t(_width) + std::size_t(shown.x),
                            shown.w, _saved.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(shown.w)));
        }

        const bool whole = _draw_frame(area, (packed & 0x40) != 0, *palette);
        // A read failure inside the frame is an error even after earlier frames, unlike a stream
        // that merely ends.
        if (_source_failed)
            return _fail(_("le fichier ne peut pas être lu"));
        const int delay_cs = _pending_delay_cs;
        // 0 and 1 hundredth give 0; 5 hundredths give 50 ms.
        _delay_ms = delay_cs >= 2 ? delay_cs * 10 : 0;
        // Reset so that a frame without its own control block gets no delay, no transparency and
        // no disposal.
        _pending_delay_cs = 0;
        _pending_transparent = -1;
        _pending_disposal = 0;
        ++_frames;
        if (!whole)
            _finished = true;  // the file is cut or spoiled here: this frame is its last
        return Step::Frame;
    }
}

bool GifDecoder::_draw_frame(const Rect& area, bool interlaced, const std::vector<std::uint32_t>& palette)
{
    std::uint8_t min_size = 0;
    if (_byte(min_size) != Read::Ok)
        return false;
    // Limits the starting width to 12 bits, the largest code size.
    if (min_size < 1 || min_size > 11)
        return false;

    // Where the next pixel goes: rows in file order, mapped to the canvas (interlaced files
    // send every 8th row first, then the 4th, the 2nd, the rest).
    static constexpr int PASS_START[] = {0, 4, 2, 1};
    static constexpr int PASS_STEP[] = {8, 8, 4, 2};
    int pass = 0;
    int column = 0, row = 0;
    const std::int64_t total = std::int64_t(area.w) * area.h;
    std::int64_t written = 0;
    const int transparent = _pending_transparent;
    // Columns past the right edge and rows past the bottom are decoded but not stored.
    const int visible_w = std::max(0, std::min(area.w, _width - area.x));
    std::uint32_t* line = nullptr;
    const auto start_row = [&] {
        const int y = area.y + row;
        line = (y < _height && visible_w > 0) ? _canvas.get() + std::size_t(y) * std::size_t(_width) + std::size_t(area.x)
                                               : nullptr;
    };
    start_row();
    const auto put = [&](std::uint8_t index) {
        if (line && column < visible_w && index != transparent)
            line[column] = palette[index];
        // Every index counts, even clipped or transparent ones, so column and row stay aligned
        // with the data.
        ++written;
        if (++column < area.w)
            return;
        column = 0;
        if (!interlaced) {
            ++row;
        } else {
            row += PASS_STEP[pass];
            // For h = 5 the rows come in the order 0, 4, 2, 1, 3; after row 3 the row becomes 5 in
            // the last pass, and the line is left null.
            while (row >= area.h && pass < 3) {
                ++pass;
                row = PASS_START[pass];
            }
        }
        if (row < area.h)
            start_row();
        else
            line = nullptr;
    };

    // With min_size 8: clear is 256, end is 257, the first new code is 258, and codes start 9 bits
    // wide.
    const int clear = 1 << min_size;
    const int end_of_info = clear + 1;
    // Each new code links to an earlier one (`prefix`), adds one byte (`suffix`) and remembers its
    // string's first byte (`first`); `stack` holds a string backwards while it is walked.
    std::array<std::uint16_t, MAX_CODES> prefix{};
    std::array<std::uint8_t, MAX_CODES> suffix{};
    std::array<std::uint8_t, MAX_CODES> first{};
    std::array<std::uint8_t, MAX_CODES + 1> stack{};
    for (int i = 0; i < clear; ++i) {
        suffix[std::size_t(i)] = std::uint8_t(i);
        first[std::size_t(i)] = std::uint8_t(i);
    }
    int code_size = min_size + 1;
    int next_code = clear + 2;
    int previous = -1;
    std::uint32_t bits = 0;
    int bit_count = 0;
    bool ended = false;  // the end code came, or the frame is full

    std::array<std::uint8_t, 255> block{};
    for (;;) {
        std::uint8_t size = 0;
        if (_byte(size) != Read::Ok)
            return false;
        // The zero-length block ends the data; the frame is whole if the end code came or every
        // pixel was written.
        if (size == 0)
            return ended || written >= total;
        if (_bytes(block.data(), size) != Read::Ok)
            return false;
        if (ended)
            continue;  // data past the end code: read to the block terminator
        for (int i = 0; i < size && !ended; ++i) {
            // Codes are packed from the low bits up: the next code is the low `code_size` bits of
            // `bits`.
            bits |= std::uint32_t(block[std::size_t(i)]) << bit_count;
            bit_count += 8;
            while (bit_count >= code_size && !ended) {
                const int code = int(bits & ((1u << code_size) - 1));
                bits >>= code_size;
                bit_count -= code_size;
                // A clear resets the table and width; pixels already drawn stay.
                if (code == clear) {
                    code_size = min_size + 1;
                    next_code = clear + 2;
                    previous = -1;
                    continue;
                }
                if (code == end_of_info) {
                    ended = true;
                    break;
                }
                int top = 0;
                int walk = code;
                // The first code after a clear must be a literal colour index.
                if (previous < 0) {
                    if (code >= clear)
                        return false;  // a first code that names no colour: spoiled data
                    put(std::uint8_t(code));
                    previous = code;
                    if (written >= total)
                        ended = true;
                    continue;
                }
                // A code may name at most the entry about to be made, and that one only while the
                // table has room.
                if (code > next_code || (code == next_code && next_code >= MAX_CODES))
                    return false;  // a code not made yet: spoiled data
                if (code == next_code) {
                    // The string just being made: the previous one and its own first pixel.
                    stack[std::size_t(top++)] = first[std::size_t(previous)];
                    walk = previous;
                }
                // Follows the prefixes back to a literal, pushing each suffix, so popping emits
                // the string in order.
                while (walk >= clear) {
                    stack[std::size_t(top++)] = suffix[std::size_t(walk)];
                    walk = prefix[std::size_t(walk)];
                }
                stack[std::size_t(top++)] = std::uint8_t(walk);
                const std::uint8_t head = std::uint8_t(walk);
                // Pixels beyond the frame's size are dropped.
                while (top > 0 && written < total)
                    put(stack[std::size_t(--top)]);
                // The new entry is the previous string plus this string's first byte; the width
                // grows when next_code reaches 1 << code_size, e.g. to 10 bits at 512, up to 12. A
                // full table takes no more entries until a clear.
                if (next_code < MAX_CODES) {
                    prefix[std::size_t(next_code)] = std::uint16_t(previous);
                    suffix[std::size_t(next_code)] = head;
                    first[std::size_t(next_code)] = first[std::size_t(previous)];
                    ++next_code;
                    if (next_code == (1 << code_size) && code_size < 12)
                        ++code_size;
                }
                previous = code;
                if (written >= total)
                    ended = true;
            }
        }
    }
}

} // namespace clavora
