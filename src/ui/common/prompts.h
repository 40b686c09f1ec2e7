#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QMessageBox;
class QWidget;

namespace clavora {

class AppContext;

// A profile as the chooser hands it back: database id and name.
using ProfileChoice = std::pair<int, QString>;

// One entry of a file chooser's type list: a name and a pattern ("PDF", "*.pdf").
struct FileFilter {
    QString name;
    QString pattern;
};

// Every message box, question, file or folder chooser, colour chooser and modal chooser dialog
// of the program goes through here, so that tests answer them instead of blocking on a dialog.
class Prompts {
public:
    enum class Icon { Information, Warning, Error };

    virtual ~Prompts() = default;

    virtual void message(QWidget* parent, Icon icon, const QString& title, const QString& text) = 0;
    void info(QWidget* parent, const QString& title, const QString& text) { message(parent, Icon::Information, title, text); }
    void warning(QWidget* parent, const QString& title, const QString& text) { message(parent, Icon::Warning, title, text); }
    void error(QWidget* parent, const QString& title, const QString& text) { message(parent, Icon::Error, title, text); }

    // Yes/No question; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/No question about something that cannot be undone, with a warning icon; true for yes.
    virtual bool ask_yes_no_warning(QWidget* parent, const QString& title, const QString& text)
    {
        return ask_yes_no(parent, title, text);
    }
    // Yes/No/Cancel question; yes gives true, no false, cancel (or closing the box) no value.
    // A prompts object without its own three-way box asks yes/no and never cancels.
    virtual std::optional<bool> ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text)
    {
        return ask_yes_no(parent, title, text);
    }
    // A question answered by one of `buttons`, in our own translated words, the first being the
    // default and the last the way out (Escape, or closing the box); the index of the one pressed.
    virtual int ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) = 0;
    // Something failed that may work a moment later: "Réessayer" or "Annuler"; true to try again.
    virtual bool ask_retry(QWidget* parent, const QString& title, const QString& text) = 0;

    // File and folder choosers; an empty text means the learner cancelled.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                              const QString& filter) = 0;
    virtual QString choose_folder(QWidget* parent, const QString& title, const QString& start_dir) = 0;
    virtual std::optional<QColor> choose_color(QWidget* parent, const QColor& initial, const QString& title) = 0;

    // A save chooser with a list of file types (joined into one filter text for save_file) and a
    // default extension, added to a chosen name that has none.
    QString save_file_as(QWidget* parent, const QString& title, const QString& suggested_name,
                         const QList<FileFilter>& filters, const QString& default_suffix);

    // The modal profile chooser; no value when it was cancelled or the program was quit from it.
    virtual std::optional<ProfileChoice> choose_profile(QWidget* parent, AppContext* app, bool allow_cancel) = 0;
};

// The box ask_choice shows, built but not yet shown (a test takes its picture).
std::unique_ptr<QMessageBox> make_choice_box(QWidget* parent, const QString& title, const QString& text,
                                             const QStringList& buttons);

// The real dialogs.
class QtPrompts : public Prompts {
public:
    void message(QWidget* parent, Icon icon, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no_warning(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<bool> ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text) override;
    int ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;
    bool ask_retry(QWidget* parent, const QString& title, const QString& text) override;
    QString open_file(QWidget* parent, const QString& title, const QString& filter) override;
    QString save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                      const QString& filter) override;
    QString choose_folder(QWidget* parent, const QString& title, const QString& start_dir) override;
    std::optional<QColor> choose_color(QWidget* parent, const QColor& initial, const QString& title) override;
    std::optional<ProfileChoice> choose_profile(QWidget* parent, AppContext* app, bool allow_cancel) override;
};

} // namespace clavora
