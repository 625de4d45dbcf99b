#include "core/PluginProcessor.h"
#include "core/MessageOverlay.h"
#include "platform/Reveal.h"
#include "platform/Display.h"

void SablecordAudioProcessor::showMessage (const juce::String& title, const juce::String& message,
                                           const juce::String& firstButton, const juce::String& secondButton,
                                           const juce::String& thirdButton)
{
    // From a job thread this waits for the message thread; a job that is being stopped
    // gives up instead of waiting for a thread that waits for it.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // A notice the user has not answered yet is shown again once this message is answered.
    if (shownNotice.has_value() && messageBox != nullptr && messageBox.get() == noticeBox.getComponent()
        && messageBox->isVisible())
        heldNotices.push_front (*shownNotice);

    shownNotice.reset();
    noticeBox = nullptr;

    // A box that replaces one with the keys gives them back where that one would have.
    juce::Component::SafePointer<juce::Component> keysBefore;

    if (messageBox != nullptr)
        keysBefore = messageBox->keysToGiveBack();

    messageBox.reset();
    messageBox = std::make_unique<MessageClass> (this, title, message, firstButton, secondButton, thirdButton);

    // Without an editor the box is kept (the texts stay readable) but shown nowhere.
    if (auto* editor = getActiveEditor())
    {
        editor->addAndMakeVisible (*messageBox);
        messageBox->setBounds (editor->getLocalBounds());
        messageBox->setEnabled (true);
        messageBox->setVisible (true);
        messageBox->takeKeys (keysBefore);
        editor->repaint();
    }
}

void SablecordAudioProcessor::askMessage (const juce::String& title, const juce::String& message,
                                          const juce::String& firstButton, const juce::String& secondButton,
                                          const juce::String& thirdButton, std::function<void (int)> answered)
{
    JUCE_ASSERT_MESSAGE_THREAD

    showMessage (title, message, firstButton, secondButton, thirdButton);

    auto* box = messageBox.get();
    auto* editor = getActiveEditor();

    // Nobody could answer a box no editor shows: it counts as not answered, now.
    if (box == nullptr || editor == nullptr || box->getParentComponent() != editor || ! box->isVisible())
    {
        if (answered != nullptr)
            callOnMessageThread ([answered] { answered (0); });

        return;
    }

    box->question = true;
    box->onAnswer = std::move (answered);
}

void SablecordAudioProcessor::showInFileManager (const juce::File& item)
{
    // A file is shown in its folder; anything else (a folder, one that is gone) is the folder.
    const auto folder = (item.existsAsFile() ? item.getParentDirectory() : item).getFullPathName();

    auto tell = [this, folder]
    {
        showMessage ("The folder could not be shown", folder, "Ok");
    };

    // The opener may end after this processor is gone: the failure keeps only its token.
    std::weak_ptr<bool> token = alive;

    auto lateFailure = [token, tell]
    {
        juce::MessageManager::callAsync ([token, tell]
        {
            if (token.lock() != nullptr)
                tell();
        });
    };

    if (! platform::revealInFileManager (item, lateFailure))
        tell();
}

void SablecordAudioProcessor::showNotice (const juce::String& title, const juce::String& message,
                                          const juce::String& button)
{
    // Nobody could read it.
    if (! platform::canShowWindows())
        return;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        callOnMessageThread ([this, title, message, button] { showNotice (title, message, button); });
        return;
    }

    heldNotices.push_back ({ title, message, button.isNotEmpty() ? button : juce::String ("OK") });
    showHeldNotices();
}

bool SablecordAudioProcessor::hasHeldNotices() const
{
    return ! heldNotices.empty();
}

void SablecordAudioProcessor::showHeldNotices()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* editor = getActiveEditor();

    // Only where the user sees it, and never over a message that waits for its answer.
    if (editor == nullptr || ! editor->isShowing() || (messageBox != nullptr && messageBox->isVisible()))
        return;

    if (heldNotices.empty())
    {
        askForDatabase();
        return;
    }

    const auto notice = heldNotices.front();
    heldNotices.pop_front();

    showMessage (notice.title, notice.message, notice.button);
    shownNotice = notice;
    noticeBox = messageBox.get();
}
