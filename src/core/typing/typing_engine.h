#pragma once

#include "core/clock.h"
#include "core/keystats/key_strokes.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace clavora {

// One typed position: what the text wanted, what the learner typed, and whether they match.
struct TypingRecord {
    char32_t expected = 0;
    char32_t typed = 0;
    bool correct = false;
};

// The figures of the metrics bar while the learner types.
struct LiveMetrics {
    int cpm = 0;
    int wpm = 0;
    double accuracy = 100.0;  // percent, unrounded
    int progress = 0;         // percent, truncated
    int errors = 0;
};

// The lesson an exercise belongs to, as the database knows it.
struct LessonIdentity {
    QString name;
    QString filename;
};

// What a finished lesson exercise stores (the keyboard layout is added from the settings
// by whoever stores it, at that moment).
struct SessionValues {
    QString lesson_name;
    QString lesson_file;
    int cpm = 0;
    int wpm = 0;
    double accuracy = 0.0;
    int errors = 0;
    double duration_seconds = 0.0;
    int chars_typed = 0;
};

// The end of an exercise as a value: the figures of the result panel, what to store, and
// whether the text is free of mistakes left in it (the condition for the reward).
struct ExerciseResult {
    int cpm = 0;
    int wpm = 0;
    double accuracy = 0.0;
    double elapsed = 0.0;
    int errors = 0;
    int chars_typed = 0;
    int remaining_errors = 0;
    std::optional<SessionValues> session;  // only for a lesson that lasted more than 2 s
    KeyStrokes strokes;                    // the first attempt at every position
    bool earns_reward() const { return remaining_errors == 0; }
};

enum class KeyAction { caps_lock, ignored, accepted };

// What one key press did.
struct KeyOutcome {
    KeyAction action = KeyAction::ignored;
    bool correct = false;
    bool started = false;  // this key started the clock
    char32_t typed = 0;
    QString diagnostic;    // the "ERR pos=" line of a wrong key, empty otherwise
    std::optional<ExerciseResult> finished;  // this key filled the last position
};

// The typing exercise without any widget: text, cursor, records, counters, clock and metrics.
// "Now" comes from the injected clock; the practice widget owns timers and side effects.
class TypingEngine {
public:
    explicit TypingEngine(const Clock& clock = system_clock());

    // Composes decomposed accents (NFC), then line breaks become single spaces, runs of spaces
    // shrink to one, both ends are trimmed.
    static std::u32string normalise(const QString& text);

    // Starts a fresh exercise on the normalised text.
    void set_text(const QString& text);
    // The lesson whose result a finished exercise stores; none for free practice.
    void set_lesson(std::optional<LessonIdentity> lesson) { lesson_ = std::move(lesson); }
    const std::optional<LessonIdentity>& lesson() const { return lesson_; }

    // One key press: the character it produced (possibly empty) and the key's name, with the
    // key event's own time in milliseconds when it has one (an input event's timestamp: only
    // differences between two of them mean anything).
    // A key that fills the last position ends the exercise within this call.
    KeyOutcome on_key(const QString& text, const QString& key_name, std::optional<std::int64_t> event_ms = std::nullopt);
    // Erases the last typed position while the exercise runs; true when something was erased.
    bool backspace();

    // The metrics bar's figures, or none before 0.1 s has passed since the first key.
    std::optional<LiveMetrics> metrics() const;
    // The clock slot's text while the exercise runs, none otherwise.
    std::optional<QString> clock_text() const;

    const std::u32string& text() const { return text_; }
    QString text_qstring() const;
    int length() const { return static_cast<int>(text_.size()); }
    int current_pos() const { return static_cast<int>(records_.size()); }
    const std::vector<TypingRecord>& typed_chars() const { return records_; }
    // The first attempt at each position typed so far (Backspace does not take them back).
    const KeyStrokes& strokes() const { return strokes_; }
    // Whether strokes are kept; on by default.
    void set_key_recording(bool on) { recording_ = on; }
    int errors() const { return errors_; }
    int total_keystrokes() const { return total_keystrokes_; }
    int correct_count() const { return correct_count_; }
    int remaining_errors() const { return current_pos() - correct_count_; }
    bool running() const { return running_; }
    std::optional<double> start_time() const { return start_time_; }
    std::optional<double> end_time() const { return end_time_; }
    bool finished() const { return !running_ && start_time_ && current_pos() >= length(); }

    // Minutes and zero-padded seconds, whole: 75.4 s gives "1:15".
    static QString elapsed_text(double seconds);
    // The diagnostic line of a wrong key, characters written as quoted literals.
    static QString error_line(int pos, char32_t expected, char32_t typed, const QString& key_name);
    // The palette key an accuracy is shown in, in the metrics bar and in the result panel alike:
    // "success" from 95, "warning" from 80, "error" below.
    static QString accuracy_color_key(double accuracy);

private:
    struct Figures {
        int cpm;
        int wpm;
        double accuracy;
    };
    Figures _figures(double elapsed) const;
    ExerciseResult _finish();

    const Clock& clock_;
    std::u32string text_;
    std::optional<LessonIdentity> lesson_;
    std::vector<TypingRecord> records_;
    std::optional<double> start_time_;
    std::optional<double> end_time_;
    bool running_ = false;
    int errors_ = 0;
    int total_keystrokes_ = 0;
    // Kept in step with records_ so that a key costs O(1) instead of a pass over the records.
    int correct_count_ = 0;
    bool recording_ = true;
    KeyStrokes strokes_;
    std::optional<std::int64_t> last_key_ms_;  // the event time of the last accepted key
};

} // namespace clavora
