#include "core/store/config.h"

#include "core/file_read.h"
#include "core/i18n.h"
#include "core/lessons/builtin_lessons.h"
#include "core/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace clavora {

using Json = nlohmann::ordered_json;

namespace {

template <typename T>
std::pair<QString, QVariant> entry(const ConfigKey<T>& key)
{
    return {key.key(), QVariant::fromValue(key.default_value())};
}

} // namespace

const Config::Entries Config::DEFAULT = {
    entry(keys::keyboard_layout),    entry(keys::language),
    entry(keys::font_family),        entry(keys::font_size),
    entry(keys::key_sound),          entry(keys::show_vkb),
    entry(keys::cascade_anim_each_answer), entry(keys::exercise_font_size),
    entry(keys::exercise_bg),        entry(keys::exercise_text),
    entry(keys::exercise_cursor),    entry(keys::exercise_correct),
    entry(keys::exercise_wrong),     entry(keys::exercise_pending),
};

ConfigError::ConfigError(const QString& message, const QString& path)
    : std::runtime_error(message.toStdString()), _message(message), _path(path)
{
}

namespace {

// The per-user folder that applications keep their data in: the one place where the platforms
// differ. Deliberately not QStandardPaths, which follows XDG_DATA_HOME and adds organisation
// names: the folder must stay where earlier versions put it.
QString platform_data_base()
{
#if defined(Q_OS_WIN)
    const QString appdata = qEnvironmentVariable("APPDATA");
    return appdata.isEmpty() ? QDir::homePath() : appdata;
#elif defined(Q_OS_MACOS)
    return QDir::homePath() + QStringLiteral("/Library/Application Support");
#else
    return QDir::homePath() + QStringLiteral("/.local/share");
#endif
}

void make_folder(const QString& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (error || !QFileInfo(path).isDir()) {
        const QString reason = error ? QString::fromLocal8Bit(error.message().c_str())
                                     : _("un fichier porte déjà ce nom");
        throw ConfigError(fill(_("Impossible de créer le dossier {path} : {reason}"),
                               {{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                                {QStringLiteral("reason"), reason}}),
                          path);
    }
}

// Whole or not at all (see write_file_safely), with the platform's line breaks. `message` says
// what failed, with the placeholders {path} and {reason}; it is already translated.
void write_text_file(const QString& path, const QByteArray& utf8, const QString& message)
{
    const QString reason = write_file_safely(path, with_platform_line_breaks(utf8));
    if (reason.isEmpty())
        return;
    throw ConfigError(fill(message, {{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                                     {QStringLiteral("reason"), reason}}),
                      path);
}

Json to_json(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();  // NaN and infinities are written as null
    case QMetaType::QByteArray:
        return value.toByteArray().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Json array = Json::array();
        for (const QVariant& item : value.toList())
            array.push_back(to_json(item));
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = to_json(it.value());
        return object;
    }
    default:
        // QString, QChar, and types that know their text form (a QColor gives "#rrggbb").
        if (value.canConvert<QString>())
            return value.toString().toStdString();
        return nullptr;
    }
}

QVariant to_variant(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer: {
        const auto n = value.get<std::int64_t>();
        return n >= INT_MIN && n <= INT_MAX ? QVariant(static_cast<int>(n))
                                            : QVariant(static_cast<qlonglong>(n));
    }
    case Json::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(INT_MAX))
            return static_cast<int>(n);
        return static_cast<qulonglong>(n);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& item : value)
            list.append(to_variant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (const auto& [key, item] : value.items())
            map.insert(QString::fromStdString(key), to_variant(item));
        return map;
    }
    default:
        return QVariant();
    }
}

const QVariant* default_of(const QString& key)
{
    for (const auto& [name, value] : Config::DEFAULT)
        if (name == key)
            return &value;
    return nullptr;
}

