/*
 * Writes a profile's statistics report as a PDF and runs the small dialog that asks which name to
 * print on it. generate_pdf tries the layout writer first, which builds PNG charts and prints a
 * laid-out document. It falls back to the minimal writer, which embeds the charts as JPEG, when
 * the layout writer is switched off or reports itself unavailable; any other failure is passed up.
 * Both writers read their inputs through the database, keep their chart files in a ChartFiles that
 * removes them when the writer returns or throws, and save through write_report_file.
 * export_pdf_dialog asks for the name, then the path, then writes the report and tells the result.
 */
#include "ui/pages/report_export.h"

#include "ui/common/dialog_wait.h"

#include "core/clock.h"
#include "core/i18n.h"
#include "core/stats/pdf_minimal.h"
#include "core/stats/report_data.h"
#include "core/store/profile_names.h"
#include "core/store/profile_switch.h"
#include "ui/common/app_context.h"
#include "ui/common/accessible_roles.h"
#include "ui/common/flat_button.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_widgets.h"
#include "ui/pages/chart_image.h"
#include "ui/pages/report_layout.h"

#include <algorithm>

#include <QBuffer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

#include <vector>

namespace clavora {

namespace {

// Falls back to the system clock when the context holds none; it dates the report inputs and the
// proposed file name.
const Clock& clock_of(const AppContext* app)
{
    return app->clock ? *app->clock : system_clock();
}

// Chart pictures made for one report; they go away with it, whatever way writing ends.
class ChartFiles {
public:
    ChartFiles() = default;
    // Copying is deleted because two copies would each try to remove the same files.
    ChartFiles(const ChartFiles&) = delete;
    ChartFiles& operator=(const ChartFiles&) = delete;
    ~ChartFiles()
    {
        for (const QString& path : paths_)
            QFile::remove(path);
    }
    // Hands its argument back unchanged, so a call can wrap the chart maker; an empty optional,
    // meaning no chart was made, records nothing.
    std::optional<QString> keep(std::optional<QString> path)
    {
        if (path)
            paths_.push_back(*path);
        return path;
    }

private:
    std::vector<QString> paths_;
};

void write_report_file(const QString& path, const QByteArray& bytes)
{
    // Written beside the target and renamed over it: a failure never leaves half a report.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError((path + QStringLiteral(": ") + file.errorString()).toStdString());
    // A short write is treated like a failed commit. An uncommitted QSaveFile discards its
    // temporary file when destroyed, so the target keeps its earlier content.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError((path + QStringLiteral(": ") + file.errorString()).toStdString());
}

// Converts to RGB888 first, dropping any alpha channel, then encodes in memory at JPEG quality 85.
// The width and height returned are those of the converted image.
JpegPicture jpeg_of(const QString& png_path)
{
    QImage image(png_path);
    if (image.isNull())
        throw std::runtime_error("cannot read " + png_path.toStdString());
    image = image.convertToFormat(QImage::Format_RGB888);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image))
        throw std::runtime_error("JPEG: " + writer.errorString().toStdString());
    return {buffer.data(), image.width(), image.height()};
}

QString error_text(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->reason();
    return QString::fromUtf8(e.what());
}

} // namespace

// Gives the reason the layout writer cannot be used, or nothing when it can: the build flag,
// CLAVORA_PDF_WRITER set to "minimal", or an application that is not a QGuiApplication.
std::optional<QString> layout_writer_unavailable()
{
#ifdef CLAVORA_PDF_MINIMAL_ONLY
    return QStringLiteral("built with CLAVORA_PDF_MINIMAL_ONLY");
#else
    if (qEnvironmentVariable("CLAVORA_PDF_WRITER") == QLatin1String("minimal"))
        return QStringLiteral("CLAVORA_PDF_WRITER=minimal");
    // A plain QCoreApplication fails this cast, and the layout writer is then reported
    // unavailable.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("no GUI application");
    return std::nullopt;
#endif
}

void _pdf_layout(AppContext* app, const QString& path, const QString& name)
{
    // Checked again so that a direct call also throws LayoutUnavailable, which generate_pdf turns
    // into the minimal fallback.
    if (const auto why = layout_writer_unavailable())
        throw LayoutUnavailable(why->toStdString());
    const ReportInputs in = read_report_inputs(*app->db, name, clock_of(app));
    ChartFiles charts;
    const auto speed = charts.keep(_make_chart_image(in.sessions, QStringLiteral("cpm"),
                                                     _("Vitesse (CPM)"), QStringLiteral("#22c55e"),
                                                     500, 200));
    // Only the accuracy chart is given a fixed 0 to 100 range; the speed chart leaves its range to
    // _make_chart_image.
    const auto accuracy = charts.keep(_make_chart_image(in.sessions, QStringLiteral("accuracy"),
                                                        _("Précision (%)"),
                                                        QStringLiteral("#53d8fb"), 500, 200, 0.0, 100.0));
    // A chart that was not made is logged as "none".
    pdf_diagnostic(QStringLiteral("sessions: %1, speed chart: %2, accuracy chart: %3")
                       .arg(QString::number(in.sessions.size()), speed.value_or(QStringLiteral("none")),
                            accuracy.value_or(QStringLiteral("none"))));
    const auto doc = build_report_document(in, speed, accuracy, read_key_report_page(app));
    write_report_file(path, print_report_pdf(*doc));
}

