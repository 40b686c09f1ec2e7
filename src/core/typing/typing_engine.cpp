#include "core/typing/typing_engine.h"

#include "core/text_format.h"

#include <QChar>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace clavora {

namespace {

// Unicode white space as the trimming of a text understands it: separators, the C0 controls
// that separate (tab to carriage return, the four information separators) and NEL.
bool is_white(char32_t c)
{
    if (c >= 0x1c && c <= 0x1f)
        return true;
    return QChar::isSpace(c);
}

bool is_printable(char32_t c)
{
    if (c == U' ')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return false;
    default:
        return true;
    }
}

QString hex(char32_t c, int digits)
{
    return QStringLiteral("%1").arg(static_cast<uint>(c), digits, 16, QLatin1Char('0'));
}

// One character as a quoted literal: 'a', "'", '\\', '\t', '\xa0', '\u200b'. The diagnostic
// line must show invisible characters (a non-breaking space where a space was typed) unambiguously.
QString quoted(char32_t c)
{
    const QChar quote = c == U'\'' ? QLatin1Char('"') : QLatin1Char('\'');
    QString body;
    if (c == U'\\')
        body = QStringLiteral("\\\\");
    else if (c == U'\t')
        body = QStringLiteral("\\t");
    else if (c == U'\n')
        body = QStringLiteral("\\n");
    else if (c == U'\r')
        body = QStringLiteral("\\r");
    else if (c < 0x20 || c == 0x7f)
        body = QStringLiteral("\\x") + hex(c, 2);
    else if (c < 0x7f || is_printable(c))
        body = QString::fromUcs4(&c, 1);
    else if (c < 0x100)
        body = QStringLiteral("\\x") + hex(c, 2);
    else if (c < 0x10000)
        body = QStringLiteral("\\u") + hex(c, 4);
    else
        body = QStringLiteral("\\U") + hex(c, 8);
    return quote + body + quote;
}

// Key names that never type, even where a platform reports a character for them.
const QSet<QString>& ignored_key_names()
{
    static const QSet<QString> names = [] {
        QSet<QString> s{QStringLiteral("BackSpace"), QStringLiteral("Tab"),       QStringLiteral("Return"),
                        QStringLiteral("Escape"),    QStringLiteral("Left"),      QStringLiteral("Right"),
                        QStringLiteral("Up"),        QStringLiteral("Down"),      QStringLiteral("Home"),
                        QStringLiteral("End"),       QStringLiteral("Delete"),    QStringLiteral("Control_L"),
                        QStringLiteral("Control_R"), QStringLiteral("Alt_L"),     QStringLiteral("Alt_R"),
                        QStringLiteral("Shift_L"),   QStringLiteral("Shift_R"),   QStringLiteral("Super_L"),
                        QStringLiteral("Super_R"),   QStringLiteral("Caps_Lock")};
        for (int i = 1; i <= 12; ++i)
            s.insert(QStringLiteral("F%1").arg(i));
        return s;
    }();
    return names;
}

} // namespace

TypingEngine::TypingEngine(const Clock& clock) : clock_(clock) {}

std::u32string TypingEngine::normalise(const QString& text)
{
    // A letter followed by a combining accent (as PDFs and many catalogues give them) cannot be
    // typed as two keys; composed, it is the one character a keyboard produces.
    const std::u32string in = text.normalized(QString::NormalizationForm_C).toStdU32String();
    std::u32string out;
    out.reserve(in.size());
    // Line feeds (runs included) become a space, then runs of spaces collapse: one pass does both,
    // since a run of line feeds and spaces in any mix ends up as a single space either way.
    bool last_space = false;
    for (const char32_t c : in) {
        if (c == U'\n' || c == U' ') {
            if (!last_space)
                out.push_back(U' ');
            last_space = true;
        } else {
            out.push_back(c);
            last_space = false;
        }
    }
    std::size_t begin = 0;
    std::size_t end = out.size();
    while (begin < end && is_white(out[begin]))
        ++begin;
    while (end > begin && is_white(out[end - 1]))
        --end;
    return out.substr(begin, end - begin);
}

void TypingEngine::set_text(const QString& text)
{
    text_ = normalise(text);
    records_.clear();
    records_.reserve(text_.size());
    strokes_.clear();
    if (recording_)
        strokes_.reserve(text_.size());
    last_key_ms_.reset();
    start_time_.reset();
    end_time_.reset();
    running_ = false;
    errors_ = 0;
    total_keystrokes_ = 0;
    correct_count_ = 0;
}

QString TypingEngine::text_qstring() const
{
    return QString::fromStdU32String(text_);
}

