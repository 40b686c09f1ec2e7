#include "core/exchange/progress_archive.h"

#include "core/file_read.h"
#include "core/i18n.h"
#include "core/sane_figures.h"
#include "core/text_format.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <unordered_map>

namespace clavora {

using Json = nlohmann::json;

namespace {

constexpr int SESSION_COLUMN_COUNT = int(std::size(ARCHIVE_SESSION_COLUMNS));

// ---------------------------------------------------------------------------------------------
// Writing

void append_text(QByteArray& out, const QString& text)
{
    if (text.isNull()) {
        out += "null";
        return;
    }
    // nlohmann escapes quotes, backslashes and control characters and leaves UTF-8 as it is.
    out += QByteArray::fromStdString(Json(text.toStdString()).dump());
}

void append_real(QByteArray& out, double value)
{
    // Shortest text that reads back as the same double, so a re-import finds the same row.
    out += format_shortest(value).toLatin1();
}

// ---------------------------------------------------------------------------------------------
// Reading

// One clause of the reason a file is refused; `where` says which profile or row.
class Fault {
public:
    explicit Fault(QString clause) : clause(std::move(clause)) {}
    QString clause;
};

QString profile_place(int profile)
{
    return fill(_("profil {profile}"), {{QStringLiteral("profile"), profile + 1}});
}

QString row_place(int profile, const QString& table, int row)
{
    return fill(_("profil {profile}, {table} {row}"),
                {{QStringLiteral("profile"), profile + 1}, {QStringLiteral("table"), table},
                 {QStringLiteral("row"), row + 1}});
}

[[noreturn]] void wrong_type(const QString& place, const char* member)
{
    throw Fault(fill(_("{place} : « {member} » manque ou n'a pas le bon type"),
                     {{QStringLiteral("place"), place}, {QStringLiteral("member"), member}}));
}

[[noreturn]] void out_of_bounds(const QString& place, const char* member, const QString& value, double ceiling)
{
    throw Fault(fill(_("{place} : « {member} » vaut {value}, hors des limites (de 0 à {max})"),
                     {{QStringLiteral("place"), place}, {QStringLiteral("member"), member},
                      {QStringLiteral("value"), value}, {QStringLiteral("max"), format_shortest(ceiling)}}));
}

bool has_control_character(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

// Texts of a row repeat (the same lesson and layout thousands of times): one shared copy each.
class TextPool {
public:
    QString get(const std::string& utf8)
    {
        auto found = pool_.find(utf8);
        if (found == pool_.end())
            found = pool_.emplace(utf8, QString::fromStdString(utf8)).first;
        return found->second;
    }

private:
    std::unordered_map<std::string, QString> pool_;
};

QString text_of(const Json& value, const QString& place, const char* member, bool nullable, TextPool* pool = nullptr)
{
    if (value.is_null() && nullable)
        return QString();
    if (!value.is_string())
        wrong_type(place, member);
    const auto& utf8 = value.get_ref<const std::string&>();
    const QString text = pool ? pool->get(utf8) : QString::fromStdString(utf8);
    if (text.size() > ARCHIVE_TEXT_MAX || has_control_character(text))
        throw Fault(fill(_("{place} : le texte « {member} » est trop long ou contient des caractères de contrôle"),
                         {{QStringLiteral("place"), place}, {QStringLiteral("member"), member}}));
    // An empty text would read back as SQL NULL through the binding; keep it a text.
    return text.isNull() ? QStringLiteral("") : text;
}

qint64 integer_of(const Json& value, const QString& place, const char* member, double ceiling)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (double(n) > ceiling)
            out_of_bounds(place, member, QString::number(n), ceiling);
        return qint64(n);
    }
    if (!value.is_number_integer())
        wrong_type(place, member);
    const auto n = value.get<std::int64_t>();
    if (n < 0 || double(n) > ceiling)
        out_of_bounds(place, member, QString::number(n), ceiling);
    return qint64(n);
}

double real_of(const Json& value, const QString& place, const char* member, double ceiling)
{
    if (!value.is_number())
        wrong_type(place, member);
    const double x = value.get<double>();
    if (!std::isfinite(x) || x < 0 || x > ceiling)
        out_of_bounds(place, member, QString::fromStdString(value.dump()), ceiling);
    return x;
}

const Json& member_of(const Json& object, const char* member, const QString& place)
{
    const auto found = object.find(member);
    if (found == object.end())
        wrong_type(place, member);
    return *found;
}

ArchiveSession session_of(const Json& row, int profile, int index, TextPool& pool)
{
    const QString place = row_place(profile, _("session"), index);
    if (!row.is_array() || int(row.size()) != SESSION_COLUMN_COUNT)
        throw Fault(fill(_("{place} : une session est une liste de {count} valeurs"),
                         {{QStringLiteral("place"), place}, {QStringLiteral("count"), SESSION_COLUMN_COUNT}}));
    ArchiveSession s;
    s.date = text_of(row[0], place, "date", false);
    s.lesson_name = text_of(row[1], place, "lesson_name", false, &pool);
    s.lesson_file = text_of(row[2], place, "lesson_file", true, &pool);
    s.cpm = integer_of(row[3], place, "cpm", MAX_RATE);
    s.wpm = integer_of(row[4], place, "wpm", MAX_RATE);
    s.accuracy = real_of(row[5], place, "accuracy", MAX_ACCURACY);
    s.errors = integer_of(row[6], place, "errors", MAX_COUNT);
    s.duration_seconds = real_of(row[7], place, "duration_seconds", MAX_SESSION_SECONDS);
    s.chars_typed = integer_of(row[8], place, "chars_typed", MAX_COUNT);
    s.keyboard_layout = text_of(row[9], place, "keyboard_layout", true, &pool);
    return s;
}

ArchiveProgress progress_of(const Json& row, int profile, int index)
{
    const QString place = row_place(profile, _("progression"), index);
    if (!row.is_object())
        throw Fault(fill(_("{place} : une progression est un objet"), {{QStringLiteral("place"), place}}));
    ArchiveProgress p;
    p.lesson_file = text_of(member_of(row, "lesson_file", place), place, "lesson_file", false);
    p.best_cpm = integer_of(member_of(row, "best_cpm", place), place, "best_cpm", MAX_RATE);
    p.best_accuracy = real_of(member_of(row, "best_accuracy", place), place, "best_accuracy", MAX_ACCURACY);
    p.attempts = integer_of(member_of(row, "attempts", place), place, "attempts", MAX_COUNT);
    p.last_played = text_of(member_of(row, "last_played", place), place, "last_played", true);
    p.completed = int(integer_of(member_of(row, "completed", place), place, "completed", 1));
    return p;
}

// Follows the parser through the file so that session rows, by far its largest part, are turned
// into their final form as they are read instead of being kept as a JSON tree first.
struct RowCatcher {
    std::string root_key;
    std::string profile_key;
    int profile = -1;
    std::vector<std::deque<ArchiveSession>> sessions;
    TextPool pool;

