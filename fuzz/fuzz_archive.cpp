// A progress archive on any bytes: it is refused with a reason, or read; what was read, written
// again and read back, is the same archive, and written once more gives the same bytes.

#include "core/exchange/progress_archive.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace clavora;

namespace {

QByteArray written(const ProgressArchive& archive)
{
    ArchiveWriter writer(archive.exported);
    for (const ArchiveProfile& profile : archive.profiles) {
        writer.begin_profile(profile.name, profile.created);
        for (const ArchiveSession& s : profile.sessions)
            writer.add_session(s);
        for (const ArchiveProgress& p : profile.progress)
            writer.add_progress(p);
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
        first = parse_archive(bytes, QStringLiteral("fuzz.json"));
    } catch (const ArchiveError& error) {
        FUZZ_CHECK(!error.reason().isEmpty());
        return 0;
    }
    FUZZ_CHECK(!first.profiles.empty());
    const QByteArray once = written(first);
    ProgressArchive second;
    try {
        second = parse_archive(once, QStringLiteral("fuzz.json"));
    } catch (const ArchiveError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        FUZZ_CHECK(!"an archive written by us is refused");
    }
    FUZZ_CHECK(written(second) == once);
    FUZZ_CHECK(second.profiles.size() == first.profiles.size());
    return 0;
}
