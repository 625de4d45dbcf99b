#include "platform/FolderChooser.h"
#include "platform/Display.h"
#include "core/Veil.h"

#include <atomic>

namespace platform
{
    namespace
    {
        // The chooser as the user meets it: a veil over the whole window it was asked in (the
        // window behind takes no clicks or keys meanwhile) and the framework's file browser in a
        // box in its middle. Never a window of its own, which could fall behind the host's; and
        // not modal, since the framework's plug-in wrapper puts off closing an editor while
        // anything in it is modal, and a host that stops idling the editor once it closed it
        // would then wait for ever when it closes the plug-in.
        class ChooserPanel final : public Veil,
                                   private juce::FileBrowserListener,
                                   private juce::ComponentListener,
                                   private juce::TextEditor::Listener,
                                   private juce::FocusChangeListener
        {
        public:
            ChooserPanel (juce::Component& inside, const FolderChooser::Question& question, FolderChooser::Answer a)
                : window (&inside),
                  answer (std::move (a)),
                  title (question.title),
                  saving (question.kind == "save"),
                  filter (question.kind == "folder" ? juce::String() : question.patterns.isEmpty() ? juce::String ("*") : question.patterns,
                          question.kind == "folder" ? "*" : juce::String(), {}),
                  browser (flagsFor (question.kind),
                           question.startFolder.isDirectory() ? question.startFolder
                                                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                           &filter, nullptr)
            {
                // Escape cancels the box wherever the caret is; a host that passes keys on is told
                // that the plug-in uses it (the framework's VST wrapper reads this property).
                getProperties().set ("escapeKeyClosesIt", true);
                addAndMakeVisible (browser);
                browser.addListener (this);

                okButton.setButtonText (question.kind == "folder" ? "Choose" : saving ? "Save" : "Open");
                okButton.onClick = [this] { okPressed(); };
                cancelButton.onClick = [this] { finish ({}); };
                addAndMakeVisible (okButton);
                addAndMakeVisible (cancelButton);

                warning.setJustificationType (juce::Justification::centredLeft);
                warning.setMinimumHorizontalScale (0.5f);
                addChildComponent (warning);

                inside.addComponentListener (this);
                inside.addAndMakeVisible (this);
                setBounds (inside.getLocalBounds());
                selectionChanged();
                forEachTextField (*this, [this] (juce::TextEditor& field) { field.addListener (this); });
                juce::Desktop::getInstance().addFocusChangeListener (this);

                takeKeys();

                // A new file is named first: its name field takes the keys.
                if (auto* name = saving ? nameField() : nullptr)
                    name->grabKeyboardFocus();
            }

            ~ChooserPanel() override
            {
                juce::Desktop::getInstance().removeFocusChangeListener (this);
                forEachTextField (*this, [this] (juce::TextEditor& field) { field.removeListener (this); });
                browser.removeListener (this);

                if (window != nullptr)
                    window->removeComponentListener (this);
            }

            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colours::black.withAlpha (0.5f));

                const auto area = box().toFloat();
                g.setColour (findColour (juce::AlertWindow::backgroundColourId));
                g.fillRect (area);
                g.setColour (findColour (juce::AlertWindow::outlineColourId));
                g.drawRect (area, 1.0f);

                g.setColour (findColour (juce::AlertWindow::textColourId));
                g.setFont (juce::Font (16.0f, juce::Font::bold));
                g.drawText (title, box().removeFromTop (36).reduced (12, 0), juce::Justification::centred, true);
            }

            void resized() override
            {
                auto area = box();
                area.removeFromTop (36);
                auto buttons = area.removeFromBottom (44).reduced (12, 8);
                cancelButton.setBounds (buttons.removeFromRight (90));
                buttons.removeFromRight (10);
                okButton.setBounds (buttons.removeFromRight (90));
                buttons.removeFromRight (10);
                warning.setBounds (buttons);
                browser.setBounds (area.reduced (12, 0));
            }

