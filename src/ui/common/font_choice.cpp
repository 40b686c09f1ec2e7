#include "ui/common/font_choice.h"

#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <QThreadPool>

#include <mutex>
#include <optional>

namespace clavora {

namespace {

// Matching a family against the installed fonts is slow, and what a family resolves to does not
// change while the program runs: each family is matched once.
std::mutex labels_mutex;
QHash<QString, QString>& known_labels()
{
    static QHash<QString, QString> labels;
    return labels;
}

std::optional<QString> known_label(const QString& family)
{
    const std::lock_guard lock(labels_mutex);
    const auto it = known_labels().constFind(family);
    return it == known_labels().constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void keep_label(const QString& family, const QString& label)
{
    const std::lock_guard lock(labels_mutex);
    known_labels().insert(family, label);
}

QString match_label(const QString& family)
{
    const QString drawn = QFontInfo(QFont(family)).family();
    if (drawn.isEmpty() || drawn.compare(family, Qt::CaseInsensitive) == 0)
        return family;
    return family + QStringLiteral(" (") + drawn + QLatin1Char(')');
}

} // namespace

QString font_choice_label(const QString& family)
{
    if (std::optional<QString> label = known_label(family))
        return *label;
    const QString label = match_label(family);
    keep_label(family, label);
    return label;
}

void prepare_font_choice_labels(const QStringList& families, QThreadPool& pool)
{
    QStringList missing;
    for (const QString& family : families)
        if (!known_label(family))
            missing << family;
    if (missing.isEmpty())
        return;
    // Qt's font database serialises its users, so matching on a worker thread is safe.
    pool.start([missing] {
        for (const QString& family : missing)
            if (!known_label(family))
                keep_label(family, match_label(family));
    });
}

void add_font_choices(QComboBox* combo, const QStringList& families)
{
    for (const QString& family : families)
        combo->addItem(font_choice_label(family), family);
}

} // namespace clavora
