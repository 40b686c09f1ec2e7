#include "ui/common/lanczos_scaler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace clavora {

namespace {

constexpr double LOBES = 3.0;

// A pixel's four channels, filtered together.
#if defined(__GNUC__) || defined(__clang__)
using Px = float __attribute__((vector_size(16)));
#else
struct Px {
    float v[4] = {};
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
    Px& operator+=(const Px& o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] += o.v[i];
        return *this;
    }
    friend Px operator*(float w, const Px& p)
    {
        Px out;
        for (int i = 0; i < 4; ++i)
            out.v[i] = w * p.v[i];
        return out;
    }
};
#endif

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= LOBES)
        return 0.0;
    const double px = std::numbers::pi * x;
    return LOBES * std::sin(px) * std::sin(px / LOBES) / (px * px);
}

// The weights of one axis: output pixel i takes `taps` source pixels from `first[i]` on, which may
// lie outside the source (the caller pads or clamps).
struct AxisFilter {
    int taps = 1;
    int reach = 0;  // how far outside the source a tap may fall, either side
    std::vector<int> first;
    std::vector<float> weights;  // `taps` per output pixel
};

AxisFilter axis_filter(int source, int target)
{
    AxisFilter f;
    f.first.resize(std::size_t(target));
    if (source == target) {
        for (int i = 0; i < target; ++i)
            f.first[std::size_t(i)] = i;
        f.weights.assign(std::size_t(target), 1.f);
        return f;
    }
    const double scale = double(source) / target;
    // Shrinking stretches the kernel over the source so that every source pixel counts;
    // enlarging interpolates with the kernel as it is.
    const double stretch = std::max(scale, 1.0);
    const double support = LOBES * stretch;
    f.taps = int(std::ceil(2 * support)) + 1;
    f.reach = int(std::ceil(support)) + 2;
    f.weights.assign(std::size_t(target) * std::size_t(f.taps), 0.f);
    std::vector<double> w(std::size_t(f.taps));
    for (int i = 0; i < target; ++i) {
        // Pixel j covers [j, j + 1) of the source, so its centre is j + 0.5.
        const double centre = (i + 0.5) * scale;
        const int first = int(std::floor(centre - support - 0.5)) + 1;
        double sum = 0;
        for (int k = 0; k < f.taps; ++k) {
            w[std::size_t(k)] = lanczos3((first + k + 0.5 - centre) / stretch);
            sum += w[std::size_t(k)];
        }
        f.first[std::size_t(i)] = first;
        for (int k = 0; k < f.taps; ++k)
            f.weights[std::size_t(i) * std::size_t(f.taps) + std::size_t(k)] = float(w[std::size_t(k)] / sum);
    }
    // The window is one pixel wider than the kernel so that any position fits, and most
    // positions leave a weight of zero at one of its ends: the narrowest window that holds every
    // position's non-zero weights saves a tap on every pixel.
    int span = 1;
    std::vector<int> lead(std::size_t(target), 0);
    for (int i = 0; i < target; ++i) {
        const float* wi = f.weights.data() + std::size_t(i) * std::size_t(f.taps);
        int k0 = 0, k1 = f.taps - 1;
        while (k0 < k1 && wi[k0] == 0.f)
            ++k0;
        while (k1 > k0 && wi[k1] == 0.f)
            --k1;
        lead[std::size_t(i)] = k0;
        span = std::max(span, k1 - k0 + 1);
    }
    std::vector<float> narrow(std::size_t(target) * std::size_t(span));
    for (int i = 0; i < target; ++i) {
        const int start = std::min(lead[std::size_t(i)], f.taps - span);
        const float* wi = f.weights.data() + std::size_t(i) * std::size_t(f.taps);
        std::copy(wi + start, wi + start + span, narrow.begin() + std::ptrdiff_t(i) * span);
        f.first[std::size_t(i)] += start;
    }
    f.taps = span;
    f.weights = std::move(narrow);
    return f;
}

int to_byte(float v)
{
    return int(std::clamp(v, 0.f, 255.f) + 0.5f);
}

Px to_px(QRgb p)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(p));
    return Px(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
#else
    return Px{float(qBlue(p)), float(qGreen(p)), float(qRed(p)), float(qAlpha(p))};
#endif
}