            bool keyPressed (const juce::KeyPress& key) override
            {
                if (key == juce::KeyPress::escapeKey)
                    finish ({});

                // Nothing typed here reaches the window behind.
                return true;
            }

        private:
            static int flagsFor (const juce::String& kind)
            {
                using Browser = juce::FileBrowserComponent;
                return kind == "folder" ? Browser::openMode | Browser::canSelectDirectories
                     : kind == "save"   ? Browser::saveMode | Browser::canSelectFiles
                                        : Browser::openMode | Browser::canSelectFiles;
            }

            // The box in the middle: the framework's chooser size, or less in a small window.
            juce::Rectangle<int> box() const
            {
                const auto area = getLocalBounds().reduced (10);
                return area.withSizeKeepingCentre (juce::jmin (area.getWidth(), 600), juce::jmin (area.getHeight(), 500));
            }

            template <typename Function>
            static void forEachTextField (juce::Component& parent, Function&& function)
            {
                for (auto* child : parent.getChildren())
                {
                    if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                        function (*field);

                    forEachTextField (*child, function);
                }
            }

            // A text field takes Escape for itself (and the path box's editor closes on it): each
            // one inside says so here, where it cancels the box as Cancel does. The path box makes
            // its field when it is clicked, so each field is watched as it takes the focus.
            void textEditorEscapeKeyPressed (juce::TextEditor&) override { finish ({}); }

            void globalFocusChanged (juce::Component* focused) override
            {
                if (auto* field = dynamic_cast<juce::TextEditor*> (focused); field != nullptr && isParentOf (field))
                    field->addListener (this);
            }

            juce::TextEditor* nameField()
            {
                for (auto* child : browser.getChildren())
                    if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                        return field;

                return nullptr;
            }

            void okPressed()
            {
                if (! browser.currentFileIsValid())
                    return;

                const auto chosen = browser.getSelectedFile (0);

                // An existing file is written over only when the user says so.
                if (saving && chosen.exists() && ! warning.isVisible())
                {
                    warning.setText ("\"" + chosen.getFileName() + "\" already exists: replace it?", juce::dontSendNotification);
                    warning.setVisible (true);
                    okButton.setButtonText ("Replace");
                    return;
                }

                finish (chosen);
            }

            void selectionChanged() override
            {
                okButton.setEnabled (browser.currentFileIsValid());

                if (warning.isVisible())
                {
                    warning.setVisible (false);
                    okButton.setButtonText ("Save");
                }
            }

            void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
            void browserRootChanged (const juce::File&) override { selectionChanged(); }

            void fileDoubleClicked (const juce::File&) override
            {
                selectionChanged();
                okPressed();
            }

            void componentMovedOrResized (juce::Component& resizedWindow, bool, bool wasResized) override
            {
                if (wasResized)
                    setBounds (resizedWindow.getLocalBounds());
            }

            // The host closed the editor: the chooser goes with it, as cancelled.
            void componentBeingDeleted (juce::Component&) override
            {
                window = nullptr;
                finish ({});
            }

            // Answered once, later on the message thread (never while the window it was in is
            // being deleted). The panel goes at once when its window goes, otherwise once the
            // click or key that answered it has returned.
            void finish (const juce::File& result)
            {
                if (finished)
                    return;

                finished = true;

                juce::MessageManager::callAsync ([reply = std::move (answer), result]
                {
                    if (reply)
                        reply (result);
                });

                if (window == nullptr)
                {
                    delete this;
                    return;
                }

                // The keys go back to what had them before the box came.
                end();
                juce::MessageManager::callAsync ([self = juce::Component::SafePointer<ChooserPanel> (this)]
                {
                    delete self.getComponent();
                });
            }

            juce::Component::SafePointer<juce::Component> window;
            FolderChooser::Answer answer;
            const juce::String title;
            const bool saving;
            bool finished = false;

            juce::WildcardFileFilter filter;
            juce::FileBrowserComponent browser;
            juce::TextButton okButton, cancelButton { "Cancel" };
            juce::Label warning;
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

                new ChooserPanel (*inside, question, std::move (answer)); // deletes itself once answered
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
