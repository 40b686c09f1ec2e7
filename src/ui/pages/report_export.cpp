#include "ui/pages/report_export.h"

#include "core/i18n.h"
#include "ui/common/app_context.h"
#include "ui/common/prompts.h"

#include <QWidget>

// Placeholder until the report joins the program: it only says that the export is not there yet.
namespace clavora {

namespace {

void not_available(QWidget* parent, AppContext* app)
{
    app->prompts->info(parent, _(QStringLiteral("Exporter en PDF")),
                       _(QStringLiteral("L'export PDF n'est pas encore disponible.")));
}

} // namespace

void export_pdf_dialog(QWidget* page, AppContext* app)
{
    not_available(page, app);
}

void generate_pdf(AppContext* app, const QString& path, const QString& name)
{
    (void)path;
    (void)name;
    not_available(app->window_widget(), app);
}

} // namespace clavora
