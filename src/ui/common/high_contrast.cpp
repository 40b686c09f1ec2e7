/*
 * Supplies the colour sets of the default and high-contrast looks and the list of
 * text-on-background pairs the window draws, so that each pair can be checked in either look.
 * Colours are maps from names to hex strings; the high-contrast and default exercise maps use the
 * same config key names, so one can replace the other key by key. interface_colors reads the
 * high-contrast setting from a Config, while high_contrast_on and reduce_motion_on read their
 * settings through the context. look_color turns a name from drawn_pairs into a colour, given a
 * palette and an exercise map.
 */
#include "ui/common/high_contrast.h"

#include "core/store/config.h"
#include "ui/common/app_context.h"
#include "ui/common/setting_writes.h"

namespace clavora {

QMap<QString, QString> high_contrast_colors()
{
    // Pure black under every text, and colours bright enough on it. The green and the red carry
    // white text on buttons and are text themselves on black (the selected page, the figures, a
    // missed count): only a narrow band of brightness serves both, and only on pure black.
    return {
        {QStringLiteral("bg"), QStringLiteral("#000000")},
        {QStringLiteral("surface"), QStringLiteral("#000000")},
        {QStringLiteral("surface2"), QStringLiteral("#000000")},
        {QStringLiteral("accent"), QStringLiteral("#00892b")},
        {QStringLiteral("accent2"), QStringLiteral("#66e0ff")},
        {QStringLiteral("text"), QStringLiteral("#ffffff")},
        {QStringLiteral("text_dim"), QStringLiteral("#e0e0e0")},
        {QStringLiteral("success"), QStringLiteral("#5cff9d")},
        {QStringLiteral("warning"), QStringLiteral("#ffd21f")},
        {QStringLiteral("error"), QStringLiteral("#eb0000")},
        {QStringLiteral("key_normal"), QStringLiteral("#1a1a1a")},
    };
}

QMap<QString, QString> high_contrast_exercise_colors()
{
    // Keys come from the config key objects, so they match the stored settings and
    // default_exercise_colors.
    return {
        {keys::exercise_bg.key(), QStringLiteral("#000000")},
        {keys::exercise_text.key(), QStringLiteral("#ffffff")},
        {keys::exercise_cursor.key(), QStringLiteral("#ffff00")},
        {keys::exercise_correct.key(), QStringLiteral("#66ff99")},
        {keys::exercise_wrong.key(), QStringLiteral("#ff8080")},
        {keys::exercise_pending.key(), QStringLiteral("#c8c8c8")},
    };
}

QMap<QString, QString> default_exercise_colors()
{
    QMap<QString, QString> colors;
    // The same six keys as high_contrast_exercise_colors, each with the default value of its
    // config key.
    for (const ConfigKey<QString>* key : {&keys::exercise_bg, &keys::exercise_text, &keys::exercise_cursor,
                                          &keys::exercise_correct, &keys::exercise_wrong, &keys::exercise_pending})
        colors.insert(key->key(), key->default_value());
    return colors;
}

QMap<QString, QString> interface_colors(const Config* config)
{
    // A null config, or one that holds no high_contrast value, gives the default palette, since
    // get_bool falls back to false.
    const bool high = config && config->get_bool(keys::high_contrast.key(), false);
    return high ? high_contrast_colors() : AppContext::default_colors();
}

bool high_contrast_on(const AppContext* app)
{
    // A null context or one without a config manager reads as off, and read_setting is not called.
    return app && app->config_mgr && read_setting(app, keys::high_contrast);
}

bool reduce_motion_on(const AppContext* app)
{
    // Read the same way as high contrast: off without a context or a config manager.
    return app && app->config_mgr && read_setting(app, keys::reduce_motion);
}

// Built once on the first call, as a function-local static, and returned by reference for the rest
// of the run. Only one pair is marked large.
const QList<DrawnPair>& drawn_pairs()
{
    // Read off the pages: labels and lists in text or text_dim on the page, the cards and the
    // panels; white on the green and red buttons; the warnings and the practice text.
    static const QList<DrawnPair> pairs = {
        {"text", "bg", false, "page titles and labels"},
        {"text", "surface", false, "cards, sections, lists"},
        {"text", "surface2", false, "secondary buttons, input fields"},
        {"text", "key_normal", false, "keys of the on-screen keyboard"},
        {"text_dim", "bg", false, "page subtitles"},
        {"text_dim", "surface", false, "card captions, hints"},
        {"text_dim", "surface2", false, "hints in fields"},
        {"text_dim", "key_normal", false, "key labels on the heatmap"},
        {"accent2", "bg", false, "figures and links"},
        {"accent2", "surface", false, "figures on cards"},
        {"accent", "surface2", false, "selected page in the sidebar"},
        {"accent", "surface", true, "figures over the practice text"},
        {"accent", "bg", false, "font size between its buttons"},
        {"error", "surface", false, "missed words in Cascade"},
        {"success", "surface", false, "good results"},
        {"warning", "surface", false, "keyboard layout warning"},
        {"warning", "bg", false, "key guidance under the text"},
        {"error", "bg", false, "GIF error in the reward overlay"},
        {"white", "accent", false, "green buttons, a key held down"},
        {"white", "error", false, "erase buttons, a key struck wrong"},
        {"key_ink", "success", false, "a key struck right"},
        {"bg", "success", false, "heatmap key with few errors"},
        {"bg", "warning", false, "heatmap key between the two"},
        {"bg", "error", false, "heatmap key with many errors"},
        {"exercise_text", "exercise_bg", false, "typed text"},
        {"exercise_correct", "exercise_bg", false, "correct characters"},
        {"exercise_wrong", "exercise_bg", false, "wrong characters"},
        {"exercise_pending", "exercise_bg", false, "text still to type"},
        {"exercise_cursor", "exercise_bg", false, "character to type"},
    };
    return pairs;
}

QColor look_color(const QString& name, const QMap<QString, QString>& palette,
                  const QMap<QString, QString>& exercise)
{
    // "white" and "key_ink" are fixed colours found in neither map; they are checked first, so no
    // palette entry of that name can replace them.
    if (name == QLatin1String("white"))
        return QColor(Qt::white);
    if (name == QLatin1String("key_ink"))
        return QColor(0x1a, 0x1a, 0x2e);
    // A name in the palette wins over an exercise key of the same name.
    if (palette.contains(name))
        return QColor(palette.value(name));
    return QColor(exercise.value(name));
}

} // namespace clavora
