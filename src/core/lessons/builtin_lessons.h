#pragma once

#include <array>

namespace clavora {

// One lesson the program ships: the file name in the lesson folder and the whole file content
// (UTF-8, lines ending in LF).
struct BuiltinLesson {
    const char* filename;
    const char* content;
};

// The default course, in the order the files are written.
extern const std::array<BuiltinLesson, 10> BUILTIN_LESSONS;

} // namespace clavora
