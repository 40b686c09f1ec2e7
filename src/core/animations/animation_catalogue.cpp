#include "core/animations/animation_catalogue.h"

#include "core/animations/builtin_animations.h"
#include "core/i18n.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace clavora {

namespace {

// Whether the file, links followed, is a regular file lying in the folder itself (given by its
// canonical path): a link that leads elsewhere would only play the fireworks.
bool lies_in_folder(const QFileInfo& info, const QString& canonical_folder)
{
    if (!info.isFile() || canonical_folder.isEmpty())
        return false;
    const QString target = info.canonicalFilePath();
    return !target.isEmpty() && QFileInfo(target).absolutePath() == canonical_folder;
}

// Names of the folder's regular files with this ending, in code point order.
QStringList gif_files(const QDir& dir, const QString& ending)
{
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QStringList names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(ending, Qt::CaseSensitive)
            || !lies_in_folder(info, folder))
            continue;
        names << name;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return names;
}

} // namespace

bool is_builtin_animation(const QString& key)
{
    return std::any_of(BUILTIN_ANIMATIONS.begin(), BUILTIN_ANIMATIONS.end(),
                       [&](const char* k) { return key == QString::fromUtf8(k); });
}

std::vector<std::pair<QString, QString>> get_animation_list(const std::optional<QString>& custom_dir)
{
    std::vector<std::pair<QString, QString>> out;
    for (const char* key : BUILTIN_ANIMATIONS) {
        const QString k = QString::fromUtf8(key);
        out.emplace_back(k, _(k));
    }
    if (!custom_dir || custom_dir->isEmpty())
        return out;
    const QDir dir(*custom_dir);
    if (!QFileInfo(*custom_dir).isDir())
        return out;
    for (const QString& ending : {QStringLiteral(".gif"), QStringLiteral(".GIF")})
        for (const QString& name : gif_files(dir, ending)) {
            const QString key = QString::fromUtf8(GIF_KEY_PREFIX) + name;
            out.emplace_back(key, key);
        }
    return out;
}

QString resolve_animation(const QString& name, const std::optional<QString>& custom_dir)
{
    const QString fireworks = QString::fromUtf8(DEFAULT_ANIMATION);
    if (is_builtin_animation(name))
        return name;
    const QString prefix = QString::fromUtf8(GIF_KEY_PREFIX);
    if (!name.startsWith(prefix) || !custom_dir || custom_dir->isEmpty())
        return fireworks;
    // The key comes from a file that can be edited by hand: it may only name a file of the folder.
    const QString file = name.mid(prefix.size());
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..")
        || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.contains(QChar(0)))
        return fireworks;
    const QString path = QDir(*custom_dir).filePath(file);
    if (!lies_in_folder(QFileInfo(path), QFileInfo(*custom_dir).canonicalFilePath()))
        return fireworks;
    return path;
}

std::pair<int, int> gif_display_size(int frame_w, int frame_h, int overlay_w, int overlay_h)
{
    if (frame_w <= 0 || frame_h <= 0)
        return {0, 0};
    const double factor = std::min({double(overlay_w - 40) / frame_w, double(overlay_h - 100) / frame_h, 1.0});
    return {std::max(1, int(frame_w * factor)), std::max(1, int(frame_h * factor))};
}

} // namespace clavora
