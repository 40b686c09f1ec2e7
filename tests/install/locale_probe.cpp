// Stands in for the program in an installed tree: copied beside the installed executable, it
// reports the catalogue folder the program would use and a text translated through it.
#include "core/i18n.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: locale_probe <language> <text>\n");
        return 2;
    }
    clavora::set_language(QString::fromUtf8(argv[1]));
    std::printf("%s\n%s\n", qPrintable(clavora::get_locale_dir()),
                clavora::_(QString::fromUtf8(argv[2])).toUtf8().constData());
    return 0;
}