// Containers nested deeper than this make config.json unreadable. The program writes a flat
// object; the limit leaves hand-edited members plenty of room while keeping every recursive walk
// over a value (conversion, copy, writing) shallow.
constexpr std::size_t MAX_JSON_DEPTH = 64;

// The member list of an object, appended to directly: nlohmann's ordered object looks a key up
// by walking every member, so building an object of n members through it takes n² steps.
using Members = Json::object_t::Container;

// Builds the value of config.json. Unlike nlohmann's own builder it refuses nesting beyond
// MAX_JSON_DEPTH before building anything deep, and it finds repeated keys through a hash table
// (the last value wins, in the place of the first, as with nlohmann).
class JsonReader final : public nlohmann::json_sax<Json> {
public:
    Json root;  // the value read, once sax_parse has succeeded

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override
    {
        _stack.back().key = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct Frame {
        Json value;
        std::unordered_map<std::string, std::size_t> index;  // object members by key
        std::string key;                                      // of the member being read
    };
    std::vector<Frame> _stack;

    bool open(Json container)
    {
        if (_stack.size() >= MAX_JSON_DEPTH)
            return false;
        _stack.push_back(Frame{std::move(container), {}, {}});
        return true;
    }

    bool close()
    {
        Json done = std::move(_stack.back().value);
        _stack.pop_back();
        return put(std::move(done));
    }

    bool put(Json value)
    {
        if (_stack.empty()) {
            root = std::move(value);
            return true;
        }
        Frame& frame = _stack.back();
        if (frame.value.is_array()) {
            frame.value.get_ref<Json::array_t&>().push_back(std::move(value));
            return true;
        }
        auto& members = static_cast<Members&>(frame.value.get_ref<Json::object_t&>());
        const auto [at, fresh] = frame.index.try_emplace(frame.key, members.size());
        if (fresh)
            members.emplace_back(std::move(frame.key), std::move(value));
        else
            members[at->second].second = std::move(value);
        return true;
    }
};

// The JSON value of the bytes, or none when they are not JSON or nest too deep.
std::optional<Json> parse_config_json(const QByteArray& bytes)
{
    JsonReader reader;
    if (!Json::sax_parse(bytes.cbegin(), bytes.cend(), &reader))
        return std::nullopt;
    return std::move(reader.root);
}

} // namespace

// The settings as JSON, so that members the program does not know (nested objects included)
// go back to the file exactly as they came. The index keeps a lookup or an update constant-time
// however many members a hand-edited file brings.
struct Config::Settings {
    Json values = Json::object();
    std::unordered_map<std::string, std::size_t> index;

    const Json* find(const QString& key) const
    {
        const auto it = index.find(key.toStdString());
        if (it == index.end())
            return nullptr;
        return &static_cast<const Members&>(values.get_ref<const Json::object_t&>())[it->second].second;
    }

    void put(std::string key, Json value)
    {
        auto& members = static_cast<Members&>(values.get_ref<Json::object_t&>());
        const auto [at, fresh] = index.try_emplace(key, members.size());
        if (fresh)
            members.emplace_back(std::move(key), std::move(value));
        else
            members[at->second].second = std::move(value);
    }
};

Config::Config()
    : app_dir(_get_app_dir()), data_dir(app_dir + QStringLiteral("/data")),
      lessons_dir(app_dir + QStringLiteral("/lessons")),
      config_path(app_dir + QStringLiteral("/config.json")), _cfg(std::make_unique<Settings>())
{
    make_folder(data_dir);
    make_folder(lessons_dir);
    // A program killed while writing config.json leaves its temporary copy beside it.
    remove_stale_temporaries(app_dir);
    for (const auto& [key, value] : DEFAULT)
        _cfg->put(key.toStdString(), to_json(value));
    load();
    _ensure_builtin_lessons();
}

Config::~Config() = default;

QString Config::_get_app_dir()
{
    const QString dir = platform_data_base() + QStringLiteral("/Clavora");
    make_folder(dir);
    return dir;
}

