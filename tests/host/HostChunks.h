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

    // The decoded value (ASCII texts) of one attribute of a chunk's element; "<absent>" when it has none.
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
                 : std::string (1, (char) std::stoi (entity.substr (1)));
            i = end;
        }

        return out;
    }
}