    bool operator()(int depth, Json::parse_event_t event, Json& parsed)
    {
        using E = Json::parse_event_t;
        if (event == E::key && depth == 1) {
            root_key = parsed.get<std::string>();
            return true;
        }
        if (root_key != "profiles")
            return true;
        if (depth == 2 && (event == E::object_start || event == E::array_start)) {
            ++profile;
            sessions.emplace_back();
            profile_key.clear();
            return true;
        }
        if (event == E::key && depth == 3) {
            profile_key = parsed.get<std::string>();
            return true;
        }
        if (profile_key == "sessions" && depth == 4 && profile >= 0
            && (event == E::array_end || event == E::object_end || event == E::value)) {
            auto& rows = sessions[size_t(profile)];
            rows.push_back(session_of(parsed, profile, int(rows.size()), pool));
            return false;  // the row is kept as a session, not in the tree
        }
        return true;
    }
};

QString refused(const QString& path, const QString& clause)
{
    return fill(_("Le fichier «{path}» ne peut pas être importé : {reason}. Rien n'a été modifié."),
                {{QStringLiteral("path"), QDir::toNativeSeparators(path)}, {QStringLiteral("reason"), clause}});
}

ProgressArchive archive_of(const Json& root, RowCatcher& catcher)
{
    const QString top = _("en-tête");
    if (!root.is_object() || root.value("format", Json()) != ARCHIVE_FORMAT)
        throw Fault(_("ce n'est pas un fichier de progression de Clavora"));
    const Json& version = member_of(root, "version", top);
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        wrong_type(top, "version");
    if (version.get<std::int64_t>() > ARCHIVE_VERSION)
        throw Fault(fill(_("il a été écrit par une version plus récente de Clavora (format {version}) ; "
                           "mettez Clavora à jour pour l'importer"),
                         {{QStringLiteral("version"), QString::fromStdString(version.dump())}}));
    ProgressArchive archive;
    if (root.contains("exported"))
        archive.exported = text_of(root["exported"], top, "exported", true);
    const Json& profiles = member_of(root, "profiles", top);
    if (!profiles.is_array())
        wrong_type(top, "profiles");
    if (profiles.empty())
        throw Fault(_("il ne contient aucun profil"));

    std::vector<QString> lower_names;
    for (size_t i = 0; i < profiles.size(); ++i) {
        const int index = int(i);
        const QString place = profile_place(index);
        const Json& p = profiles[i];
        if (!p.is_object())
            throw Fault(fill(_("{place} : un profil est un objet"), {{QStringLiteral("place"), place}}));
        ArchiveProfile profile;
        profile.name = text_of(member_of(p, "name", place), place, "name", false).trimmed();
        if (profile.name.isEmpty() || profile.name.size() > ARCHIVE_NAME_MAX)
            throw Fault(fill(_("{place} : le nom est vide ou trop long"), {{QStringLiteral("place"), place}}));
        const QString lower = profile.name.toLower();
        for (const QString& other : lower_names)
            if (other == lower)
                throw Fault(fill(_("deux profils portent le nom «{name}»"), {{QStringLiteral("name"), profile.name}}));
        lower_names.push_back(lower);
        profile.created = text_of(member_of(p, "created", place), place, "created", false);

        const Json& columns = member_of(p, "session_columns", place);
        bool columns_ok = columns.is_array() && int(columns.size()) == SESSION_COLUMN_COUNT;
        for (int c = 0; columns_ok && c < SESSION_COLUMN_COUNT; ++c)
            columns_ok = columns[size_t(c)] == ARCHIVE_SESSION_COLUMNS[c];
        if (!columns_ok)
            wrong_type(place, "session_columns");
        const Json& sessions = member_of(p, "sessions", place);
        // The rows themselves were taken out while reading; what is left must be their list.
        if (!sessions.is_array() || !sessions.empty())
            wrong_type(place, "sessions");
        if (i < catcher.sessions.size())
            profile.sessions = std::move(catcher.sessions[i]);

        const Json& progress = member_of(p, "lesson_progress", place);
        if (!progress.is_array())
            wrong_type(place, "lesson_progress");
        profile.progress.reserve(progress.size());
        for (size_t r = 0; r < progress.size(); ++r)
            profile.progress.push_back(progress_of(progress[r], index, int(r)));
        if (p.contains("extensions") && !p["extensions"].is_object())
            wrong_type(place, "extensions");
        archive.profiles.push_back(std::move(profile));
    }
    if (root.contains("extensions") && !root["extensions"].is_object())
        wrong_type(top, "extensions");
    return archive;
}

} // namespace

