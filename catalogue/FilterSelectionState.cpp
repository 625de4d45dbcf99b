/*
 * Keeps the toggle-button selection state, an XML element with one child per attribute whose XML
 * attributes hold the selected values, and mirrors it into filterSelections. Each value is stored
 * under a key derived from its MD5 digest, not under the value itself. Every method here holds
 * stateLock while it touches the element.
 */
#include "core/PluginProcessor.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    // Tags are matched ignoring case; the first match wins.
    juce::XmlElement* findGroup (juce::XmlElement* state, const juce::String& attId)
    {
        if (state == nullptr)
            return nullptr;

        for (auto* child : state->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (attId))
                return child;

        return nullptr;
    }
}

juce::String SablecordAudioProcessor::filterSelectionKey (const juce::String& value)
{
    // The key is "A_" followed by the first 12 hex digits of the MD5 of the value's UTF-8. Two
    // values whose digests begin with the same 12 digits share one key.
    return "A_" + juce::MD5 (value.toUTF8()).toHexString().substring (0, 12);
}

void SablecordAudioProcessor::updateFilterSelection (const juce::String& operation, const juce::String& value,
                                                     const juce::String& attId)
{
    // The key is computed before the lock is taken, so hashing stays outside the locked section.
    auto key = filterSelectionKey (value);
    // The element is saved and restored by host threads.
    const juce::ScopedLock sl (stateLock);

    // Clears the selected values of every group but keeps the groups themselves; value and attId
    // are ignored here.
    if (operation == "resetall")
    {
        if (toggleButtonsState != nullptr)
            for (auto* child : toggleButtonsState->getChildIterator())
                child->removeAllAttributes();

        return;
    }

    if (operation != "newatt" && operation != "change" && operation != "remove_att")
        return;

    auto* group = findGroup (toggleButtonsState.get(), attId);

    if (group == nullptr)
        return;

    // "newatt" and "change" both set the value under its key; an existing key is simply
    // overwritten.
    if (operation == "remove_att")
        group->removeAttribute (key);
    else
        group->setAttribute (key, value);
}

void SablecordAudioProcessor::addFilterSelectionGroup (const juce::String& attId)
{
    const juce::ScopedLock sl (stateLock);

    if (toggleButtonsState != nullptr)
        toggleButtonsState->createNewChildElement (attId);
}

void SablecordAudioProcessor::removeFilterSelectionGroup (const juce::String& attId)
{
    const juce::ScopedLock sl (stateLock);

    if (auto* group = findGroup (toggleButtonsState.get(), attId))
        toggleButtonsState->removeChildElement (group, true);
}

void SablecordAudioProcessor::renameTypeInFilterSelection (const juce::String& oldValue, const juce::String& newValue)
{
    auto oldKey = filterSelectionKey (oldValue);
    const juce::ScopedLock sl (stateLock);
    auto* group = findGroup (toggleButtonsState.get(), "type");

    if (group == nullptr || ! group->hasAttribute (oldKey))
        return;

    group->removeAttribute (oldKey);
    group->setAttribute (filterSelectionKey (newValue), newValue);
}

void SablecordAudioProcessor::mirrorFilterSelections()
{
    // Cleared even when there is no state, so no stale groups remain. Each mirrored group starts
    // with its tag, followed by its values in attribute order.
    filterSelections.clear();
    const juce::ScopedLock sl (stateLock);

    if (toggleButtonsState == nullptr)
        return;

    for (auto* child : toggleButtonsState->getChildIterator())
    {
        auto* group = filterSelections.add (new juce::StringArray());
        group->add (child->getTagName());

        for (int i = 0; i < child->getNumAttributes(); ++i)
            group->add (child->getAttributeValue (i));
    }
}
