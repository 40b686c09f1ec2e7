#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/keystats/key_store.h"
#include "ui/pages/key_heatmap.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace clavora {

class AppContext;

// The report's page about keys: the heatmaps of the learner's layout and the weakest keys and
// sequences, over every layout.
struct KeyReportPage {
    QImage errors;  // the keyboard coloured by error rate
    QImage times;   // and by median time
    QList<KeyStore::Figures> weak_keys;
    QList<KeyStore::Figures> weak_sequences;
};

// The keyboard `board` painted with each key in its heat colour, its label, and under it the
// legend's two ends; `scale` pixels per half-key unit.
QImage key_heatmap_picture(const AppContext* app, const DrawnKeyboard& board,
                           const QHash<QString, KeyStore::Figures>& by_unit, HeatMode mode, double scale = 24);

// The page of the current profile, on the layout of the settings; none without key figures.
std::optional<KeyReportPage> read_key_report_page(const AppContext* app);

} // namespace clavora
