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

void Window::addNewAttribute()
{
    dialogCancelButton.reset();
    dialogAddButton.reset();
    dialogPanel.reset();

    dialogPanel = std::make_unique<juce::Component>();
    addAndMakeVisible (*dialogPanel);

    dialogAddButton = std::make_unique<juce::TextButton> ("Add");
    dialogCancelButton = std::make_unique<juce::TextButton> ("Cancel");

    for (auto* button : { dialogAddButton.get(), dialogCancelButton.get() })
        button->addListener (this);

    // The controls live while this handler runs; the panel and its buttons stay with the window.
    juce::Label header ("att_header", " Adding New Attribute");
    header.setFont (juce::Font (18.0f, juce::Font::bold));
    header.setBounds (60, 30, 200, 20);

    juce::Label nameLabel ({}, "Attribute name");
    nameLabel.setBounds (30, 60, 200, 20);

    juce::TextEditor nameField;
    nameField.setMultiLine (false);
    nameField.setFont (juce::Font (15.0f));
    nameField.setColour (juce::TextEditor::backgroundColourId, Look::lightgreyAt (25));
    nameField.setColour (juce::TextEditor::outlineColourId, Look::lightgreyAt (0));
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, Look::lightgreyAt (0));
    nameField.setBounds (30, 80, 200, 20);

    std::array<Choice, 4> choices;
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

    dialogAddButton->setBounds (20, 355, 100, 30);
    dialogCancelButton->setBounds (140, 355, 100, 30);

    dialogPanel->addAndMakeVisible (header);
    dialogPanel->addAndMakeVisible (nameLabel);
    dialogPanel->addAndMakeVisible (nameField);

    for (auto& choice : choices)
    {
        dialogPanel->addAndMakeVisible (choice.label);
        dialogPanel->addAndMakeVisible (choice.box);
    }

    dialogPanel->addAndMakeVisible (*dialogAddButton);
    dialogPanel->addAndMakeVisible (*dialogCancelButton);

    showDialogForm (true);

    // "Add" ends the loop with 1, "Cancel" with 0. Timers keep running meanwhile and the host
    // may close the editor, deleting this window and the panel: both are watched.
    juce::Component::SafePointer<attributesWindowClass> self (this);
    juce::Component::SafePointer<juce::Component> panel (dialogPanel.get());
    auto answer = std::make_shared<int> (-1);

    panel->enterModalState (true, juce::ModalCallbackFunction::create ([answer] (int result) { *answer = result; }));
    nameField.grabKeyboardFocus();

    while (*answer < 0 && panel != nullptr)
        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (10))
            break;

    if (self == nullptr)
        return;

    if (panel != nullptr && panel->isCurrentlyModal (false))
        panel->exitModalState (0);

    showDialogForm (false);

    if (*answer != 1)
        return;

    auto* proc = processor;
    const auto name = SablecordAudioProcessor::sanitizeName (nameField.getText());

    if (name.isEmpty())
    {
        proc->showMessage ("Incorrect name", {}, "Ok");
        proc->waitForMessageAnswer();
        return;
    }

    // Built-in names count too, whatever their letter case.
    if (nameIsTaken (name, proc->attributeRows))
    {
        proc->showMessage ("Name \"" + name + "\" already exists", {}, "Ok");
        proc->waitForMessageAnswer();
        return;
    }

    auto flagOf = [&choices] (int i) { return choices[(size_t) i].box.getSelectedItemIndex() == 1 ? 1 : 0; };
    const int inFilter = flagOf (0), inTable = flagOf (1), inAtt = flagOf (2), inSearch = flagOf (3);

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
