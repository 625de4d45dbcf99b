#include "platform/FolderChooser.h"
#include "platform/Display.h"

#include <atomic>

namespace platform
{
    namespace
    {
        // One open chooser: the framework's own (never a desktop program's, which would be a
        // window of its own behind or before the host's), a child of the window it was asked in.
        // It deletes itself once answered, or when that window goes.
        class OpenChooser final : private juce::ComponentListener
        {
        public:
            static void open (juce::Component& inside, const FolderChooser::Question& question,
                              FolderChooser::Answer answer)
            {
                new OpenChooser (inside, question, std::move (answer));
            }

        private:
            OpenChooser (juce::Component& inside, const FolderChooser::Question& question, FolderChooser::Answer a)
                : window (&inside), answer (std::move (a))
            {
                const auto start = question.startFolder.isDirectory()
                                     ? question.startFolder
                                     : juce::File::getSpecialLocation (juce::File::userHomeDirectory);

                chooser = std::make_unique<juce::FileChooser> (question.title, start, question.patterns,
                                                               false, false, &inside);

                using Browser = juce::FileBrowserComponent;
                const auto flags = question.kind == "folder" ? Browser::openMode | Browser::canSelectDirectories
                                 : question.kind == "save"   ? Browser::saveMode | Browser::canSelectFiles
                                                                   | Browser::warnAboutOverwriting
                                                             : Browser::openMode | Browser::canSelectFiles;

                inside.addComponentListener (this);
                chooser->launchAsync (flags, [this] (const juce::FileChooser& answered)
                {
                    finish (answered.getResult());
                });

                for (auto* child : inside.getChildren())
                    if (auto* found = dynamic_cast<juce::FileChooserDialogBox*> (child))
                        box = found;

                fitInside();

                // A new file is named first: its name field takes the keys.
                if (question.kind == "save" && box != nullptr)
                    if (auto* name = nameField (*box))
                        name->grabKeyboardFocus();
            }

            static juce::TextEditor* nameField (juce::Component& parent)
            {
                for (auto* child : parent.getChildren())
                {
                    if (dynamic_cast<juce::FileBrowserComponent*> (&parent) != nullptr)
                        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                            return field;

                    if (auto* found = nameField (*child))
                        return found;
                }

                return nullptr;
            }

            ~OpenChooser() override
            {
                if (window != nullptr)
                    window->removeComponentListener (this);
            }

            // The editor may be smaller than the chooser's own size, and may be resized meanwhile.
            void fitInside()
            {
                if (box == nullptr || window == nullptr)
                    return;

                const auto area = window->getLocalBounds().reduced (10);
                box->setBounds (area.withSizeKeepingCentre (juce::jmin (area.getWidth(), 600),
                                                            juce::jmin (area.getHeight(), 500)));
            }

            void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
            {
                if (wasResized)
                    fitInside();
            }

            // The host closed the editor: the chooser goes with it, as cancelled.
            void componentBeingDeleted (juce::Component&) override
            {
                finish ({});
            }

            void finish (const juce::File& result)
            {
                // Answered once, after the framework has let go of the chooser (and never while
                // the window it was in is being deleted).
                juce::MessageManager::callAsync ([reply = std::move (answer), result]
                {
                    if (reply)
                        reply (result);
                });

                delete this;
            }

            juce::Component::SafePointer<juce::Component> window;
            juce::Component::SafePointer<juce::FileChooserDialogBox> box;
            FolderChooser::Answer answer;
            std::unique_ptr<juce::FileChooser> chooser;
        };

        class FrameworkChooser final : public FolderChooser
        {
        public:
            void ask (juce::Component* inside, const Question& question, Answer answer) override
            {
                // Nothing may wait for a user where nobody can see the question.
                if (inside == nullptr || ! canShowWindows())
                {
                    if (answer)
                        answer ({});

                    return;
                }

                OpenChooser::open (*inside, question, std::move (answer));
            }
        };

        std::atomic<FolderChooser*> installed { nullptr };
    }

    FolderChooser& FolderChooser::current()
    {
        if (auto* replacement = installed.load())
            return *replacement;

        static FrameworkChooser real;
        return real;
    }

    void FolderChooser::installForTests (FolderChooser* replacement) { installed = replacement; }
}
