#include "core/store/config.h"

#include "core/lessons/builtin_lessons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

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
    : std::runtime_error(message.toStdString()), _path(path)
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
                                     : QStringLiteral("un fichier porte ce nom");
        throw ConfigError(QStringLiteral("Impossible de créer le dossier %1 (%2)")
                              .arg(QDir::toNativeSeparators(path), reason),
                          path);
    }
}

// Writes through a temporary file renamed over the target, so a crash or a full disk never leaves
// half a file. Text mode gives the platform's line breaks.
void write_text_file(const QString& path, const QByteArray& utf8)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(utf8) == utf8.size()
        && file.commit())
        return;
    const QString reason = file.errorString();
    file.cancelWriting();
    throw ConfigError(QStringLiteral("Impossible d'écrire le fichier %1 (%2)")
                          .arg(QDir::toNativeSeparators(path), reason),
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

} // namespace

// The settings as JSON, so that members the program does not know (nested objects included)
// go back to the file exactly as they came.
struct Config::Settings {
    Json values = Json::object();

    const Json* find(const QString& key) const
    {
        const auto it = values.find(key.toStdString());
        return it == values.end() ? nullptr : &*it;
    }
};

Config::Config()
    : app_dir(_get_app_dir()), data_dir(app_dir + QStringLiteral("/data")),
      lessons_dir(app_dir + QStringLiteral("/lessons")),
      config_path(app_dir + QStringLiteral("/config.json")), _cfg(std::make_unique<Settings>())
{
    make_folder(data_dir);
    make_folder(lessons_dir);
    for (const auto& [key, value] : DEFAULT)
        _cfg->values[key.toStdString()] = to_json(value);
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
    _cfg->values[key.toStdString()] = to_json(value);
    save();
}

void Config::save() const
{
    // Two blanks per level, ": " between key and value, characters outside ASCII as they are,
    // no final line break.
    const std::string text =
        _cfg->values.dump(2, ' ', false, Json::error_handler_t::replace);
    write_text_file(config_path, QByteArray::fromStdString(text));
}

void Config::load()
{
    QFile file(config_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    // The JSON parser would skip a byte-order mark; such a file is not one we wrote.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return;
    const Json parsed = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!parsed.is_object())
        return;
    for (const auto& [key, value] : parsed.items())
        _cfg->values[key] = value;
}

void Config::_ensure_builtin_lessons() const
{
    for (const BuiltinLesson& lesson : BUILTIN_LESSONS) {
        const QString path = lessons_dir + u'/' + QString::fromUtf8(lesson.filename);
        const QFileInfo info(path);
        // Anything of that name, even a dangling link, is the user's and stays as it is.
        if (info.exists() || info.isSymLink())
            continue;
        write_text_file(path, QByteArray(lesson.content));
    }
}

} // namespace clavora
