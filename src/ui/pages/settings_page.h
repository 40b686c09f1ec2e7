#pragma once

#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class QWheelEvent;

namespace clavora {

class AppContext;
class BackupSection;
class FlatButton;

// The settings page's scrolling area: every wheel event over it moves the column by one unit,
// up for a positive delta and down otherwise, whatever the delta's size.
class SettingsScroll : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    // One unit is a tenth of the visible height.
    int unit() const;
    void scroll_one_unit(const QWheelEvent* event);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The settings page: one scrolling column of sections (keyboard layout, interface language,
// interface font, options, exercise appearance, end-of-lesson animation, data, lesson import).
// Every control stores its value as soon as it changes, except the interface font, which is
// stored by its "Appliquer" button; a language change rebuilds the window in the new language.
class SettingsPage : public QFrame {
    Q_OBJECT
public:
    // The eight families the interface font may take, in the order the drop-down offers them.
    static const QStringList FONT_FAMILIES;

    SettingsPage(QWidget* parent, AppContext* app);

    // Starts reading, on a worker thread, the long lists the page offers (the desktop's
    // keyboard layouts, what each font family is drawn in), so its first opening finds them.
    // The thread belongs to `owner`, whose end waits for it: fonts are not to be matched
    // while the application goes down.
    static void prepare_lists(QObject* owner);

    AppContext* app;
    SettingsScroll* scroll = nullptr;
    QWidget* column = nullptr;

    QComboBox* keyboard_var = nullptr;
    QLineEdit* layout_search = nullptr;  // finds a layout of the drop-down by part of its name
    QLabel* layout_problem = nullptr;    // why the stored desktop layout is not the one drawn
    QList<std::pair<QString, QString>> _lang_choices;  // (code, label)
    QComboBox* language_var = nullptr;
    QComboBox* font_var = nullptr;
    QSpinBox* fontsize_var = nullptr;
    // The targets of the beginner's drill (config keys drill_target_cpm, drill_target_accuracy).
    QSpinBox* drill_cpm_var = nullptr;
    QSpinBox* drill_accuracy_var = nullptr;
    FlatButton* apply_font_btn = nullptr;
    QCheckBox* sound_var = nullptr;
    QCheckBox* vkb_var = nullptr;
    QCheckBox* highlight_key_var = nullptr;
    QCheckBox* guidance_var = nullptr;
    QCheckBox* cascade_anim_var = nullptr;
    QCheckBox* reduce_motion_var = nullptr;
    QCheckBox* high_contrast_var = nullptr;
    FlatButton* exercise_btn = nullptr;
    QCheckBox* congrats_var = nullptr;
    std::vector<std::pair<QString, QString>> _anim_choices;  // (key, label)
    QComboBox* anim_combo = nullptr;
    FlatButton* test_anim_btn = nullptr;
    QLineEdit* anim_dir_var = nullptr;
    FlatButton* browse_btn = nullptr;
    FlatButton* clear_db_btn = nullptr;
    BackupSection* backups = nullptr;  // the automatic backups, in the data section
    FlatButton* import_btn = nullptr;

    // The handlers of the controls.
    void on_keyboard_change();
    void on_language_change();
    void apply_appearance();
    void _apply_font_recursive(QWidget* widget);
    QString _anim_label_to_key(const QString& label) const;
    void save_options();
    void on_high_contrast_change();
    void test_animation();
    void browse_anim_dir();
    void open_exercise_config();
    void confirm_clear_db();
    void import_lesson();

    // The animation label on display (kept even when the list no longer holds it).
    QString anim_label() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* _settings_section(QVBoxLayout* column_layout, const QString& title);
    void _build_keyboard(QVBoxLayout* column_layout);
    void _build_language(QVBoxLayout* column_layout);
    void _build_font(QVBoxLayout* column_layout);
    void _build_options(QVBoxLayout* column_layout);
    void _build_exercise(QVBoxLayout* column_layout);
    void _build_drill(QVBoxLayout* column_layout);
    void _build_congrats(QVBoxLayout* column_layout);
    void _build_data(QVBoxLayout* column_layout);
    void _build_import(QVBoxLayout* column_layout);
    QComboBox* _combo(QWidget* parent, int chars, int size);
    QCheckBox* _check(QWidget* parent, const QString& text, bool checked);
    // A row of controls added to a section's body.
    static QHBoxLayout* _body_row(QFrame* body, int padx, int pady);
    // Shows the entry at `index`; a value the list does not hold (index -1) is still shown,
    // greyed as a placeholder, the way it is stored.
    static void _select_or_show(QComboBox* combo, int index, const QString& shown);
    void _fill_anim_combo(const QString& shown_label);
    std::optional<QString> _anim_dir() const;
};

} // namespace clavora