void _pdf_minimal(AppContext* app, const QString& path, const QString& name)
{
    const ReportInputs in = read_report_inputs(*app->db, name, clock_of(app));
    ChartFiles charts;
    const auto speed = charts.keep(_make_chart_image(in.sessions, QStringLiteral("cpm"),
                                                     _("Vitesse (CPM)"), QStringLiteral("#22c55e"),
                                                     480, 180));
    const auto accuracy = charts.keep(_make_chart_image(in.sessions, QStringLiteral("accuracy"),
                                                        _("Précision (%)"),
                                                        QStringLiteral("#53d8fb"), 480, 180));
    // A failure converting either chart drops both pictures, so the PDF is written without charts
    // rather than failing.
    std::vector<JpegPicture> pictures;
    try {
        for (const auto& chart : {speed, accuracy})
            if (chart)
                pictures.push_back(jpeg_of(*chart));
    } catch (const std::exception& e) {
        pdf_diagnostic(QStringLiteral("image error: ") + QString::fromUtf8(e.what()));
        pictures.clear();
    }
    write_report_file(path, build_minimal_pdf(in, pictures));
}

void generate_pdf(AppContext* app, const QString& path, const QString& name)
{
    pdf_diagnostic(QStringLiteral("_generate_pdf called: ") + path);
    std::optional<QString> why = layout_writer_unavailable();
    if (!why) {
        pdf_diagnostic(QStringLiteral("layout writer: Qt ") + QString::fromLatin1(qVersion()));
        try {
            _pdf_layout(app, path, name);
            pdf_diagnostic(QStringLiteral("layout writer done"));
            return;
        } catch (const LayoutUnavailable& e) {
            why = QString::fromUtf8(e.what());
        } catch (const std::exception& e) {
            pdf_diagnostic(QStringLiteral("layout writer failed: ") + QString::fromUtf8(e.what()));
            // Any other layout failure is logged and rethrown, so no minimal report is written in
            // its place.
            throw;
        }
    }
    pdf_diagnostic(QStringLiteral("layout writer unavailable: ") + *why + QStringLiteral("; minimal writer"));
    _pdf_minimal(app, path, name);
}

void generate_pdf_for_profile(AppContext* app, int uid, const QString& uname, const QString& path,
                              const QString& name)
{
    // The switch lasts for the whole generation, so the report is read while uid is the database's
    // current profile.
    const ProfileSwitch as_that_profile(*app->db, uid, uname);
    generate_pdf(app, path, name);
}

