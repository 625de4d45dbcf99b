#include "dialogs/AttributesWindow.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"

#include <array>

using Look = myLookAndFeelClass;
using Window = attributesWindowClass;

namespace
{
    // Each choice of the dialog: "no" (index 0) or "yes" (index 1), "yes" at first.
    struct Choice
    {
        juce::Label label;
        juce::ComboBox box;
    };

    // The add dialog's form over the window. Not modal: the framework's plug-in wrapper puts off
    // closing an editor while anything in it is modal. The dialog container around the window
    // keeps the keys from the editor behind, as for the window itself.
    struct AttributeForm : juce::Component
    {
        AttributeForm()
        {
            header.setFont (juce::Font (18.0f, juce::Font::bold));
            header.setBounds (60, 30, 200, 20);
            nameLabel.setBounds (30, 60, 200, 20);

            nameField.setMultiLine (false);
            nameField.setFont (juce::Font (15.0f));
            nameField.setColour (juce::TextEditor::backgroundColourId, Look::lightgreyAt (25));
            nameField.setColour (juce::TextEditor::outlineColourId, Look::lightgreyAt (0));
            nameField.setColour (juce::TextEditor::focusedOutlineColourId, Look::lightgreyAt (0));
            nameField.setBounds (30, 80, 200, 20);

            const char* captions[] = { "Show in Filters", "Show in Table", "Show in Editor", "Show in Search" };

            for (int i = 0; i < (int) choices.size(); ++i)
            {
                auto& choice = choices[(size_t) i];
                choice.label.setText (captions[i], juce::dontSendNotification);
                choice.label.setBounds (30, 110 + 50 * i, 200, 20);
                choice.box.addItem ("no", 1);
                choice.box.addItem ("yes", 2);
                choice.box.setSelectedId (2, juce::dontSendNotification);
                choice.box.setBounds (30, 130 + 50 * i, 200, 20);
            }

            addAndMakeVisible (header);
            addAndMakeVisible (nameLabel);
            addAndMakeVisible (nameField);

            for (auto& choice : choices)
            {
                addAndMakeVisible (choice.label);
                addAndMakeVisible (choice.box);
            }
        }

        int flagOf (int i) const { return choices[(size_t) i].box.getSelectedItemIndex() == 1 ? 1 : 0; }

        juce::Label header { "att_header", " Adding New Attribute" };
        juce::Label nameLabel { {}, "Attribute name" };
        juce::TextEditor nameField;
        std::array<Choice, 4> choices;
    };
}

void Window::showDialogForm (bool open)
{
    table.setVisible (! open);
    addNewButton.setVisible (! open);
    closeButton.setVisible (! open);

    if (dialogPanel != nullptr)
    {
        dialogPanel->setVisible (open);
        dialogPanel->setEnabled (open);
    }

    resized();
    repaint();
}

void Window::openAddDialog()
{
    dialogCancelButton.reset();
    dialogAddButton.reset();
    dialogPanel.reset();

    auto form = std::make_unique<AttributeForm>();
    auto& nameField = form->nameField;
    dialogPanel = std::move (form);
    addAndMakeVisible (*dialogPanel);

    dialogAddButton = std::make_unique<juce::TextButton> ("Add");
    dialogCancelButton = std::make_unique<juce::TextButton> ("Cancel");

    for (auto* button : { dialogAddButton.get(), dialogCancelButton.get() })
        button->addListener (this);

    dialogAddButton->setBounds (20, 355, 100, 30);
    dialogCancelButton->setBounds (140, 355, 100, 30);
    dialogPanel->addAndMakeVisible (*dialogAddButton);
    dialogPanel->addAndMakeVisible (*dialogCancelButton);

    showDialogForm (true);
    nameField.grabKeyboardFocus();
}

void Window::answerAddDialog (bool add)
{
    auto* form = dynamic_cast<AttributeForm*> (dialogPanel.get());

    if (form == nullptr || ! isAddDialogOpen())
        return;

    const auto typed = form->nameField.getText();
    const int inFilter = form->flagOf (0), inTable = form->flagOf (1), inAtt = form->flagOf (2), inSearch = form->flagOf (3);

    // The form stays (hidden) until the next opening: this runs in its button's click.
    showDialogForm (false);

    if (! add)
        return;

    auto* proc = processor;
    const auto name = SablecordAudioProcessor::sanitizeName (typed);

    // The refusals are questions with one button: they take the keys until answered, and
    // nothing follows them.
    if (name.isEmpty())
    {
        proc->askMessage ("Incorrect name", {}, "Ok", {}, {}, [] (int) {});
        return;
    }

    // Built-in names count too, whatever their letter case.
    if (nameIsTaken (name, proc->attributeRows))
    {
        proc->askMessage ("Name \"" + name + "\" already exists", {}, "Ok", {}, {}, [] (int) {});
        return;
    }

    // A failed creation has shown the catalogue's alert; the views reload what the file holds.
    proc->addAttribute (name, inFilter, inTable, inAtt, inSearch);

    proc->rowsNeedReload = true;
    proc->filtersNeedRefresh = true;

    if (inSearch == 1)
        proc->searchNeedsRefresh = true;

    if (inTable == 1 || inAtt == 1)
    {
        proc->columnsChanged = true;
        proc->tableNeedsRefresh = true;
    }

    refreshAfterAddition();
}
