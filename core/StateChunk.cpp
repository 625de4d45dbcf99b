/*
 * Serialises the processor's saved state as a single-line XML document inside a small binary
 * frame, and reads it back with a strict one-pass reader that accepts only a narrow subset of XML.
 * Saving copies the values under stateLock, builds the nested disc-state and toggle documents
 * outside it, and wraps the text after a magic number and a byte count. Restoring unwraps and
 * checks every value into locals first, clamps each to its limits, then assigns them under the
 * lock. Building components is left to the message thread, where a generation counter lets a newer
 * restore supersede an older one.
 */
#include "core/StateChunk.h"
#include "core/Alerts.h"
#include "core/PluginProcessor.h"
#include "mainwindow/PreviewPlayer.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace StateChunk
{
    // Twenty significant digits are more than a double needs to read back unchanged; 0.1 is
    // written as 0.10000000000000000555.
    juce::String formatDouble (double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.20g", value);
        return text;
    }

    // Letters, digits and the listed ASCII punctuation pass through; the four markup characters
    // get named entities and every other character, tab, newline and anything beyond ASCII
    // included, a decimal reference, so é becomes &#233; and the output is ASCII on one line.
    static void escapeInto (juce::MemoryOutputStream& out, const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                 || (c < 128 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr))
            {
                out << (char) c;
                continue;
            }

            switch (c)
            {
                case '&': out << "&amp;"; break;
                case '"': out << "&quot;"; break;
                case '>': out << "&gt;"; break;
                case '<': out << "&lt;"; break;
                default:  out << "&#" << (int) c << ';'; break;
            }
        }
    }

    // Writes with no indentation or line breaks; an element without children closes itself, while
    // one with a text child opens and closes normally.
    static void writeElement (juce::MemoryOutputStream& out, const juce::XmlElement& e)
    {
        if (e.isTextElement())
        {
            escapeInto (out, e.getText());
            return;
        }

        out << '<' << e.getTagName();

        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            out << ' ' << e.getAttributeName (i) << "=\"";
            escapeInto (out, e.getAttributeValue (i));
            out << '"';
        }

        if (e.getNumChildElements() == 0)
        {
            out << "/>";
            return;
        }

        out << '>';

        for (auto* child : e.getChildIterator())
            writeElement (out, *child);

        out << "</" << e.getTagName() << '>';
    }

    // The result is what wrap frames and what ShallowReader later reads back.
    juce::String elementOnOneLine (const juce::XmlElement& element)
    {
        juce::MemoryOutputStream out;
        writeElement (out, element);
        return out.toUTF8();
    }

    //==========================================================================
    namespace
    {
        // Names are ASCII only: a tag or attribute name starting with a digit, '-', '.' or any
        // non-ASCII byte is refused.
        bool isBlank (char c)     { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
        bool isNameStart (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
        bool isNameChar (char c)  { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

        // Text handed to the framework's strings must be whole UTF-8 (its decoder trusts the
        // lead bytes and would read past a sequence cut short). No zero bytes either.
        bool isValidUtf8 (const char* data, size_t size)
        {
            auto* p = reinterpret_cast<const unsigned char*> (data);

            for (size_t i = 0; i < size;)
            {
                const auto c = p[i];

                if (c >= 1 && c < 0x80)
                {
                    ++i;
                    continue;
                }

                size_t extra;
                juce::uint32 code;

                // The lead byte fixes how many continuation bytes follow; 0x80 to 0xBF and 0xF8
                // upward fit none of these forms and are refused.
                if ((c & 0xe0) == 0xc0)      { extra = 1; code = c & 0x1fu; }
                else if ((c & 0xf0) == 0xe0) { extra = 2; code = c & 0x0fu; }
                else if ((c & 0xf8) == 0xf0) { extra = 3; code = c & 0x07u; }
                else                         return false;

                // A lead needs extra bytes after it: a three-byte lead two bytes from the end
                // leaves size - i = 2, not more than 2, so it is refused.
                if (size - i <= extra)
                    return false;

                for (size_t k = 1; k <= extra; ++k)
                {
                    if ((p[i + k] & 0xc0) != 0x80)
                        return false;

                    code = (code << 6) | (p[i + k] & 0x3fu);
                }

                // Indexed by continuation count, the smallest code each length may carry: C0 80
                // decodes to 0, below 0x80, and is refused as overlong.
                const juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };

                if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;

                i += extra + 1;
            }

            return true;
        }

        // Its caller has already refused zero, surrogates and values above 0x10FFFF; 0xE9 gives C3
        // A9.
        void appendUtf8 (std::string& out, juce::uint32 code)
        {
            if (code < 0x80)
            {
                out += (char) code;
            }
            else if (code < 0x800)
            {
                out += (char) (0xc0 | (code >> 6));
                out += (char) (0x80 | (code & 0x3f));
            }
            else if (code < 0x10000)
            {
                out += (char) (0xe0 | (code >> 12));
                out += (char) (0x80 | ((code >> 6) & 0x3f));
                out += (char) (0x80 | (code & 0x3f));
            }
            else
            {
                out += (char) (0xf0 | (code >> 18));
                out += (char) (0x80 | ((code >> 12) & 0x3f));
                out += (char) (0x80 | ((code >> 6) & 0x3f));
                out += (char) (0x80 | (code & 0x3f));
            }
        }

        juce::String toString (std::string_view text)
        {
            // Copies the bytes into a String, which matters because a view may point into the
            // reader's reusable buffer.
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        }

        // What the reader finds, in document order; returning false refuses the document.
        struct Handler
        {
            virtual ~Handler() = default;
            virtual bool startElement (std::string_view tag) = 0;
            // The value view lasts only for the call: it may point into the reader's buffer, which
            // the next decode overwrites, so a handler copies what it keeps.
            virtual bool attribute (std::string_view name, std::string_view value) = 0;
            virtual bool text (std::string_view value) = 0;
            virtual bool endElement() = 0;
        };

        // One pass over the text, no recursion; every byte is looked at a bounded number of times.
        class ShallowReader
        {
        public:
            // The buffer must outlive the reader, since tag views kept on the open stack point
            // into it.
            ShallowReader (const char* data, size_t size) : start (data), p (data), end (data + size) {}

            bool read (int maxDepth, Handler& handler)
            {
                // Checked once, up front, so every view passed on below is whole UTF-8 without
                // zero bytes.
                if (! isValidUtf8 (start, (size_t) (end - start)))
                    return false;

                skipBlanks();

                // A declaration is skipped unread up to its first '?>'; one with no end refuses
                // the document.
                if (startsWith ("<?xml"))
                {
                    const std::string_view rest (p, (size_t) (end - p));
                    const auto close = rest.find ("?>");

                    if (close == std::string_view::npos)
                        return false;

                    p += close + 2;
                    skipBlanks();
                }

                // Exactly one root is allowed; an empty text, or anything but '<' after the
                // declaration, is refused.
                if (p == end || *p != '<')
                    return false;

                std::vector<std::string_view> open;

                for (;;)
                {
                    // At the '<' of a start tag.
                    ++p;
                    const auto tag = readName();

                    // open.size() is the depth of the element being started, so maxDepth 1 admits
                    // the root alone and its first child already fails.
                    if (tag.empty() || (int) open.size() >= maxDepth || ! handler.startElement (tag))
                        return false;

                    bool closed = false;

                    for (;;)
                    {
                        // blank records whether whitespace came first: an attribute must be
                        // separated from what precedes it, so <e a="1"b="2"> is refused.
                        const bool blank = skipBlanks();

                        if (p == end)
                            return false;

                        if (*p == '/')
                        {
                            // '/' must be followed at once by '>' to close an empty element.
                            if (end - p < 2 || p[1] != '>')
                                return false;

                            p += 2;
                            closed = true;
                            break;
                        }

                        if (*p == '>')
                        {
                            ++p;
                            break;
                        }

                        const auto name = blank ? readName() : std::string_view();

                        if (name.empty())
                            return false;

                        skipBlanks();

                        if (p == end || *p != '=')
                            return false;

                        ++p;
                        skipBlanks();

                        if (p == end || (*p != '"' && *p != '\''))
                            return false;

                        const auto quote = *p++;

                        // decodeUpTo stops on the matching quote, so the other quote character may
                        // appear inside the value.
                        if (! decodeUpTo (quote) || ! handler.attribute (name, value))
                            return false;

                        ++p; // the closing quote
                    }

                    // A self-closed element ends at once; an open one is pushed and waits for its
                    // end tag.
                    if (closed)
                    {
                        if (! handler.endElement())
                            return false;
                    }
                    else
                    {
                        open.push_back (tag);
                    }

                    // Text, end tags, up to the next start tag or the end of the document.
                    for (;;)
                    {
                        // With the root closed only blanks may follow; anything else refuses the
                        // document.
                        if (open.empty())
                        {
                            skipBlanks();
                            return p == end;
                        }

                        // Reaching the end of the text with elements still open fails here.
                        if (! decodeUpTo ('<'))
                            return false;

                        // Whitespace-only runs between tags are dropped; other text is passed on
                        // untrimmed, entities decoded.
                        if (! isAllBlanks (value) && ! handler.text (value))
                            return false;

                        // end - p >= 2 guards the read of p[1].
                        if (end - p >= 2 && p[1] == '/')
                        {
                            p += 2;

                            // The end tag must name the innermost open element, so </a> directly
                            // inside <b> is refused.
                            if (readName() != open.back())
                                return false;

                            skipBlanks();

                            if (p == end || *p != '>')
                                return false;

                            ++p;
                            open.pop_back();

                            if (! handler.endElement())
                                return false;

                            continue;
                        }

                        // No comments, document types, character data or instructions.
                        if (end - p >= 2 && (p[1] == '!' || p[1] == '?'))
                            return false;

                        // p is at the '<' of the next start tag, which the outer loop steps past.
                        break;
                    }
                }
            }

        private:
            bool startsWith (std::string_view prefix) const
            {
                return (size_t) (end - p) >= prefix.size() && std::string_view (p, prefix.size()) == prefix;
            }

            // Returns whether anything was skipped, which the attribute loop uses as its separator
            // test.
            bool skipBlanks()
            {
                const auto before = p;

                while (p != end && isBlank (*p))
                    ++p;

                return p != before;
            }

            // An empty view means the first byte cannot start a name; a non-empty one points into
            // the input.
            std::string_view readName()
            {
                const auto first = p;

                if (p == end || ! isNameStart (*p))
                    return {};

                while (p != end && isNameChar (*p))
                    ++p;

                return { first, (size_t) (p - first) };
            }

            static bool isAllBlanks (std::string_view text)
            {
                for (auto c : text)
                    if (! isBlank (c))
                        return false;

                return true;
            }

            // Decodes into `value` up to the terminator, which is left unread; false at the end
            // of the text or on a malformed entity.
            bool decodeUpTo (char terminator)
            {
                // value is reused for every decode, which is why handlers must copy what they
                // keep.
                value.clear();

                for (;;)
                {
                    const auto run = p;

                    while (p != end && *p != terminator && *p != '&')
                        ++p;

                    value.append (run, (size_t) (p - run));

                    if (p == end)
                        return false;

                    if (*p == terminator)
                        return true;

                    if (! decodeEntity())
                        return false;
                }
            }

            bool decodeEntity()
            {
                ++p; // '&'
                const auto first = p;

                // The search for ';' stops after 10 characters, bounding the scan: a 10-character
                // body followed by ';' is read, an 11-character one is refused.
                while (p != end && *p != ';' && p - first < 10)
                    ++p;

                if (p == end || *p != ';')
                    return false;

                const std::string_view name (first, (size_t) (p - first));
                ++p;

                if (name == "amp")  { value += '&';  return true; }
                if (name == "quot") { value += '"';  return true; }
                if (name == "lt")   { value += '<';  return true; }
                if (name == "gt")   { value += '>';  return true; }
                if (name == "apos") { value += '\''; return true; }

                // Only the five named entities and numeric references are known; &nbsp; or &#; is
                // refused.
                if (name.size() < 2 || name[0] != '#')
                    return false;

                const bool hex = name[1] == 'x' || name[1] == 'X';
                const auto digits = name.substr (hex ? 2 : 1);

                // At most 7 decimal or 6 hex digits, so code cannot overflow before the range
                // check; &#233; and &#xE9; both give é.
                if (digits.empty() || digits.size() > (hex ? 6u : 7u))
                    return false;

                juce::uint32 code = 0;

                for (auto c : digits)
                {
                    int digit;

                    if (c >= '0' && c <= '9')                   digit = c - '0';
                    else if (hex && c >= 'a' && c <= 'f')       digit = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F')       digit = c - 'A' + 10;
                    else                                        return false;

                    code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
                }

                // Zero would put a zero byte into the text, and surrogates or values past 0x10FFFF
                // have no UTF-8 form; each is refused.
                if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;

                appendUtf8 (value, code);
                return true;
            }

            const char* const start;
            const char* p;
            const char* const end;
            // Decoded text of the current attribute value or text run.
            std::string value;
        };

        // Collects the listed attribute names from any element in the document; the first
        // occurrence of a name wins and unlisted names are ignored.
        struct ChunkValuesReader : Handler
        {
            // The index keys are views of the caller's names, which must outlive the reader;
            // values keeps the order of names.
            explicit ChunkValuesReader (const std::vector<std::string_view>& names) : values (names.size())
            {
                for (size_t i = 0; i < names.size(); ++i)
                    index.emplace (names[i], i);
            }

            bool startElement (std::string_view) override { return true; }
            bool text (std::string_view) override         { return true; }
            bool endElement() override                    { return true; }

            bool attribute (std::string_view name, std::string_view value) override
            {
                const auto found = index.find (name);

                if (found != index.end() && ! values[found->second].has_value())
                    values[found->second] = toString (value);

                return true;
            }

            std::unordered_map<std::string_view, size_t> index;
            std::vector<std::optional<juce::String>> values;
        };

        // Takes the root's attributes in document order, duplicates included; any nested element
        // refuses the whole document, since startElement returns false at depth 2.
        struct RootAttributesReader : Handler
        {
            bool startElement (std::string_view) override { return ++depth == 1; }
            bool text (std::string_view) override         { return true; }
            bool endElement() override                    { --depth; return true; }

            bool attribute (std::string_view name, std::string_view value) override
            {
                if (depth == 1)
                    attributes.emplace_back (toString (name), toString (value));

                return true;
            }

            int depth = 0;
            Attributes attributes;
        };

        // Builds the framework's element. Children are prepended once their element is complete:
        // appending walks the list of children each time.
        struct ElementBuilder : Handler
        {
            // itemsLeft counts elements and attributes together; text runs are not counted.
            explicit ElementBuilder (int maxItems) : itemsLeft (maxItems) {}

            struct Open
            {
                std::unique_ptr<juce::XmlElement> element;
                std::vector<std::unique_ptr<juce::XmlElement>> children;
            };

            bool startElement (std::string_view tag) override
            {
                // Going below zero refuses the document, so maxItems 3 admits, for example, one
                // element with two attributes.
                if (--itemsLeft < 0)
                    return false;

                stack.push_back ({ std::make_unique<juce::XmlElement> (toString (tag)), {} });
                return true;
            }

            bool attribute (std::string_view name, std::string_view value) override
            {
                if (--itemsLeft < 0)
                    return false;

                stack.back().element->setAttribute (juce::Identifier (toString (name)), toString (value));
                return true;
            }

            bool text (std::string_view value) override
            {
                // Text only arrives inside an open element, so stack is never empty here.
                stack.back().children.emplace_back (juce::XmlElement::createTextElement (toString (value)));
                return true;
            }

            bool endElement() override
            {
                auto done = std::move (stack.back());
                stack.pop_back();

                // Prepending in reverse leaves the children in document order.
                for (auto child = done.children.rbegin(); child != done.children.rend(); ++child)
                    done.element->prependChildElement (child->release());

                // The outermost element becomes root; any other joins its parent's pending
                // children.
                if (stack.empty())
                    root = std::move (done.element);
                else
                    stack.back().children.push_back (std::move (done.element));

                return true;
            }

            int itemsLeft;
            std::vector<Open> stack;
            std::unique_ptr<juce::XmlElement> root;
        };

        bool readText (const juce::String& text, int maxDepth, Handler& handler)
        {
            // The reader works on the string's UTF-8 bytes by count, not up to a terminator.
            return ShallowReader (text.toRawUTF8(), text.getNumBytesAsUTF8()).read (maxDepth, handler);
        }
    }

    //==========================================================================
    bool Values::has (std::string_view name) const
    {
        // A listed name whose attribute was absent reports false, as does an unlisted name.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return values[i].has_value();

        return false;
    }

    // Falls back both for a name not asked for and for one absent from the chunk.
    juce::String Values::get (std::string_view name, const juce::String& fallback) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name && values[i].has_value())
                return *values[i];

        return fallback;
    }

    std::optional<Attributes> readRootAttributes (const juce::String& text, int maxDepth)
    {
        RootAttributesReader reader;

        // Any refusal yields nullopt, never the attributes read so far.
        if (! readText (text, maxDepth, reader))
            return std::nullopt;

        return std::move (reader.attributes);
    }

    std::unique_ptr<juce::XmlElement> parseValue (const juce::String& text, int maxDepth, int maxItems)
    {
        ElementBuilder builder (maxItems);

        // On a refusal, running out of items included, the partly built tree is discarded.
        if (! readText (text, maxDepth, builder))
            return nullptr;

        return std::move (builder.root);
    }

    int readInt (const juce::String& text, int fallback, int low, int high)
    {
        // Leading whitespace, one optional '-', then digits up to the first other character; any
        // trailing text is ignored.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value = value * 10 + (*p - '0');

            // Checked after each digit, so a long run of digits falls back at once instead of
            // growing the 64-bit sum.
            if (value > std::numeric_limits<int>::max())
                return fallback;
        }

        if (negative)
            value = -value;

        // No digits reads as 0, which is range-checked like any value: with low 0, "abc" gives 0,
        // not the fallback; " 72x" gives 72, and "200" with high 127 gives the fallback.
        return value >= low && value <= high ? (int) value : fallback;
    }

    double readDouble (const juce::String& text, double fallback, double low, double high)
    {
        const auto value = text.getDoubleValue();
        // NaN and infinities fail the finite test and take the fallback, as do values outside
        // [low, high].
        return std::isfinite (value) && value >= low && value <= high ? value : fallback;
    }

    bool readBool (const juce::String& text)
    {
        const auto c = *text.getCharPointer().findEndOfWhitespace();
        // Only the first non-blank character counts: "true", "yes" and "1" read true; "0", "false"
        // and an empty text read false.
        return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
    }

    juce::MemoryBlock wrap (const juce::XmlElement& element)
    {
        const auto text = elementOnOneLine (element);
        const auto numBytes = (juce::uint32) text.getNumBytesAsUTF8();

        juce::MemoryOutputStream out;
        // Layout: magic, byte count, UTF-8 text and a zero byte, the integers little-endian as the
        // framework's streams write them; a 30-byte text gives a 39-byte chunk.
        out.writeInt ((int) magic);
        out.writeInt ((int) numBytes); // total size minus 9
        out.write (text.toRawUTF8(), numBytes);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::optional<Values> unwrap (const void* data, int sizeInBytes, const std::vector<std::string_view>& names)
    {
        // A chunk of 8 bytes or fewer holds no text; the upper bound caps the work before anything
        // is read.
        if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxChunkBytes)
            return std::nullopt;

        auto* bytes = static_cast<const juce::uint8*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return std::nullopt;

        // The count is read as signed, so a value of 2^31 or more is negative and refused.
        const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length <= 0)
            return std::nullopt;

        // A count larger than the bytes present is clipped: 20 bytes with a count of 100 read 12.
        const auto numBytes = (size_t) juce::jmin ((int) length, sizeInBytes - 8);
        const auto* text = reinterpret_cast<const char*> (bytes + 8);

        // Up to the first zero byte, if any.
        const auto used = std::string_view (text, numBytes).find ('\0');

        ChunkValuesReader reader (names);

        // The zero byte written by wrap ends the text here, as the reader refuses any zero byte.
        if (! ShallowReader (text, used == std::string_view::npos ? numBytes : used).read (chunkDepth, reader))
            return std::nullopt;

        // Values pairs the caller's names with what was read, in the same order, absent ones as
        // empty optionals.
        Values values;
        values.names = names;
        values.values = std::move (reader.values);
        return values;
    }
}

