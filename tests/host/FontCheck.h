#pragma once

// Whether fontconfig knows a font family: the plug-in shows a notice over its window when its
// font is missing, and tests that click into the window dismiss it first.

#include <fontconfig/fontconfig.h>

namespace testhost
{
    inline bool fontInstalled (const char* family)
    {
        auto* pattern = FcPatternBuild (nullptr, FC_FAMILY, FcTypeString, family, nullptr);
        auto* properties = FcObjectSetBuild (FC_FAMILY, nullptr);
        auto* fonts = FcFontList (nullptr, pattern, properties);
        const bool found = fonts != nullptr && fonts->nfont > 0;

        if (fonts != nullptr)
            FcFontSetDestroy (fonts);

        FcObjectSetDestroy (properties);
        FcPatternDestroy (pattern);
        return found;
    }
}
