#pragma once

// The plug-in's message box as it is drawn into a host's window: a box 450 wide in the middle of
// the editor, framed in grey, with its buttons 30 high, 45 above the box's bottom edge, 5 px a
// letter (100 at least) and spaced evenly.

#include "host/WindowShot.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace testhost
{
    constexpr int questionBoxWidth = 450;

    struct QuestionBox
    {
        int left, top, bottom;
    };

    inline int questionButtonWidth (const std::string& text) { return std::max (100, 5 * (int) text.size() + 10); }

    // The box's grey left edge, one column of it, in a window that shows an editor of this size.
    // Other boxes framed the same way (the new-files dialog, 600 x 500) are found by their width
    // and the least height of their edge.
    inline std::optional<QuestionBox> findQuestionBox (Display* display, Window window, int width, int height,
                                                       int boxWidth = questionBoxWidth, int leastHeight = 120)
    {
        const auto shown = readWindow (display, window);
        const int x = width / 2 - boxWidth / 2;

        if (shown.width < width || shown.height < height || x < 0)
            return std::nullopt;

        auto at = [&] (int px, int py, int channel) { return (int) shown.rgb[(size_t) ((py * shown.width + px) * 3 + channel)]; };
        auto isEdge = [&] (int py)
        {
            const int r = at (x, py, 0), g = at (x, py, 1), b = at (x, py, 2);
            return r >= 0x60 && r <= 0xa0 && std::abs (r - g) <= 4 && std::abs (g - b) <= 4 && at (x + 2, py, 0) < 0x30;
        };

        int bestTop = 0, bestLength = 0;

        for (int y = 0; y < height;)
        {
            int length = 0;

            while (y + length < height && isEdge (y + length))
                ++length;

            if (length > bestLength)
            {
                bestTop = y;
                bestLength = length;
            }

            y += std::max (1, length);
        }

        // The box holds a title and the buttons at the least.
        if (bestLength < leastHeight)
            return std::nullopt;

        return QuestionBox { x, bestTop, bestTop + bestLength - 1 };
    }

    // The centre of one of the box's buttons, in the window.
    inline std::pair<int, int> questionButtonCentre (const QuestionBox& box, const std::vector<std::string>& buttons, size_t which)
    {
        int widths = 0;

        for (auto& b : buttons)
            widths += questionButtonWidth (b);

        const int gap = (questionBoxWidth - widths) / (int) (buttons.size() + 1);
        int x = box.left + gap;

        for (size_t i = 0; i < which; ++i)
            x += questionButtonWidth (buttons[i]) + gap;

        return { x + questionButtonWidth (buttons[which]) / 2, box.bottom - 29 };
    }
}
