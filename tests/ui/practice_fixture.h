#pragma once

// What the practice screen's test programs share: a practice frame on a fresh home folder with
// the real configuration store and database, and a look at the colours painted on screen.

#include "core/store/config.h"
#include "core/store/database.h"
#include "core/lessons/lessons.h"
#include "core/store/sqlite.h"
#include "ui/common/flat_button.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/practice_view.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/virtual_keyboard.h"

#include "temp_home.h"
#include "test_app.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace clavora::test {

inline Lesson make_lesson(const QString& text, const QString& name = QStringLiteral("Rangée de base"),
                          const QString& file = QStringLiteral("01_rangee_base_index.txt"))
{
    Lesson l;
    l.name = name;
    l.filename = file;
    l.text = text;
    return l;
}

// A practice frame on a fresh home folder with the real configuration store and database.
struct Practice {
    TempHome home;
    TestApp app;
    std::unique_ptr<Config> config;
    std::unique_ptr<Database> db;
    std::unique_ptr<PracticeFrame> frame;

    explicit Practice(const QString& mode = QStringLiteral("lesson"),
                      const QList<std::pair<QString, QVariant>>& settings = {})
    {
        config = std::make_unique<Config>();
        for (const auto& [key, value] : settings)
            config->set(key, value);
        app.config_mgr = config.get();
        db = std::make_unique<Database>(config->data_dir, app.fake_clock);
        app.db = db.get();
        frame = std::make_unique<PracticeFrame>(nullptr, &app, mode);
        frame->resize(1400, 850);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        if (mode == QLatin1String("free"))
            QTRY_COMPARE(frame->engine().text_qstring(), PracticeFrame::DEFAULT_TEXT);
    }

    TypingInput* input() const { return frame->input_entry; }
    PracticeView* view() const { return frame->text_canvas; }
    const TypingEngine& engine() const { return frame->engine(); }

    // Types each character with a key event, the clock moving `step` seconds before each.
    void type(const QString& keys, double step = 0.5)
    {
        for (const QChar c : keys) {
            app.fake_clock.advance(step);
            type_text(input(), QString(c));
        }
    }
    void commit(const QString& text, double step = 0.5)
    {
        app.fake_clock.advance(step);
        commit_text(input(), text);
    }
    QString metric(const char* key) const { return frame->metric_labels.value(QLatin1String(key))->text(); }
    QColor metric_color(const char* key) const
    {
        return frame->metric_labels.value(QLatin1String(key))->palette().color(QPalette::WindowText);
    }
    QStringList metrics() const
    {
        QStringList out;
        for (const char* key : {"cpm_val", "wpm_val", "acc_val", "err_val", "time_val", "prog_val"})
            out << metric(key);
        return out;
    }
    // Lets the coalesced 16 ms redraw run.
    void settle() const { QTest::qWait(40); }

    int session_rows() const
    {
        sqlite::Connection c(db->db_path(), sqlite::Connection::Mode::ReadWrite);
        auto q = c.prepare("SELECT COUNT(*) AS n FROM sessions");
        q.step();
        return int(q.integer("n"));
    }
};

// The colours painted inside one character's box of the text box.
inline QSet<QRgb> painted_colors(PracticeView* view, int pos)
{
    const QImage img = view->viewport()->grab().toImage();
    const PracticeView::DrawnChar d = view->drawn_char(pos);
    const QRect box(d.pos.x(), d.pos.y() - view->view_top(), view->layout().char_width(pos), view->layout().line_height());
    QSet<QRgb> colors;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (img.rect().contains(x, y))
                colors.insert(img.pixel(x, y) | 0xff000000u);
    return colors;
}

} // namespace clavora::test
