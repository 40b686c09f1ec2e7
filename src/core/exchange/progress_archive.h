#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "core/keystats/key_strokes.h"

#include <deque>
#include <stdexcept>
#include <utility>
#include <vector>

namespace clavora {

// A learner's progress as it travels between computers: one JSON file holding one or more
// profiles, each with its sessions and per-lesson progress. docs/progress-archive.md describes
// the format; its first members are
//   "format": "clavora-progress", "version": 1
// and a reader refuses a file whose version is newer than the one it knows.

inline constexpr const char* ARCHIVE_FORMAT = "clavora-progress";
inline constexpr int ARCHIVE_VERSION = 1;
// A profile with a million sessions takes some 130 MiB; anything past this limit is refused by
// its size before a byte is read.
inline constexpr qint64 ARCHIVE_SIZE_LIMIT = qint64(256) << 20;  // 256 MiB
// Longer names and texts than this come from a damaged file, not from a learner.
inline constexpr int ARCHIVE_NAME_MAX = 200;
inline constexpr int ARCHIVE_TEXT_MAX = 1000;

// The order of a session row in the file: every column progress.db keeps for a session except
// its id and profile, which the importing database gives anew.
inline constexpr const char* ARCHIVE_SESSION_COLUMNS[] = {
    "date", "lesson_name", "lesson_file", "cpm", "wpm", "accuracy",
    "errors", "duration_seconds", "chars_typed", "keyboard_layout"};

// One sessions row. A null QString stands for an empty (NULL) column.
struct ArchiveSession {
    QString date;
    QString lesson_name;
    QString lesson_file;
    qint64 cpm = 0;
    qint64 wpm = 0;
    double accuracy = 0.0;
    qint64 errors = 0;
    double duration_seconds = 0.0;
    qint64 chars_typed = 0;
    QString keyboard_layout;
};

// One lesson_progress row, without its id and profile.
struct ArchiveProgress {
    QString lesson_file;
    qint64 best_cpm = 0;
    double best_accuracy = 0.0;
    qint64 attempts = 0;
    QString last_played;
    int completed = 0;
};

// Per-key figures travel in a profile's "extensions" under "key_figures", version 1.
inline constexpr int KEY_FIGURES_VERSION = 1;
// Strokes of every exercise of a file together: 100 000 exercises of 100 characters, with room to
// spare, while what is held in memory stays some 120 MiB.
inline constexpr qint64 KEY_FIGURES_STROKES_MAX = 10'000'000;

// One exercise of the key figures file: its first attempts at each position of its text.
struct ArchiveExercise {
    QString layout;
    QString finished;     // "yyyy-MM-dd HH:mm"
    qint64 session = -1;  // index in the profile's sessions of the session saved for it; -1 for none
    KeyStrokes strokes;
};

struct ArchiveProfile {
    QString name;
    QString created;
    // In the order they were saved; a deque, so a long history is never copied as it grows.
    std::deque<ArchiveSession> sessions;
    std::vector<ArchiveProgress> progress;
    std::vector<ArchiveExercise> exercises;  // in the order they were typed
};

struct ProgressArchive {
    QString exported;  // "yyyy-MM-dd HH:mm", for the learner's eyes only
    std::vector<ArchiveProfile> profiles;
};

// Why an archive could not be read or written. reason() is the whole translated message for the
// learner, naming the file.
class ArchiveError : public std::runtime_error {
public:
    ArchiveError(const QString& path, const QString& reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// Reads and checks a whole archive: our format, a version we know, complete, every member of the
// right type and every figure within the bounds of core/sane_figures.h. Throws ArchiveError
// ("ne peut pas être importé : ...") naming the file and the first fault found.
ProgressArchive read_archive(const QString& path);

// The same from bytes already read; `path` only names the file in messages.
ProgressArchive parse_archive(const QByteArray& bytes, const QString& path);

// Writing is streamed by the exporter, row after row, so that a long history is never held twice.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const QString& exported);
    void begin_profile(const QString& name, const QString& created);
    void add_session(const ArchiveSession& session);
    void add_progress(const ArchiveProgress& progress);
    // After the sessions and progress of the profile.
    void add_exercise(const ArchiveExercise& exercise);
    void end_profile();
    // The end of the file.
    QByteArray finish();
    // What was written since the last take, taken out of the writer: a long history goes to the
    // file piece by piece.
    QByteArray take() { return std::exchange(out_, QByteArray()); }
    qsizetype buffered() const { return out_.size(); }

private:
    enum class Part { Sessions, Progress, Exercises };
    void _enter(Part part);

    QByteArray out_;
    int profiles_ = 0;
    bool in_profile_ = false;
    bool first_row_ = true;
    Part part_ = Part::Sessions;
};

} // namespace clavora
