// config.json on any bytes: load, save, load again. The second start must read exactly what
// the first one had, and saving it again must write the same bytes.

#include "core/store/config.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace clavora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The store lives in ~/.local/share/Clavora: HOME points into the scratch folder.
    qputenv("HOME", fuzz::scratch_dir().toLocal8Bit());
    qunsetenv("APPDATA");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = Config::_get_app_dir() + QStringLiteral("/config.json");
    fuzz::write_whole(path, data, size);

    const Config first;
    const Config::Entries read_first = first.get();
    FUZZ_CHECK(read_first.size() >= Config::DEFAULT.size());
    for (qsizetype i = 0; i < Config::DEFAULT.size(); ++i)
        FUZZ_CHECK(read_first[i].first == Config::DEFAULT[i].first);
    first.save();
    const QByteArray written_first = fuzz::read_whole(path);

    const Config second;
    FUZZ_CHECK(second.get() == read_first);
    second.save();
    FUZZ_CHECK(fuzz::read_whole(path) == written_first);
    return 0;
}
