// A progress archive on any bytes: it is refused with a reason, or read; what was read, written
// again and read back, is the same archive, key figures included, and written once more gives
// the same bytes.

#include "core/exchange/progress_archive.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace clavora;

namespace {

// Replays a parsed archive through ArchiveWriter. Each profile goes between begin_profile and
// end_profile, with its sessions, then its progress, then its exercises, and finish returns the
// bytes.
QByteArray written(const ProgressArchive& archive)
{
    ArchiveWriter writer(archive.exported);
    for (const ArchiveProfile& profile : archive.profiles) {
        writer.begin_profile(profile.name, profile.created);
        for (const ArchiveSession& s : profile.sessions)
            writer.add_session(s);
        for (const ArchiveProgress& p : profile.progress)
            writer.add_progress(p);
        for (const ArchiveExercise& e : profile.exercises)
            writer.add_exercise(e);
        writer.end_profile();
    }
    return writer.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProgressArchive first;
    try {
        // Refused input passes as long as the refusal carries a non-empty reason.
        first = parse_archive(bytes, QStringLiteral("fuzz.json"));
    } catch (const ArchiveError& error) {
        FUZZ_CHECK(!error.reason().isEmpty());
        return 0;
    }
    // An accepted archive holds at least one profile.
    FUZZ_CHECK(!first.profiles.empty());
    const QByteArray once = written(first);
    ProgressArchive second;
    try {
        second = parse_archive(once, QStringLiteral("fuzz.json"));
    } catch (const ArchiveError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_CHECK(!"an archive written by us is refused");
    }
    // Parsing may normalise the input itself, so the check is that the first rewrite is a fixed
    // point: parsed and written again, it gives the same bytes.
    FUZZ_CHECK(written(second) == once);
    FUZZ_CHECK(second.profiles.size() == first.profiles.size());
    for (size_t p = 0; p < first.profiles.size(); ++p) {
        const auto& a = first.profiles[p].exercises;
        const auto& b = second.profiles[p].exercises;
        FUZZ_CHECK(a.size() == b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            FUZZ_CHECK(a[i].layout == b[i].layout && a[i].finished == b[i].finished && a[i].session == b[i].session);
            FUZZ_CHECK(a[i].strokes == b[i].strokes);
            // An exercise's session is an index into its profile's sessions, so a value past the
            // end must have been refused during parsing.
            FUZZ_CHECK(a[i].session < qint64(first.profiles[p].sessions.size()));
        }
    }
    return 0;
}
