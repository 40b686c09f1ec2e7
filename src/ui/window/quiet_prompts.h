/*
 * A Prompts that shows nothing: every call sets the public spoke flag and returns a declining
 * answer, which is false, an empty string, no value, or the index of the last button for a choice.
 */
#pragma once

#include "ui/common/prompts.h"

namespace clavora {

// Answers for a page the learner has not opened: nothing reaches the screen, every question is
// declined, and whether anything was said is remembered.
class QuietPrompts final : public Prompts {
public:
    // Only ever set here, never cleared, so it tells whether any call came since construction or
    // since the caller last reset it.
    bool spoke = false;

    void message(QWidget*, Icon, const QString&, const QString&) override { spoke = true; }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return _decline(false); }
    std::optional<bool> ask_yes_no_cancel(QWidget*, const QString&, const QString&) override
    {
        spoke = true;
        return std::nullopt;
    }
    int ask_choice(QWidget*, const QString&, const QString&, const QStringList& buttons) override
    {
        // With three buttons the answer is 2, the last one; an empty list gives -1.
        return _decline(int(buttons.size()) - 1);
    }
    bool ask_retry(QWidget*, const QString&, const QString&) override { return _decline(false); }
    QString open_file(QWidget*, const QString&, const QString&) override { return _decline(QString()); }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return _decline(QString()); }
    QString choose_folder(QWidget*, const QString&, const QString&) override { return _decline(QString()); }
    std::optional<QColor> choose_color(QWidget*, const QColor&, const QString&) override
    {
        spoke = true;
        return std::nullopt;
    }
    std::optional<ProfileChoice> choose_profile(QWidget*, AppContext*, bool) override
    {
        spoke = true;
        return std::nullopt;
    }

private:
    // Shared by the overrides that return a plain value: records that something was asked, then
    // hands back the refusal given.
    template <typename T>
    T _decline(T answer)
    {
        spoke = true;
        return answer;
    }
};


} // namespace clavora
