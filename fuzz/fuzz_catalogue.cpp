// Message catalogues on any bytes: the check either refuses the file or hands the translation
// library a copy it can load and look texts up in without crashing.

#include "core/catalogue_file.h"
#include "core/i18n.h"
#include "fuzz_check.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace clavora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> loadable = loadable_catalogue(bytes);
    if (!loadable)
        return 0;
    FUZZ_CHECK(loadable->size() == bytes.size());
    FUZZ_CHECK(loadable->mid(20, 4) == QByteArray(4, '\0'));

    const QString path = fuzz::scratch_dir() + QStringLiteral("/clavora.mo");
    fuzz::write_whole(path, data, size);
    try {
        const Catalogue catalogue(QStringList{path});
        // Texts the file holds are the likeliest to reach the library's lookup paths.
        const QList<QByteArray> pieces = bytes.split('\0');
        for (qsizetype i = 0; i < pieces.size() && i < 64; ++i) {
            const QString piece = QString::fromUtf8(pieces[i]);
            catalogue.translate(piece);
            // The plural lookup runs the file's own plural formula.
            static constexpr qint64 COUNTS[] = {0, 1, 2, 5, 11, 101, 2147483648LL};
            for (const qint64 n : COUNTS)
                catalogue.translate_plural(piece, piece, n);
        }
        catalogue.translate(QStringLiteral("Leçons"));
    } catch (const std::exception&) {
        // Refusing a file is fine; crashing is not.
    }
    return 0;
}
