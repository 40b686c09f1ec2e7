#pragma once

namespace clavora {

// Marks a French interface text where a table defines it, so that the catalogue template lists
// it; the text is translated with `_` where it is shown.
constexpr const char* N_(const char* source)
{
    return source;
}

} // namespace clavora