//==============================================================================
namespace
{
    // Limits of the values a restore takes; outside them a value takes its read default.
    constexpr int lowestKey = 0, highestKey = 127;
    constexpr double quietestDb = -32.0, loudestDb = 0.0; // the player's volume range
    // Beyond any file; larger times overflow the sample arithmetic and the drawing.
    constexpr double longestSeconds = 1.0e9;
    // Beyond any screen; larger sizes overflow the layouts' sums.
    constexpr int largestBarSize = 100000;
    // No file's path is longer (PATH_MAX); the alert shows no more of a restored one.
    constexpr int longestPath = 4096;

    // This order is the order of Values; the views point at literals and stay valid for the whole
    // run.
    const std::vector<std::string_view>& restoredNames()
    {
        static const std::vector<std::string_view> names {
            "size", "table", "verscroll", "selectedrow", "selectedtab", "selectedfavfolder", "selecteddisk",
            "logicalorand", "velocity", "isloop", "rootkey", "lock", "showkeys", "currentfileinthumb",
            "currentfileduration", "selectfrombrowser", "filebrowser", "propertypanel", "selectedsearch",
            "searchstring", "fromsearch", "searchcategory", "loopstart", "loopend", "togglebtns", "isselected",
            "statedatabasepath", "leftSizeBar", "midSizeBar", "rightSizeBar", "favSizeBar", "leftSizeBar2",
            "midSizeBar2", "rightSizeBar2", "favSizeBar2", "alldiscstates" };
        return names;
    }

