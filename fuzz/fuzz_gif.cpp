// The GIF decoder of the reward overlay on any bytes: a learner may point it at any file.

#include "core/animations/gif_decoder.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace clavora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Large canvases are the decoder's to refuse or allow; drawing them here would only slow the
    // search down.
    if (size >= 10 && std::int64_t(data[6] | data[7] << 8) * (data[8] | data[9] << 8) > (1 << 20))
        return 0;
    std::size_t at = 0;
    GifDecoder decoder([&](char* buffer, std::int64_t wanted) -> std::int64_t {
        // Small, uneven reads: blocks cross them everywhere.
        const std::size_t n = std::min({std::size_t(wanted), size - at, std::size_t(1 + at % 97)});
        std::memcpy(buffer, data + at, n);
        at += n;
        return std::int64_t(n);
    });
    GifDecoder::Step step = GifDecoder::Step::Frame;
    int frames = 0;
    while ((step = decoder.next()) == GifDecoder::Step::Frame) {
        ++frames;
        FUZZ_CHECK(decoder.frames() == frames);
        FUZZ_CHECK(decoder.width() > 0 && decoder.height() > 0);
        FUZZ_CHECK(decoder.delay_ms() == 0 || decoder.delay_ms() >= 20);
        // Every pixel is a colour of the file or nothing at all.
        const std::uint32_t* canvas = decoder.canvas();
        const std::size_t pixels = std::size_t(decoder.width()) * std::size_t(decoder.height());
        for (std::size_t i = 0; i < pixels; i += 1 + i % 13)
            FUZZ_CHECK(canvas[i] == 0 || (canvas[i] >> 24) == 0xFF);
    }
    if (step == GifDecoder::Step::Error) {
        FUZZ_CHECK(!decoder.error().isEmpty());
        // This source never fails: a file that showed a frame ends, it is no error.
        FUZZ_CHECK(frames == 0);
    } else {
        FUZZ_CHECK(frames > 0 && decoder.error().isEmpty());
    }
    // Over is over.
    FUZZ_CHECK(decoder.next() == step);
    return 0;
}