ArchiveError::ArchiveError(const QString& path, const QString& reason)
    : std::runtime_error(reason.toStdString()), path_(path), reason_(reason)
{
}

ProgressArchive parse_archive(const QByteArray& bytes, const QString& path)
{
    RowCatcher catcher;
    try {
        const Json root = Json::parse(bytes.cbegin(), bytes.cend(), std::ref(catcher));
        return archive_of(root, catcher);
    } catch (const Fault& fault) {
        throw ArchiveError(path, refused(path, fault.clause));
    } catch (const Json::parse_error& error) {
        // Cut short, damaged on the way, or not JSON at all (another program's file).
        const bool json_like = bytes.trimmed().startsWith('{');
        const QString clause = json_like
            ? fill(_("il est incomplet ou endommagé (erreur à l'octet {offset})"),
                   {{QStringLiteral("offset"), qint64(error.byte)}})
            : _("ce n'est pas un fichier de progression de Clavora");
        throw ArchiveError(path, refused(path, clause));
    } catch (const Json::exception& error) {
        throw ArchiveError(path, refused(path, QString::fromUtf8(error.what())));
    }
}

ProgressArchive read_archive(const QString& path)
{
    const FileRead read = read_regular_file(path, ARCHIVE_SIZE_LIMIT);
    if (!read.ok())
        throw ArchiveError(path, refused(path, read_failure_text(read, ARCHIVE_SIZE_LIMIT)));
    return parse_archive(read.bytes, path);
}

