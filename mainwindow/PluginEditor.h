#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/Veil.h"
#include "mainwindow/LeftTabs.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/StatusTooltip.h"

#include <array>
#include <memory>

class SablecordAudioProcessor;

// The plug-in window: left panel, a vertical resizer bar and the main panel side by side,
// with a one-line status bar below them that shows tooltips. Veils and menus are shown over it.
class SablecordProcessorEditor : public juce::AudioProcessorEditor,
                                 public Veil::Host,
                                 public juce::DragAndDropContainer,
                                 public juce::FileDragAndDropTarget,
                                 public juce::Button::Listener,
                                 public juce::Slider::Listener,
                                 public juce::ChangeBroadcaster,
                                 public juce::ChangeListener
{
public:
    explicit SablecordProcessorEditor (SablecordAudioProcessor&);
    ~SablecordProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // The window's drag container (see FileDragSource): a drag that leaves the plug-in's
    // windows takes its source's files along as a copy; its start and end go to the source.
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                               juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    // Files dropped where a veil covers the main panel are the main panel's, as if dropped on it.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return mainPanel != nullptr; }
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

    static constexpr int minimumWidth = 905, minimumHeight = 600;
    static constexpr int maximumWidth = 4000, maximumHeight = 2700;
    static constexpr int defaultWidth = 1100, defaultHeight = 700;

    // The stored size text "width,height" (a blank after the comma is allowed). Anything that
    // is not two positive integers gives the default size; the result lies within the limits.
    static juce::Point<int> parseEditorSize (const juce::String& sizeText);

    // The left and main panels, once a catalogue is ready: at construction, or in place when
    // the start-up question got one. Nothing when they exist or no catalogue is ready.
    void buildMainWindow();

    SablecordAudioProcessor* processor;
    juce::TextEditor statusBar;
    // Ours, and so gone with the status bar it writes into; the processor only points at it
    // (a host may create the next editor before this one is deleted).
    std::unique_ptr<myTooltip> tooltip;
    std::unique_ptr<myTabbedComponent> leftPanel;
    std::unique_ptr<TableDemoComponent> mainPanel;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar layoutBar;

private:
    std::array<juce::Component*, 7> overlays() const; // the processor's, some of them null
    void stretchOverlays();
    void storeSize(); // into the processor, where the host's state calls read it
    void storePanelWidths(); // likewise, the widths of the left and the main panel
    void requestFontAlert();
    void requestHeldNotices();

    bool storesSize = false; // not while the constructor lays the window out
    bool fontAlertRequested = false;
    bool noticesRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SablecordProcessorEditor)
};
