#include "core/i18n.h"

#include "core/catalogue_file.h"
#include "core/file_read.h"
#include "core/text_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/message.hpp>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <string>

namespace clavora {

const std::array<LanguageText, 9> LANGUAGES = {{
    {"fr", "Français"},
    {"en", "English"},
    {"it", "Italiano"},
    {"es", "Español"},
    {"de", "Deutsch"},
    {"nl", "Nederlands"},
    {"lb", "Lëtzebuergesch"},
    {"oc", "Occitan"},
    {"co", "Corsu"},
}};

const std::array<LanguageText, 9> SYSTEM_LABELS = {{
    {"fr", "Langue système"},
    {"en", "System language"},
    {"it", "Lingua di sistema"},
    {"es", "Idioma del sistema"},
    {"de", "Systemsprache"},
    {"nl", "Systeemtaal"},
    {"lb", "Systemsprooch"},
    {"oc", "Lenga del sistèma"},
    {"co", "Lingua di u sistema"},
}};

namespace {

// The variables GNU gettext reads, in its order of precedence.
constexpr std::array<const char*, 4> LANGUAGE_VARIABLES = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct I18nState {
    std::shared_ptr<const Catalogue> catalogue;
    QString current_language = QString::fromLatin1(SYSTEM);
    QString locale_dir;  // set by set_locale_dir; empty means the folder beside the program
};

I18nState& state()
{
    static I18nState s;
    return s;
}

// --- Catalogue files -------------------------------------------------------------------------

// The forms of a locale name in gettext's order, most specific first:
// fr_FR.UTF-8@euro ... fr_FR.UTF-8, fr_FR, fr.UTF-8, fr.
QStringList locale_forms(const QString& name)
{
    QString rest = name;
    QString modifier, codeset, territory;
    qsizetype pos = rest.indexOf(u'@');
    if (pos >= 0) {
        modifier = rest.mid(pos);
        rest.truncate(pos);
    }
    pos = rest.indexOf(u'.');
    if (pos >= 0) {
        codeset = rest.mid(pos);
        rest.truncate(pos);
    }
    pos = rest.indexOf(u'_');
    if (pos >= 0) {
        territory = rest.mid(pos);
        rest.truncate(pos);
    }
    const QString& language = rest;
    QStringList forms;
    for (int with_modifier = 1; with_modifier >= 0; --with_modifier) {
        if (with_modifier && modifier.isEmpty())
            continue;
        for (int with_territory = 1; with_territory >= 0; --with_territory) {
            if (with_territory && territory.isEmpty())
                continue;
            for (int with_codeset = 1; with_codeset >= 0; --with_codeset) {
                if (with_codeset && codeset.isEmpty())
                    continue;
                forms << language + (with_territory ? territory : QString())
                             + (with_codeset ? codeset : QString())
                             + (with_modifier ? modifier : QString());
            }
        }
    }
    return forms;
}

QString language_part(const QString& name)
{
    qsizetype end = name.size();
    for (const char16_t c : {u'_', u'.', u'@'}) {
        const qsizetype pos = name.indexOf(QChar(c));
        if (pos >= 0)
            end = std::min(end, pos);
    }
    return name.left(end);
}

// A language name becomes part of a path: one with a separator, or without a language in front
// (".."), could reach a file outside the locale folder, so it is never looked up.
bool is_safe_language_name(const QString& name)
{
    return !language_part(name).isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// The languages gettext would try for `code`: the environment's list for "system", else the code.
QStringList languages_to_try(const QString& code)
{
    if (code != QLatin1String(SYSTEM))
        return {code};
    for (const char* variable : LANGUAGE_VARIABLES) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value.split(u':');
    }
    return {};
}

// Every catalogue file found for `code` under `locale_dir`, in lookup order, the French one last.
QStringList find_catalogue_files(const QString& locale_dir, const QString& code)
{
    const QString file_name = QStringLiteral("/LC_MESSAGES/%1.mo").arg(QLatin1String(DOMAIN));
    QStringList tried, found;
    for (const QString& language : languages_to_try(code)) {
        if (language.isEmpty())
            continue;
        // The C locale means "untranslated" and ends the list.
        const QString bare = language_part(language);
        if (bare == QLatin1String("C") || bare == QLatin1String("POSIX"))
            break;
        if (!is_safe_language_name(language))
            continue;
        for (const QString& form : locale_forms(language)) {
            if (tried.contains(form))
                continue;
            tried << form;
            const QString path = locale_dir + u'/' + form + file_name;
            if (QFileInfo(path).isFile())
                found << path;
        }
    }
    // French is the sources' own language, and its catalogue only corrects how they are
    // written; it backs every chain, so that an interface that falls back on French (no
    // catalogue for the language, or a text missing from it) shows the corrected French.
    const QString french = QStringLiteral("fr");
    const QString french_path = locale_dir + u'/' + french + file_name;
    if (!tried.contains(french) && QFileInfo(french_path).isFile())
        found << french_path;
    return found;
}

// The locale the process runs in ("de_DE.UTF-8"). Windows and macOS keep the user's language
// outside the C library's locale, so Qt asks the system there.
QString process_locale_name()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return QLocale::system().name();
#else
    const char* name = std::setlocale(LC_MESSAGES, nullptr);
    return name ? QString::fromLocal8Bit(name) : QString();
#endif
}

// The source text for `n` things: French counts 0 and 1 as singular.
QString source_form(const QString& singular, const QString& plural, qint64 n)
{
    return n > 1 ? plural : singular;
}

} // namespace

