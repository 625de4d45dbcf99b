#include "mainwindow/PreviewPlayer.h"
#include "core/PluginProcessor.h"
#include "core/PreviewTransport.h"

// Positions are file seconds throughout: the transport always runs at the file's own rate,
// whatever note plays it.

namespace
{
    int dragDistance (const juce::MouseEvent& e)
    {
        return juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    }
}

double myThumbnailComp::xToTime (double x) const
{
    const double width = getWidth();
    return width > 0 ? x / width * shownRange.getLength() + shownRange.getStart() : shownRange.getStart();
}

double myThumbnailComp::distanceToTime (double dx) const
{
    const double width = getWidth();
    return width > 0 ? dx / width * shownRange.getLength() : 0.0;
}

bool myThumbnailComp::isFromStopButton (const juce::MouseEvent& e) const
{
    return stopButton != nullptr && e.eventComponent == stopButton.get();
}

void myThumbnailComp::mouseDown (const juce::MouseEvent& e)
{
    if (isFromStopButton (e))
        return;

    auto& p = *processor;

    if (e.mods.isLeftButtonDown())
    {
        loopEndMarker.setVisible (false);
        p.selectionLength = 0.0;
        hideLoopMarkers();
        p.loopEnd = fileLength;

        // A playing transport goes on playing from the new point.
        const auto t = juce::jmax (0.0, xToTime (e.position.x));
        transportSource.setPosition (t);
        p.loopStart = t;
        resumeFromPause = false;
        p.selectionStart = t;
        loopStartMarker.setVisible (false);
    }

    if (e.mods.isRightButtonDown())
    {
        // The play-from point stays: Play and Stop keep using the last clicked point.
        p.selectionStart = 0.0;
        p.selectionLength = 0.0;
        p.selectionEnd = 0.0;
        hideLoopMarkers();
        p.loopEnd = fileLength;
    }
}

void myThumbnailComp::mouseDrag (const juce::MouseEvent& e)
{
    if (isFromStopButton (e) || ! e.mods.isLeftButtonDown() || waveform.getTotalLength() <= 0.0)
        return;

    auto& p = *processor;
    const int dx = dragDistance (e);

    if (std::abs (dx) <= clickDistance)
    {
        loopStartMarker.setVisible (false);
        p.selectionLength = 0.0;
        loopBand.setVisible (false);
        p.isSelected = false;
        return;
    }

    if (transportSource.isPlaying())
    {
        pauseButton->setToggleState (true, juce::dontSendNotification);
        pauseAction();
        resumeAfterDrag = true;
    }

    // The markers and the band follow at the next timer tick.
    loopStartMarker.setVisible (true);
    p.selectionLength = distanceToTime (dx);
    loopBand.setVisible (true);
}

void myThumbnailComp::mouseUp (const juce::MouseEvent& e)
{
    if (isFromStopButton (e) || ! e.mods.isLeftButtonDown() || waveform.getTotalLength() <= 0.0)
        return;

    auto& p = *processor;
    const int dx = dragDistance (e);

    if (std::abs (dx) <= clickDistance)
    {
        p.selectionEnd = 0.0;
        p.loopEnd = fileLength;
        loopEndMarker.setVisible (false);

        // A drag that paused playback and came back is a click: it stays paused, and the next
        // drag must not press Play for it.
        resumeAfterDrag = false;
        return;
    }

    if (dx < 0)
    {
        // Leftwards: the region runs from the release back to where the drag began.
        const auto t = juce::jmax (0.0, xToTime (e.position.x));
        p.selectionEnd = t;
        p.loopEnd = p.loopStart.load();
        p.loopStart = t;
        transportSource.setPosition (t);
    }
    else
    {
        const auto t = juce::jmin (xToTime (e.position.x), shownRange.getLength());
        p.selectionEnd = t;
        p.loopEnd = t;
    }

    loopEndMarker.setVisible (true);
    p.isSelected = true;

    if (resumeAfterDrag)
    {
        playButton->setToggleState (true, juce::dontSendNotification);
        playAction();
        resumeAfterDrag = false;
    }
}

void myThumbnailComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Both clicks have already run the Stop action.
    if (! isFromStopButton (e))
        return;

    auto& p = *processor;
    transportSource.stop();
    p.loopStart = 0.0;
    p.loopEnd = fileLength;
    transportSource.setPosition (0.0);
    hideLoopMarkers();
}
