#include "VectorscopePanel.h"

#include "PlotStyle.h"

#include <cmath>

namespace QuellmarRender
{
namespace
{
    /** The share of frames the frame must hold: the odd click does not shrink the picture. */
    constexpr double framedShare = 0.999;

    constexpr double shadedDecades = 3.0, shadingSteps = 10.0;

    /** Counts gathered into one cell per pixel of the picture's square. */
    struct Cells
    {
        int size = 0;
        std::vector<double> counts;
        double largest = 0.0;
        double cellsPerGridCell = 1.0;
    };

    /** The cells a stretch of one axis overlaps, each with the part of the stretch it holds. */
    using Overlaps = std::vector<std::pair<int, double>>;

    Overlaps overlapsOf (double start, double end, int numCells)
    {
        Overlaps overlaps;
        const auto length = end - start;

        for (auto cell = (int) std::floor (start); cell < end && cell < numCells; ++cell)
        {
            const auto part = std::min (end, (double) cell + 1.0) - std::max (start, (double) cell);

            if (cell >= 0 && part > 0.0)
                overlaps.emplace_back (cell, part / length);
        }

        return overlaps;
    }

    /** Each grid cell's count spread over the picture's cells by how much of it each covers, so
        that grids of different reach meet the picture's cells without stripes. */
    Cells gatherCells (const VectorscopeDensity& density, double reach, int numCells)
    {
        Cells cells;
        cells.size = std::max (3, numCells);
        cells.cellsPerGridCell = (double) cells.size / (reach / density.getReach() * VectorscopeDensity::gridSize);
        cells.counts.assign ((size_t) (cells.size * cells.size), 0.0);

        // Where each grid column (and row: the same positions) falls, in picture cells.
        const auto toCell = (double) cells.size / (2.0 * reach);
        const auto halfCell = density.getReach() / VectorscopeDensity::gridSize;
        std::vector<Overlaps> spans (VectorscopeDensity::gridSize);

        for (int i = 0; i < VectorscopeDensity::gridSize; ++i)
            spans[(size_t) i] = overlapsOf ((density.centreOf (i) - halfCell + reach) * toCell,
                                            (density.centreOf (i) + halfCell + reach) * toCell, cells.size);

        for (int row = 0; row < VectorscopeDensity::gridSize; ++row)
        {
            for (int column = 0; column < VectorscopeDensity::gridSize; ++column)
            {
                const auto count = (double) density.getCount (column, row);

                if (count == 0.0)
                    continue;

                // Picture rows run downwards; mid runs up.
                for (const auto& [cellRow, rowPart] : spans[(size_t) row])
                    for (const auto& [cellColumn, columnPart] : spans[(size_t) column])
                        cells.counts[(size_t) ((cells.size - 1 - cellRow) * cells.size + cellColumn)] += count * rowPart * columnPart;
            }
        }

        return cells;
    }

    /** A blur over the cells, [1 2 1] / 4 each way, as often as the grid's cells are wide in
        pixels: the density is an estimate, and its grain is noise (which would also make the
        picture heavy to store); the grid's own cells must not show as blocks either. Cells that
        held nothing stay empty, so that the cloud keeps its edge and a line on an axis stays on it. */
    void smooth (Cells& cells)
    {
        const auto n = cells.size;
        std::vector<double> pass ((size_t) (n * n));
        const auto sigma = 0.5 + 0.7 * cells.cellsPerGridCell;
        const auto passes = juce::jlimit (1, 40, juce::roundToInt (2.0 * sigma * sigma));

        const auto blur = [n] (const std::vector<double>& from, std::vector<double>& to, int step, int across)
        {
            for (int line = 0; line < n; ++line)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto at = [&] (int k) { return from[(size_t) (line * across + juce::jlimit (0, n - 1, k) * step)]; };
                    to[(size_t) (line * across + i * step)] = at (i) == 0.0 ? 0.0 : (at (i - 1) + 2.0 * at (i) + at (i + 1)) / 4.0;
                }
            }
        };

        for (int i = 0; i < passes; ++i)
        {
            blur (cells.counts, pass, 1, n);
            blur (pass, cells.counts, n, 1);
        }

