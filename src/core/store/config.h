#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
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

// The settings of the program, kept in config.json in the application folder, and the folders
// the other stores live in. One store exists for the whole run.
//
// Values come back as the file holds them: a hand-edited file may give any type for any key.
// Readers therefore use the typed accessors get_string / get_int / get_bool, which fall back to
// the key's default when the stored value has another type; get() is for whole values.
class Config {
public:
    using Entries = QList<std::pair<QString, QVariant>>;

    // The fourteen keys always present, with their defaults, in the order they are written.
    static const Entries DEFAULT;

    // Creates the application folder and its data and lessons folders, reads config.json and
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
