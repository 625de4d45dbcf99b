/*
 * Answers letter-case and character-class questions through a private LC_CTYPE locale that own()
 * creates on first use. Each function asks own() for the handle and, when no listed locale could
 * be made, falls back to juce::CharacterFunctions. The locale lives in a function-local static, so
 * it is built once even when several threads make the first call together.
 */
#include "catalogue/UnicodeLetters.h"

#include <locale.h>
#include <wctype.h>

namespace UnicodeLetters
{
    namespace
    {
        // Made once, on first use, and freed when the plug-in is unloaded; the process locale is
        // never touched.
        struct OwnLocale
        {
            OwnLocale()
            {
                // Tries the names in order and keeps the first one newlocale accepts; if none is
                // installed, handle stays null and every caller takes its fallback.
                for (auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
                    if ((handle = ::newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr)) != (locale_t) nullptr)
                        break;
            }

            ~OwnLocale()
            {
                if (handle != (locale_t) nullptr)
                    ::freelocale (handle);
            }

            locale_t handle = (locale_t) nullptr;
        };

        locale_t own() noexcept
        {
            static const OwnLocale locale;
            return locale.handle;
        }
    }

    juce::juce_wchar toUpper (juce::juce_wchar c) noexcept
    {
        auto* l = own();
        return l != nullptr ? (juce::juce_wchar) ::towupper_l ((wint_t) c, l) : juce::CharacterFunctions::toUpperCase (c);
    }

    juce::juce_wchar fold (juce::juce_wchar c) noexcept
    {
        auto* l = own();

        if (l == nullptr)
            return juce::CharacterFunctions::toLowerCase (juce::CharacterFunctions::toUpperCase (c));

        // Folding uppercases and then lowercases: final 'ς' uppercases to 'Σ' and lowercases to
        // 'σ', so both sigmas fold to the same character.
        return (juce::juce_wchar) ::towlower_l (::towupper_l ((wint_t) c, l), l);
    }

    bool isLetterOrDigit (juce::juce_wchar c) noexcept
    {
        auto* l = own();
        return l != nullptr ? ::iswalnum_l ((wint_t) c, l) != 0 : juce::CharacterFunctions::isLetterOrDigit (c);
    }

    bool isWhitespace (juce::juce_wchar c) noexcept
    {
        auto* l = own();
        return l != nullptr ? ::iswspace_l ((wint_t) c, l) != 0 : juce::CharacterFunctions::isWhitespace (c);
    }

    bool isDigit (juce::juce_wchar c) noexcept
    {
        auto* l = own();
        return l != nullptr ? ::iswdigit_l ((wint_t) c, l) != 0 : juce::CharacterFunctions::isDigit (c);
    }
}
