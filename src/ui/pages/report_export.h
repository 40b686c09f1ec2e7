#pragma once

#include <QString>

class QWidget;

namespace clavora {

class AppContext;

// The PDF export dialog of the statistics page: chooses a profile and a file, then writes the
// progress report, telling the learner how it went.
void export_pdf_dialog(QWidget* page, AppContext* app);

// Writes the progress report of the current profile, shown under `name`, to `path`.
void generate_pdf(AppContext* app, const QString& path, const QString& name);

} // namespace clavora
