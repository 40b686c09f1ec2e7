#pragma once

#include "core/typing/key_guidance.h"

#include <memory>

namespace clavora {

class Keymap;
class ComposeTable;
struct DrawnKeyboard;

// How each character is typed on a desktop keymap, naming the keys by their labels on `board`
// (drawn from the same keymap): single presses from the keymap, dead-key sequences from the
// compose table. Only drawn keys are used, so the guidance never names a key the learner does
// not see.
std::shared_ptr<KeyGuidance> guidance_from_keymap(const Keymap& keymap, const DrawnKeyboard& board,
                                                  const ComposeTable& compose);

} // namespace clavora
