#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace clavora {

// A longer wait before a key is a break, not slowness: such a key is kept without a time.
inline constexpr std::int64_t PAUSE_MS = 5000;

// The first attempt at one position of an exercise text.
struct KeyStroke {
    char32_t expected = 0;
    bool first_right = false;
    // Milliseconds since the accepted key before it; -1 for none (the first key of the
    // exercise, a key after a pause, a key that came without a time).
    std::int32_t ms = -1;

    std::optional<int> time() const { return ms < 0 ? std::nullopt : std::optional<int>(ms); }
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// What a finished exercise hands over for the key figures: one stroke per text position, in
// text order.
using KeyStrokes = std::vector<KeyStroke>;

} // namespace clavora