KeyOutcome TypingEngine::on_key(const QString& text, const QString& key_name, std::optional<std::int64_t> event_ms)
{
    KeyOutcome out;
    if (key_name == QLatin1String("Caps_Lock")) {
        out.action = KeyAction::caps_lock;
        return out;
    }
    const std::u32string chars = text.toStdU32String();
    if (chars.size() != 1 || chars[0] < 32)
        return out;
    if (ignored_key_names().contains(key_name))
        return out;
    if (key_name.startsWith(QLatin1String("dead_")) || key_name.startsWith(QLatin1String("ISO_")))
        return out;
    const int pos = current_pos();
    if (pos >= length())
        return out;

    out.action = KeyAction::accepted;
    if (!running_ && !start_time_) {
        start_time_ = clock_.now();
        running_ = true;
        out.started = true;
    }
    const char32_t expected = text_[static_cast<std::size_t>(pos)];
    const char32_t typed = chars[0];
    const bool correct = typed == expected;
    out.correct = correct;
    out.typed = typed;
    if (!correct) {
        out.diagnostic = error_line(pos, expected, typed, key_name);
        const QByteArray line = out.diagnostic.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
    }
    records_.push_back({expected, typed, correct});
    if (recording_) {
        // Only the first attempt at a position counts: a retyped key after Backspace is a
        // correction, not a new measure of that key.
        if (static_cast<std::size_t>(pos) == strokes_.size()) {
            std::int32_t ms = -1;
            if (event_ms && last_key_ms_) {
                const std::int64_t gap = *event_ms - *last_key_ms_;
                if (gap >= 0 && gap <= PAUSE_MS)
                    ms = static_cast<std::int32_t>(gap);
            }
            strokes_.push_back({expected, correct, ms});
        }
        last_key_ms_ = event_ms;
    }
    ++total_keystrokes_;
    if (correct)
        ++correct_count_;
    else
        ++errors_;
    if (current_pos() >= length())
        out.finished = _finish();
    return out;
}

bool TypingEngine::backspace()
{
    if (!running_ || records_.empty())
        return false;
    if (records_.back().correct)
        --correct_count_;
    records_.pop_back();
    return true;
}

TypingEngine::Figures TypingEngine::_figures(double elapsed) const
{
    // Quotients first, then the product, in double precision: 29 / 100 * 100 is just under 29.
    Figures f{};
    const double cpm = elapsed > 0 ? static_cast<double>(correct_count_) / elapsed * 60.0 : 0.0;
    // A one-key text can end a nanosecond after it started; a speed beyond what an int holds
    // would be undefined to convert, so it is shown as the largest one instead.
    f.cpm = static_cast<int>(std::trunc(std::min(cpm, static_cast<double>(std::numeric_limits<int>::max()))));
    f.wpm = static_cast<int>(std::trunc(static_cast<double>(f.cpm) / 5.0));
    f.accuracy = static_cast<double>(correct_count_) / static_cast<double>(std::max(total_keystrokes_, 1)) * 100.0;
    return f;
}

std::optional<LiveMetrics> TypingEngine::metrics() const
{
    if (!start_time_)
        return std::nullopt;
    const double elapsed = clock_.now() - *start_time_;
    if (elapsed < 0.1)
        return std::nullopt;
    const Figures f = _figures(elapsed);
    LiveMetrics m;
    m.cpm = f.cpm;
    m.wpm = f.wpm;
    m.accuracy = f.accuracy;
    m.progress = static_cast<int>(
        std::trunc(static_cast<double>(current_pos()) / static_cast<double>(std::max(length(), 1)) * 100.0));
    m.errors = errors_;
    return m;
}

std::optional<QString> TypingEngine::clock_text() const
{
    if (!running_ || !start_time_)
        return std::nullopt;
    return elapsed_text(clock_.now() - *start_time_);
}

ExerciseResult TypingEngine::_finish()
{
    running_ = false;
    end_time_ = clock_.now();
    ExerciseResult r;
    r.elapsed = *end_time_ - start_time_.value_or(*end_time_);
    const Figures f = _figures(r.elapsed);
    r.cpm = f.cpm;
    r.wpm = f.wpm;
    r.accuracy = f.accuracy;
    r.errors = errors_;
    r.chars_typed = total_keystrokes_;
    r.remaining_errors = remaining_errors();
    r.strokes = strokes_;
    if (lesson_ && r.elapsed > 2.0) {
        SessionValues s;
        s.lesson_name = lesson_->name;
        s.lesson_file = lesson_->filename;
        s.cpm = r.cpm;
        s.wpm = r.wpm;
        s.accuracy = r.accuracy;
        s.errors = r.errors;
        s.duration_seconds = r.elapsed;
        s.chars_typed = r.chars_typed;
        r.session = s;
    }
    return r;
}

QString TypingEngine::elapsed_text(double seconds)
{
    // Counted as the result panel counts its duration, so the two never disagree.
    const long long s = whole_seconds(seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(static_cast<int>(s % 60), 2, 10, QLatin1Char('0'));
}

QString TypingEngine::error_line(int pos, char32_t expected, char32_t typed, const QString& key_name)
{
    return QStringLiteral("ERR pos=%1 exp=%2 got=%3 sym=%4 ord=%5")
        .arg(QString::number(pos), quoted(expected), quoted(typed), key_name, QString::number(static_cast<uint>(typed)));
}

QString TypingEngine::accuracy_color_key(double accuracy)
{
    if (accuracy >= 95)
        return QStringLiteral("success");
    if (accuracy >= 80)
        return QStringLiteral("warning");
    return QStringLiteral("error");
}

} // namespace clavora
