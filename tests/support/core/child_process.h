#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace clavora::test {

// Runs `work` in a forked copy of this test as the unprivileged user "nobody" and hands back the
// text it returned: how a test run by root sees what a learner without rights sees. No value
// where that cannot be done (no fork, not root, the right cannot be dropped). `folder` is opened
// to others for passing through (not reading) while the child runs.
std::optional<QString> as_unprivileged_user(const QString& folder, const std::function<QString()>& work);

} // namespace clavora::test
