#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace clavora {

// The hidden input field that holds the keyboard focus during an exercise. It keeps nothing:
// every key press, and every character an input method commits (dead keys, compose), is handed
// on without entering the field, and the field never resets the input method in between.
class PracticeInput : public QLineEdit {
    Q_OBJECT
public:
    explicit PracticeInput(QWidget* parent);

    std::function<void(const QString& ch, const QString& key_name)> on_key;
    std::function<void()> on_backspace;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace clavora
