#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QLabel;

namespace clavora {

class AppContext;
class FlatButton;

// The key tone of the key-sound setting: a short high tone for a right key, a lower, longer one
// for a wrong key. Only Windows has a system tone; elsewhere nothing plays.
void play_key_tone(bool correct);

// The panel below the practice screen's buttons when an exercise ends: a grade, the five figures
// and the ways on. It holds one result at a time.
class ResultPanel : public QFrame {
    Q_OBJECT
public:
    ResultPanel(QWidget* parent, AppContext* app);

    // Symbol and French source text of the grade for an accuracy in percent.
    static std::pair<QString, QString> grade(double accuracy);

    // Replaces whatever the panel held by this result and shows the panel.
    void show_result(int cpm, int wpm, double accuracy, double elapsed, int errors, bool with_lesson);

    // Tighter paddings for a short or narrow screen; kept for the next results too.
    void set_compact(bool on);

    std::function<void()> on_restart;

signals:
    // The result was said to assistive technology (an alert with this text as the panel's name).
    void announced(const QString& sentence);

public:

    // What the panel shows now (for tests and tools); empty before the first result.
    QLabel* title_lbl = nullptr;
    QList<QLabel*> caption_labels;
    QList<QLabel*> value_labels;
    QList<FlatButton*> buttons;

private:
    void _apply_paddings();

    AppContext* _app;
    QWidget* _content = nullptr;
    bool _compact = false;
    QLayout* _cells = nullptr;
    QLayout* _buttons_row = nullptr;
};

} // namespace clavora
