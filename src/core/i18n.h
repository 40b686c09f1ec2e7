#pragma once

#include "core/translatable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace clavora {

// Catalogue domain: every catalogue file is <locale>/<language>/LC_MESSAGES/clavora.mo.
inline constexpr const char* DOMAIN = "clavora";
// The language code that means "follow the system's language".
inline constexpr const char* SYSTEM = "system";

// A language code with a text in UTF-8.
struct LanguageText {
    const char* code;
    const char* text;
};

// The offered interface languages and their native names, shown as they are (never translated).
extern const std::array<LanguageText, 9> LANGUAGES;
// The label of the "system" entry, written in each of the offered languages.
extern const std::array<LanguageText, 9> SYSTEM_LABELS;

// A chain of message catalogues: the first one that holds a text translates it.
class Catalogue {
public:
    // The empty catalogue: every text comes back unchanged.
    Catalogue();
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Reads the catalogue files in order. Throws std::runtime_error when one of them cannot be
    // read or is damaged.
    explicit Catalogue(const QStringList& files);

    // The translation of `source`, or `source` itself when no catalogue of the chain holds it.
    QString translate(const QString& source) const;
    // The form of a text about `n` things in the catalogue's language, chosen by the catalogue's
    // plural rule; without an entry, `singular` or `plural` by the French rule (0 and 1 are
    // singular), since the sources are French.
    QString translate_plural(const QString& singular, const QString& plural, qint64 n) const;
    // The catalogue files of the chain, in lookup order; empty for the empty catalogue.
    const QStringList& files() const { return _files; }
    bool empty() const { return _files.isEmpty(); }

private:
    struct Messages;
    QStringList _files;
    std::vector<std::unique_ptr<Messages>> _chain;
};

// The translation function: French source text in, text of the installed language out;
// the source text itself when no catalogue holds it.
QString _(const QString& source);

// The translation function for a text that counts something: the French singular and plural
// ("{n} session", "{n} sessions") in, the installed language's form for `n` out. The count is
// filled in afterwards like any placeholder.
QString _n(const QString& singular, const QString& plural, qint64 n);

// The value of a named placeholder: a text, a whole number or a number with a fraction.
class FillValue {
public:
    FillValue(const QString& text) : value_(text) {}
    FillValue(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>
                 && !std::same_as<T, char32_t>)
    FillValue(T number) : value_(static_cast<qint64>(number)) {}
    FillValue(double number) : value_(number) {}

    // The value for "{name}": the text, or the number with a decimal point and no more digits
    // than it needs.
    QString plain() const;
    // The value for "{name:format}"; none when the format does not apply to it (the only
    // format is ".Nf", N decimals, for numbers).
    std::optional<QString> formatted(QStringView format) const;

private:
    std::variant<QString, qint64, double> value_;
};

// Fills named placeholders of an already translated template: "{count}" takes the value as it
// is, "{acc:.1f}" a number with one decimal (a decimal point in every locale, ties to even).
// Unknown names and formats that do not fit the value stay as written, so a catalogue with a typo
// shows the placeholder instead of losing text.
QString fill(const QString& tmpl, std::initializer_list<std::pair<QString, FillValue>> values);

// Installs the interface language `code` (one of LANGUAGES, or "system"; empty counts as
// "system") for `_` and returns the installed catalogue chain, which ends with the French
// catalogue (the sources' corrections) when there is one. Never fails: a missing or damaged
// catalogue installs the empty one, so the interface stays French.
std::shared_ptr<const Catalogue> set_language(const QString& code = QString());

// The code last given to set_language; "system" before the first installation.
QString current_language();

// The choices of the language setting: ("system", system_language_label()) first, then the nine
// languages ordered by native name in code-point order.
QList<std::pair<QString, QString>> available_languages();

// The label of the "system" entry in the system's language; "System language" when that
// language is not offered.
QString system_language_label();

// The system's language code in lower case ("fr" for fr_FR.UTF-8): from LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, then the process locale, then "en".
QString _detect_system_lang_code();

// The language of the toolkit's own texts (file and colour choosers, standard buttons) for the
// interface language `code`: the same language where the toolkit has it; German for
// Luxembourgish, French for Occitan and Corsican, the languages their speakers read such dialogs
// in. "system" (or empty) follows the detected system language when it is one of the nine, and is
// French (the interface's own language) otherwise.
QString toolkit_language(const QString& code);

// The first existing "locale" folder in <exe_dir>/../share/clavora (an installed program),
// <exe_dir> (a build tree), then <working_dir>; when none exists, the one in <exe_dir>.
// An empty exe_dir (no application object) skips the first two.
QString locale_dir_for(const QString& exe_dir, const QString& working_dir);

// Where the catalogues are looked for: the folder set by set_locale_dir, else locale_dir_for
// the running program's folder and the working folder.
QString get_locale_dir();

// Points the catalogue lookup at another folder (tests, or a data folder elsewhere); an empty
// path goes back to the folder beside the program. Takes effect at the next set_language.
void set_locale_dir(const QString& dir);

} // namespace clavora
