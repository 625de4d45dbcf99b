#include "mainwindow/PluginEditor.h"

#include "core/MessageOverlay.h"
#include "core/PluginProcessor.h"
#include "core/ProgressOverlay.h"
#include "dialogs/AttributesManager.h"
#include "dialogs/ExtensionsManager.h"
#include "dialogs/MissingFilesWindow.h"
#include "dialogs/NewFilesDialog.h"
#include "dialogs/Preferences.h"
#include "mainwindow/FileDragSource.h"
#include "mainwindow/LookAndFeel.h"
#include "mainwindow/StatusTooltip.h"

namespace
{
    bool isPositiveInteger (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789") && text.getIntValue() > 0;
    }
}

juce::Point<int> SablecordProcessorEditor::parseEditorSize (const juce::String& sizeText)
{
    const auto width = sizeText.upToFirstOccurrenceOf (",", false, false).trim();
    const auto height = sizeText.fromFirstOccurrenceOf (",", false, false).trim();

    if (! sizeText.containsChar (',') || ! isPositiveInteger (width) || ! isPositiveInteger (height))
        return { defaultWidth, defaultHeight };

    return { juce::jlimit (minimumWidth, maximumWidth, width.getIntValue()),
             juce::jlimit (minimumHeight, maximumHeight, height.getIntValue()) };
}

SablecordProcessorEditor::SablecordProcessorEditor (SablecordAudioProcessor& p)
    : AudioProcessorEditor (p),
      Veil::Host (static_cast<juce::Component&> (*this)),
      processor (&p),
      layoutBar (&layout, 1, true)
{
    // Read before anything lays this window out: every resize stores the size back.
    juce::String savedSize;
    {
        const juce::ScopedLock sl (processor->stateLock);
        savedSize = processor->editorSize;
    }

    // Windows outside the editor (the framework's alerts) keep the default look; give their
    // scrollbars a visible track on the dark scheme.
    juce::LookAndFeel::getDefaultLookAndFeel().setColour (juce::ScrollBar::backgroundColourId,
                                                          juce::Colour (0x99d3d3d3));

    if (&getLookAndFeel() != processor->lookAndFeel.get())
        setLookAndFeel (processor->lookAndFeel.get());

    statusBar.setVisible (true);
    addAndMakeVisible (statusBar);
    statusBar.setText ({});
    statusBar.setReadOnly (true);
    statusBar.setMouseCursor (juce::MouseCursor::NormalCursor);
    statusBar.setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));
    statusBar.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x19d3d3d3));
    statusBar.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00d3d3d3));
    statusBar.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00d3d3d3));
    statusBar.setName (processor->instanceId + "_tooltip");

    tooltip = std::make_unique<myTooltip> (&statusBar);
    processor->statusTooltip = tooltip.get();

    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    const auto size = parseEditorSize (savedSize);
    setSize (size.x, size.y);

    // Without a catalogue the window holds the start-up question until one is chosen.
    buildMainWindow();

    resized();
    storesSize = true;
    storeSize();
    storePanelWidths();
}

void SablecordProcessorEditor::buildMainWindow()
{
    if (mainPanel != nullptr || ! processor->databaseReady)
        return;

    const int leftSize = processor->leftSizeBar, mainSize = processor->leftSizeBar2;
    layout.setItemLayout (0, 190, -0.3, leftSize);
    layout.setItemLayout (1, 5, 5, 5);
    layout.setItemLayout (2, 700, -0.9, mainSize);

    // The left tabs first: the filter panel in them loads the catalogue the main table shows.
    leftPanel = std::make_unique<myTabbedComponent> (processor);
    mainPanel = std::make_unique<TableDemoComponent> (processor);

    addAndMakeVisible (*leftPanel);
    addAndMakeVisible (layoutBar);
    addAndMakeVisible (*mainPanel);
    // The window's keys go to the main panel's table when nothing in it has them: as the window
    // first gets the focus, and as something put up over it ends that nothing had them before.
    mainPanel->setExplicitFocusOrder (1);

    // Built later than a message already shown, which stays in front.
    for (auto* overlay : overlays())
        if (overlay != nullptr && overlay->getParentComponent() == this)
            overlay->toFront (false);

    // The panels take the stored widths (not what the empty layout measured) and the window's size.
    resized();
    repaint();
}

SablecordProcessorEditor::~SablecordProcessorEditor()
{
    if (processor->statusTooltip == tooltip.get())
        processor->statusTooltip = nullptr;

    tooltip.reset();

    storePanelWidths();
    storeSize();

    // No child may refer to the shared look while the window is torn down.
    setLookAndFeel (nullptr);

    processor->attributesManagerWindow.reset();
    processor->extensionsManagerWindow.reset();
    processor->preferencesWindow.reset();
    processor->newFilesWindow.reset();
    processor->missingFilesWindow.reset();
    processor->messageBox.reset();
}

