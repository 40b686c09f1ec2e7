#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace clavora {

// The organisation logo file looked for beside the program.
inline constexpr const char* LOGO_FILE_NAME = "velmor_logo.png";
// Width the sidebar shows the logo at.
inline constexpr int LOGO_WIDTH = 140;

// An image step of the logo that failed; the text goes into the diagnostic line.
class LogoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Size of the logo scaled to `width`, height in proportion (rounded down, at least 1).
QSize logo_size(QSize source, int width = LOGO_WIDTH);

// Lanczos-3 resampling to exactly `size` (see lanczos_scaler.h). Result is premultiplied ARGB.
// Throws LogoError when it cannot be done (empty image or size, no memory for the result).
QImage scale_lanczos(const QImage& source, QSize size);

// The image laid over an opaque background of colour `background`, its alpha as the mask.
QImage composite_over(const QImage& image, const QColor& background);

// Keeps every n-th pixel in both directions, n = width div `width` (only for images at least
// twice `width` wide); narrower images come back unchanged.
QImage keep_every_nth_pixel(const QImage& image, int width = LOGO_WIDTH);

// The first existing logo file among the folders, in order; none when no folder holds one.
std::optional<QString> find_logo_file(const QStringList& folders);

// The logo as the sidebar shows it, and which way produced it.
struct LogoPicture {
    enum class Way { None, Lanczos, EveryNth };
    Way way = Way::None;
    QImage image;
    QStringList diagnostics;  // one bracketed line per way that failed, not yet printed
    bool hover() const { return way == Way::Lanczos; }
};

// Loads and prepares the logo file: Lanczos scaling composited on `background` first, the
// every-n-th-pixel reduction when that fails.
LogoPicture load_logo_picture(const QString& path, const QColor& background);

} // namespace clavora
