// Writing an archive: streamed row after row by the exporter, in the layout
// docs/progress-archive.md describes, every number in the shortest form that reads back the same.
#include "core/exchange/progress_archive.h"

#include "core/text_format.h"

#include <nlohmann/json.hpp>

#include <string>

namespace clavora {

using Json = nlohmann::json;

namespace {

constexpr int SESSION_COLUMN_COUNT = int(std::size(ARCHIVE_SESSION_COLUMNS));

void append_text(QByteArray& out, const QString& text)
{
    if (text.isNull()) {
        out += "null";
        return;
    }
    // nlohmann escapes quotes, backslashes and control characters and leaves UTF-8 as it is.
    out += QByteArray::fromStdString(Json(text.toStdString()).dump());
}

void append_real(QByteArray& out, double value)
{
    // Shortest text that reads back as the same double, so a re-import finds the same row.
    out += format_shortest(value).toLatin1();
}

// The expected characters of an exercise as one JSON text: a byte or two per stroke instead of
// a number. A code point UTF-8 cannot carry (a lone surrogate) travels as U+FFFD.
void append_code_points(QByteArray& out, const KeyStrokes& strokes)
{
    std::string utf8;
    utf8.reserve(strokes.size());
    for (const KeyStroke& s : strokes) {
        char32_t c = s.expected;
        if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            c = 0xfffd;
        if (c < 0x80) {
            utf8 += char(c);
        } else if (c < 0x800) {
            utf8 += char(0xc0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            utf8 += char(0xe0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3f));
            utf8 += char(0x80 | (c & 0x3f));
        } else {
            utf8 += char(0xf0 | (c >> 18));
            utf8 += char(0x80 | ((c >> 12) & 0x3f));
            utf8 += char(0x80 | ((c >> 6) & 0x3f));
            utf8 += char(0x80 | (c & 0x3f));
        }
    }
    out += QByteArray::fromStdString(Json(utf8).dump());
}

} // namespace

ArchiveWriter::ArchiveWriter(const QString& exported)
{
    out_ += "{\n  \"format\": \"";
    out_ += ARCHIVE_FORMAT;
    out_ += "\",\n  \"version\": " + QByteArray::number(ARCHIVE_VERSION) + ",\n  \"exported\": ";
    append_text(out_, exported);
    out_ += ",\n  \"profiles\": [";
}

void ArchiveWriter::begin_profile(const QString& name, const QString& created)
{
    out_ += profiles_++ == 0 ? "\n    {\n" : ",\n    {\n";
    out_ += "      \"name\": ";
    append_text(out_, name);
    out_ += ",\n      \"created\": ";
    append_text(out_, created.isNull() ? QStringLiteral("") : created);
    out_ += ",\n      \"session_columns\": [";
    for (int c = 0; c < SESSION_COLUMN_COUNT; ++c) {
        out_ += c == 0 ? "\"" : ", \"";
        out_ += ARCHIVE_SESSION_COLUMNS[c];
        out_ += '"';
    }
    out_ += "],\n      \"sessions\": [";
    in_profile_ = true;
    first_row_ = true;
    part_ = Part::Sessions;
}

void ArchiveWriter::_enter(Part part)
{
    if (part == part_)
        return;
    out_ += first_row_ ? "],\n      \"lesson_progress\": [" : "\n      ],\n      \"lesson_progress\": [";
    part_ = part;
    first_row_ = true;
}

void ArchiveWriter::add_session(const ArchiveSession& s)
{
    out_ += first_row_ ? "\n        [" : ",\n        [";
    first_row_ = false;
    append_text(out_, s.date);
    out_ += ", ";
    append_text(out_, s.lesson_name);
    out_ += ", ";
    append_text(out_, s.lesson_file);
    out_ += ", " + QByteArray::number(s.cpm) + ", " + QByteArray::number(s.wpm) + ", ";
    append_real(out_, s.accuracy);
    out_ += ", " + QByteArray::number(s.errors) + ", ";
    append_real(out_, s.duration_seconds);
    out_ += ", " + QByteArray::number(s.chars_typed) + ", ";
    append_text(out_, s.keyboard_layout);
    out_ += ']';
}

void ArchiveWriter::add_progress(const ArchiveProgress& p)
{
    _enter(Part::Progress);
    out_ += first_row_ ? "\n        {" : ",\n        {";
    first_row_ = false;
    out_ += "\"lesson_file\": ";
    append_text(out_, p.lesson_file);
    out_ += ", \"best_cpm\": " + QByteArray::number(p.best_cpm) + ", \"best_accuracy\": ";
    append_real(out_, p.best_accuracy);
    out_ += ", \"attempts\": " + QByteArray::number(p.attempts) + ", \"last_played\": ";
    append_text(out_, p.last_played);
    out_ += ", \"completed\": " + QByteArray::number(p.completed) + '}';
}

void ArchiveWriter::add_exercise(const ArchiveExercise& e)
{
    if (part_ != Part::Exercises) {
        _enter(Part::Progress);
        out_ += first_row_ ? "],\n" : "\n      ],\n";
        out_ += "      \"extensions\": {\"key_figures\": {\"version\": " + QByteArray::number(KEY_FIGURES_VERSION)
                + ", \"exercises\": [";
        part_ = Part::Exercises;
        first_row_ = true;
    }
    out_ += first_row_ ? "\n        {\"layout\": " : ",\n        {\"layout\": ";
    first_row_ = false;
    append_text(out_, e.layout);
    out_ += ", \"finished\": ";
    append_text(out_, e.finished);
    out_ += ", \"session\": ";
    out_ += e.session < 0 ? QByteArray("null") : QByteArray::number(e.session);
    out_ += ", \"text\": ";
    append_code_points(out_, e.strokes);
    out_ += ", \"misses\": [";
    bool first = true;
    for (size_t i = 0; i < e.strokes.size(); ++i) {
        if (e.strokes[i].first_right)
            continue;
        if (!first)
            out_ += ',';
        first = false;
        out_ += QByteArray::number(qulonglong(i));
    }
    out_ += "], \"ms\": [";
    for (size_t i = 0; i < e.strokes.size(); ++i) {
        if (i > 0)
            out_ += ',';
        const std::int32_t ms = e.strokes[i].ms;
        // What a damaged file holds past the pause travels as no time, as the typing would have kept it.
        if (ms < 0 || ms > PAUSE_MS)
            out_ += "null";
        else
            out_ += QByteArray::number(ms);
    }
    out_ += "]}";
}

void ArchiveWriter::end_profile()
{
    if (part_ == Part::Exercises) {
        out_ += "\n      ]}}\n    }";
        in_profile_ = false;
        return;
    }
    _enter(Part::Progress);
    out_ += first_row_ ? "],\n" : "\n      ],\n";
    // Room for what later versions keep beside the sessions; read as optional.
    out_ += "      \"extensions\": {}\n    }";
    in_profile_ = false;
}

QByteArray ArchiveWriter::finish()
{
    if (in_profile_)
        end_profile();
    out_ += profiles_ == 0 ? "],\n" : "\n  ],\n";
    out_ += "  \"extensions\": {}\n}\n";
    return std::move(out_);
}

} // namespace clavora
