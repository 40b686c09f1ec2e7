/*
 * Reads a progress archive from JSON bytes into a ProgressArchive, checking every member as it
 * goes. Parsing runs through nlohmann's callback: RowCatcher follows the parse events and turns
 * each session row, and each exercise of a version-1 key_figures list, into its final struct the
 * moment it is complete, then tells the parser to drop it from the tree. archive_of then walks
 * what is left of the tree, checks the header and each profile, and moves the caught rows into
 * place by profile index, so it must only run after the parse has finished. Every failed check
 * throws a Fault, which parse_archive turns, like JSON errors, into an ArchiveError naming the
 * file.
 */
#include "core/exchange/progress_archive.h"

#include "core/file_read.h"
#include "core/i18n.h"
#include "core/sane_figures.h"
#include "core/text_format.h"

#include <QDateTime>
#include <QDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <unordered_map>

namespace clavora {

using Json = nlohmann::json;

namespace {

// A session row must hold exactly this many values, in the order of ARCHIVE_SESSION_COLUMNS, and a
// profile's session_columns must list exactly these names.
constexpr int SESSION_COLUMN_COUNT = int(std::size(ARCHIVE_SESSION_COLUMNS));

// ---------------------------------------------------------------------------------------------
// Reading

// One clause of the reason a file is refused; `where` says which profile or row.
class Fault {
public:
    // Thrown by the checks below, even from inside the parser callback, and caught only in
    // parse_archive, which wraps the clause into the full refusal message.
    explicit Fault(QString clause) : clause(std::move(clause)) {}
    QString clause;
};

// Profiles are shown counting from one: index 0 reads as "profil 1".
QString profile_place(int profile)
{
    return fill(_("profil {profile}"), {{QStringLiteral("profile"), profile + 1}});
}

// Both numbers are shown counting from one: profile 0, session row 4 reads as "profil 1, session
// 5".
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

// Code units below 0x20 count, so tab and newline are refused too, and so does DEL (0x7f);
// everything from 0x80 up passes.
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
    // The first sight of a UTF-8 text converts it; every later sight returns the QString already
    // stored for those bytes.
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

// With `nullable`, JSON null gives a null QString, which stands for a NULL column; otherwise null
// is a wrong type. The length limit is counted in UTF-16 code units, after conversion.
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

// Only JSON integers pass; a real such as 3.0 is a wrong type. Non-negative integers are kept as
// unsigned by the parser, so they are checked without a signed conversion: 18446744073709551615 is
// reported with its exact digits instead of wrapping. A negative value such as -3 reaches the
// signed branch and is refused as out of bounds.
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

// Integers pass as well as reals. The refused value is shown as written in the JSON, through
// dump().
double real_of(const Json& value, const QString& place, const char* member, double ceiling)
{
    if (!value.is_number())
        wrong_type(place, member);
    const double x = value.get<double>();
    if (!std::isfinite(x) || x < 0 || x > ceiling)
        out_of_bounds(place, member, QString::fromStdString(value.dump()), ceiling);
    return x;
}

// A missing member is reported with the same message as one of the wrong type.
const Json& member_of(const Json& object, const char* member, const QString& place)
{
    const auto found = object.find(member);
    if (found == object.end())
        wrong_type(place, member);
    return *found;
}

// A session is a positional array, not an object. Date and lesson_name must be texts, while
// lesson_file and keyboard_layout may be null; the texts that repeat go through the shared pool.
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

// Unlike sessions, progress rows are objects keyed by member name, and every member must be
// present. `completed` is bounded to 0 or 1.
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

bool is_key_figures_path(const std::string& profile_key, const std::string& extension_key)
{
    return profile_key == "extensions" && extension_key == "key_figures";
}

[[noreturn]] void too_many_strokes(const QString& place)
{
    throw Fault(fill(_("{place} : il y a plus de {max} frappes en tout"),
                     {{QStringLiteral("place"), place}, {QStringLiteral("max"), KEY_FIGURES_STROKES_MAX}}));
}

// The two lists of an exercise, taken out value by value while reading: four or eight bytes a
// stroke instead of a JSON value each, and a list too long is refused before it fills the memory.
struct CaughtLists {
    std::vector<std::int32_t> ms;
    std::vector<qint64> misses;
};

// Null stands for a stroke without a time and is kept as -1; any other value must be an integer
// from 0 to PAUSE_MS.
std::int32_t time_of(const Json& value, const QString& place)
{
    return value.is_null() ? -1 : std::int32_t(integer_of(value, place, "ms", double(PAUSE_MS)));
}

// One exercise of the key figures; its session is checked later, once the sessions are known.
// `caught` holds its lists when they were taken out while reading.
ArchiveExercise exercise_of(const Json& row, int profile, int index, qint64& strokes_seen, TextPool& pool,
                            const CaughtLists* caught)
{
    // The row number counts the exercises of this profile so far, so faults name the same exercise
    // whether the row was caught while parsing or read from the tree.
    const QString place = row_place(profile, _("exercice"), index);
    if (!row.is_object())
        wrong_type(place, "exercises");
    ArchiveExercise e;
    e.layout = text_of(member_of(row, "layout", place), place, "layout", false, &pool);
    if (e.layout.trimmed().isEmpty() || e.layout.size() > ARCHIVE_NAME_MAX)
        throw Fault(fill(_("{place} : le nom de la disposition est vide ou trop long"), {{QStringLiteral("place"), place}}));
    e.finished = text_of(member_of(row, "finished", place), place, "finished", false, &pool);
    // A finished time that does not parse in exactly this form is reported as a wrong type.
    if (!QDateTime::fromString(e.finished, QStringLiteral("yyyy-MM-dd HH:mm")).isValid())
        wrong_type(place, "finished");
    const Json& session = member_of(row, "session", place);
    // Here the session index is only bounded by MAX_COUNT; key_figures_of checks it against the
    // profile's real number of sessions.
    e.session = session.is_null() ? -1 : integer_of(session, place, "session", MAX_COUNT);

    const Json& text = member_of(row, "text", place);
    if (!text.is_string() || text.get_ref<const std::string&>().empty())
        wrong_type(place, "text");
    // Strokes are counted in code points, so a character outside the BMP is one stroke.
    // `strokes_seen` is the running total for the whole file, across every profile, not per
    // exercise.
    const std::u32string chars = QString::fromStdString(text.get_ref<const std::string&>()).toStdU32String();
    strokes_seen += qint64(chars.size());
    if (strokes_seen > KEY_FIGURES_STROKES_MAX)
        too_many_strokes(place);

    const Json& times = member_of(row, "ms", place);
    const Json& misses = member_of(row, "misses", place);
    // With caught lists the parser dropped every value of "ms" and "misses", so their arrays in
    // the tree must be left empty.
    if (!times.is_array() || (caught && !times.empty()))
        wrong_type(place, "ms");
    if (!misses.is_array() || (caught && !misses.empty()))
        wrong_type(place, "misses");
    const size_t time_count = caught ? caught->ms.size() : times.size();
    if (time_count != chars.size())
        throw Fault(fill(_("{place} : « ms » n'a pas une valeur par caractère de « text »"), {{QStringLiteral("place"), place}}));
    e.strokes.resize(chars.size());
    // Each stroke starts as right at the first try; the miss positions below clear that flag.
    for (size_t i = 0; i < chars.size(); ++i) {
        e.strokes[i].expected = chars[i];
        e.strokes[i].first_right = true;
        e.strokes[i].ms = caught ? caught->ms[i] : time_of(times[i], place);
    }
    const size_t miss_count = caught ? caught->misses.size() : misses.size();
    // Miss positions must rise strictly and stay inside the text: for "abc", [0, 2] marks the
    // first and third characters, while [2, 2] or [3] is refused.
    qint64 last = -1;
    for (size_t i = 0; i < miss_count; ++i) {
        const qint64 at = caught ? caught->misses[i] : integer_of(misses[i], place, "misses", MAX_COUNT);
        if (at <= last || at >= qint64(chars.size()))
            throw Fault(fill(_("{place} : « misses » doit donner des positions du texte, croissantes"),
                             {{QStringLiteral("place"), place}}));
        e.strokes[size_t(at)].first_right = false;
        last = at;
    }
    return e;
}

// Follows the parser through the file so that session rows, by far its largest part, are turned
// into their final form as they are read instead of being kept as a JSON tree first.
struct RowCatcher {
    // The last key seen at depth 1; only the "profiles" member is followed, everything else goes
    // into the tree unexamined.
    std::string root_key;
    std::string profile_key;
    std::string extension_key;
    std::string key_figures_key;
    // Exercises are only taken out while reading once their list is known to be of version 1.
    bool key_figures_one = false;
    // Index of the profile being read; the per-profile vectors below grow with it, so index i
    // always matches position i of "profiles".
    int profile = -1;
    std::vector<std::deque<ArchiveSession>> sessions;
    std::vector<std::vector<ArchiveExercise>> exercises;
    // Set for a profile once its exercise list is taken out, so key_figures_of knows to expect an
    // empty array in the tree.
    std::vector<bool> exercises_caught;
    qint64 strokes_seen = 0;
    std::string exercise_key;
    CaughtLists lists;
    TextPool pool;

