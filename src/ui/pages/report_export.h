#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <stdexcept>

class QLineEdit;

namespace clavora {

class AppContext;
class FlatButton;

// A report that could not be written (the file, not the database); what() is shown to the learner.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The export dialog of the statistics page, then the save chooser, the report and a message
// with the outcome. Blocks in nested event loops until done.
void export_pdf_dialog(QWidget* page, AppContext* app);

// Writes the progress report of the database's current profile to `path`: the styled writer
// when it can be used, the built-in minimal one otherwise. Failures reach the caller.
void generate_pdf(AppContext* app, const QString& path, const QString& name);

// The same report for another profile, made current only while it is written.
void generate_pdf_for_profile(AppContext* app, int uid, const QString& uname, const QString& path,
                              const QString& name);

// The two writers on their own.
void _pdf_layout(AppContext* app, const QString& path, const QString& name);
void _pdf_minimal(AppContext* app, const QString& path, const QString& name);

// Why the styled writer cannot be used in this process, or nothing when it can.
std::optional<QString> layout_writer_unavailable();

// The dialog that asks for the name to print in the report.
class PdfExportDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int WIDTH = 380;
    static constexpr int HEIGHT = 180;

    // Builds and shows the dialog over the page's main window; returns at once.
    PdfExportDialog(QWidget* page, AppContext* app);

    // Runs a nested event loop until the dialog has closed; the trimmed name when confirmed.
    std::optional<QString> wait();
    bool is_closed() const { return _closed; }

    QLineEdit* entry = nullptr;
    FlatButton* export_button = nullptr;
    FlatButton* cancel_button = nullptr;
    std::optional<QString> result;

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _build(AppContext* app);
    void _place(QWidget* page, AppContext* app);
    void _confirm();
    void _finish();

    bool _closed = false;
};

} // namespace clavora
