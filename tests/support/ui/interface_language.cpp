/*
 * Gives UI tests the shipped language catalogues and a way to find French text left on screen.
 * translations_of reads a catalogue's .po source into a map. french_left checks each visible
 * widget's texts against that map. SystemLanguage sets the LANGUAGE environment variable and the
 * build's locale folder for the program started after it, then restores both when it goes.
 */
#include "interface_language.h"

#include "core/i18n.h"
#include "layout_check.h"
#include "po_file.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace clavora::test {

QString catalogue_source(const QString& code)
{
    return QStringLiteral(CLAVORA_SOURCE_DIR "/locale/") + code + QStringLiteral(".po");
}

QHash<QString, QString> translations_of(const QString& code)
{
    // The entry with an empty msgid is the gettext catalogue header, not a text.
    QHash<QString, QString> out;
    // An entry left empty (French keeps most texts as the sources write them) changes nothing.
    for (const PoEntry& e : read_po(catalogue_source(code)))
        if (!e.msgid.isEmpty() && !e.msgstr.isEmpty())
            out.insert(e.msgid, e.msgstr);
    return out;
}

QStringList french_left(QWidget* window, const QHash<QString, QString>& translations)
{
    QStringList out;
    // Tries the whole text and the text from its first letter on. For example, "📚  Leçons" is also
    // looked up as "Leçons". At most one line is reported per text.
    const auto check = [&](const QWidget* w, const QString& text) {
        qsizetype start = 0;
        while (start < text.size() && !text[start].isLetter())
            ++start;
        for (const QString& candidate : {text, text.mid(start)}) {
            const auto it = translations.constFind(candidate);
            if (it != translations.constEnd() && *it != candidate) {
                out << QStringLiteral("%1 shows \"%2\"").arg(describe(w), candidate);
                return;
            }
        }
    };
    // isVisibleTo lets this run before the window itself is shown.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (const auto* label = qobject_cast<QLabel*>(w))
            check(w, label->text());
        if (const auto* button = qobject_cast<QAbstractButton*>(w))
            check(w, button->text());
        if (const auto* edit = qobject_cast<QLineEdit*>(w))
            check(w, edit->placeholderText());
        check(w, w->accessibleName());
        check(w, w->toolTip());
    }
    // findChildren leaves out the window itself, so its title is checked here.
    check(window, window->windowTitle());
    return out;
}

SystemLanguage::SystemLanguage(const QString& code)
    : _old(qgetenv("LANGUAGE")), _was_set(qEnvironmentVariableIsSet("LANGUAGE"))
{
    set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR) + QStringLiteral("/locale"));
    qputenv("LANGUAGE", code.toUtf8());
}

SystemLanguage::~SystemLanguage()
{
    if (_was_set)
        qputenv("LANGUAGE", _old);
    else
        qunsetenv("LANGUAGE");
    set_locale_dir(QString());
    set_language(QStringLiteral("system"));
}

} // namespace clavora::test
