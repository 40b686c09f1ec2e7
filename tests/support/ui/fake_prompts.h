#pragma once

#include "ui/common/prompts.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

namespace clavora::test {

// Records every prompt and answers from queues; an empty queue gives the "cancel" answer
// (no, empty path, no colour, no profile).
class FakePrompts final : public Prompts {
public:
    struct Shown {
        QString kind;  // "info", "warning", "error", "question", "warning question", "three-way question", "choice", "retry", "open", "save", "folder", "color", "profile"
        QString title;
        QString text;
    };

    QList<Shown> shown;
    QQueue<bool> yes_no_answers;
    // Answers of yes/no/cancel questions; no value is "Annuler", and so is an empty queue.
    QQueue<std::optional<bool>> yes_no_cancel_answers;
    // Answers of ask_choice as button indexes; an empty queue presses the last button (the way out).
    QQueue<int> choice_answers;
    QList<QStringList> choice_buttons;  // the buttons of each choice asked
    QQueue<bool> retry_answers;  // true: "Réessayer"
    // Runs while a retry question is open, before it is answered (say, to let go of a file).
    std::function<void()> while_retry_asked;
    QQueue<QString> path_answers;
    QQueue<QColor> color_answers;
    QQueue<std::optional<ProfileChoice>> profile_answers;
    QList<bool> profile_allow_cancel;  // allow_cancel of each chooser opened
    // Runs while a profile chooser is open, before it is answered (say, a quit from it).
    std::function<void(AppContext*)> while_profile_chosen;
    QStringList save_filters;          // the filter text of each save chooser opened

    void message(QWidget*, Icon icon, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    bool ask_yes_no_warning(QWidget*, const QString& title, const QString& text) override;
    std::optional<bool> ask_yes_no_cancel(QWidget*, const QString& title, const QString& text) override;
    int ask_choice(QWidget*, const QString& title, const QString& text, const QStringList& buttons) override;
    bool ask_retry(QWidget*, const QString& title, const QString& text) override;
    QString open_file(QWidget*, const QString& title, const QString& filter) override;
    QString save_file(QWidget*, const QString& title, const QString& suggested_name, const QString& filter) override;
    QString choose_folder(QWidget*, const QString& title, const QString& start_dir) override;
    std::optional<QColor> choose_color(QWidget*, const QColor& initial, const QString& title) override;
    std::optional<ProfileChoice> choose_profile(QWidget*, AppContext*, bool allow_cancel) override;

    // The kinds of everything shown so far, in order ("info", "warning", ...).
    QStringList kinds() const;
};

} // namespace clavora::test