        for (auto count : cells.counts)
            cells.largest = std::max (cells.largest, count);
    }

    /** The trace as an image, one pixel a cell: the colour at an opacity that rises with the
        logarithm of the density over shadedDecades, so that a ten-minute file shows its rare
        excursions as well as its core. */
    juce::Image shade (const Cells& cells, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, cells.size, cells.size, true);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < cells.size; ++y)
        {
            for (int x = 0; x < cells.size; ++x)
            {
                const auto count = cells.counts[(size_t) (y * cells.size + x)];

                // The faintest visited cell stays well clear of the grid lines. Steps of a
                // shadingSteps-th keep large areas of one colour, which the PNG stores small.
                if (count > 0.0)
                {
                    const auto level = juce::jlimit (0.0, 1.0, 1.0 + std::log10 (count / cells.largest) / shadedDecades);
                    const auto stepped = std::round (level * shadingSteps) / shadingSteps;
                    pixels.setPixelColour (x, y, colour.withAlpha ((float) (0.5 + 0.5 * stepped)));
                }
            }
        }

        return image;
    }

    void drawGrid (juce::Graphics& g, juce::Rectangle<float> square)
    {
        const auto centre = square.getCentre();

        g.setColour (PlotStyle::plotBackground);
        g.fillRect (square);

        g.setColour (PlotStyle::faintGridLine);
        g.drawLine ({ square.getTopLeft(), square.getBottomRight() }, 1.0f);
        g.drawLine ({ square.getTopRight(), square.getBottomLeft() }, 1.0f);
        g.drawRect (square.withSizeKeepingCentre (square.getWidth() / 2.0f, square.getHeight() / 2.0f), 1.0f);

        g.setColour (PlotStyle::gridLine);
        g.drawLine (centre.x, square.getY(), centre.x, square.getBottom(), 1.0f);
        g.drawLine (square.getX(), centre.y, square.getRight(), centre.y, 1.0f);
        g.drawRect (square, 1.0f);
    }

    void drawAxisLetters (juce::Graphics& g, juce::Rectangle<float> square)
    {
        g.setFont (PlotStyle::sans (12.0f, 0.1f));
        g.setColour (PlotStyle::Colors::textLabel);

        const auto letter = [&g] (const char* text, juce::Point<float> centre)
        {
            g.drawText (text, juce::Rectangle<float> (24.0f, 16.0f).withCentre (centre), juce::Justification::centred, false);
        };

        letter ("M", { square.getCentreX(), square.getY() - 9.0f });
        letter ("L", square.getTopLeft().translated (-9.0f, -9.0f));
        letter ("R", square.getTopRight().translated (9.0f, -9.0f));
        letter ("S", { square.getX() - 11.0f, square.getCentreY() });
        letter ("S", { square.getRight() + 11.0f, square.getCentreY() });
    }
}

juce::String decibelLabel (double linear, const char* unit)
{
    if (! (linear > 0.0))
        return juce::String ("-inf") + unit;

    return juce::String (20.0 * std::log10 (linear), 1).replace ("-", juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"))) + unit;
}

double sharedReach (const VectorscopeDensity& a, const VectorscopeDensity& b)
{
    const auto held = std::max (a.reachHolding (framedShare), b.reachHolding (framedShare));
    return held > 0.0 ? held * 1.15 : 1.0;
}

void VectorscopePanel::draw (juce::Graphics& g, const VectorscopeDensity& density, float scale) const
{
    PlotStyle::drawPanel (g, panel);
    PlotStyle::drawCaption (g, panel, title, colour, message.isEmpty() ? "frame edge " + decibelLabel (reach) : juce::String());
    drawGrid (g, square);
    drawAxisLetters (g, square);

    if (message.isNotEmpty())
    {
        g.setColour (PlotStyle::plotBackground.withAlpha (0.85f));
        g.fillRect (square.withSizeKeepingCentre (square.getWidth() - 2.0f, 64.0f));
        PlotStyle::drawMessage (g, square, message);
        return;
    }

    auto cells = gatherCells (density, reach, juce::roundToInt (square.getWidth() * scale));
    smooth (cells);

    g.saveState();
    g.reduceClipRegion (square.toNearestInt());
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (shade (cells, colour), square);
    g.restoreState();
}
}
