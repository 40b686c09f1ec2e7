/*
 * Builds the sidebar's bottom block: a padded frame on the surface colour above a separator and,
 * when a logo file is found and prepared, a clickable label inside that frame. The constructor
 * finds the file with find_logo_file, prepares it with load_logo_picture, prints each diagnostic
 * line, and only then creates LogoLabel; with no file, or when both ways fail, the frame stays
 * empty and logo_label stays null. LogoLabel swaps its own Window palette colour on enter and
 * leave, and a left press hands organisation_url to QDesktopServices.
 */
#include "ui/common/logo_block.h"

#include "ui/common/app_context.h"
#include "ui/common/logo_image.h"
#include "ui/common/shell_widgets.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace clavora {

LogoLabel::LogoLabel(QWidget* parent, const QColor& rest, const QColor& hover, bool hover_look)
    : QLabel(parent), _rest(rest), _hover(hover), _hover_look(hover_look)
{
    // Without auto-fill the Window colour set by _paint_background would not be drawn behind the
    // pixmap, so neither colour would show.
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // The rest colour is set even when hover_look is false; that flag only gates the changes on
    // enter and leave.
    _paint_background(_rest);
}

void LogoLabel::_paint_background(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void LogoLabel::enterEvent(QEnterEvent* event)
{
    if (_hover_look)
        _paint_background(_hover);
    QLabel::enterEvent(event);
}

void LogoLabel::leaveEvent(QEvent* event)
{
    if (_hover_look)
        _paint_background(_rest);
    QLabel::leaveEvent(event);
}

void LogoLabel::mousePressEvent(QMouseEvent* event)
{
    // Only the left button opens the address, but every press is still passed on to QLabel.
    if (event->button() == Qt::LeftButton)
        _open_velmor();
    QLabel::mousePressEvent(event);
}

void LogoLabel::_open_velmor()
{
    QDesktopServices::openUrl(organisation_url());
}

QUrl organisation_url()
{
    return QUrl(QStringLiteral(CLAVORA_ORG_URL));
}

QStringList logo_search_folders()
{
    const QString exe_dir = QCoreApplication::applicationDirPath();
    // cleanPath resolves the ".." so the share folder is given as a plain path.
    return {
        QDir::cleanPath(exe_dir + QStringLiteral("/../share/clavora")),
        exe_dir,
        QStringLiteral(CLAVORA_SOURCE_DIR),
        QDir::currentPath(),
    };
}

LogoBlock::LogoBlock(QWidget* parent, AppContext* app, const QStringList& folders) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The block stacks upwards from the sidebar's bottom part: the logo sits above its separator.
    frame = new QFrame(this);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, app->color(QStringLiteral("surface")));
    frame->setPalette(pal);
    auto* frame_box = new QVBoxLayout(frame);
    frame_box->setContentsMargins(0, 0, 0, 0);
    frame_box->setSpacing(0);

    auto* padding = new QVBoxLayout;
    padding->setContentsMargins(8, 0, 8, 4);
    padding->addWidget(frame);
    column->addLayout(padding);
    column->addWidget(make_separator(this, app->color(QStringLiteral("surface2")), 10, 4));

    // No logo file means no label and no diagnostic: the block keeps only the empty frame and the
    // separator.
    const std::optional<QString> path = find_logo_file(folders);
    if (!path)
        return;
    const LogoPicture picture = load_logo_picture(*path, app->color(QStringLiteral("surface")));
    // Printed before the None check, so a file that fails both ways still leaves both lines on
    // standard output; the flush keeps them from waiting in a buffer.
    for (const QString& line : picture.diagnostics)
        std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
    if (picture.way == LogoPicture::Way::None)
        return;

    // The hover look follows picture.hover(), true only for the Lanczos result.
    logo_label = new LogoLabel(frame, app->color(QStringLiteral("surface")),
                               app->color(QStringLiteral("surface2")), picture.hover());
    logo_label->setPixmap(QPixmap::fromImage(picture.image));
    frame_box->addSpacing(4);
    frame_box->addWidget(logo_label);
}

} // namespace clavora
