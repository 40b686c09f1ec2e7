/*
 * Wraps work on the progress database so that a DatabaseError turns into a message box instead of
 * escaping. The plain runner reports the error once and returns false. The retrying runner loops,
 * asking the learner each time, until the action completes or they decline.
 */
#include "ui/common/database_action.h"

#include "core/i18n.h"
#include "core/store/database.h"
#include "ui/common/prompts.h"

namespace clavora {

void report_database_error(QWidget* parent, Prompts& prompts, const DatabaseError& error)
{
    prompts.error(parent, _("Erreur"), error.reason());
}

bool run_database_action(QWidget* parent, Prompts& prompts, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const DatabaseError& error) {
        report_database_error(parent, prompts, error);
        return false;
    }
}

bool run_database_action_with_retry(QWidget* parent, Prompts& prompts, const QString& title,
                                    const QString& text_template, const std::function<void()>& action)
{
    // This loop has no bound: only an action that completes, or a refused retry, leaves it.
    for (;;) {
        try {
            action();
            return true;
        } catch (const DatabaseError& error) {
            const QString text = fill(text_template, {{QStringLiteral("reason"), error.reason()}});
            if (!prompts.ask_retry(parent, title, text))
                return false;
        }
    }
}

} // namespace clavora
