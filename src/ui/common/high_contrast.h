#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

namespace clavora {

class AppContext;
class Config;

// The high-contrast palette: the same names as AppContext::default_colors().
QMap<QString, QString> high_contrast_colors();
// The exercise colours that replace the learner's while high contrast is on, by config key name
// (exercise_bg, exercise_text, ...).
QMap<QString, QString> high_contrast_exercise_colors();
// The exercise colours of the default look, by config key name.
QMap<QString, QString> default_exercise_colors();

// The palette the window is drawn with for what `config` holds (none: the default look).
QMap<QString, QString> interface_colors(const Config* config);

bool high_contrast_on(const AppContext* app);
bool reduce_motion_on(const AppContext* app);

// A text colour drawn on a background somewhere in the window. Names are palette names,
// exercise config key names, "white" for the fixed white of the buttons, or "key_ink" for the
// fixed dark ink of a key struck right on the on-screen keyboard.
struct DrawnPair {
    const char* text;
    const char* background;
    bool large;  // 18 pt and more, or 14 pt bold: 3:1 is enough
    const char* where;
};
const QList<DrawnPair>& drawn_pairs();

// The colour a pair names, in a look given by its palette and exercise colours.
QColor look_color(const QString& name, const QMap<QString, QString>& palette,
                  const QMap<QString, QString>& exercise);

} // namespace clavora
