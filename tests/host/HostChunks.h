#pragma once

// State chunks as a host holds them: built from attribute text, and read back without the
// framework (the host side has none).

#include <cstdint>
#include <string>
#include <vector>

namespace testhost
{
    inline std::string escape (const std::string& text)
    {
        std::string out;

        for (char c : text)
        {
            if (c == '&') out += "&amp;";
            else if (c == '"') out += "&quot;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else out += c;
        }

        return out;
    }

    // "VC2!", the length, the XML text and a zero byte.
    inline std::vector<unsigned char> chunkOf (const std::string& xml)
    {
        std::vector<unsigned char> chunk { 'V', 'C', '2', '!' };
        const auto n = (uint32_t) xml.size();

        for (int i = 0; i < 4; ++i)
            chunk.push_back ((unsigned char) (n >> (8 * i)));

        chunk.insert (chunk.end(), xml.begin(), xml.end());
        chunk.push_back (0);
        return chunk;
    }

    inline std::vector<unsigned char> chunkFor (const std::string& attributes)
    {
        return chunkOf ("<ALLSTATES " + attributes + "/>");
    }

    // A character as UTF-8.
    inline std::string utf8Of (unsigned int c)
    {
        if (c < 0x80)
            return std::string (1, (char) c);

        if (c < 0x800)
            return { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };

        if (c < 0x10000)
            return { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };

        return { (char) (0xf0 | (c >> 18)), (char) (0x80 | ((c >> 12) & 0x3f)), (char) (0x80 | ((c >> 6) & 0x3f)),
                 (char) (0x80 | (c & 0x3f)) };
    }

    // The decoded value (UTF-8) of one attribute of a chunk's element; "<absent>" when it has none.
    inline std::string attributeOf (const std::vector<unsigned char>& chunk, const std::string& name)
    {
        if (chunk.size() < 9)
            return "<absent>";

        const std::string text (chunk.begin() + 8, chunk.end() - 1);
        const auto start = text.find (" " + name + "=\"");

        if (start == std::string::npos)
            return "<absent>";

        const auto first = start + name.size() + 3;
        const auto raw = text.substr (first, text.find ('"', first) - first);
        std::string out;

        for (size_t i = 0; i < raw.size(); ++i)
        {
            if (raw[i] != '&')
            {
                out += raw[i];
                continue;
            }

            const auto end = raw.find (';', i);
            const auto entity = raw.substr (i + 1, end - i - 1);
            out += entity == "amp" ? "&" : entity == "quot" ? "\"" : entity == "lt" ? "<" : entity == "gt" ? ">"
                 : utf8Of ((unsigned int) std::stoul (entity.substr (1)));
            i = end;
        }

        return out;
    }
}
