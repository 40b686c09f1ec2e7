#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace clavora {

// Bytes of frames at display size that the reward overlay holds of a GIF file, besides the frame
// on show and the one being made: one frame ahead on a full-HD overlay (about 7 MB a frame), two
// on a laptop's screen, a small file whole.
inline constexpr std::int64_t GIF_HELD_BYTES = std::int64_t(8) << 20;

// The frames of a GIF file in the order the overlay plays them: the file's order, round and
// round. A file whose frames all fit in `budget` bytes is read once and its loops replay from
// memory; a larger one is read again at each loop, never more than `budget` bytes ahead of the
// frame on show (one frame ahead at least, however large). The reader adds frames and ends
// passes; the player takes them. Nothing past `horizon_ms` of play after the first frame is
// read: the overlay is gone by then.
template <class Frame>
class GifTimeline {
public:
    struct Slot {
        Frame frame;
        int duration_ms = 0;
        std::size_t index = 0;  // in the file
        std::int64_t bytes = 0;
    };

    explicit GifTimeline(std::int64_t budget = GIF_HELD_BYTES, std::int64_t horizon_ms = INT64_MAX)
        : _budget(budget), _horizon(horizon_ms)
    {
    }

    // Reader side ------------------------------------------------------------------------------

    // Whether the reader may read another frame now: nothing is waiting to be shown, or one more
    // frame like the last still fits with those waiting; and the horizon is not reached. (Frames
    // kept for a whole file stay within the budget by themselves: the first that would not fit
    // ends the keeping.)
    bool has_room() const
    {
        if (done())
            return false;
        return _ahead.empty() || _ahead_bytes + _last_bytes <= _budget;
    }

    // The next frame of the file.
    void add(Frame frame, int duration_ms, std::int64_t bytes)
    {
        Slot slot{std::move(frame), duration_ms, _next_index++, bytes};
        // The very first frame shows only until the first step, which follows at once.
        if (_passes > 0 || slot.index > 0)
            _read_ms += duration_ms;
        _last_bytes = bytes;
        if (_keeping) {
            if (_kept_bytes + bytes <= _budget) {
                _kept.push_back(slot);
                _kept_bytes += bytes;
            } else {
                // Too large to hold whole: from now on the file is read again at each loop.
                _keeping = false;
                _kept.clear();
                _kept_bytes = 0;
            }
        }
        _ahead_bytes += bytes;
        _ahead.push_back(std::move(slot));
    }

    // The file has no more frames. Returns whether the reader goes round again; it stops when
    // the whole file is held, or when it gave no frame at all.
    bool end_pass()
    {
        ++_passes;
        const bool any = _next_index > 0;
        _next_index = 0;
        if (_keeping && any)
            _whole = true;
        _keeping = false;
        if (_whole || !any)
            _done = true;
        return !_done;
    }

    // Reading has ended (the whole file is held, the horizon is reached, or it was stopped).
    bool done() const { return _done || _read_ms >= _horizon; }
    void stop() { _done = true; }

    // Player side ------------------------------------------------------------------------------

    // Whether a next frame can be taken.
    bool ready() const { return !_ahead.empty() || (_whole && !_kept.empty()); }

    // The next frame in play order; `ready()` must hold.
    Slot take()
    {
        if (!_ahead.empty()) {
            Slot slot = std::move(_ahead.front());
            _ahead.pop_front();
            _ahead_bytes -= slot.bytes;
            _replay = slot.index + 1;
            return slot;
        }
        if (_replay >= _kept.size())
            _replay = 0;
        return _kept[_replay++];
    }

    // Bytes of the frames held: those waiting to be shown, and every frame while the file may
    // still be held whole.
    std::int64_t held() const { return _keeping || _whole ? _kept_bytes : _ahead_bytes; }
    // The whole file is held, its loops replay from memory.
    bool whole() const { return _whole; }
    // Times the reader reached the end of the file.
    int passes() const { return _passes; }
    // Play time of the frames read so far, the first frame of the file left out.
    std::int64_t read_ms() const { return _read_ms; }

private:
    std::int64_t _budget;
    std::int64_t _horizon;
    std::deque<Slot> _ahead;
    std::vector<Slot> _kept;
    std::int64_t _ahead_bytes = 0;
    std::int64_t _kept_bytes = 0;
    std::int64_t _last_bytes = 0;
    std::int64_t _read_ms = 0;
    std::size_t _next_index = 0;
    std::size_t _replay = 0;
    int _passes = 0;
    bool _keeping = true;
    bool _whole = false;
    bool _done = false;
};

} // namespace clavora
