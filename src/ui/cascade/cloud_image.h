#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace clavora {

// The cloud picture looked for beside the program.
inline constexpr const char* CLOUD_FILE_NAME = "nuage.png";
// A picture larger than this on either side is passed over: every new cloud size is scaled
// from it while a game runs.
inline constexpr int CLOUD_FILE_MAX_SIDE = 2048;

// Folders searched for the cloud picture, in order: the installed data folder, the executable's
// folder, the program's source folder, the folder of the command that started it, the working
// directory.
QStringList cloud_search_folders();

// The first cloud picture of the folders that loads, as ARGB32; a null image when none does.
struct CloudSource {
    QImage image;
    QString path;
    QStringList diagnostics;  // one "[cloud] " line per file passed over, not yet printed
};
CloudSource load_cloud_source(const QStringList& folders);

// The cloud drawn from six ellipses with a 3-pixel rim, then softened; null on failure.
QImage generate_cloud(int width = 320, int height = 160);

} // namespace clavora
