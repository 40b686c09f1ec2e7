/*
 * Helpers for lesson tests: a lessons folder made inside a TempHome's app folder, and the display
 * names or file names of a lesson list, in the list's order.
 */
#pragma once

#include "core/lessons/lessons.h"
#include "temp_home.h"

#include <QDir>
#include <QStringList>

#include <vector>

namespace clavora::test {

// The lesson folder inside a temporary home, created empty.
inline QString lessons_folder(const TempHome& home)
{
    const QString dir = home.app_dir() + QStringLiteral("/lessons");
    // mkpath also succeeds when the folder already exists, so calling this twice on one home is
    // harmless.
    QDir().mkpath(dir);
    return dir;
}

inline QStringList names_of(const std::vector<Lesson>& lessons)
{
    QStringList names;
    for (const Lesson& lesson : lessons)
        names << lesson.name;
    return names;
}

inline QStringList file_names_of(const std::vector<Lesson>& lessons)
{
    QStringList names;
    for (const Lesson& lesson : lessons)
        names << lesson.filename;
    return names;
}

} // namespace clavora::test
