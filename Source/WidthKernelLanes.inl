// The width law over several frames at once. WidthKernel.cpp includes this file once per
// instruction set (SSE2 and AVX2 on x86-64, Advanced SIMD on arm64), each time inside a
// namespace that first defines the lane type `Lanes` for one instruction set
// (with +, -, * (for exact products), times, <, >, notLess, &, |, choose, anyOf, countOf, absOf, splat, load and store), so every function here is
// compiled once per instruction set. Frames left over after the last full vector go through
// the same templates with plain floats, one at a time.
//
// Every expression matches the per-sample reference operation for operation and in the same
// order; lanes only run several frames side by side. Products that can round are written
// times (a, b), as in the reference, and give x86-64's result under flushing (FlushToZero.h).

template <typename F> F splatAs (float v) noexcept;
template <> inline float splatAs<float> (float v) noexcept  { return v; }
template <> inline Lanes splatAs<Lanes> (float v) noexcept  { return splat (v); }

template <typename F> F loadAs (const float* p) noexcept;
template <> inline float loadAs<float> (const float* p) noexcept  { return *p; }
template <> inline Lanes loadAs<Lanes> (const float* p) noexcept  { return load (p); }

inline void storeTo (float* p, float v) noexcept  { *p = v; }
inline void storeTo (float* p, Lanes v) noexcept  { store (p, v); }

inline bool anyOf (bool m) noexcept  { return m; }
inline int countOf (bool m) noexcept  { return m ? 1 : 0; }
inline bool notLess (float a, float b) noexcept  { return ! (a < b); }
inline float choose (bool m, float a, float b) noexcept  { return m ? a : b; }
inline float absOf (float v) noexcept  { return std::abs (v); }
inline float times (float a, float b) noexcept  { return FlushToZero::times (a, b); }

/** Runs body (index, tag) over full vectors first, then frame by frame for the rest. */
template <typename Body>
inline void forEachFrame (int n, Body&& body) noexcept
{
    int i = 0;

    for (; i + Lanes::width <= n; i += Lanes::width)
        body (i, Lanes {});

    for (; i < n; ++i)
        body (i, 0.0f);
}

/** Steady plain path (widening or narrowing without the bass split): gains and e are constants.
    With a unit mid gain the product is left out, as the reference leaves it out. */
template <bool unitMid>
void steadyPlain (float* left, float* right, int n, float midGain, float sideGain, float e) noexcept
{
    forEachFrame (n, [&] (int i, auto tag)
    {
        using F = decltype (tag);
        const auto gm = splatAs<F> (midGain);
        const auto gs = splatAs<F> (sideGain);
        const auto ev = splatAs<F> (e);
        const auto half = splatAs<F> (midSideScale);

        const auto l = loadAs<F> (left + i);
        const auto r = loadAs<F> (right + i);
        const auto mid = (l + r) * half;
        const auto side = (l - r) * half;
        F m;
        if constexpr (unitMid) m = mid; else m = times (mid, gm);
        const auto s = times (side, gs);

        storeTo (left + i, times ((m + s) - l, ev) + l);
        storeTo (right + i, times ((m - s) - r, ev) + r);
    });
}

/** Steady split path, after the filters have run: lowL and lowR hold each frame's low band. */
void steadySplit (float* left, float* right, const float* lowL, const float* lowR, int n,
                  float midGain, float sideGain, float bass, float e) noexcept
{
    const auto keep = 1.0f - bass;

    forEachFrame (n, [&] (int i, auto tag)
    {
        using F = decltype (tag);
        const auto gm = splatAs<F> (midGain);
        const auto gs = splatAs<F> (sideGain);
        const auto b = splatAs<F> (bass);
        const auto k = splatAs<F> (keep);
        const auto ev = splatAs<F> (e);
        const auto half = splatAs<F> (midSideScale);

        const auto l = loadAs<F> (left + i);
        const auto r = loadAs<F> (right + i);
        const auto lowLeft = loadAs<F> (lowL + i);
        const auto lowRight = loadAs<F> (lowR + i);

        const auto highLeft = l - lowLeft;
        const auto highRight = r - lowRight;
        const auto lowMid = (lowLeft + lowRight) * half;
        const auto m = times ((highLeft + highRight) * half, gm);
        const auto s = times ((highLeft - highRight) * half, gs);
        const auto newLeft = (times (k, lowLeft) + times (lowMid, b)) + (m + s);
        const auto newRight = (times (k, lowRight) + times (lowMid, b)) + (m - s);

        storeTo (left + i, times (newLeft - l, ev) + l);
        storeTo (right + i, times (newRight - r, ev) + r);
    });
}

