// The lesson reader on any bytes: parsing a file from the lesson folder, and importing it.

#include "core/lessons/lessons.h"
#include "core/lessons/text_decode.h"
#include "fuzz_check.h"

#include <QStringView>

#include <cstddef>
#include <cstdint>

using namespace clavora;

namespace {

// These are the line boundaries other than LF: CR, vertical tab, form feed, 0x1C to 0x1E, NEL,
// U+2028 and U+2029. check_lesson requires that none remain, so every line break in lesson text
// has become LF.
bool is_boundary_other_than_lf(char16_t c)
{
    switch (c) {
    case u'\r': case 0x0B: case 0x0C: case 0x1C: case 0x1D: case 0x1E:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Checks the rules every Lesson keeps, whether it was read straight from a file or listed after an
// import.
void check_lesson(const Lesson& lesson)
{
    const QString& text = lesson.text;
    for (const QChar c : text)
        FUZZ_CHECK(!is_boundary_other_than_lf(c.unicode()));
    FUZZ_CHECK(text == text.trimmed());
    // Header and comment lines never reach the text.
    for (const QStringView line : QStringView(text).split(u'\n'))
        FUZZ_CHECK(!line.trimmed().startsWith(u'#'));
    // char_count counts code points, so a surrogate pair counts once.
    FUZZ_CHECK(lesson.char_count() == text.toUcs4().size());
    const QString preview = lesson.preview();
    // A text of 80 code points is its own preview. At 81 the preview is the first 80 code points
    // plus an ellipsis, 81 in all.
    if (lesson.char_count() <= 80) {
        FUZZ_CHECK(preview == text);
    } else {
        FUZZ_CHECK(preview.endsWith(u'…'));
        FUZZ_CHECK(preview.toUcs4().size() == 81);
        // chopped(1) drops the ellipsis, which is one UTF-16 unit, and what is left must be a
        // prefix of the text.
        FUZZ_CHECK(text.startsWith(preview.chopped(1)));
    }
    FUZZ_CHECK(lesson.name == lesson.name.trimmed());
    FUZZ_CHECK(!lesson.name.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::scratch_dir();
    const QString source = folder + QStringLiteral("/source/texte.txt");
    const QString lessons = folder + QStringLiteral("/lessons");
    QDir().mkpath(folder + QStringLiteral("/source"));
    QDir().mkpath(lessons);

    fuzz::write_whole(source, data, size);
    check_lesson(Lesson(source));

    // The import stores UTF-8 with LF line breaks, whatever came in.
    const LessonManager manager(lessons);
    const QString name = manager.import_txt(source);
    FUZZ_CHECK(!name.isEmpty());
    // The stored copy keeps the source's file name, and that is the name get_by_file looks up
    // below.
    const QString stored_path = lessons + QStringLiteral("/texte.txt");
    const QByteArray stored = fuzz::read_whole(stored_path);
    FUZZ_CHECK(decode_utf8_strict(stored).has_value());
    FUZZ_CHECK(!stored.contains('\r'));
    const std::optional<Lesson> listed = manager.get_by_file(QStringLiteral("texte.txt"));
    FUZZ_CHECK(listed.has_value());
    check_lesson(*listed);
    // Removing the stored copy lets the next input import under the same name.
    QFile::remove(stored_path);
    return 0;
}