// --- Catalogue -------------------------------------------------------------------------------

struct Catalogue::Messages {
    std::locale owner;  // owns the facet, whose destructor is not public
    const boost::locale::message_format<char>* facet = nullptr;
    int domain_id = 0;
};

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

Catalogue::Catalogue(const QStringList& files)
{
    namespace gettext = boost::locale::gnu_gettext;
    for (const QString& path : files) {
        const FileRead read = read_regular_file(path, CATALOGUE_SIZE_LIMIT);
        if (!read.ok())
            throw std::runtime_error("cannot read catalogue " + path.toStdString());
        const std::optional<QByteArray> bytes = loadable_catalogue(read.bytes);
        if (!bytes)
            throw std::runtime_error("damaged catalogue " + path.toStdString());

        // We find the file by gettext's rules ourselves and hand over its bytes, so the parser
        // never goes looking on its own and the language it is told does not matter.
        gettext::messages_info info;
        info.encoding = "UTF-8";
        info.paths = {"."};
        info.domains.emplace_back(std::string(DOMAIN));
        info.callback = [&bytes](const std::string&, const std::string&) {
            return std::vector<char>(bytes->begin(), bytes->end());
        };
        auto messages = std::make_unique<Messages>();
        auto* facet = gettext::create_messages_facet<char>(info);
        if (!facet)
            throw std::runtime_error("unusable catalogue " + path.toStdString());
        messages->owner = std::locale(std::locale::classic(), facet);
        messages->facet = facet;
        messages->domain_id = facet->domain(DOMAIN);
        _chain.push_back(std::move(messages));
    }
    _files = files;
}

QString Catalogue::translate(const QString& source) const
{
    // The empty message id is the catalogue's header, not a text of the interface.
    if (_chain.empty() || source.isEmpty())
        return source;
    const QByteArray id = source.toUtf8();
    for (const auto& messages : _chain) {
        if (const char* text = messages->facet->get(messages->domain_id, nullptr, id.constData()))
            return QString::fromUtf8(text);
    }
    return source;
}

QString Catalogue::translate_plural(const QString& singular, const QString& plural, qint64 n) const
{
    // The library counts in int; a larger count keeps its last six digits, which is all any
    // plural rule looks at beyond "more than one".
    const int count = n < 0 ? 0 : n > 1'000'000 ? int(1'000'000 + n % 1'000'000) : int(n);
    if (!singular.isEmpty()) {
        const QByteArray id = singular.toUtf8();
        for (const auto& messages : _chain) {
            if (const char* text = messages->facet->get(messages->domain_id, nullptr, id.constData(), count))
                return QString::fromUtf8(text);
        }
    }
    return source_form(singular, plural, count);
}

// --- Installed language ----------------------------------------------------------------------

QString _(const QString& source)
{
    const auto& catalogue = state().catalogue;
    return catalogue ? catalogue->translate(source) : source;
}

QString _n(const QString& singular, const QString& plural, qint64 n)
{
    const auto& catalogue = state().catalogue;
    return catalogue ? catalogue->translate_plural(singular, plural, n) : source_form(singular, plural, n);
}

QString FillValue::plain() const
{
    if (const auto* text = std::get_if<QString>(&value_))
        return *text;
    if (const auto* whole = std::get_if<qint64>(&value_))
        return QString::number(*whole);
    return format_shortest(std::get<double>(value_));
}

std::optional<QString> FillValue::formatted(QStringView format) const
{
    if (std::holds_alternative<QString>(value_))
        return std::nullopt;
    // ".Nf": a point, one or two digits, "f".
    if (format.size() < 3 || format.size() > 4 || format.front() != u'.' || format.back() != u'f')
        return std::nullopt;
    int decimals = 0;
    for (const QChar c : format.sliced(1, format.size() - 2)) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        decimals = decimals * 10 + (c.unicode() - u'0');
    }
    const double number = std::holds_alternative<qint64>(value_) ? static_cast<double>(std::get<qint64>(value_))
                                                                 : std::get<double>(value_);
    return format_fixed(number, decimals);
}