/** Frames with their own w and e (a ramp is running): every branch of the law is taken per lane.
    lowL and lowR hold the low band of the frames that take the split path; withSplit says
    whether any frame does. */
void rampChunk (float* left, float* right, const float* widths, const float* ons,
                const float* lowL, const float* lowR, int n, bool withSplit) noexcept
{
    forEachFrame (n, [&] (int i, auto tag)
    {
        using F = decltype (tag);
        const auto zero = splatAs<F> (0.0f);
        const auto one = splatAs<F> (1.0f);
        const auto half = splatAs<F> (midSideScale);

        const auto w = loadAs<F> (widths + i);
        const auto e = loadAs<F> (ons + i);
        const auto l = loadAs<F> (left + i);
        const auto r = loadAs<F> (right + i);

        const auto aw = absOf (w);
        const auto untouched = (e < splatAs<F> (dryThreshold))
                             | ((aw < splatAs<F> (neutralWidth)) & (e > splatAs<F> (fullyOn)));
        const auto narrowing = w < zero;

        const auto narrowSide = times (w, splatAs<F> (narrowSideFactor)) + one;
        const auto narrowMid = times (aw, splatAs<F> (narrowMidFactor)) + one;
        const auto bass = times (aw, splatAs<F> (bassMonoFactor));
        const auto wideSide = times (times (w, w), splatAs<F> (widenSquareFactor)) + (times (w, splatAs<F> (widenLinearFactor)) + one);

        const auto mid = (l + r) * half;
        const auto side = (l - r) * half;
        const auto m = choose (narrowing, times (mid, narrowMid), mid);   // widening leaves the mid alone
        const auto s = times (side, choose (narrowing, narrowSide, wideSide));
        auto newLeft = m + s;
        auto newRight = m - s;

        if (withSplit)
        {
            const auto split = narrowing & (bass > splatAs<F> (bassThreshold));

            if (anyOf (split))
            {
                const auto lowLeft = loadAs<F> (lowL + i);
                const auto lowRight = loadAs<F> (lowR + i);
                const auto highLeft = l - lowLeft;
                const auto highRight = r - lowRight;
                const auto lowMid = (lowLeft + lowRight) * half;
                const auto hm = times ((highLeft + highRight) * half, narrowMid);
                const auto hs = times ((highLeft - highRight) * half, narrowSide);
                const auto keep = one - bass;
                newLeft = choose (split, (times (keep, lowLeft) + times (lowMid, bass)) + (hm + hs), newLeft);
                newRight = choose (split, (times (keep, lowRight) + times (lowMid, bass)) + (hm - hs), newRight);
            }
        }

        storeTo (left + i, choose (untouched, l, times (newLeft - l, e) + l));
        storeTo (right + i, choose (untouched, r, times (newRight - r, e) + r));
    });
}

/** How many of the frames take the split path (and so need the filters run first). */
int countSplitFrames (const float* widths, const float* ons, int n) noexcept
{
    auto count = 0;

    forEachFrame (n, [&] (int i, auto tag)
    {
        using F = decltype (tag);
        const auto w = loadAs<F> (widths + i);
        const auto e = loadAs<F> (ons + i);
        const auto split = notLess (e, splatAs<F> (dryThreshold)) & (w < splatAs<F> (0.0f))
                         & (absOf (w) * splatAs<F> (bassMonoFactor) > splatAs<F> (bassThreshold));
        count += countOf (split);
    });

    return count;
}
