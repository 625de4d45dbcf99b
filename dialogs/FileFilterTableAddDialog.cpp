#include "dialogs/FileFilterTable.h"
#include "core/PluginProcessor.h"
#include "mainwindow/LookAndFeel.h"

using Look = myLookAndFeelClass;

namespace
{
    void styleField (juce::TextEditor& field)
    {
        field.setFont (juce::Font (15.0f));
        field.setColour (juce::TextEditor::backgroundColourId, Look::lightgreyAt (25));
        field.setColour (juce::TextEditor::outlineColourId, Look::lightgreyAt (0));
        field.setColour (juce::TextEditor::focusedOutlineColourId, Look::lightgreyAt (0));
    }

    // The add dialog's form over the upper window. Not modal: the framework's plug-in wrapper
    // puts off closing an editor while anything in it is modal. The dialog container around the
    // window keeps the keys from the editor behind, as for the window itself.
    struct ExtensionSetForm : juce::Component
    {
        ExtensionSetForm()
        {
            header.setFont (juce::Font().boldened().withHeight (18.0f));
            styleField (nameField);
            styleField (listField);

            header.setBounds (55, 30, 200, 20);
            nameLabel.setBounds (30, 60, 200, 20);
            nameField.setBounds (30, 80, 200, 20);
            // Wider than its field, so the caption shows whole.
            listLabel.setBounds (30, 110, 215, 20);
            listField.setBounds (30, 130, 200, 20);

            for (juce::Component* control : { (juce::Component*) &header, (juce::Component*) &nameLabel,
                                              (juce::Component*) &nameField, (juce::Component*) &listLabel,
                                              (juce::Component*) &listField })
                addAndMakeVisible (control);
        }

        juce::Label header { "ext_header", " Adding New Extensions" };
        juce::Label nameLabel { {}, "Extension name" };
        juce::TextEditor nameField;
        juce::Label listLabel { {}, "Set of extensions (separate with: , )" };
        juce::TextEditor listField;
    };
}

void FileFilterTableClass::openAddDialog()
{
    dialogCancelButton.reset();
    dialogAddButton.reset();
    dialogPanel.reset();

    auto form = std::make_unique<ExtensionSetForm>();
    auto& nameField = form->nameField;
    dialogPanel = std::move (form);
    addChildComponent (*dialogPanel);

    dialogAddButton = std::make_unique<juce::TextButton> ("Add");
    dialogCancelButton = std::make_unique<juce::TextButton> ("Cancel");

    for (auto* button : { dialogAddButton.get(), dialogCancelButton.get() })
    {
        button->setButtonText (button->getName());
        button->addListener (this);
    }

    dialogAddButton->setBounds (20, 255, 100, 30);
    dialogCancelButton->setBounds (140, 255, 100, 30);
    dialogPanel->addAndMakeVisible (*dialogAddButton);
    dialogPanel->addAndMakeVisible (*dialogCancelButton);

    showAddDialog (true);
    nameField.grabKeyboardFocus();
}

void FileFilterTableClass::answerAddDialog (bool add)
{
    auto* form = dynamic_cast<ExtensionSetForm*> (dialogPanel.get());

    if (form == nullptr || ! isAddDialogOpen())
        return;

    const auto typedName = form->nameField.getText();
    const auto typedList = form->listField.getText();

    // The form stays (hidden) until the next opening: this runs in its button's click.
    showAddDialog (false);

    if (add)
        addTypedSet (typedName, typedList);
}

void FileFilterTableClass::addTypedSet (const juce::String& typedName, const juce::String& typedList)
{
    auto* p = processor;
    const auto name = SablecordAudioProcessor::sanitizeName (typedName);

    if (name.isEmpty() || name == "Audio" || name == "audio")
    {
        p->showMessage ("Incorrect name", {}, "Ok");
        return;
    }

    p->loadExtensionSets();
    juce::String refusal;

    if (isNameTaken (name, {}))
        refusal << "Not added! Name \"" << name << "\" already exists";

    // Tests against every set; the shared pattern stays as it is.
    if (findExistingExtensions (typedList, -1))
    {
        if (refusal.isNotEmpty())
            refusal << "\n\n";

        refusal << "Not added! Some extensions already exist";
    }

    if (refusal.isNotEmpty())
    {
        p->showMessage (refusal, {}, "Ok");
        return;
    }

    // A list the catalogue refuses, or a failed insert, has its own alert; the pattern is then
    // rebuilt from the unchanged sets and the table shows them as they are.
    p->addExtensionSet (name, typedList);
    p->buildEnabledWildcard();
    p->wildcardChanged = true;
    startRefresh (false);
}