QString fill(const QString& tmpl, std::initializer_list<std::pair<QString, FillValue>> values)
{
    QString out;
    out.reserve(tmpl.size());
    qsizetype i = 0;
    while (i < tmpl.size()) {
        if (tmpl[i] == u'{') {
            const qsizetype close = tmpl.indexOf(u'}', i + 1);
            if (close > i) {
                const QStringView inside = QStringView(tmpl).sliced(i + 1, close - i - 1);
                const qsizetype colon = inside.indexOf(u':');
                const QStringView name = colon < 0 ? inside : inside.first(colon);
                std::optional<QString> text;
                for (const auto& [key, value] : values) {
                    if (name == key) {
                        text = colon < 0 ? value.plain() : value.formatted(inside.sliced(colon + 1));
                        break;
                    }
                }
                if (text) {
                    out += *text;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += tmpl[i];
        ++i;
    }
    return out;
}

std::shared_ptr<const Catalogue> set_language(const QString& code)
{
    I18nState& s = state();
    s.current_language = code.isEmpty() ? QString::fromLatin1(SYSTEM) : code;
    std::shared_ptr<const Catalogue> catalogue;
    try {
        catalogue = std::make_shared<const Catalogue>(
            find_catalogue_files(get_locale_dir(), s.current_language));
    } catch (const std::exception&) {
        // A damaged catalogue anywhere in the chain leaves the interface in French.
        catalogue = std::make_shared<const Catalogue>();
    }
    s.catalogue = catalogue;
    return catalogue;
}

QString current_language()
{
    return state().current_language;
}

QList<std::pair<QString, QString>> available_languages()
{
    std::array<LanguageText, 9> by_name = LANGUAGES;
    // Byte order of UTF-8 texts is their code-point order.
    std::sort(by_name.begin(), by_name.end(), [](const LanguageText& a, const LanguageText& b) {
        return std::strcmp(a.text, b.text) < 0;
    });
    QList<std::pair<QString, QString>> choices;
    choices.append({QString::fromLatin1(SYSTEM), system_language_label()});
    for (const LanguageText& language : by_name)
        choices.append({QString::fromLatin1(language.code), QString::fromUtf8(language.text)});
    return choices;
}

QString system_language_label()
{
    const QString code = _detect_system_lang_code();
    for (const LanguageText& label : SYSTEM_LABELS)
        if (code == QLatin1String(label.code))
            return QString::fromUtf8(label.text);
    return QStringLiteral("System language");
}

QString _detect_system_lang_code()
{
    for (const char* variable : LANGUAGE_VARIABLES) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        const QString code =
            value.section(u':', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0).toLower();
        if (!code.isEmpty())
            return code;
    }
    const QString language = language_part(process_locale_name()).toLower();
    if (!language.isEmpty() && language != QLatin1String("c") && language != QLatin1String("posix"))
        return language;
    return QStringLiteral("en");
}

QString toolkit_language(const QString& code)
{
    QString language = code.isEmpty() || code == QLatin1String(SYSTEM) ? _detect_system_lang_code() : code;
    const bool offered = std::any_of(LANGUAGES.begin(), LANGUAGES.end(),
                                     [&](const LanguageText& l) { return language == QLatin1String(l.code); });
    if (!offered)
        return QStringLiteral("fr");
    if (language == QLatin1String("lb"))
        return QStringLiteral("de");
    if (language == QLatin1String("oc") || language == QLatin1String("co"))
        return QStringLiteral("fr");
    return language;
}

QString locale_dir_for(const QString& exe_dir, const QString& working_dir)
{
    // An installed program keeps its data in <prefix>/share/clavora; a build tree keeps the
    // catalogues beside the executable.
    QStringList bases;
    if (!exe_dir.isEmpty())
        bases << QDir::cleanPath(exe_dir + QStringLiteral("/../share/clavora")) << exe_dir;
    bases << working_dir;
    for (const QString& base : bases) {
        const QString dir = base + QStringLiteral("/locale");
        if (QFileInfo(dir).isDir())
            return dir;
    }
    return (exe_dir.isEmpty() ? working_dir : exe_dir) + QStringLiteral("/locale");
}

QString get_locale_dir()
{
    const QString& chosen = state().locale_dir;
    if (!chosen.isEmpty())
        return chosen;
    return locale_dir_for(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(),
                          QDir::currentPath());
}

void set_locale_dir(const QString& dir)
{
    state().locale_dir = dir;
}

} // namespace clavora
