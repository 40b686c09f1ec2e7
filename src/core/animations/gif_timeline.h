#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace clavora {

// What the reward overlay keeps of a GIF file, at most: frames, and bytes of frames at display size.
inline constexpr std::size_t MAX_GIF_FRAMES = 250;
inline constexpr std::int64_t MAX_GIF_BYTES = std::int64_t(192) << 20;

// How many frames of `frame_bytes` each the overlay keeps: the lower of the two limits, and
// never fewer than two, so a long file still moves.
inline std::size_t gif_frame_budget(std::int64_t frame_bytes)
{
    const std::int64_t by_bytes = frame_bytes > 0 ? MAX_GIF_BYTES / frame_bytes : std::int64_t(MAX_GIF_FRAMES);
    return std::max<std::size_t>(2, std::min<std::size_t>(MAX_GIF_FRAMES, std::size_t(by_bytes)));
}

// The frames of a GIF file the overlay keeps, placed on the file's own time line, as the file
// is read one frame after another. A frame that is not kept gives its time to the kept one
// before it, so the time line always matches the file's. Past `max_frames`, every second kept
// frame gives way to the one before it and from then on only one frame in two (four, eight...)
// of the file is kept: what is kept stays spread evenly over the file. Nothing past
// `horizon_ms` is read: the overlay is gone by then.
template <class Frame>
class GifTimeline {
public:
    struct Slot {
        Frame frame;
        std::int64_t start_ms = 0;
        int duration_ms = 0;
    };

    explicit GifTimeline(std::size_t max_frames, std::int64_t horizon_ms = INT64_MAX)
        : _max(std::max<std::size_t>(2, max_frames)), _horizon(horizon_ms)
    {
    }

    // Whether the file's next frame is to be kept (scaled for display) rather than passed. May
    // thin out the frames kept so far.
    bool wants()
    {
        if (_slots.empty())
            return true;
        if (_read % _stride != 0)
            return false;
        if (_slots.size() >= _max) {
            _halve();
            if (_read % _stride != 0)
                return false;
        }
        return true;
    }

    // The next frame of the file, kept.
    void keep(Frame frame, int duration_ms)
    {
        _slots.push_back(Slot{std::move(frame), _end, duration_ms});
        _advance(duration_ms);
    }

    // The next frame of the file, not kept: its time goes to the kept frame before it.
    void pass(int duration_ms)
    {
        if (_slots.empty())
            return;
        _slots.back().duration_ms += duration_ms;
        _advance(duration_ms);
    }

    // Nothing past `horizon_ms` on the time line will show: reading stops there.
    void set_horizon(std::int64_t horizon_ms)
    {
        _horizon = horizon_ms;
        if (_end >= _horizon)
            _complete = true;
    }
    // The file has no more frames.
    void finish() { _complete = true; }
    // Every frame that can show has been read: the end of the file or the horizon.
    bool complete() const { return _complete; }

    // Where the kept frame on show at `position_ms` is: once complete the time line loops;
    // before, a position past what was read stays on the last frame kept.
    std::size_t at(std::int64_t position_ms) const
    {
        if (_slots.empty())
            return 0;
        const std::int64_t p = _looped(position_ms);
        const auto after = std::upper_bound(_slots.begin(), _slots.end(), p,
                                            [](std::int64_t t, const Slot& s) { return t < s.start_ms; });
        return after == _slots.begin() ? 0 : std::size_t(after - _slots.begin() - 1);
    }

    // Milliseconds from `position_ms` until another frame is due; -1 while playback waits for
    // the reading to catch up.
    std::int64_t until_next(std::int64_t position_ms) const
    {
        if (_slots.empty() || (!_complete && position_ms >= _end))
            return -1;
        const std::int64_t p = _looped(position_ms);
        const Slot& slot = _slots[at(position_ms)];
        return std::max<std::int64_t>(1, slot.start_ms + slot.duration_ms - p);
    }

    const std::vector<Slot>& kept() const { return _slots; }
    // The length of the time line read so far.
    std::int64_t end_ms() const { return _end; }
    std::size_t frames_read() const { return _read; }
    // One frame of the file in `stride()` is kept.
    std::size_t stride() const { return _stride; }
    std::size_t max_frames() const { return _max; }

private:
    std::int64_t _looped(std::int64_t position_ms) const
    {
        return _complete && _end > 0 ? position_ms % _end : position_ms;
    }

    void _advance(int duration_ms)
    {
        _end += duration_ms;
        ++_read;
        if (_end >= _horizon)
            _complete = true;
    }

    void _halve()
    {
        std::vector<Slot> kept;
        kept.reserve(_slots.size() / 2 + 1);
        for (std::size_t i = 0; i < _slots.size(); i += 2) {
            Slot slot = std::move(_slots[i]);
            if (i + 1 < _slots.size())
                slot.duration_ms += _slots[i + 1].duration_ms;
            kept.push_back(std::move(slot));
        }
        _slots = std::move(kept);
        _stride *= 2;
    }

    std::size_t _max;
    std::int64_t _horizon;
    std::vector<Slot> _slots;
    std::int64_t _end = 0;
    std::size_t _read = 0;
    std::size_t _stride = 1;
    bool _complete = false;
};

} // namespace clavora
