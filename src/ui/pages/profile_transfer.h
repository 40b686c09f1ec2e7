#pragma once

#include "core/store/database.h"

class QWidget;

namespace clavora {

class AppContext;

// The profiles page's "Exporter la progression" and "Importer une progression": the questions,
// the file choosers and the messages around the work done in core/exchange.

// Asks whether to export `selected` alone or every profile (when there are several), then where,
// and writes the file. True when a file was written.
bool export_progress(AppContext* app, QWidget* parent, const UserRow& selected, int profile_count);

// Asks for a file, reads it, asks what to do with each profile whose name exists here, and
// imports everything in one go. True when the database changed.
bool import_progress(AppContext* app, QWidget* parent);

} // namespace clavora