void SablecordProcessorEditor::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setGradientFill (myLookAndFeelClass::glow ({ (float) (w / 2), (float) (h / 2) }, { (float) (w / 6), (float) (h / 2) }));
    g.fillAll();

    stretchOverlays();
    requestFontAlert();
    requestHeldNotices();
}

void SablecordProcessorEditor::resized()
{
    juce::Component* items[] = { leftPanel.get(), &layoutBar, mainPanel.get() };

    if (items[0] != nullptr && items[2] != nullptr)
        layout.layOutComponents (items, 3, 5, 5, getWidth() - 10, getHeight() - 33, false, true);

    statusBar.setBounds (5, getHeight() - 23, getWidth() - 10, 18);

    // A host may save its project from any thread: it finds the sizes there, not in this window.
    if (storesSize)
    {
        storeSize();
        storePanelWidths();
    }

    // Overlays follow the window at once, not only at the next paint.
    stretchOverlays();
}

bool SablecordProcessorEditor::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                                    juce::StringArray& files, bool& canMoveFiles)
{
    // Copies only: the catalogue keeps pointing at the files.
    canMoveFiles = false;

    if (auto* source = FileDragSource::of (details.sourceComponent.get()))
        files = FileDragSource::externalDragList (source->filesForExternalDrag (details));

    return ! files.isEmpty();
}

void SablecordProcessorEditor::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (auto* source = FileDragSource::of (details.sourceComponent.get()))
        source->dragOperationStarted (details);
}

void SablecordProcessorEditor::filesDropped (const juce::StringArray& paths, int x, int y)
{
    if (mainPanel != nullptr)
    {
        const auto at = mainPanel->getLocalPoint (this, juce::Point<int> (x, y));
        mainPanel->filesDropped (paths, at.x, at.y);
    }
}

void SablecordProcessorEditor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (auto* source = FileDragSource::of (details.sourceComponent.get()))
        source->dragOperationEnded (details);
}

void SablecordProcessorEditor::requestFontAlert()
{
    // Only once this window is really on screen: a host that merely asks for the editor's size,
    // as plug-in scanners do, must not get a window of ours. Without a catalogue the start-up
    // question comes first, and this once the window is whole.
    if (! processor->fontAlertPending || fontAlertRequested || mainPanel == nullptr)
        return;

    fontAlertRequested = true;
    juce::Component::SafePointer<SablecordProcessorEditor> editor (this);
    auto* owner = processor;

    processor->callOnMessageThread ([editor, owner]
    {
        if (editor != nullptr && editor->isShowing())
            owner->showFontAlertOnce();
    });
}

void SablecordProcessorEditor::requestHeldNotices()
{
    // Painted means on screen: notices raised while no editor was shown come now, and the
    // start-up question while no catalogue is ready.
    auto* box = processor->messageBox.get();
    const bool questionWaits = processor->isDatabaseQuestionDue() && (box == nullptr || ! box->isVisible());

    if (noticesRequested || (! processor->hasHeldNotices() && ! questionWaits))
        return;

    noticesRequested = true;
    juce::Component::SafePointer<SablecordProcessorEditor> editor (this);
    auto* owner = processor;

    processor->callOnMessageThread ([editor, owner]
    {
        if (editor == nullptr)
            return;

        editor->noticesRequested = false;
        owner->showHeldNotices();
    });
}

void SablecordProcessorEditor::storePanelWidths()
{
    // Until the panels exist the layout holds nothing, and the stored widths stay as they are.
    if (mainPanel == nullptr)
        return;

    processor->leftSizeBar = (int) layout.getItemCurrentAbsoluteSize (0);
    processor->leftSizeBar2 = (int) layout.getItemCurrentAbsoluteSize (2);
}

void SablecordProcessorEditor::storeSize()
{
    const auto text = juce::String (getWidth()) + "," + juce::String (getHeight());
    const juce::ScopedLock sl (processor->stateLock);
    processor->editorSize = text;
}

std::array<juce::Component*, 7> SablecordProcessorEditor::overlays() const
{
    return { processor->messageBox.get(),
             processor->attributesManagerWindow.get(),
             processor->extensionsManagerWindow.get(),
             processor->preferencesWindow.get(),
             processor->newFilesWindow.get(),
             processor->missingFilesWindow.get(),
             processor->progressOverlay.get() };
}

void SablecordProcessorEditor::stretchOverlays()
{
    for (auto* overlay : overlays())
        if (overlay != nullptr && overlay->isVisible())
            overlay->setBounds (getLocalBounds());
}
