#pragma once

#include <juce_core/juce_core.h>

// The host state chunk's byte form: "VC2!", a 32-bit little-endian length n, n bytes of XML on
// one line without declaration, one zero byte. Written here rather than by the framework, whose
// writer adds a declaration and formats numbers its own way.
namespace StateChunk
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian 32-bit value
    constexpr int maxChunkBytes = 64 * 1024 * 1024;

    // General notation with up to 20 significant digits: -6 is "-6", one half "0.5".
    juce::String formatDouble (double value);

    // The element with its attributes (in their order) and children on one line.
    juce::String elementOnOneLine (const juce::XmlElement& element);

    juce::MemoryBlock wrap (const juce::XmlElement& element);

    // The element of a chunk, or nullptr for a chunk that is too short, foreign, has a length
    // of zero or less, is too large, has a document type, or does not parse.
    std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes);

    // A document held in one of the chunk's values; nullptr when it has a document type.
    std::unique_ptr<juce::XmlElement> parseValue (const juce::String& text);
}
