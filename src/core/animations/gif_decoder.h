#pragma once

#include "core/animations/frame_memory.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace clavora {

// Reads the frames of a GIF file one after another, as a stream, each drawn onto the picture of
// the whole animation (its "canvas") as the format says: transparent pixels leave what lies
// under them, and what a frame asks to leave behind it (nothing, the background, or what was
// there before it) is done before the next one is drawn.
//
// The canvas is premultiplied ARGB, one 32-bit word a pixel, transparent pixels all zero. It
// starts transparent; the part of it the first frame does not cover is given the background
// colour when that frame has no transparent colour.
//
// A file cut short or spoiled after some frames ends there, its last frame drawn as far as it
// goes: the animation is what it holds. A file with no frame to show is an error.
class GifDecoder {
public:
    // Fills `buffer` with at most `size` bytes of the file and answers how many, 0 at its end,
    // a negative number when reading failed or was given up.
    using Source = std::function<std::int64_t(char* buffer, std::int64_t size)>;

    // Canvases larger than this many pixels are refused (a header can ask for 4 billion).
    static constexpr std::int64_t MAX_PIXELS = std::int64_t(1) << 26;

    explicit GifDecoder(Source source);

    enum class Step { Frame, End, Error };
    // Draws the next frame onto the canvas. `End` once the file holds no further frame, `Error`
    // when it holds none at all or cannot be read (see `error()`).
    Step next();

    int width() const { return _width; }
    int height() const { return _height; }
    // Width × height words, row after row.
    const std::uint32_t* canvas() const { return _canvas.get(); }
    // The last frame's own duration in milliseconds, or 0 when it gives none worth keeping (the
    // format's 0 and 1 hundredths are read as "no duration" by every browser).
    int delay_ms() const { return _delay_ms; }
    // Frames drawn so far.
    int frames() const { return _frames; }
    // Why the file cannot be shown; empty otherwise.
    const QString& error() const { return _error; }

private:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    enum class Read { Ok, End, Failed };

    bool _read_header();
    Step _fail(const QString& why);
    // After some frames, a spoiled file ends; before any, it is an error.
    Step _stop(const QString& why);
    Read _byte(std::uint8_t& out);
    Read _bytes(std::uint8_t* out, std::int64_t count);
    bool _skip_sub_blocks();
    bool _read_palette(std::vector<std::uint32_t>& palette, int entries);
    void _dispose_previous();
    // Decodes the image data of a frame into the canvas; false when the data ended early or was
    // spoiled (the frame keeps the rows drawn so far).
    bool _draw_frame(const Rect& area, bool interlaced, const std::vector<std::uint32_t>& palette);

    Source _source;
    std::vector<std::uint8_t> _buffer;
    std::size_t _at = 0, _filled = 0;
    bool _source_failed = false;

    bool _started = false, _finished = false;
    struct FreeFrame {
        void operator()(std::uint32_t* pixels) const { free_frame_memory(pixels); }
    };
    int _width = 0, _height = 0;
    std::size_t _pixels = 0;
    std::unique_ptr<std::uint32_t[], FreeFrame> _canvas;
    std::vector<std::uint32_t> _global;
    int _background_index = -1;  // into the global colour table

    // From the latest graphic control block, for the frame that follows it.
    int _pending_delay_cs = 0;
    int _pending_transparent = -1;
    int _pending_disposal = 0;

    // What the frame on the canvas asks to be done before the next one.
    int _disposal = 0;
    Rect _disposal_area;
    bool _disposal_transparent = false;
    std::vector<std::uint32_t> _saved;  // the area under it, for "restore previous"

    int _delay_ms = 0;
    int _frames = 0;
    QString _error;
};

} // namespace clavora
