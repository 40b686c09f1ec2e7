#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace clavora::test {

// The shipped catalogue source of a language, locale/<code>.po in the source tree.
QString catalogue_source(const QString& code);

// French text -> translation, from the shipped catalogue source of `code`; for French, the
// texts its catalogue corrects.
QHash<QString, QString> translations_of(const QString& code);

// French texts on show under `window` that `translations` translates otherwise: labels, buttons,
// field hints, tool tips and the names a screen reader reads. A symbol prefix in front of a text
// ("📚  Leçons") is not part of its message. One line per text, empty when none is left.
QStringList french_left(QWidget* window, const QHash<QString, QString>& translations);

// Puts the interface in `code` through the system's language, with the catalogues the build
// compiled, as a learner's desktop would; the program started afterwards installs it.
class SystemLanguage {
public:
    explicit SystemLanguage(const QString& code);
    ~SystemLanguage();
    SystemLanguage(const SystemLanguage&) = delete;
    SystemLanguage& operator=(const SystemLanguage&) = delete;

private:
    QByteArray _old;
    bool _was_set;
};

} // namespace clavora::test
