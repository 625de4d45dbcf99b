#include "core/StateChunk.h"
#include "core/Alerts.h"
#include "core/PluginProcessor.h"
#include "mainwindow/PreviewPlayer.h"

#include <cstdio>

namespace StateChunk
{
    juce::String formatDouble (double value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.20g", value);
        return text;
    }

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

    juce::String elementOnOneLine (const juce::XmlElement& element)
    {
        juce::MemoryOutputStream out;
        writeElement (out, element);
        return out.toUTF8();
    }

    // The framework's parser expands a document type's entities without limit (one that names
    // itself never returns); nothing we write has a document type.
    static bool hasDocumentType (const juce::String& text)
    {
        return text.contains ("<!DOCTYPE");
    }

    std::unique_ptr<juce::XmlElement> parseValue (const juce::String& text)
    {
        return hasDocumentType (text) ? nullptr : juce::parseXML (text);
    }

    juce::MemoryBlock wrap (const juce::XmlElement& element)
    {
        const auto text = elementOnOneLine (element);
        const auto numBytes = (juce::uint32) text.getNumBytesAsUTF8();

        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) numBytes); // total size minus 9
        out.write (text.toRawUTF8(), numBytes);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::unique_ptr<juce::XmlElement> unwrap (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxChunkBytes)
            return {};

        auto* bytes = static_cast<const juce::uint8*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return {};

        const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length <= 0)
            return {};

        const auto numBytes = juce::jmin ((int) length, sizeInBytes - 8);
        const auto* text = reinterpret_cast<const char*> (bytes + 8);

        // Up to the first zero byte, if any.
        int used = 0;

        while (used < numBytes && text[used] != 0)
            ++used;

        const auto xmlText = juce::String::fromUTF8 (text, used);

        // The parser is lenient; a chunk cut short must not restore half a state.
        if (! xmlText.trimEnd().endsWithChar ('>') || hasDocumentType (xmlText))
            return {};

        juce::XmlDocument document (xmlText);
        auto element = document.getDocumentElement();

        if (document.getLastParseError().isNotEmpty())
            return {};

        return element;
    }
}

//==============================================================================
namespace
{
    // The message thread, or a host thread that holds the message-manager lock.
    struct MessageThreadAccess
    {
        MessageThreadAccess()
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (mm != nullptr && ! mm->isThisTheMessageThread() && ! mm->currentThreadHasLockedMessageManager())
                lock = std::make_unique<juce::MessageManagerLock>();
        }

        std::unique_ptr<juce::MessageManagerLock> lock;
    };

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
}

void SablecordAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const MessageThreadAccess access;
    auto& s = *allStates;

    s.setAttribute ("alldiscstates", discStatesDocument (discStates));

    if (auto* editor = getActiveEditor())
        editorSize = juce::String (editor->getWidth()) + "," + juce::String (editor->getHeight());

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
    setDouble ("currentpos", transportSource.getCurrentPosition());
    setBool ("isselected", isSelected);
    s.setAttribute ("statedatabasepath", databasePath);
    s.setAttribute ("togglebtns", toggleButtonsState != nullptr
                                      ? toggleButtonsState->toString (juce::XmlElement::TextFormat().singleLine())
                                      : juce::String());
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

    destData = StateChunk::wrap (s);
}

void SablecordAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Parsing changes nothing; only a chunk that parses is applied.
    auto xml = StateChunk::unwrap (data, sizeInBytes);

    if (xml == nullptr)
        return;

    // The restore may build and delete the preview player: message thread only.
    const MessageThreadAccess access;
    const auto& x = *xml;

    editorSize = x.getStringAttribute ("size", "1100, 700");
    tableHeaderState = x.getStringAttribute ("table");
    verticalScroll = x.getDoubleAttribute ("verscroll", 0.0);
    selectedRowIds = x.getStringAttribute ("selectedrow");
    selectedTab = x.getIntAttribute ("selectedtab", 0);
    selectedFavFolder = x.getStringAttribute ("selectedfavfolder");
    selectedDisk = x.getStringAttribute ("selecteddisk");
    logicalOrAnd = x.getStringAttribute ("logicalorand", "AND");
    volumeDb = x.getDoubleAttribute ("velocity", -6.0);
    isLoop = x.getBoolAttribute ("isloop", true);
    rootKey = x.getIntAttribute ("rootkey", 60);
    lockCurrentFile = x.getBoolAttribute ("lock", false);
    showKeys = x.getBoolAttribute ("showkeys", true);
    currentFileInThumb = x.getStringAttribute ("currentfileinthumb");
    currentFileDuration = x.getStringAttribute ("currentfileduration");
    selectFromBrowser = x.getBoolAttribute ("selectfrombrowser", false);
    fileBrowserOpenness = x.getStringAttribute ("filebrowser");
    propertyPanelOpenness = x.getStringAttribute ("propertypanel");
    selectedSearch = x.getStringAttribute ("selectedsearch", "All attributes");
    searchString = x.getStringAttribute ("searchstring");
    fromSearch = x.getBoolAttribute ("fromsearch", false);
    searchAllAttributes = x.getBoolAttribute ("searchcategory", false);

    if (currentFileInThumb.isNotEmpty() && juce::File::isAbsolutePath (currentFileInThumb))
    {
        const juce::File file (currentFileInThumb);

        if (file.existsAsFile())
        {
            // An open editor shows the new player where the old one was.
            auto* parent = thumbnailComp != nullptr ? thumbnailComp->getParentComponent() : nullptr;
            const auto bounds = thumbnailComp != nullptr ? thumbnailComp->getBounds() : juce::Rectangle<int>();

            thumbnailComp = std::make_unique<myThumbnailComp> (formatManager, transportSource, this);

            if (parent != nullptr)
            {
                parent->addAndMakeVisible (*thumbnailComp);
                thumbnailComp->setBounds (bounds);
            }

            loadPreviewFile (file);
            thumbnailComp->loadFile (file, true, currentFileDuration);
        }
    }

    // Read after the file was loaded, so the saved region wins over the load's reset.
    loopStart = x.getDoubleAttribute ("loopstart", 0.0);
    loopEnd = x.getDoubleAttribute ("loopend", 0.0);

    std::unique_ptr<juce::XmlElement> toggles;

    if (x.hasAttribute ("togglebtns"))
        toggles = StateChunk::parseValue (x.getStringAttribute ("togglebtns"));

    toggleButtonsState = toggles != nullptr ? std::move (toggles) : std::make_unique<juce::XmlElement> ("TOGGLEBTNSSTATE");
    isSelected = x.getBoolAttribute ("isselected", false);

    stateDatabasePath = x.getStringAttribute ("statedatabasepath");

    if (stateDatabasePath.isNotEmpty() && stateDatabasePath != databasePath)
    {
        updateFilterSelection ("resetall", {}, {});
        Alerts::showAsync ("Larkspindleton Database file was changed,\n\n since this plugin was used last time",
                           "from \n\n '" + stateDatabasePath + "' \n\n to \n\n '" + databasePath + "'", "OK");
    }

    leftSizeBar = x.getIntAttribute ("leftSizeBar", 210);
    midSizeBar = x.getIntAttribute ("midSizeBar", 100);
    rightSizeBar = x.getIntAttribute ("rightSizeBar", 210);
    favSizeBar = x.getIntAttribute ("favSizeBar", 300);
    leftSizeBar2 = x.getIntAttribute ("leftSizeBar2", 800);
    midSizeBar2 = x.getIntAttribute ("midSizeBar2", 480);
    rightSizeBar2 = x.getIntAttribute ("rightSizeBar2", 590);
    favSizeBar2 = x.getIntAttribute ("favSizeBar2", 300);

    // An entry replaces the one of the same root, so repeated restores keep one per root.
    if (auto discs = StateChunk::parseValue (x.getStringAttribute ("alldiscstates")))
    {
        for (int i = 0; i < discs->getNumAttributes(); ++i)
        {
            const auto value = discs->getAttributeValue (i);
            const auto split = value.indexOfIgnoreCase ("_x_");
            const auto root = split >= 0 ? value.substring (0, split) : value;
            const auto openness = split >= 0 ? value.substring (split + 3) : juce::String();

            for (int j = discStates.size(); --j >= 0;)
                if ((*discStates[j])[0] == root)
                    discStates.remove (j);

            discStates.add (new juce::StringArray (root, openness));
        }
    }
}