void export_pdf_dialog(QWidget* page, AppContext* app)
{
    // On the heap: a window closed under the dialog deletes it with its other children.
    QPointer<PdfExportDialog> dialog = new PdfExportDialog(page, app);
    // wait blocks until the dialog closes. If the dialog was deleted meanwhile, the QPointer is
    // null, and deleting a null pointer does nothing.
    const std::optional<QString> name = dialog->wait();
    delete dialog.data();
    // No value means the dialog was cancelled or closed. An empty name is still a value, and the
    // export goes on.
    if (!name)
        return;
    // The proposed name is "Clavora_stats_", then the day stamp from the chosen clock, then
    // ".pdf".
    const QString proposed = QStringLiteral("Clavora_stats_") + report_day_stamp(clock_of(app).today())
                             + QStringLiteral(".pdf");
    const QString path = app->prompts->save_file_as(
        page, _("Enregistrer le PDF"), proposed,
        {{_("PDF"), QStringLiteral("*.pdf")},
         {_("Tous les fichiers"), QStringLiteral("*.*")}},
        QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    try {
        generate_pdf(app, path, *name);
    } catch (const std::exception& e) {
        app->prompts->error(page, _("Erreur"),
                            fill(_("Impossible de generer le PDF :\n{error}"),
                                 {{QStringLiteral("error"), error_text(e)}}));
        return;
    }
    app->prompts->info(page, _("Export reussi"),
                       fill(_("PDF enregistre :\n{path}"), {{QStringLiteral("path"), path}}));
}

// Parented to the page's window, or to the application's main window when no page is given, as a
// fixed-size application-modal dialog.
PdfExportDialog::PdfExportDialog(QWidget* page, AppContext* app)
    : QWidget(page ? page->window() : app->window_widget(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("pdf_export_dialog"));
    setWindowTitle(_("Export PDF"));
    set_accessible_role(this, QAccessible::Dialog);
    setWindowModality(Qt::ApplicationModal);
    paint_background(this, app->color(QStringLiteral("bg")));
    _build(app);
    // A wrapped prompt takes a second line: the dialog grows rather than cutting the buttons.
    setFixedSize(WIDTH, std::max({HEIGHT, layout()->totalHeightForWidth(WIDTH), layout()->totalMinimumSize().height()}));
    _place(page, app);
    // Shown at once; the caller then waits for closed through wait.
    show();
    activateWindow();
    entry->setFocus();
}

void PdfExportDialog::_build(AppContext* app)
{
    const QString family = app->current_font;
    const QColor bg = app->color(QStringLiteral("bg"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));
    const QColor text = app->color(QStringLiteral("text"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = make_label(this, _("Exporter les statistiques en PDF"),
                               shell_font(family, 13, true), text, bg);
    heading->setContentsMargins(24, 18, 24, 4);
    column->addWidget(heading);

    auto* prompt = make_label(this, _("Nom a afficher dans le PDF (optionnel) :"),
                              shell_font(family, 11), app->color(QStringLiteral("text_dim")), bg);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Longer than the dialog in several languages (and in French at some font sizes).
    prompt->setWordWrap(true);
    prompt->setContentsMargins(24, 0, 24, 0);
    column->addWidget(prompt);

    // Pre-filled with the current profile's display name when the context has a database,
    // otherwise left empty.
    entry = new QLineEdit(
        app->db ? profile_display_name(app->db->current_user_id(), app->db->current_user_name()) : QString(), this);
    entry->setFont(shell_font(family, 12));
    entry->setFrame(false);
    entry->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 6px solid %1; }")
                             .arg(surface2.name(), text.name()));
    // Wide enough for about 34 average characters plus 12 pixels, the 6-pixel border on each side.
    entry->setMinimumWidth(entry->fontMetrics().averageCharWidth() * 34 + 12);
    connect(entry, &QLineEdit::returnPressed, this, &PdfExportDialog::_confirm);
    // The prompt names the field for a screen reader.
    prompt->setBuddy(entry);
    auto* entry_row = new QHBoxLayout;
    entry_row->setContentsMargins(24, 6, 24, 6);
    entry_row->addWidget(entry);
    column->addLayout(entry_row);

    export_button = new FlatButton(this, {.text = _("Exporter"),
                                          .command = [this] { _confirm(); },
                                          .bg = app->color(QStringLiteral("accent")),
                                          .fg = QColor(Qt::white),
                                          .font = shell_font(family, 11, true),
                                          .padx = 14,
                                          .pady = 6});
    cancel_button = new FlatButton(this, {.text = _("Annuler"),
                                          .command = [this] { _finish(); },
                                          .bg = surface2,
                                          .fg = text,
                                          .font = shell_font(family, 11),
                                          .padx = 14,
                                          .pady = 6});
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 4, 24, 18);
    buttons->setSpacing(4);
    buttons->addWidget(export_button);
    buttons->addWidget(cancel_button);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

void PdfExportDialog::_place(QWidget* page, AppContext* app)
{
    // Centred on the main window when it is visible, otherwise on the primary screen. With
    // neither, the window system places it.
    QWidget* main = page ? page->window() : app->window_widget();
    if (main && main->isVisible()) {
        const QPoint origin = main->mapToGlobal(QPoint(0, 0));
        move(origin.x() + main->width() / 2 - width() / 2, origin.y() + main->height() / 2 - height() / 2);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    }
}

std::optional<QString> PdfExportDialog::wait()
{
    // No name when wait_until_closed returns false. Otherwise result, which is set only by
    // _confirm.
    if (!wait_until_closed(this, _closed))
        return std::nullopt;
    return result;
}

void PdfExportDialog::_confirm()
{
    result = entry->text().trimmed();
    _finish();
}

void PdfExportDialog::_finish()
{
    // _closed makes finishing happen once: a confirm followed by a close, or a second Escape, does
    // not emit closed again.
    if (_closed)
        return;
    _closed = true;
    hide();
    emit closed();
}

void PdfExportDialog::keyPressEvent(QKeyEvent* event)
{
    // Return in the entry can reach both returnPressed and this handler; the second _confirm finds
    // _closed already set.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        _confirm();
        return;
    case Qt::Key_Escape:
        _finish();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PdfExportDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window is a cancel.
    _finish();
    // The close is accepted; _finish has already hidden the dialog and emitted closed.
    event->accept();
}

} // namespace clavora
