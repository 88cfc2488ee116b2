#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/** A linear ramp towards a target value, stepping once per sample.

    Behaves like the framework's linear smoothed value, with one deliberate difference:
    a new target counts as "the same" when it is approximately equal to the present one
    (within the smallest normal float, or within float epsilon relative to the larger
    magnitude), so that a host resending a value a rounding step away never restarts a ramp.
*/
class LinearRamp final
{
public:
    /** Sets the ramp length in steps and stops any ramp in progress at its target. */
    void reset (int numSteps) noexcept
    {
        stepsPerRamp = numSteps;
        setCurrentAndTargetValue (target);
    }

    /** Jumps to v with no ramp. */
    void setCurrentAndTargetValue (float v) noexcept
    {
        current = target = v;
        remainingSteps = 0;
    }

    /** Starts a full-length ramp from wherever the value is now, unless v is already the target. */
    void setTargetValue (float v) noexcept
    {
        if (approximatelyEqual (v, target))
            return;

        if (stepsPerRamp <= 0)
        {
            setCurrentAndTargetValue (v);
            return;
        }

        target = v;
        remainingSteps = stepsPerRamp;
        stepSize = (target - current) / (float) remainingSteps;
    }

    /** Advances one step; the last step of a ramp lands exactly on the target. */
    float getNextValue() noexcept
    {
        if (remainingSteps <= 0)
            return target;

        --remainingSteps;

        if (remainingSteps > 0)
            current += stepSize;
        else
            current = target;

        return current;
    }

    /** Advances n steps at once, giving the same state as n calls of getNextValue(). */
    void skip (int n) noexcept
    {
        for (; n > 0 && remainingSteps > 0; --n)
            getNextValue();
    }

    /** Moves a running ramp on by `steps` steps, fewer than remain, to `valueAfter`: for a caller
        that has worked out those steps several at a time, exactly as getNextValue() would. */
    void jumpAhead (int steps, float valueAfter) noexcept
    {
        remainingSteps -= steps;
        current = valueAfter;
    }

    bool isSmoothing() const noexcept       { return remainingSteps > 0; }
    float getCurrentValue() const noexcept  { return current; }
    float getTargetValue() const noexcept   { return target; }
    float getStepSize() const noexcept      { return stepSize; }
    int getRemainingSteps() const noexcept  { return remainingSteps; }
    int getStepsPerRamp() const noexcept    { return stepsPerRamp; }

    static bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    float current = 0.0f;
    float target = 0.0f;
    int remainingSteps = 0;
    float stepSize = 0.0f;
    int stepsPerRamp = 0;
};