    // Each entry becomes an attribute disc_<index> holding its first two columns joined by _x_, so
    // {Music, 1} at index 0 gives disc_0="Music_x_1".
    juce::String discStatesDocument (const TextRows& discStates)
    {
        juce::XmlElement all ("ALLDISCSTATE");

        for (int i = 0; i < discStates.size(); ++i)
        {
            const auto& entry = *discStates[i];
            all.setAttribute ("disc_" + juce::String (i), entry[0] + "_x_" + entry[1]);
        }

        return all.toString();
    }

    // Root caption and openness of each restored entry; of entries for the same root only the
    // last counts, at its own place.
    std::vector<std::pair<juce::String, juce::String>> restoredDiscStates (const juce::String& document)
    {
        std::vector<std::pair<juce::String, juce::String>> entries;
        // A refused document yields no entries, so the restore keeps the current disc states.
        const auto attributes = StateChunk::readRootAttributes (document, StateChunk::discStatesDepth);

        if (! attributes)
            return entries;

        for (auto& attribute : *attributes)
        {
            const auto& value = attribute.second;
            // Split at the first _x_, in any letter case; a value without it is a caption with an
            // empty openness.
            const auto split = value.indexOfIgnoreCase ("_x_");
            entries.emplace_back (split >= 0 ? value.substring (0, split) : value,
                                  split >= 0 ? value.substring (split + 3) : juce::String());
        }

        std::unordered_set<juce::String> seen;
        std::vector<std::pair<juce::String, juce::String>> lastOfEach;

        // Walking backwards keeps the last entry of each root, and the reverse restores document
        // order: A_x_1, B_x_0, A_x_0 become B_x_0, A_x_0.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (seen.insert (entry->first).second)
                lastOfEach.push_back (std::move (*entry));

        std::reverse (lastOfEach.begin(), lastOfEach.end());
        return lastOfEach;
    }
}

void SablecordAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Processor data only: the editor keeps editorSize current itself. The lock is held while
    // the values are copied (texts are shared, not duplicated); the documents and the chunk's
    // text are written after it is released.
    const auto position = transportSource.getCurrentPosition();
    std::unique_ptr<juce::XmlElement> snapshot, toggles;
    TextRows discs;

    {
        const juce::ScopedLock sl (stateLock);
        auto& s = *allStates;

        // Deep copies, so the documents can be built after the lock is released.
        for (auto* entry : discStates)
            discs.add (new juce::StringArray (*entry));

        if (toggleButtonsState != nullptr)
            toggles = std::make_unique<juce::XmlElement> (*toggleButtonsState);

        // The two documents keep their places and are filled in below.
        s.setAttribute ("alldiscstates", juce::String());

        // Doubles go through formatDouble so they read back unchanged; booleans are stored as 1 or
        // 0, which readBool takes back.
        auto setDouble = [&s] (const char* name, double v) { s.setAttribute (name, StateChunk::formatDouble (v)); };
        auto setBool = [&s] (const char* name, bool v) { s.setAttribute (name, v ? "1" : "0"); };

        s.setAttribute ("size", editorSize);
        s.setAttribute ("table", tableHeaderState);
        setDouble ("verscroll", verticalScroll);
        s.setAttribute ("selectedrow", selectedRowIds);
        s.setAttribute ("selectedtab", selectedTab);
        s.setAttribute ("selectedfavfolder", selectedFavFolder);
        s.setAttribute ("selecteddisk", selectedDisk);
        s.setAttribute ("logicalorand", logicalOrAnd);
        setDouble ("velocity", volumeDb);
        setBool ("isloop", isLoop);
        s.setAttribute ("rootkey", rootKey.load());
        setBool ("lock", lockCurrentFile);
        setBool ("showkeys", showKeys);
        s.setAttribute ("currentfileinthumb", currentFileInThumb);
        s.setAttribute ("currentfileduration", currentFileDuration);
        setBool ("selectfrombrowser", selectFromBrowser);
        s.setAttribute ("selectedsearch", selectedSearch);
        s.setAttribute ("searchstring", searchString);
        setBool ("fromsearch", fromSearch);
        setBool ("searchcategory", searchAllAttributes);
        setDouble ("loopstart", loopStart);
        setDouble ("loopend", loopEnd);
        setDouble ("currentpos", position);
        setBool ("isselected", isSelected);
        // Without a catalogue a restored state keeps naming the one it was saved with.
        s.setAttribute ("statedatabasepath", databaseReady || restoreGeneration.load() == 0 ? databasePath
                                                                                             : stateDatabasePath);
        s.setAttribute ("togglebtns", juce::String());
        s.setAttribute ("filebrowser", fileBrowserOpenness);
        s.setAttribute ("propertypanel", propertyPanelOpenness);
        s.setAttribute ("leftSizeBar", leftSizeBar);
        s.setAttribute ("midSizeBar", midSizeBar);
        s.setAttribute ("rightSizeBar", rightSizeBar);
        s.setAttribute ("favSizeBar", favSizeBar);
        s.setAttribute ("leftSizeBar2", leftSizeBar2);
        s.setAttribute ("midSizeBar2", midSizeBar2);
        s.setAttribute ("rightSizeBar2", rightSizeBar2);
        s.setAttribute ("favSizeBar2", favSizeBar2);

        // The copy carries empty placeholders for the two documents; allStates itself keeps them
        // empty.
        snapshot = std::make_unique<juce::XmlElement> (s);
    }

    snapshot->setAttribute ("alldiscstates", discStatesDocument (discs));

    if (toggles != nullptr)
        snapshot->setAttribute ("togglebtns", toggles->toString (juce::XmlElement::TextFormat().singleLine()));

    destData = StateChunk::wrap (*snapshot);
}

void SablecordAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is read and checked before anything changes, outside any lock; a chunk that is
    // refused changes nothing.
    const auto chunk = StateChunk::unwrap (data, sizeInBytes, restoredNames());

    if (! chunk)
        return;

    const auto& x = *chunk;

    // Each helper gives its fallback both when the name is absent and when the value fails its
    // check.
    auto number = [&x] (const char* name, int fallback, int low, int high)
    {
        return x.has (name) ? StateChunk::readInt (x.get (name), fallback, low, high) : fallback;
    };

    auto seconds = [&x] (const char* name)
    {
        return x.has (name) ? StateChunk::readDouble (x.get (name), 0.0, 0.0, longestSeconds) : 0.0;
    };

    auto flag = [&x] (const char* name, bool fallback)
    {
        return x.has (name) ? StateChunk::readBool (x.get (name)) : fallback;
    };

    auto barSize = [&number] (const char* name, int fallback) { return number (name, fallback, 1, largestBarSize); };

    // An unreadable volume or one outside -32..0 dB falls back to -6 dB.
    const auto volume = x.has ("velocity") ? StateChunk::readDouble (x.get ("velocity"), -6.0, quietestDb, loudestDb) : -6.0;
    const auto restoredLoopStart = seconds ("loopstart");
    const auto restoredLoopEnd = seconds ("loopend");
    const auto restoredSelection = flag ("isselected", false);
    const auto previewPath = x.get ("currentfileinthumb");
    // Texts a component shows get the limit of typed text: a host's project may hold any length.
    const auto previewDuration = SablecordAudioProcessor::sanitizeName (x.get ("currentfileduration"));
    const auto restoredDatabasePath = x.get ("statedatabasepath");

    // A deep or oversized document counts as one that does not parse.
    std::unique_ptr<juce::XmlElement> toggles;

    if (x.has ("togglebtns"))
        toggles = StateChunk::parseValue (x.get ("togglebtns"), StateChunk::filterSelectionDepth);

    // An absent or refused toggle document becomes an empty TOGGLEBTNSSTATE element.
    if (toggles == nullptr)
        toggles = std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");

    auto discs = restoredDiscStates (x.get ("alldiscstates"));

    // Only a regular file is opened: a FIFO or a device would block the open for ever.
    const bool previewExists = previewPath.isNotEmpty() && juce::File::isAbsolutePath (previewPath)
                                && platform::isRegularFile (juce::File (previewPath));

    juce::uint32 generation = 0;
    bool otherDatabase = false;
    juce::String currentDatabase;

    {
        const juce::ScopedLock sl (stateLock);

        // Unchecked texts are taken as they stand; a missing one takes the default given, such as
        // "1100, 700" for the size.
        editorSize = x.get ("size", "1100, 700");
        tableHeaderState = x.get ("table");
        verticalScroll = x.has ("verscroll") ? StateChunk::readDouble (x.get ("verscroll"), 0.0, 0.0, std::numeric_limits<double>::max()) : 0.0;
        selectedRowIds = x.get ("selectedrow");
        // Only tab 0 or 1; anything else gives 0.
        selectedTab = number ("selectedtab", 0, 0, 1);
        selectedFavFolder = x.get ("selectedfavfolder");
        selectedDisk = x.get ("selecteddisk");
        logicalOrAnd = x.get ("logicalorand", "AND");
        volumeDb = volume;
        isLoop = flag ("isloop", true);
        // A key outside 0..127 gives 60.
        rootKey = number ("rootkey", 60, lowestKey, highestKey);
        lockCurrentFile = flag ("lock", false);
        showKeys = flag ("showkeys", true);
        currentFileInThumb = previewPath;
        currentFileDuration = previewDuration;
        selectFromBrowser = flag ("selectfrombrowser", false);
        fileBrowserOpenness = x.get ("filebrowser");
        propertyPanelOpenness = x.get ("propertypanel");
        selectedSearch = x.get ("selectedsearch", "All attributes");
        searchString = sanitizeName (x.get ("searchstring"));
        fromSearch = flag ("fromsearch", false);
        searchAllAttributes = flag ("searchcategory", false);

        // The audio thread hears the restored loop and volume at once.
        loopStart = restoredLoopStart;
        loopEnd = restoredLoopEnd;
        // Computed from the clamped volume, so the gain always matches volumeDb.
        previewGain = myThumbnailComp::gainForDb (volume);

        toggleButtonsState = std::move (toggles);
        isSelected = restoredSelection;

        // Without a catalogue nothing is compared yet: that waits until one is chosen.
        stateDatabasePath = restoredDatabasePath;
        currentDatabase = databasePath;
        // Compared only with a catalogue in use; otherwise catalogueBecameReady makes the same
        // comparison once one is chosen.
        otherDatabase = databaseReady && stateDatabasePath.isNotEmpty() && stateDatabasePath != databasePath;

        // Selections made in another catalogue mean nothing here.
        if (otherDatabase)
            updateFilterSelection ("resetall", {}, {});

        // Each bar size must lie in 1..100000, or it takes its default.
        leftSizeBar = barSize ("leftSizeBar", 210);
        midSizeBar = barSize ("midSizeBar", 100);
        rightSizeBar = barSize ("rightSizeBar", 210);
        favSizeBar = barSize ("favSizeBar", 300);
        leftSizeBar2 = barSize ("leftSizeBar2", 800);
        midSizeBar2 = barSize ("midSizeBar2", 480);
        rightSizeBar2 = barSize ("rightSizeBar2", 590);
        favSizeBar2 = barSize ("favSizeBar2", 300);

        // An entry replaces the one of the same root, so repeated restores keep one per root.
        if (! discs.empty())
        {
            std::unordered_set<juce::String> restoredRoots;

            for (auto& entry : discs)
                restoredRoots.insert (entry.first);

            // Existing entries for any restored root are removed first, back to front so no index
            // is skipped, then the restored ones are appended in their order.
            for (int j = discStates.size(); --j >= 0;)
                if (restoredRoots.count ((*discStates[j])[0]) > 0)
                    discStates.remove (j);

            for (auto& entry : discs)
                discStates.add (new juce::StringArray (entry.first, entry.second));
        }

        // Each restore gets a new number; a view queued by an older one sees the mismatch and does
        // nothing.
        generation = ++restoreGeneration;
    }

    // The player, its keyboard toggle and the alert are components: the message thread builds
    // them. A host thread never waits for it (with an editor open on Linux, the message thread is
    // the host's window thread, which may be waiting for the host's lock we are called under).
    auto showRestoredView = [this, generation, previewExists, previewPath, previewDuration,
                             restoredLoopStart, restoredLoopEnd, restoredSelection,
                             otherDatabase, restoredDatabasePath, currentDatabase]
    {
        // A newer restore replaces this one's view.
        if (restoreGeneration.load() != generation)
            return;

        if (previewExists)
            restorePreview (juce::File (previewPath), previewDuration, generation,
                            restoredLoopStart, restoredLoopEnd, restoredSelection);

        if (otherDatabase)
            tellCatalogueChanged (restoredDatabasePath, currentDatabase);
    };

    // On the message thread the view is built at once; otherwise it is queued and this call
    // returns without waiting.
    if (juce::MessageManager::existsAndIsCurrentThread())
        showRestoredView();
    else
        callOnMessageThread (std::move (showRestoredView));
}

