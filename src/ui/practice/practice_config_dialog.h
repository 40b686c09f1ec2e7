#pragma once

#include "core/store/config.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

class QScrollArea;

namespace clavora {

class AppContext;
class DisplayListWidget;
class FlatButton;
class PracticeFrame;

// A font offered for the practice text: shown name and family.
struct FontPreset {
    const char* name;
    const char* family;
};
extern const std::array<FontPreset, 7> FONT_PRESETS;

// The six exercise colours, in the order themes list them and "Appliquer" stores them.
inline constexpr std::array<const ConfigKey<QString>*, 6> EXERCISE_COLOR_KEYS = {
    &keys::exercise_bg,      &keys::exercise_text,  &keys::exercise_cursor,
    &keys::exercise_correct, &keys::exercise_wrong, &keys::exercise_pending,
};

// A ready-made set of the six colours; the name is French and translated when shown.
struct ColorPreset {
    const char* name;
    std::array<const char*, 6> colors;  // in the order of EXERCISE_COLOR_KEYS
};
extern const std::array<ColorPreset, 5> COLOR_PRESETS;

// A box filled with a colour inside a thin grey ring.
class ColorSwatch : public QWidget {
public:
    explicit ColorSwatch(QWidget* parent, const QColor& color);
    QColor color() const { return _color; }
    void set_color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

// The exercise appearance dialog: family, size and the six colours of the practice text, one
// by one or from a theme, with a live preview. Nothing is stored before "Appliquer", which
// stores the eight values and tells the target practice frame to take them over.
class PracticeConfigDialog : public QDialog {
    Q_OBJECT
public:
    // `target` defaults to `parent` when that is a practice frame. The dialog is modal for the
    // whole application once shown and deletes itself when closed.
    PracticeConfigDialog(QWidget* parent, AppContext* app, PracticeFrame* target = nullptr);

    // Builds the dialog, shows it and returns at once.
    static PracticeConfigDialog* open(QWidget* parent, AppContext* app, PracticeFrame* target = nullptr);

    AppContext* app;
    QPointer<PracticeFrame> target;

    QComboBox* family_combo = nullptr;
    QSpinBox* size_spin = nullptr;
    QMap<QString, QLineEdit*> color_entries;  // by configuration key
    QMap<QString, ColorSwatch*> swatches;     // by configuration key
    QMap<QString, FlatButton*> pick_buttons;  // "…", by configuration key
    QList<FlatButton*> preset_buttons;        // in the order of COLOR_PRESETS
    DisplayListWidget* preview = nullptr;
    FlatButton* apply_btn = nullptr;
    FlatButton* cancel_btn = nullptr;
    // Shown while the high-contrast look replaces the colours chosen here; none otherwise.
    QLabel* high_contrast_note = nullptr;

    // The family chosen (the stored one while the list shows none of its names).
    QString family() const;

    void _pick_color(const QString& key);
    void _apply_preset(const ColorPreset& preset);
    void _draw_preview();
    void _apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QFrame* _section(QVBoxLayout* root, const QString& title);
    void _build_font_section(QVBoxLayout* root);
    void _build_theme_section(QVBoxLayout* root);
    void _build_color_rows(QVBoxLayout* root);
    void _build_preview(QVBoxLayout* root);
    void _build_buttons(QVBoxLayout* root);
    void _on_color_edited(const QString& key);
    void _mark(QWidget* field, bool wrong);
    void _centre_on_screen();
    // Gives the sections their natural size, or what the screen leaves them.
    void _fit_sections();

    QString _stored_family;
    // The sections between the heading and the buttons; they scroll when the screen is too low
    // for all of them.
    QScrollArea* _sections = nullptr;
    QMap<QString, QString> _labels;  // translated row label, by configuration key
};

} // namespace clavora
