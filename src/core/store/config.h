#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace clavora {

// A folder or file of the application folder could not be created or written. message() is
// the whole sentence for the learner, in the interface language, naming the path and the
// system's reason; path() is the path alone.
class ConfigError : public std::runtime_error {
public:
    ConfigError(const QString& message, const QString& path);
    const QString& message() const { return _message; }
    const QString& path() const { return _path; }

private:
    QString _message;
    QString _path;
};

// One setting of config.json: its name, the type its readers expect and the value they get when
// it is absent or holds another type. Text defaults are UTF-8. `in_default` marks the fourteen
// keys that are always present and written in every file.
template <typename T>
struct ConfigKey {
    using Value = T;
    using Default = std::conditional_t<std::is_same_v<T, QString>, const char*, T>;

    const char* name;
    Default def;
    bool in_default;

    QString key() const { return QString::fromUtf8(name); }
    T default_value() const
    {
        if constexpr (std::is_same_v<T, QString>)
            return QString::fromUtf8(def);
        else
            return def;
    }
};

// Every key the program reads or writes, with its default. Readers and writers name a key only
// through these constants, so a misspelt key does not compile.
namespace keys {
// Always present, in the order they are written.
inline constexpr ConfigKey<QString> keyboard_layout{"keyboard_layout", "AZERTY", true};
inline constexpr ConfigKey<QString> language{"language", "system", true};
inline constexpr ConfigKey<QString> font_family{"font_family", "Consolas", true};
inline constexpr ConfigKey<int> font_size{"font_size", 14, true};
inline constexpr ConfigKey<bool> key_sound{"key_sound", false, true};
inline constexpr ConfigKey<bool> show_vkb{"show_vkb", true, true};
inline constexpr ConfigKey<bool> cascade_anim_each_answer{"cascade_anim_each_answer", true, true};
inline constexpr ConfigKey<int> exercise_font_size{"exercise_font_size", 14, true};
inline constexpr ConfigKey<QString> exercise_bg{"exercise_bg", "#16213e", true};
inline constexpr ConfigKey<QString> exercise_text{"exercise_text", "#eaeaea", true};
inline constexpr ConfigKey<QString> exercise_cursor{"exercise_cursor", "#53d8fb", true};
inline constexpr ConfigKey<QString> exercise_correct{"exercise_correct", "#4ecca3", true};
inline constexpr ConfigKey<QString> exercise_wrong{"exercise_wrong", "#ff6b6b", true};
inline constexpr ConfigKey<QString> exercise_pending{"exercise_pending", "#8892a4", true};
// Absent from the file until first written.
inline constexpr ConfigKey<bool> highlight_next_key{"highlight_next_key", true, false};
inline constexpr ConfigKey<bool> show_congrats{"show_congrats", true, false};
inline constexpr ConfigKey<QString> congrats_anim{"congrats_anim", "Feu d'artifice", false};
inline constexpr ConfigKey<QString> custom_anim_dir{"custom_anim_dir", "", false};
inline constexpr ConfigKey<bool> show_spaces{"show_spaces", false, false};
inline constexpr ConfigKey<bool> key_guidance{"key_guidance", true, false};
// The high-contrast look replaces the palette and the exercise colours while on; the learner's
// own exercise colours stay stored underneath.
inline constexpr ConfigKey<bool> high_contrast{"high_contrast", false, false};
// Reward overlay still, no catch effects in Cascade, no fast key blink.
inline constexpr ConfigKey<bool> reduce_motion{"reduce_motion", false, false};
} // namespace keys

// The font sizes the program offers: the interface size on the settings page, the practice text's
// size in the appearance dialog and with the larger and smaller buttons. A hand-edited file may
// hold any whole number (10^9, 0, -5) and keeps it; what sizes a widget or a font is brought into
// these ranges where it is read, since a huge size overflows the geometry computed from it.
inline constexpr int FONT_SIZE_MIN = 9;
inline constexpr int FONT_SIZE_MAX = 28;
inline constexpr int EXERCISE_FONT_SIZE_MIN = 10;
inline constexpr int EXERCISE_FONT_SIZE_MAX = 40;

