#pragma once

#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QUrl>

namespace clavora {

class AppContext;

// The logo label: opens the organisation's web site on click and, when asked to, shows the
// hover background.
class LogoLabel : public QLabel {
    Q_OBJECT
public:
    LogoLabel(QWidget* parent, const QColor& rest, const QColor& hover, bool hover_look);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _paint_background(const QColor& color);
    void _open_velmor();

    QColor _rest;
    QColor _hover;
    bool _hover_look;
};

// The organisation's web address, a build setting (CLAVORA_ORG_URL).
QUrl organisation_url();

// The folders searched for the logo file, in order: the installed data folder
// (<executable folder>/../share/clavora), the executable's folder, the source tree's top
// folder, the working folder.
QStringList logo_search_folders();

// The bottom-of-sidebar block: a separator and a frame that holds the logo when a logo file
// is found in `folders`. Failures to show it are printed, never shown to the learner.
class LogoBlock : public QWidget {
    Q_OBJECT
public:
    LogoBlock(QWidget* parent, AppContext* app, const QStringList& folders = logo_search_folders());

    QFrame* frame = nullptr;
    LogoLabel* logo_label = nullptr;  // none when no logo is shown
};

} // namespace clavora