// Rounded to bytes, each colour no brighter than its alpha: Lanczos overshoots near sharp edges,
// and a colour above its alpha is no valid premultiplied pixel.
void store_row(const Px* sum, QRgb* out, int count)
{
    int x = 0;
#if defined(__SSE2__)
    const auto to_ints = [](Px p) {
        const __m128 v = __m128(p);
        return _mm_cvtps_epi32(_mm_min_ps(v, _mm_shuffle_ps(v, v, 0xff)));
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i low = _mm_packs_epi32(to_ints(sum[x]), to_ints(sum[x + 1]));
        const __m128i high = _mm_packs_epi32(to_ints(sum[x + 2]), to_ints(sum[x + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x) {
        const Px& p = sum[x];
        const int a = to_byte(p[3]);
        out[x] = qRgba(std::min(to_byte(p[2]), a), std::min(to_byte(p[1]), a), std::min(to_byte(p[0]), a), a);
    }
}

// One source row as premultiplied pixels, with `pad` copies of the edge pixels on either side.
void load_row(const QImage& source, int y, int pad, std::vector<Px>& row)
{
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const int w = source.width();
    const QImage::Format format = source.format();
    Px* out = row.data() + pad;
    for (int x = 0; x < w; ++x) {
        QRgb p = line[x];
        if (format == QImage::Format_RGB32)
            p |= 0xff000000u;
        else if (format == QImage::Format_ARGB32)
            p = qPremultiply(p);
        // Channels are taken and put back by value, so the byte order does not matter.
        out[x] = to_px(p);
    }
    std::fill(row.begin(), row.begin() + pad, out[0]);
    std::fill(out + w, out + w + pad, out[w - 1]);
}

void filter_across(const std::vector<Px>& padded, int pad, const AxisFilter& f, Px* out)
{
    const int taps = f.taps;
    const float* weights = f.weights.data();
    const std::size_t width = f.first.size();
    for (std::size_t x = 0; x < width; ++x) {
        const float* w = weights + x * std::size_t(taps);
        const Px* s = padded.data() + f.first[x] + pad;
        Px sum{};
        for (int k = 0; k < taps; ++k)
            sum += w[k] * s[k];
        out[x] = sum;
    }
}

// Output rows [y0, y1): each source row they need is filtered across once, into a ring as deep
// as the filter down.
void scale_rows(const QImage& source, const AxisFilter& across, const AxisFilter& down, uchar* bits,
                qsizetype bytes_per_line, int y0, int y1, const std::atomic<bool>* cancel)
{
    const int dw = int(across.first.size());
    const std::size_t row_px = std::size_t(dw);
    const int depth = down.taps;
    std::vector<Px> ring(row_px * std::size_t(depth));
    std::vector<Px> padded(std::size_t(source.width() + 2 * across.reach));
    std::vector<Px> sum(row_px);
    const int last_row = source.height() - 1;
    int next = std::clamp(down.first[std::size_t(y0)], 0, last_row);
    for (int y = y0; y < y1; ++y) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return;
        const int first = down.first[std::size_t(y)];
        const int needed = std::clamp(first + depth - 1, 0, last_row);
        for (; next <= needed; ++next) {
            load_row(source, next, across.reach, padded);
            filter_across(padded, across.reach, across, ring.data() + row_px * std::size_t(next % depth));
        }
        std::fill(sum.begin(), sum.end(), Px{});
        const float* weights = down.weights.data() + std::size_t(y) * std::size_t(depth);
        for (int k = 0; k < depth; ++k) {
            const float w = weights[k];
            if (w == 0.f)
                continue;
            const Px* row = ring.data() + row_px * std::size_t(std::clamp(first + k, 0, last_row) % depth);
            Px* s = sum.data();
            for (std::size_t i = 0; i < row_px; ++i)
                s[i] += w * row[i];
        }
        store_row(sum.data(), reinterpret_cast<QRgb*>(bits + bytes_per_line * y), dw);
    }
}

} // namespace

bool lanczos_scale(const QImage& source, QImage& target, int threads, const std::atomic<bool>* cancel)
{
    if (source.isNull() || target.isNull() || target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QImage::Format format = source.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                        || format == QImage::Format_ARGB32_Premultiplied;
    const QImage src = direct ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return false;
    const QSize size = target.size();
    const AxisFilter across = axis_filter(src.width(), size.width());
    const AxisFilter down = axis_filter(src.height(), size.height());
    uchar* bits = target.bits();
    const qsizetype bpl = target.bytesPerLine();
    const int parts = std::clamp(threads, 1, std::max(1, size.height() / 64));
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p) {
        const int y0 = size.height() * p / parts, y1 = size.height() * (p + 1) / parts;
        helpers.emplace_back([&, y0, y1] { scale_rows(src, across, down, bits, bpl, y0, y1, cancel); });
    }
    scale_rows(src, across, down, bits, bpl, 0, size.height() / parts, cancel);
    for (std::thread& t : helpers)
        t.join();
    return !(cancel && cancel->load());
}

QImage lanczos_scaled(const QImage& source, QSize size, int threads, const std::atomic<bool>* cancel)
{
    if (source.isNull() || size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || !lanczos_scale(source, out, threads, cancel))
        return {};
    return out;
}

} // namespace clavora