    // Depths follow the parser: root keys at 1, profiles at 2, profile keys at 3, session rows and
    // extension keys at 4, key_figures keys at 5, exercises at 6, their keys at 7 and list values
    // at 8. Returning false drops the value, or the whole object or array on its end event, from
    // the tree.
    bool operator()(int depth, Json::parse_event_t event, Json& parsed)
    {
        using E = Json::parse_event_t;
        if (event == E::key && depth == 1) {
            root_key = parsed.get<std::string>();
            return true;
        }
        if (root_key != "profiles")
            return true;
        // A profile that is an array rather than an object is still counted, so indices keep
        // matching, and archive_of refuses it later.
        if (depth == 2 && (event == E::object_start || event == E::array_start)) {
            ++profile;
            sessions.emplace_back();
            exercises.emplace_back();
            exercises_caught.push_back(false);
            profile_key.clear();
            return true;
        }
        if (event == E::key && depth == 3) {
            profile_key = parsed.get<std::string>();
            extension_key.clear();
            return true;
        }
        if (event == E::key && depth == 4 && profile_key == "extensions") {
            extension_key = parsed.get<std::string>();
            key_figures_key.clear();
            key_figures_one = false;
            return true;
        }
        if (is_key_figures_path(profile_key, extension_key) && profile >= 0) {
            if (event == E::key && depth == 5) {
                key_figures_key = parsed.get<std::string>();
                return true;
            }
            // If "exercises" comes before "version" in the object, this flag is still false, and
            // the list stays in the tree to be checked by key_figures_of. A later version also
            // leaves it false, so that list is never converted.
            if (key_figures_key == "version" && depth == 5 && event == E::value) {
                key_figures_one = parsed == KEY_FIGURES_VERSION;
                return true;
            }
            if (key_figures_key == "exercises" && key_figures_one) {
                // Marked at the list start, even when the list turns out empty.
                if (depth == 5 && event == E::array_start)
                    exercises_caught[size_t(profile)] = true;
                auto& rows = exercises[size_t(profile)];
                // The buffers are reused from one exercise to the next, so they are cleared at
                // each row start.
                if (depth == 6 && (event == E::object_start || event == E::array_start)) {
                    exercise_key.clear();
                    lists.ms.clear();
                    lists.misses.clear();
                }
                if (depth == 7 && event == E::key) {
                    exercise_key = parsed.get<std::string>();
                    return true;
                }
                // The total checked before each value counts what this exercise has buffered so
                // far, so an oversized list is refused before it fills the memory. An in-range
                // integer is taken directly; anything else goes through time_of or integer_of only
                // to throw with its place, and a null in "misses" is refused there.
                if (depth == 8 && event == E::value && (exercise_key == "ms" || exercise_key == "misses")) {
                    // Millions of values pass here: the place of a fault is only spelt out for one.
                    const auto place = [&] { return row_place(profile, _("exercice"), int(rows.size())); };
                    if (strokes_seen + qint64(lists.ms.size() + lists.misses.size()) >= KEY_FIGURES_STROKES_MAX)
                        too_many_strokes(place());
                    const bool whole = parsed.is_number_integer();
                    const std::int64_t n = whole ? parsed.get<std::int64_t>() : -1;
                    if (exercise_key == "ms")
                        lists.ms.push_back(parsed.is_null() ? -1 : whole && n >= 0 && n <= PAUSE_MS ? std::int32_t(n) : time_of(parsed, place()));
                    else
                        lists.misses.push_back(whole && n >= 0 && n <= qint64(MAX_COUNT) ? n : integer_of(parsed, place(), "misses", MAX_COUNT));
                    return false;  // kept in the lists, not in the tree
                }
                // At object_end, `parsed` is the whole exercise with "ms" and "misses" already
                // emptied, so the caught lists go with it. An array or scalar row gets no lists
                // and is refused by exercise_of.
                if (depth == 6 && (event == E::object_end || event == E::array_end || event == E::value)) {
                    rows.push_back(exercise_of(parsed, profile, int(rows.size()), strokes_seen, pool,
                                               event == E::object_end ? &lists : nullptr));
                    return false;
                }
            }
        }
        // Each complete row under "sessions" is converted here, whatever its kind; session_of
        // refuses anything that is not an array of the right length, and its Fault leaves the
        // parse at once.
        if (profile_key == "sessions" && depth == 4 && profile >= 0
            && (event == E::array_end || event == E::object_end || event == E::value)) {
            auto& rows = sessions[size_t(profile)];
            rows.push_back(session_of(parsed, profile, int(rows.size()), pool));
            return false;  // the row is kept as a session, not in the tree
        }
        return true;
    }
};

// The path is shown with the platform's separators, inside the full refusal message.
QString refused(const QString& path, const QString& clause)
{
    return fill(_("Le fichier «{path}» ne peut pas être importé : {reason}. Rien n'a été modifié."),
                {{QStringLiteral("path"), QDir::toNativeSeparators(path)}, {QStringLiteral("reason"), clause}});
}

// The key figures of a profile's extensions: none when absent or of a later version (whose
// layout this program cannot know), every exercise checked otherwise.
std::vector<ArchiveExercise> key_figures_of(const Json& extensions, int profile, size_t session_count, RowCatcher& catcher)
{
    // A profile without key_figures simply has no exercises.
    const auto found = extensions.find("key_figures");
    if (found == extensions.end())
        return {};
    const QString place = profile_place(profile) + QStringLiteral(", key_figures");
    if (!found->is_object())
        wrong_type(profile_place(profile), "key_figures");
    const Json& version = member_of(*found, "version", place);
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        wrong_type(place, "version");
    // Unlike a newer archive version, a newer key_figures version is not refused: its exercises
    // are left out, and the rest of the profile imports.
    if (version.get<std::int64_t>() > KEY_FIGURES_VERSION)
        return {};
    const Json& list = member_of(*found, "exercises", place);
    if (!list.is_array())
        wrong_type(place, "exercises");
    std::vector<ArchiveExercise> exercises;
    // The size check keeps the index inside the catcher's vectors.
    if (size_t(profile) < catcher.exercises.size() && catcher.exercises_caught[size_t(profile)]) {
        // The rows were taken out while reading; what is left must be their list.
        if (!list.empty())
            wrong_type(place, "exercises");
        exercises = std::move(catcher.exercises[size_t(profile)]);
    } else {
        for (size_t r = 0; r < list.size(); ++r)
            exercises.push_back(exercise_of(list[r], profile, int(r), catcher.strokes_seen, catcher.pool, nullptr));
    }
    // -1 (no session) always passes. With 3 sessions, indices 0 to 2 are accepted and 3 is
    // refused.
    for (size_t r = 0; r < exercises.size(); ++r) {
        if (exercises[r].session >= qint64(session_count))
            throw Fault(fill(_("{place} : « session » vaut {value}, mais le profil n'a pas de session de ce numéro"),
                             {{QStringLiteral("place"), row_place(profile, _("exercice"), int(r))},
                              {QStringLiteral("value"), exercises[r].session}}));
    }
    return exercises;
}

ProgressArchive archive_of(const Json& root, RowCatcher& catcher)
{
    const QString top = _("en-tête");
    // A missing "format" compares as null and gets the same message as a wrong one.
    if (!root.is_object() || root.value("format", Json()) != ARCHIVE_FORMAT)
        throw Fault(_("ce n'est pas un fichier de progression de Clavora"));
    const Json& version = member_of(root, "version", top);
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        wrong_type(top, "version");
    // A newer archive format is refused outright, asking the learner to update.
    if (version.get<std::int64_t>() > ARCHIVE_VERSION)
        throw Fault(fill(_("il a été écrit par une version plus récente de Clavora (format {version}) ; "
                           "mettez Clavora à jour pour l'importer"),
                         {{QStringLiteral("version"), QString::fromStdString(version.dump())}}));
    ProgressArchive archive;
    // "exported" is optional and may be null.
    if (root.contains("exported"))
        archive.exported = text_of(root["exported"], top, "exported", true);
    const Json& profiles = member_of(root, "profiles", top);
    if (!profiles.is_array())
        wrong_type(top, "profiles");
    if (profiles.empty())
        throw Fault(_("il ne contient aucun profil"));

    // Names are compared trimmed and in lower case, so "Léa" and " léa " clash within one file.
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
        // The column names must match ARCHIVE_SESSION_COLUMNS exactly and in order, because
        // session rows are read by position.
        bool columns_ok = columns.is_array() && int(columns.size()) == SESSION_COLUMN_COUNT;
        for (int c = 0; columns_ok && c < SESSION_COLUMN_COUNT; ++c)
            columns_ok = columns[size_t(c)] == ARCHIVE_SESSION_COLUMNS[c];
        if (!columns_ok)
            wrong_type(place, "session_columns");
        const Json& sessions = member_of(p, "sessions", place);
        // The rows themselves were taken out while reading; what is left must be their list.
        if (!sessions.is_array() || !sessions.empty())
            wrong_type(place, "sessions");
        // The index check covers a profile the catcher never counted.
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
        if (p.contains("extensions"))
            profile.exercises = key_figures_of(p["extensions"], index, profile.sessions.size(), catcher);
        archive.profiles.push_back(std::move(profile));
    }
    // Root extensions are only type-checked; their content is not read.
    if (root.contains("extensions") && !root["extensions"].is_object())
        wrong_type(top, "extensions");
    return archive;
}

} // namespace

// what() carries the same translated message as reason().
ArchiveError::ArchiveError(const QString& path, const QString& reason)
    : std::runtime_error(reason.toStdString()), path_(path), reason_(reason)
{
}

// A fresh catcher for each call, so nothing is carried over from an earlier file.
ProgressArchive parse_archive(const QByteArray& bytes, const QString& path)
{
    RowCatcher catcher;
    try {
        // Passed by reference, so the parser fills this catcher rather than a copy of it, and
        // archive_of can then read what it caught.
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
    // The size limit is applied by the file read, so an oversized file is refused with
    // read_failure_text before it is parsed.
    const FileRead read = read_regular_file(path, ARCHIVE_SIZE_LIMIT);
    if (!read.ok())
        throw ArchiveError(path, refused(path, read_failure_text(read, ARCHIVE_SIZE_LIMIT)));
    return parse_archive(read.bytes, path);
}

} // namespace clavora
