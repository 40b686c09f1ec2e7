#pragma once

#include <QImage>
#include <QSize>

#include <atomic>

namespace clavora {

// Lanczos-3 resampling of `source` to exactly `size`, premultiplied ARGB out, edges padded with
// their own pixels. Separable: each source row is filtered across once into a small ring of
// rows, which are then filtered down; nothing of full size is kept besides the result, and the
// source may be RGB32, ARGB32 or premultiplied as it comes from the reader (other formats are
// converted first). The result's rows are shared among `threads` threads. A null image when
// the source is empty, the size is not positive, the result cannot be allocated, or `cancel`
// turned true on the way.
QImage lanczos_scaled(const QImage& source, QSize size, int threads = 1, const std::atomic<bool>* cancel = nullptr);

// The same into `target`, premultiplied ARGB of the size wanted, already allocated (a caller
// that scales many frames of one size uses its buffers again). False when `source` is empty or
// `cancel` turned true; `target` then holds part of the picture.
bool lanczos_scale(const QImage& source, QImage& target, int threads = 1, const std::atomic<bool>* cancel = nullptr);

} // namespace clavora