// A stored interface font size as it can be used.
constexpr int usable_font_size(int stored)
{
    return stored < FONT_SIZE_MIN ? FONT_SIZE_MIN : stored > FONT_SIZE_MAX ? FONT_SIZE_MAX : stored;
}
// A stored practice text size as it can be used.
constexpr int usable_exercise_font_size(int stored)
{
    return stored < EXERCISE_FONT_SIZE_MIN ? EXERCISE_FONT_SIZE_MIN
         : stored > EXERCISE_FONT_SIZE_MAX ? EXERCISE_FONT_SIZE_MAX
                                           : stored;
}

// The settings of the program, kept in config.json in the application folder, and the folders
// the other stores live in. One store exists for the whole run.
//
// Values come back as the file holds them: a hand-edited file may give any type for any key.
// The program reads and writes through the typed keys of `keys` (get(keys::font_size)), which
// fall back to the key's default when the stored value has another type; the text-keyed
// accessors serve whole-file work and members the program does not know.
class Config {
public:
    using Entries = QList<std::pair<QString, QVariant>>;

    // The fourteen keys always present, with their defaults, in the order they are written.
    static const Entries DEFAULT;

    // Creates the application folder and its data and lessons folders, removes the temporary
    // copies of config.json that a program killed while saving left there, reads config.json and
    // writes the missing built-in lessons. Throws ConfigError when a folder or lesson file cannot
    // be created.
    Config();
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    const QString app_dir;      // ~/.local/share/Clavora on Linux
    const QString data_dir;     // app_dir/data: the progress database
    const QString lessons_dir;  // app_dir/lessons: the lesson files
    const QString config_path;  // app_dir/config.json

    // A copy of every setting, in file order. A nested JSON object comes back as a QVariantMap,
    // whose keys are sorted; the store itself keeps the file's order.
    Entries get() const;
    // The value of `key`, or `fallback` when the key is absent (never for the keys of DEFAULT,
    // which are always present). JSON null comes back as a null QVariant of type nullptr_t.
    QVariant get(const QString& key, const QVariant& fallback = QVariant()) const;

    // Typed readers. When the key is absent or its value is not of the asked type ("abc" for
    // font_size, 42 for exercise_bg, "yes" for show_vkb), they give the DEFAULT value of the key
    // if it has that type, else `fallback`. Only JSON strings are strings, only JSON integers
    // within int range are ints and only true/false are booleans.
    QString get_string(const QString& key, const QString& fallback = QString()) const;
    int get_int(const QString& key, int fallback = 0) const;
    bool get_bool(const QString& key, bool fallback = false) const;

    // The value of a key when it is stored with the key's type; the key's default otherwise.
    template <typename T>
    T get(const ConfigKey<T>& key) const
    {
        return find(key).value_or(key.default_value());
    }
    // The value of a key when it is stored with the key's type, else no value (for a reader whose
    // fallback is another setting).
    template <typename T>
    std::optional<T> find(const ConfigKey<T>& key) const
    {
        const QVariant stored = get(key.key());
        if constexpr (std::is_same_v<T, QString>) {
            if (stored.typeId() == QMetaType::QString)
                return stored.toString();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (stored.typeId() == QMetaType::Bool)
                return stored.toBool();
        } else {
            static_assert(std::is_same_v<T, int>, "settings are texts, whole numbers or booleans");
            if (stored.typeId() == QMetaType::Int)
                return stored.toInt();
        }
        return std::nullopt;
    }
    // Stores a value of the key's type and rewrites config.json at once (see set below).
    template <typename T>
    void set(const ConfigKey<T>& key, const std::type_identity_t<T>& value)
    {
        set(key.key(), QVariant::fromValue(value));
    }

    // Stores the value and rewrites config.json at once. Throws ConfigError when the file cannot
    // be written; the value is kept in memory all the same.
    void set(const QString& key, const QVariant& value);

    // Rewrites config.json with every setting (through a temporary file, so a failed write
    // leaves the former file whole). Throws ConfigError on failure.
    void save() const;

    // Merges config.json into the settings. A missing, unreadable, non-JSON or non-object file,
    // one that begins with a byte-order mark, nests containers more than 64 deep, is larger than
    // 16 MiB or is no regular file (a pipe, a device) changes nothing.
    void load();

    // The application folder, created with its parents when missing. Throws ConfigError.
    static QString _get_app_dir();

    // Writes each built-in lesson whose file is missing; existing files are never touched.
    // Throws ConfigError when one cannot be written.
    void _ensure_builtin_lessons() const;

private:
    struct Settings;
    std::unique_ptr<Settings> _cfg;
};

} // namespace clavora
