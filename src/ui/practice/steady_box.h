#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace clavora {

// Holds one label that changes its text at every key (a metric, the guidance line) and keeps
// the size it asks of the page steady. A label asks for a new layout at each new text, and that
// request climbs through every layout up to the window: the whole page was laid out again at
// each key. The box asks for the room of the widest of `samples` (texts the label may show) and
// at least that of the widest text it has shown since its font last changed, and only asks again
// when that grows. The label fills the box; the box is shown while the label is, or keeps its room.
class SteadyBox : public QWidget {
    Q_OBJECT
public:
    SteadyBox(QWidget* parent, QLabel* label, QStringList samples = {});

    QLabel* label() const { return _label; }
    // Shows the box while the label is shown or keeps its room when hidden; hides it otherwise.
    // Called on the label's own show and hide; a change of the label's size policy needs a call.
    void follow_label();
    QSize sizeHint() const override { return _hint; }
    QSize minimumSizeHint() const override { return _min_hint; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _measure();
    void _set_hints(const QSize& hint, const QSize& min_hint);

    QLabel* _label;
    QStringList _samples;
    QSize _hint;
    QSize _min_hint;
    QFont _measured_font;
    int _around = 0;
};

} // namespace clavora
