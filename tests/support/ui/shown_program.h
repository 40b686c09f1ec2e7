#pragma once

#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "ui/window/clavora_app.h"

#include <QSize>

#include <memory>

namespace clavora::test {

// The whole program on a fresh home folder (with `settings` as its config.json when given), shown
// as the active window at `size`, its start-up question about profiles answered by the fake
// prompts: where keyboard tests begin.
struct ShownProgram {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    std::unique_ptr<ClavoraApp> app;

    explicit ShownProgram(QSize size, const QByteArray& settings = {});
};

} // namespace clavora::test
