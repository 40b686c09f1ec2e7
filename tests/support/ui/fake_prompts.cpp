/*
 * Each Prompts override appends a Shown record of its kind, title and one text, then takes the
 * next answer from its queue or falls back to the cancelling answer. Queues are shared: ask_yes_no
 * and ask_yes_no_warning both take from yes_no_answers, and open_file, save_file and choose_folder
 * all take from path_answers, so a test queues answers in the order prompts will appear. The hooks
 * run after recording and before answering, so they see the prompt as already shown.
 */
#include "fake_prompts.h"

namespace clavora::test {

void FakePrompts::message(QWidget*, Icon icon, const QString& title, const QString& text)
{
    // Any icon other than Information or Warning is recorded as "error".
    const char* kind = icon == Icon::Information ? "info" : icon == Icon::Warning ? "warning" : "error";
    shown.append({QString::fromLatin1(kind), title, text});
}

bool FakePrompts::ask_yes_no(QWidget*, const QString& title, const QString& text)
{
    shown.append({QStringLiteral("question"), title, text});
    return yes_no_answers.isEmpty() ? false : yes_no_answers.dequeue();
}

bool FakePrompts::ask_yes_no_warning(QWidget*, const QString& title, const QString& text)
{
    shown.append({QStringLiteral("warning question"), title, text});
    return yes_no_answers.isEmpty() ? false : yes_no_answers.dequeue();
}

std::optional<bool> FakePrompts::ask_yes_no_cancel(QWidget*, const QString& title, const QString& text)
{
    shown.append({QStringLiteral("three-way question"), title, text});
    return yes_no_cancel_answers.isEmpty() ? std::nullopt : yes_no_cancel_answers.dequeue();
}

int FakePrompts::ask_choice(QWidget*, const QString& title, const QString& text, const QStringList& buttons)
{
    shown.append({QStringLiteral("choice"), title, text});
    choice_buttons.append(buttons);
    // With three buttons and no answer queued this returns 2, the last one.
    return choice_answers.isEmpty() ? int(buttons.size()) - 1 : choice_answers.dequeue();
}

bool FakePrompts::ask_retry(QWidget*, const QString& title, const QString& text)
{
    shown.append({QStringLiteral("retry"), title, text});
    if (while_retry_asked)
        while_retry_asked();
    return retry_answers.isEmpty() ? false : retry_answers.dequeue();
}

QString FakePrompts::open_file(QWidget*, const QString& title, const QString& filter)
{
    // An open chooser has no message text, so the filter takes its place in the record.
    shown.append({QStringLiteral("open"), title, filter});
    return path_answers.isEmpty() ? QString() : path_answers.dequeue();
}

QString FakePrompts::save_file(QWidget*, const QString& title, const QString& suggested_name, const QString& filter)
{
    // The suggested name goes in the text; the filter goes to save_filters instead.
    shown.append({QStringLiteral("save"), title, suggested_name});
    save_filters << filter;
    return path_answers.isEmpty() ? QString() : path_answers.dequeue();
}

QString FakePrompts::choose_folder(QWidget*, const QString& title, const QString& start_dir)
{
    shown.append({QStringLiteral("folder"), title, start_dir});
    return path_answers.isEmpty() ? QString() : path_answers.dequeue();
}

std::optional<QColor> FakePrompts::choose_color(QWidget*, const QColor& initial, const QString& title)
{
    // The initial colour is recorded by its #rrggbb name.
    shown.append({QStringLiteral("color"), title, initial.name()});
    if (color_answers.isEmpty())
        return std::nullopt;
    return color_answers.dequeue();
}

std::optional<ProfileChoice> FakePrompts::choose_profile(QWidget*, AppContext* app, bool allow_cancel)
{
    shown.append({QStringLiteral("profile"), QString(), QString()});
    profile_allow_cancel.append(allow_cancel);
    if (while_profile_chosen)
        while_profile_chosen(app);
    return profile_answers.isEmpty() ? std::nullopt : profile_answers.dequeue();
}

QStringList FakePrompts::kinds() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.kind;
    return out;
}

} // namespace clavora::test