Config::Entries Config::get() const
{
    Entries entries;
    for (const auto& [key, value] : _cfg->values.items())
        entries.append({QString::fromStdString(key), to_variant(value)});
    return entries;
}

QVariant Config::get(const QString& key, const QVariant& fallback) const
{
    const Json* stored = _cfg->find(key);
    return stored ? to_variant(*stored) : fallback;
}

QString Config::get_string(const QString& key, const QString& fallback) const
{
    if (const Json* stored = _cfg->find(key); stored && stored->is_string())
        return QString::fromStdString(stored->get_ref<const std::string&>());
    const QVariant* preset = default_of(key);
    return preset && preset->typeId() == QMetaType::QString ? preset->toString() : fallback;
}

int Config::get_int(const QString& key, int fallback) const
{
    if (const Json* stored = _cfg->find(key); stored && stored->is_number_integer()) {
        if (stored->is_number_unsigned()) {
            const auto n = stored->get<std::uint64_t>();
            if (n <= static_cast<std::uint64_t>(INT_MAX))
                return static_cast<int>(n);
        } else {
            const auto n = stored->get<std::int64_t>();
            if (n >= INT_MIN && n <= INT_MAX)
                return static_cast<int>(n);
        }
    }
    const QVariant* preset = default_of(key);
    return preset && preset->typeId() == QMetaType::Int ? preset->toInt() : fallback;
}

bool Config::get_bool(const QString& key, bool fallback) const
{
    if (const Json* stored = _cfg->find(key); stored && stored->is_boolean())
        return stored->get<bool>();
    const QVariant* preset = default_of(key);
    return preset && preset->typeId() == QMetaType::Bool ? preset->toBool() : fallback;
}

void Config::set(const QString& key, const QVariant& value)
{
    _cfg->put(key.toStdString(), to_json(value));
    save();
}

void Config::save() const
{
    // Two blanks per level, ": " between key and value, characters outside ASCII as they are,
    // no final line break.
    const std::string text =
        _cfg->values.dump(2, ' ', false, Json::error_handler_t::replace);
    // A link to a regular file is written through, so a config.json kept elsewhere stays there.
    // A link to a pipe or a device was never read as settings: the link itself is replaced, since
    // writing through it would put a file in place of the device (/dev/zero, for a root user).
    const QFileInfo entry(config_path);
    if (entry.isSymLink() && entry.exists() && !entry.isFile() && !entry.isDir())
        QFile::remove(config_path);
    write_text_file(config_path, QByteArray::fromStdString(text),
                    _("Impossible d'écrire le fichier de configuration {path} : {reason}"));
}

void Config::load()
{
    // A pipe, a device or a huge file is as unreadable as a missing one.
    const FileRead read = read_regular_file(config_path, CONFIG_SIZE_LIMIT);
    if (!read.ok())
        return;
    // The JSON parser would skip a byte-order mark; such a file is not one we wrote.
    if (read.bytes.startsWith("\xEF\xBB\xBF"))
        return;
    std::optional<Json> parsed = parse_config_json(read.bytes);
    if (!parsed || !parsed->is_object())
        return;
    for (auto& [key, value] : static_cast<Members&>(parsed->get_ref<Json::object_t&>()))
        _cfg->put(key, std::move(value));
}

void Config::_ensure_builtin_lessons() const
{
    for (const BuiltinLesson& lesson : BUILTIN_LESSONS) {
        const QString path = lessons_dir + u'/' + QString::fromUtf8(lesson.filename);
        const QFileInfo info(path);
        // Anything of that name, even a dangling link, is the user's and stays as it is.
        if (info.exists() || info.isSymLink())
            continue;
        write_text_file(path, QByteArray(lesson.content),
                        _("Impossible d'écrire la leçon {path} : {reason}"));
    }
}

} // namespace clavora
