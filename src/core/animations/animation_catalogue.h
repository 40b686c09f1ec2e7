#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace clavora {

// What the learner's own GIF files are stored as: this prefix and the file's name.
inline constexpr const char* GIF_KEY_PREFIX = "[GIF] ";

// (key, label) pairs: the five built-ins with translated labels, then the ".gif" files of the
// folder sorted by code point, then its ".GIF" files. Hidden files, sub-folders and links that
// lead out of the folder are left out.
std::vector<std::pair<QString, QString>> get_animation_list(const std::optional<QString>& custom_dir);

// A built-in key, or the path of a GIF file that lies in the folder; anything else (an unknown
// key, a file that is gone, a name that would lead out of the folder) gives the fireworks.
QString resolve_animation(const QString& name, const std::optional<QString>& custom_dir);

// Whether a key names one of the five built-in animations.
bool is_builtin_animation(const QString& key);

// The frame size a GIF frame is shown at on an overlay of w x h: reduced to fit w - 40 by
// h - 100, never enlarged; sizes truncated and at least one pixel.
std::pair<int, int> gif_display_size(int frame_w, int frame_h, int overlay_w, int overlay_h);

} // namespace clavora