// ---------------------------------------------------------------------------------------------

ArchiveWriter::ArchiveWriter(const QString& exported)
{
    out_ += "{\n  \"format\": \"";
    out_ += ARCHIVE_FORMAT;
    out_ += "\",\n  \"version\": " + QByteArray::number(ARCHIVE_VERSION) + ",\n  \"exported\": ";
    append_text(out_, exported);
    out_ += ",\n  \"profiles\": [";
}

void ArchiveWriter::begin_profile(const QString& name, const QString& created)
{
    out_ += profiles_++ == 0 ? "\n    {\n" : ",\n    {\n";
    out_ += "      \"name\": ";
    append_text(out_, name);
    out_ += ",\n      \"created\": ";
    append_text(out_, created.isNull() ? QStringLiteral("") : created);
    out_ += ",\n      \"session_columns\": [";
    for (int c = 0; c < SESSION_COLUMN_COUNT; ++c) {
        out_ += c == 0 ? "\"" : ", \"";
        out_ += ARCHIVE_SESSION_COLUMNS[c];
        out_ += '"';
    }
    out_ += "],\n      \"sessions\": [";
    in_profile_ = true;
    first_row_ = true;
    part_ = Part::Sessions;
}

void ArchiveWriter::_enter(Part part)
{
    if (part == part_)
        return;
    out_ += first_row_ ? "],\n      \"lesson_progress\": [" : "\n      ],\n      \"lesson_progress\": [";
    part_ = part;
    first_row_ = true;
}

void ArchiveWriter::add_session(const ArchiveSession& s)
{
    out_ += first_row_ ? "\n        [" : ",\n        [";
    first_row_ = false;
    append_text(out_, s.date);
    out_ += ", ";
    append_text(out_, s.lesson_name);
    out_ += ", ";
    append_text(out_, s.lesson_file);
    out_ += ", " + QByteArray::number(s.cpm) + ", " + QByteArray::number(s.wpm) + ", ";
    append_real(out_, s.accuracy);
    out_ += ", " + QByteArray::number(s.errors) + ", ";
    append_real(out_, s.duration_seconds);
    out_ += ", " + QByteArray::number(s.chars_typed) + ", ";
    append_text(out_, s.keyboard_layout);
    out_ += ']';
}

void ArchiveWriter::add_progress(const ArchiveProgress& p)
{
    _enter(Part::Progress);
    out_ += first_row_ ? "\n        {" : ",\n        {";
    first_row_ = false;
    out_ += "\"lesson_file\": ";
    append_text(out_, p.lesson_file);
    out_ += ", \"best_cpm\": " + QByteArray::number(p.best_cpm) + ", \"best_accuracy\": ";
    append_real(out_, p.best_accuracy);
    out_ += ", \"attempts\": " + QByteArray::number(p.attempts) + ", \"last_played\": ";
    append_text(out_, p.last_played);
    out_ += ", \"completed\": " + QByteArray::number(p.completed) + '}';
}

void ArchiveWriter::end_profile()
{
    _enter(Part::Progress);
    out_ += first_row_ ? "],\n" : "\n      ],\n";
    // Room for what later versions keep beside the sessions (per-key figures); read as optional.
    out_ += "      \"extensions\": {}\n    }";
    in_profile_ = false;
}

QByteArray ArchiveWriter::finish()
{
    if (in_profile_)
        end_profile();
    out_ += profiles_ == 0 ? "],\n" : "\n  ],\n";
    out_ += "  \"extensions\": {}\n}\n";
    return std::move(out_);
}

} // namespace clavora
