/*
 * Reproduces the processor's width law sample by sample, so tests can check its output exactly.
 * Model owns two Ramps, one for width and one for the on/off crossfade, and a one-pole low-pass
 * state per channel. prepare must run first: it sets the ramp lengths, clears the filters and
 * derives the filter coefficient. block then aims both ramps once and processes the buffers in
 * place.
 */
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

/** A plain per-sample model of the width law, written straight from its formulas and
    sharing no code with the plug-in, so the processor can be checked against it bit for bit. */
namespace WidthLawModel
{
struct Ramp
{
    float current = 0, target = 0, step = 0;
    int remaining = 0, length = 0;

    /* Compares relatively, or within FLT_MIN near zero. Infinities match only themselves and NaN
       matches nothing. */
    static bool same (float a, float b)
    {
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;
        const float d = std::fabs (a - b);
        return d <= FLT_MIN || d <= FLT_EPSILON * std::max (std::fabs (a), std::fabs (b));
    }

    void resetTo (int steps)  { length = steps; current = target; remaining = 0; }
    void jumpTo (float v)     { current = target = v; remaining = 0; }

    void aimAt (float v)
    {
        if (same (v, target)) return;
        if (length <= 0) { jumpTo (v); return; }
        target = v;
        remaining = length;
        step = (v - current) / (float) remaining;
    }

    /* The last step lands exactly on target, so rounding never leaves it off. With length 4, going
       from 0 to 1 yields 0.25, 0.5, 0.75, then exactly 1. */
    float next()
    {
        if (remaining <= 0) return target;
        --remaining;
        if (remaining > 0) current += step; else current = target;
        return current;
    }
};

struct Model
{
    Ramp width, on;
    float lowL = 0, lowR = 0, a = 0;

    static float onState (float enabledPlain) { return enabledPlain > 0.5f ? 1.0f : 0.0f; }

    /* At 48000 Hz, width ramps over 2400 samples and enabled over 960. */
    void prepare (double rate, float widthPlain, float enabledPlain)
    {
        width.resetTo ((int) std::floor (0.05 * rate));
        width.jumpTo (widthPlain);
        on.resetTo ((int) std::floor (0.02 * rate));
        on.jumpTo (onState (enabledPlain));
        lowL = lowR = 0;
        a = 1.0f - std::exp (-1130.9734f / (float) rate);
    }

    void block (float widthPlain, float enabledPlain, float* L, float* R, int n)
    {
        width.aimAt (widthPlain);
        on.aimAt (onState (enabledPlain));

        for (int i = 0; i < n; ++i)
        {
            const float w = width.next();
            const float e = on.next();
            /* Fully off samples stay dry and leave the low-pass state untouched. So do fully on
               samples at near-zero width. */
            if (e < 0.0001f) continue;
            const float l = L[i], r = R[i];
            if (std::fabs (w) < 0.001f && e > 0.9999f) continue;

            float outL, outR;
            if (w < 0)
            {
                /* At w = -1 the side gain is 0.4, the mid gain 1.08, and b moves 0.4 of each low
                   band toward their mono average. */
                const float gs = w * 0.6f + 1.0f;
                const float gm = std::fabs (w) * 0.08f + 1.0f;
                const float b = std::fabs (w) * 0.4f;
                if (b > 0.001f)
                {
                    lowL = lowL + a * (l - lowL);
                    lowR = lowR + a * (r - lowR);
                    const float ll = lowL, lr = lowR;
                    /* A non-finite state is reset for later samples, while this sample still uses
                       it. */
                    if (! std::isfinite (lowL)) lowL = 0;
                    if (! std::isfinite (lowR)) lowR = 0;
                    const float hl = l - ll, hr = r - lr;
                    const float lowMid = (ll + lr) * 0.5f;
                    const float m = ((hl + hr) * 0.5f) * gm;
                    const float s = ((hl - hr) * 0.5f) * gs;
                    outL = ((1.0f - b) * ll + lowMid * b) + (m + s);
                    outR = ((1.0f - b) * lr + lowMid * b) + (m - s);
                }
                else
                {
                    const float m = ((l + r) * 0.5f) * gm, s = ((l - r) * 0.5f) * gs;
                    outL = m + s;
                    outR = m - s;
                }
            }
            else
            {
                /* At w = 1 this gives 0.55 + 1.4 = 1.95. */
                const float gs = (w * w) * 0.55f + (w * 0.4f + 1.0f);
                const float m = ((l + r) * 0.5f) * 1.0f, s = ((l - r) * 0.5f) * gs;
                outL = m + s;
                outR = m - s;
            }

            /* The enabled ramp crossfades from dry to processed. */
            L[i] = (outL - l) * e + l;
            R[i] = (outR - r) * e + r;
        }
    }
};
}
