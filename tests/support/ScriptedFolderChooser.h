#pragma once

#include "platform/FolderChooser.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport
{
    // Answers folder and file questions from a queue (an empty File is "cancelled"; so is an
    // empty queue) and records what was asked, and in which window. Installed process-wide for
    // its life. It answers at once, or, with holdAnswers, only when answerHeld() is called, as
    // the real chooser answers once the user has picked.
    struct ScriptedFolderChooser : platform::FolderChooser
    {
        ScriptedFolderChooser() { platform::FolderChooser::installForTests (this); }
        ~ScriptedFolderChooser() override { platform::FolderChooser::installForTests (nullptr); }

        void ask (juce::Component* inside, const Question& question, Answer answer) override
        {
            asked.push_back (question);
            askedInside.push_back (inside);

            if (whileOpen)
                whileOpen();

            juce::File next;

            if (! answers.empty())
            {
                next = answers.front();
                answers.pop_front();
            }

            if (holdAnswers)
                held.emplace_back (std::move (answer), next);
            else if (answer)
                answer (next);
        }

        // Gives the held answers (in the order asked); returns how many there were.
        size_t answerHeld()
        {
            auto pending = std::exchange (held, {});

            for (auto& [answer, file] : pending)
                if (answer)
                    answer (file);

            return pending.size();
        }

        std::deque<juce::File> answers;
        std::vector<Question> asked;
        std::vector<juce::Component*> askedInside;

        bool holdAnswers = false;
        std::vector<std::pair<Answer, juce::File>> held;

        // Runs while a question is "open", before it is answered (e.g. to close the editor).
        std::function<void()> whileOpen;
    };
}