void SablecordAudioProcessor::tellCatalogueChanged (const juce::String& restoredPath, const juce::String& currentPath)
{
    // Only the restored path is cut to longestPath characters, as it comes from the chunk.
    Alerts::showAsync (*this, "Larkspindleton Database file was changed,\n\n since this plugin was used last time",
                       "from \n\n '" + restoredPath.substring (0, longestPath) + "' \n\n to \n\n '" + currentPath + "'",
                       "OK");
}

void SablecordAudioProcessor::restorePreview (const juce::File& file, const juce::String& duration, juce::uint32 generation,
                                              double restoredLoopStart, double restoredLoopEnd, bool restoredSelection)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // An open editor shows the new player where the old one was.
    auto* parent = thumbnailComp != nullptr ? thumbnailComp->getParentComponent() : nullptr;
    // Parent and bounds are read before assigning the new player destroys the old one.
    const auto bounds = thumbnailComp != nullptr ? thumbnailComp->getBounds() : juce::Rectangle<int>();

    thumbnailComp = std::make_unique<myThumbnailComp> (formatManager, transportSource, this);

    if (parent != nullptr)
    {
        parent->addAndMakeVisible (*thumbnailComp);
        thumbnailComp->setBounds (bounds);
    }

    // The restored loop region stays, and the player shows it when it was selected. A file the
    // player cannot show leaves the flag as it was for the next load.
    const auto keepLoop = keepLoopOnNextLoad;
    // Set so loading keeps the restored loop; if it is still set afterwards, the previous value is
    // put back.
    keepLoopOnNextLoad = true;
    loadPreviewFile (file);
    thumbnailComp->loadFile (file, true, duration);

    if (keepLoopOnNextLoad)
        keepLoopOnNextLoad = keepLoop;

    // Loading a file may fill in a loop end of 0 ("not set"); the restored values win, unless a
    // newer restore has set its own meanwhile.
    const juce::ScopedLock sl (stateLock);

    // The same generation test as in showRestoredView, now under the lock, so values set by a
    // restore that ran during the load are not overwritten.
    if (restoreGeneration.load() == generation)
    {
        loopStart = restoredLoopStart;
        loopEnd = restoredLoopEnd;
        isSelected = restoredSelection;
    }
}
