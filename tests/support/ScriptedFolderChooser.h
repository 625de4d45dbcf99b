#pragma once

#include "platform/FolderChooser.h"

#include <deque>
#include <functional>

namespace testsupport
{
    // Answers folder and file questions from a queue (an empty File is "cancelled"; so is an
    // empty queue) and records what was asked. Installed process-wide for its life.
    struct ScriptedFolderChooser : platform::FolderChooser
    {
        ScriptedFolderChooser() { platform::FolderChooser::installForTests (this); }
        ~ScriptedFolderChooser() override { platform::FolderChooser::installForTests (nullptr); }

        struct Question
        {
            juce::String kind;   // "folder", "open" or "save"
            juce::String title;
            juce::File startFolder;
            juce::String patterns;
        };

        juce::File chooseFolder (const juce::String& title, const juce::File& startFolder) override
        {
            return answer ({ "folder", title, startFolder, {} });
        }

        juce::File chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                     const juce::String& patterns) override
        {
            return answer ({ "open", title, startFolder, patterns });
        }

        juce::File chooseFileToSave (const juce::String& title, const juce::File& startFolder,
                                     const juce::String& patterns) override
        {
            return answer ({ "save", title, startFolder, patterns });
        }

        std::deque<juce::File> answers;
        std::vector<Question> asked;

        // Runs while a question is "open", as a modal chooser would let timers and the host run
        // (e.g. to close the editor in the middle of it).
        std::function<void()> whileOpen;

    private:
        juce::File answer (Question question)
        {
            asked.push_back (std::move (question));

            if (whileOpen)
                whileOpen();

            if (answers.empty())
                return {};

            auto next = answers.front();
            answers.pop_front();
            return next;
        }
    };
}
