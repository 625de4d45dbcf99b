#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The host state chunk's byte form: "VC2!", a 32-bit little-endian length n, n bytes of XML on
// one line without declaration, one zero byte. Written here rather than by the framework, whose
// writer adds a declaration and formats numbers its own way.
//
// Chunks come from project files and are read by our own reader, never by the framework's
// parser: that one recurses once per nesting level (a few thousand levels overflow a host
// thread's stack) and takes quadratic time on values dense with entities, which our writer makes.
// The reader takes the shallow form our writers produce (elements, attributes, text, the
// entities &amp; &quot; &lt; &gt; &apos; &#N; &#xN; and a leading declaration) in one pass, and
// refuses anything else, including any nesting deeper than the caller allows.
namespace StateChunk
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian 32-bit value
    constexpr int maxChunkBytes = 64 * 1024 * 1024;

    // The deepest nesting each document is written with: the chunk's element and the disc-state
    // document are one element with attributes; the filter selections hold one level of groups.
    // A file tree's openness nests one level per open folder; no library is that deep.
    constexpr int chunkDepth = 1;
    constexpr int discStatesDepth = 1;
    constexpr int filterSelectionDepth = 2;
    constexpr int opennessDepth = 256;

    // Far beyond the filter values a user ticks by hand. Building a framework element costs time
    // quadratic in its attributes (and each new name goes into the framework's name pool), so a
    // document with more elements and attributes than this is refused.
    constexpr int maxDocumentItems = 4096;

    // General notation with up to 20 significant digits: -6 is "-6", one half "0.5".
    juce::String formatDouble (double value);

    // The element with its attributes (in their order) and children on one line.
    juce::String elementOnOneLine (const juce::XmlElement& element);

    juce::MemoryBlock wrap (const juce::XmlElement& element);

    // The attributes of one element, in document order.
    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    // The values of the chunk element's attributes named in `names` (the first of a repeated
    // name counts; other attributes are skipped without being kept).
    class Values
    {
    public:
        bool has (std::string_view name) const;
        juce::String get (std::string_view name, const juce::String& fallback = {}) const;

    private:
        friend std::optional<Values> unwrap (const void*, int, const std::vector<std::string_view>&);
        std::vector<std::string_view> names;
        std::vector<std::optional<juce::String>> values;
    };

    // The chunk's values, or nothing for a chunk that is too short, foreign, has a length of
    // zero or less, is too large, or is not an element of our shallow form.
    std::optional<Values> unwrap (const void* data, int sizeInBytes, const std::vector<std::string_view>& names);

    // The root element's attributes of a document held in one of the chunk's values.
    std::optional<Attributes> readRootAttributes (const juce::String& text, int maxDepth);

    // A document held in one of the chunk's values (or in a text restored from it) as the
    // framework's element; nullptr when it is not of our shallow form, nests deeper than maxDepth
    // or holds more than maxItems elements and attributes together (the defaults suit a file
    // tree's openness). Any code that turns restored text into a document must use this, never
    // the framework's parser.
    std::unique_ptr<juce::XmlElement> parseValue (const juce::String& text, int maxDepth = opennessDepth,
                                                  int maxItems = maxDocumentItems);

    // Number texts as the chunk holds them, read like the framework reads attributes (leading
    // blanks, sign, digits up to the first other character); a value outside [low, high] - or not
    // finite - gives the fallback.
    int readInt (const juce::String& text, int fallback, int low, int high);
    double readDouble (const juce::String& text, double fallback, double low, double high);

    // True when the first non-blank character is 1, t, T, y or Y.
    bool readBool (const juce::String& text);
}
