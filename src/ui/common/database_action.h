#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace clavora {

class DatabaseError;
class Prompts;

// The one rule for every use of the progress database from the interface: a file that is busy,
// moved away or damaged is told to the learner in a message box and the program goes on.

// Shows why the progress database could not be used: "Erreur" and the error's own words.
void report_database_error(QWidget* parent, Prompts& prompts, const DatabaseError& error);

// Runs `action` (reads or writes of the progress database). A DatabaseError is reported over
// `parent` and goes no further. True when `action` ran to its end; on false the caller must not
// show figures it did not get.
bool run_database_action(QWidget* parent, Prompts& prompts, const std::function<void()>& action);

// For a write whose loss the learner would mind: a failure asks "Réessayer"/"Annuler" under
// `title`, with `text_template` filled in ({reason}: why it failed), and runs `action` again for
// as long as the learner retries. True once `action` went through, false when they gave up.
bool run_database_action_with_retry(QWidget* parent, Prompts& prompts, const QString& title,
                                    const QString& text_template, const std::function<void()>& action);

} // namespace clavora
