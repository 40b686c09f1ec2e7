#include "core/cascade/catch_effects.h"

namespace clavora {

void draw_catch_effect(DisplayList& canvas, const CatchEffectFrame& frame, EffectState& state,
                       Random& random)
{
    // Placeholder until the thirteen effects arrive: a caught word shows nothing for its frames.
    (void)canvas;
    (void)frame;
    (void)state;
    (void)random;
}

} // namespace clavora
