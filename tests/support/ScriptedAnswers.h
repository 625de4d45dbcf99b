#pragma once

#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "core/ProgressOverlay.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport
{
    // Answers what the plug-in asks while a test waits in one of its nested loops: the message
    // overlay's questions (by button number, from a queue) and pop-up menus (by item position).
    // Records every question and every progress overlay title it saw. Polls on the message
    // thread, like a user who looks at the screen now and then.
    //
    // A question with no scripted answer left gets its last button ("Cancel", "Close", "Ok"),
    // and a menu with none is dismissed, so a test never hangs on something it did not expect.
    struct ScriptedAnswers : juce::Timer,
                             juce::ComponentListener
    {
        explicit ScriptedAnswers (SablecordAudioProcessor& p) : processor (p)
        {
            // Overlays of short jobs come and go between two polls: the editor tells us.
            editor = p.getActiveEditor();

            if (editor != nullptr)
                editor->addComponentListener (this);

            startTimer (10);
        }

        ~ScriptedAnswers() override
        {
            stopTimer();

            if (editor != nullptr)
                editor->removeComponentListener (this);
        }

        void componentChildrenChanged (juce::Component& parent) override
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* overlay = dynamic_cast<ProgressBarContainerClass*> (child))
                {
                    if (overlayTitles.addIfNotAlreadyThere (overlay->title) && onOverlay)
                        onOverlay (overlay->title);
                }
            }
        }

        // Runs when a job's overlay first appears, while the job's starter is on the stack:
        // what a timer or the host might do in the middle of a job.
        std::function<void (const juce::String& title)> onOverlay;

        struct Question
        {
            juce::String title, message;
            juce::StringArray buttons;
        };

        // Button numbers 1 to 3 for the next questions, in order.
        std::deque<int> answers;
        // Positions among the selectable items (1 = first) for the next menus; 0 dismisses.
        std::deque<int> menuChoices;

        // Off: questions wait, as for a user who looks away (the host may close the window).
        bool answerQuestions = true;

        std::vector<Question> asked;
        juce::StringArray overlayTitles;
        int menusShown = 0;

        const Question* last() const { return asked.empty() ? nullptr : &asked.back(); }

        // A question waits for its answer.
        bool questionUp() const
        {
            auto* box = processor.messageBox.get();
            return box != nullptr && box->awaitsAnswer();
        }

        // Nothing waits for the user any more: no question up, no menu open, no job running.
        bool quiet() const
        {
            return processor.modalJobsRunning.load() == 0 && ! questionUp()
                && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
        }

        // Lets what an action started run to its end, as a user answering each step would:
        // questions, menus and jobs, and what each answer starts. Returns once nothing has
        // waited for 60 ms (the answers arrive through the message loop).
        void settle (int timeoutMs = 20000)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
            auto quietSince = juce::Time::getMillisecondCounter();

            while (juce::Time::getMillisecondCounter() < end)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                const auto now = juce::Time::getMillisecondCounter();

                if (! quiet())
                    quietSince = now;
                else if (now - quietSince >= 60)
                    return;
            }
        }

        // Answers the question that is up with this button, as a click does, but runs what the
        // answer does before returning instead of at the message loop's next turn. A job the
        // answer starts is then surely still running, however slow the machine; through the
        // loop, a late timer message can end a short job before anything else runs.
        bool answerNow (int button)
        {
            auto* box = processor.messageBox.get();

            if (box == nullptr || ! box->awaitsAnswer() || ! juce::isPositiveAndNotGreaterThan (button, box->buttonCount))
                return false;

            answeredBox = box;
            juce::Button* buttons[] = { &box->firstButton, &box->secondButton, &box->thirdButton };
            Question question { box->titleText, box->messageText, {} };

            for (int i = 0; i < juce::jlimit (0, 3, box->buttonCount); ++i)
                question.buttons.add (buttons[i]->getButtonText());

            asked.push_back (question);

            auto reply = std::exchange (box->onAnswer, nullptr);
            box->buttonClicked (buttons[button - 1]);

            if (reply)
                reply (button);

            return true;
        }

        void timerCallback() override
        {
            if (auto* overlay = processor.progressOverlay.get(); overlay != nullptr && overlay->isVisible())
                overlayTitles.addIfNotAlreadyThere (overlay->title);

            answerMenu();
            answerQuestion();
        }

    private:
        void answerQuestion()
        {
            auto* box = processor.messageBox.get();

            if (! answerQuestions || box == nullptr || box == answeredBox.getComponent() || ! box->awaitsAnswer())
                return;

            answeredBox = box;
            Question question { box->titleText, box->messageText, {} };
            juce::Array<juce::Button*> shown;

            juce::Button* buttons[] = { &box->firstButton, &box->secondButton, &box->thirdButton };

            for (int i = 0; i < juce::jlimit (0, 3, box->buttonCount); ++i)
            {
                question.buttons.add (buttons[i]->getButtonText());
                shown.add (buttons[i]);
            }

            asked.push_back (question);

            int choice = shown.size();

            if (! answers.empty())
            {
                choice = answers.front();
                answers.pop_front();
            }

            if (juce::isPositiveAndNotGreaterThan (choice, shown.size()))
                shown[choice - 1]->triggerClick();
            else
                processor.messageBox.reset(); // gone without an answer
        }

        void answerMenu()
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);

            // A pop-up menu is the only modal window of ours that sits on the desktop by itself.
            if (modal == nullptr || modal == answeredMenu.getComponent() || modal->getParentComponent() != nullptr
                || dynamic_cast<juce::AlertWindow*> (modal) != nullptr || ! modal->isOnDesktop()
                || dynamic_cast<juce::AudioProcessorEditor*> (modal) != nullptr)
                return;

            answeredMenu = modal;
            ++menusShown;

            int choice = 0;

            if (! menuChoices.empty())
            {
                choice = menuChoices.front();
                menuChoices.pop_front();
            }

            if (choice <= 0)
            {
                juce::PopupMenu::dismissAllActiveMenus();
                return;
            }

            for (int i = 0; i < choice; ++i)
                modal->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

            modal->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        SablecordAudioProcessor& processor;
        juce::Component::SafePointer<juce::Component> editor;
        // Safe pointers: a new box or menu may be made where an answered one was.
        juce::Component::SafePointer<MessageClass> answeredBox;
        juce::Component::SafePointer<juce::Component> answeredMenu;
    };
}
