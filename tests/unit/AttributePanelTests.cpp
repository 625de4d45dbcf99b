#include "core/Alerts.h"
#include "core/MessageOverlay.h"
#include "mainwindow/FilterPanel.h"
#include "mainwindow/LeftTabs.h"
#include "support/CatalogueWindow.h"

using namespace testsupport;
using Panel = TableDemoComponent::TagTableComponent;

namespace
{
    struct AttributePanel : CatalogueWindow
    {
        int lineOf (const juce::String& label)
        {
            for (int i = 0; i < processor->selectionPropertyRows.size(); ++i)
                if ((*processor->selectionPropertyRows[i])[0] == label)
                    return i;

            return -1;
        }

        juce::Component* valueCell (const juce::String& label)
        {
            const auto line = lineOf (label);
            return line < 0 ? nullptr : attributes().table.getCellComponent (2, line);
        }

        Panel::ColumnCustomComponent* comboCell (const juce::String& label)
        {
            return dynamic_cast<Panel::ColumnCustomComponent*> (valueCell (label));
        }

        void chooseInCombo (const juce::String& label, const juce::String& text)
        {
            auto* cell = comboCell (label);
            ASSERT_NE (cell, nullptr) << label;
            cell->comboBox.setText (text, juce::sendNotificationSync);
            // The store (a job for many files) and the box's own notification of the stored value.
            answers->settle();
        }

        // Double click, type, Return: the way a value is typed into a text line.
        void typeInto (const juce::String& label, const juce::String& text)
        {
            // A new panel lays its columns out once more just after it appears, which rebuilds
            // its cells; a user's double click comes later than that.
            pump (100);

            ASSERT_TRUE (testsupport::typeAndReturn (dynamic_cast<Panel::EditableTextCustomComponent*> (valueCell (label)),
                                                     *editor, text)) << label;
        }

        juce::String cellText (const juce::String& label)
        {
            if (auto* text = dynamic_cast<juce::Label*> (valueCell (label)))
                return text->getText();

            if (auto* combo = comboCell (label))
                return combo->comboBox.getText();

            return "(no cell)";
        }
    };

    // Property rows given directly: a panel of R attribute lines, with or without comments.
    struct StandalonePanel
    {
        StandalonePanel (int lines, bool comments, const juce::String& commentsText = "typed")
        {
            processor = catalogue.makeProcessor();

            for (int i = 0; i < lines; ++i)
                processor->selectionPropertyRows.add (new juce::StringArray (
                    texts ({ "Line " + juce::String (i), "value " + juce::String (i), i == 0 ? "text" : "static", "file_size" })));

            if (comments)
                processor->selectionPropertyRows.insert (1, new juce::StringArray (texts ({ "Comments", commentsText, "multitext", "comments" })));

            panel = std::make_unique<Panel> (processor.get(), nullptr);
        }

        ReadyCatalogue catalogue;
        std::unique_ptr<SablecordAudioProcessor> processor;
        std::unique_ptr<Panel> panel;
    };
}

//==============================================================================
TEST (AttributePanelLayout, TheCommentsEditorGetsTheRoomBelowTheTableOrAtLeast132Pixels)
{
    struct Case { int lines; bool comments; int height; juce::Rectangle<int> table, label, editor; };

    const Case cases[] = {
        // Without comments the table fills the panel.
        { 3, false, 400, { 0, 0, 220, 400 }, {}, {} },
        // A short list: the editor takes all the room below the label.
        { 3, true, 400, { 0, 0, 220, 72 }, { 0, 72, 220, 18 }, { 0, 90, 220, 310 } },
        // Exactly 150 left below the table: still the short form.
        { 3, true, 222, { 0, 0, 220, 72 }, { 0, 72, 220, 18 }, { 0, 90, 220, 132 } },
        // One pixel less: the long form, the editor 132 high at the bottom.
        { 3, true, 221, { 0, 0, 220, 71 }, { 0, 71, 220, 18 }, { 0, 89, 220, 132 } },
        // A long list scrolls in what is left over.
        { 30, true, 400, { 0, 0, 220, 250 }, { 0, 250, 220, 18 }, { 0, 268, 220, 132 } },
    };

    for (auto& c : cases)
    {
        StandalonePanel s (c.lines, c.comments);
        auto& panel = *s.panel;
        panel.setSize (220, c.height);

        SCOPED_TRACE (juce::String (c.lines) + " lines, comments " + juce::String ((int) c.comments) + ", height "
                      + juce::String (c.height));

        // The comments row leaves the list for the editor, with its text.
        EXPECT_EQ (panel.rowCount, c.lines);
        EXPECT_EQ (panel.hasComments, c.comments);
        EXPECT_EQ (s.processor->selectionPropertyRows.size(), c.lines);
        EXPECT_EQ (panel.table.getBounds(), c.table);

        if (c.comments)
        {
            ASSERT_NE (panel.commentsEditor, nullptr);
            EXPECT_EQ (panel.commentsEditor->getText(), "typed");
            EXPECT_EQ (panel.commentsLabel.getText(), "Comments");
            EXPECT_EQ (panel.commentsLabel.getBounds(), c.label);
            EXPECT_EQ (panel.commentsEditor->getBounds(), c.editor);
        }
        else
        {
            EXPECT_EQ (panel.commentsEditor, nullptr);
        }
    }
}

TEST (AttributePanelLayout, ColumnsShadingAndTips)
{
    StandalonePanel s (3, true);
    auto& panel = *s.panel;
    auto& header = panel.table.getHeader();

    EXPECT_EQ (header.getNumColumns (true), 2);
    EXPECT_EQ (header.getColumnName (1), "Name");
    EXPECT_EQ (header.getColumnName (2), "Value");
    EXPECT_EQ (panel.table.getRowHeight(), 18);
    EXPECT_EQ (panel.table.getHeaderHeight(), 18);
    EXPECT_FALSE (panel.table.getHeader().isPopupMenuActive());

    // Shaded from the last line upwards: lines 2 and 0 of three.
    auto shaded = [&panel] (int row)
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        panel.paintRowBackground (g, row, 4, 4, false);
        return image.getPixelAt (1, 1).getAlpha() > 0;
    };

    EXPECT_TRUE (shaded (2));
    EXPECT_FALSE (shaded (1));
    EXPECT_TRUE (shaded (0));

    EXPECT_EQ (panel.getCellTooltip (0, 2), "Line 0: value 0");
    EXPECT_EQ (panel.getCellTooltip (0, 1), "");

    // Text rows get an editable cell, static rows are painted, the name column never has one.
    std::unique_ptr<juce::Component> textCell (panel.refreshComponentForCell (0, 2, false, nullptr));
    EXPECT_NE (dynamic_cast<Panel::EditableTextCustomComponent*> (textCell.get()), nullptr);
    EXPECT_EQ (panel.refreshComponentForCell (1, 2, false, nullptr), nullptr);
    EXPECT_EQ (panel.refreshComponentForCell (0, 1, false, nullptr), nullptr);
}

TEST (AttributePanelLayout, CommentsOfOneLongWordAreShownWholeAndWrapped)
{
    // A pasted hash or URL: one word over many lines, also longer than 65535 characters.
    for (const int length : { 3000, 70000, 300000 })
    {
        SCOPED_TRACE (length);
        const auto word = juce::String::repeatedString ("iWm0", length / 4);
        StandalonePanel s (3, true, word);
        s.panel->setSize (220, 400);
        auto& editor = *s.panel->commentsEditor;

        EXPECT_EQ (editor.getText(), word);
        ASSERT_EQ (editor.getTotalNumChars(), length);
        editor.moveCaretToEnd();
        EXPECT_EQ (editor.getCaretPosition(), length);

        // Each line takes the glyphs that fit in the editor's width (less its indents and
        // scroll bar), so the count of lines lies between those for two bounding widths.
        const auto font = editor.getFont();
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, word, 0.0f, 0.0f);

        auto linesWithin = [&glyphs] (float width)
        {
            int lines = 1;
            float lineStart = 0.0f;

            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                if (glyphs.getGlyph (i).getRight() - lineStart > width)
                {
                    ++lines;
                    lineStart = glyphs.getGlyph (i).getLeft();
                }
            }

            return lines;
        };

        const auto lines = juce::roundToInt ((float) editor.getTextHeight() / font.getHeight());
        EXPECT_GE (lines, linesWithin ((float) editor.getWidth()));
        EXPECT_LE (lines, linesWithin ((float) editor.getWidth() - 40.0f) + 1);
        EXPECT_LE (editor.getTextWidth(), editor.getWidth());

        // The caret at the end is on the last line, which the editor scrolled to the bottom.
        EXPECT_NEAR (editor.getCaretRectangleForCharIndex (length).getBottom(), editor.getHeight(), font.getHeight() * 2.0f);
    }
}

//==============================================================================
TEST_F (AttributePanel, OneSelectedFileShowsItsFactsAndAttributesWithEditableCells)
{
    addAttribute ("att_Instrument", "Instrument");
    addFile ("Kick", "deep");
    open();

    select ({ "1" });
    ASSERT_NE (panel().attributePanel, nullptr);
    EXPECT_EQ (attributes().getParentComponent(), &panel().rightPanel);

    EXPECT_EQ (cellText ("Filename"), "Kick");
    EXPECT_NE (dynamic_cast<Panel::EditableTextCustomComponent*> (valueCell ("Filename")), nullptr);
    // Static: painted, no cell of ours (the framework keeps a blank placeholder there).
    EXPECT_EQ (dynamic_cast<Panel::EditableTextCustomComponent*> (valueCell ("Fullpath")), nullptr);
    EXPECT_EQ (comboCell ("Fullpath"), nullptr);
    EXPECT_NE (comboCell ("Instrument"), nullptr);
    ASSERT_NE (attributes().commentsEditor, nullptr);
    EXPECT_EQ (attributes().commentsEditor->getText(), "deep");
    EXPECT_EQ (lineOf ("Comments"), -1);
}

TEST_F (AttributePanel, AComboEditOf99FilesIsWrittenDirectlyAnd100GoThroughTheJob)
{
    addAttribute ("att_Instrument", "Instrument");
    addRows (100);
    open();

    juce::StringArray ninetyNine, hundred;

    for (int i = 1; i <= 100; ++i)
    {
        hundred.add (juce::String (i));

        if (i < 100)
            ninetyNine.add (juce::String (i));
    }

    auto count = [this] (const juce::String& value)
    {
        return querySingleColumn (catalogue.databaseFile(),
                                  "SELECT count(*) FROM mainTable WHERE att_Instrument='" + value + "'")[0].getIntValue();
    };

    select (ninetyNine);
    chooseInCombo ("Instrument", "Kick");
    EXPECT_EQ (count ("Kick"), 99);
    EXPECT_FALSE (answers->overlayTitles.contains ("Applying changes. Please, wait..."));
    EXPECT_EQ ((*processor->selectionPropertyRows[lineOf ("Instrument")])[1], "Kick");

    select (hundred);
    chooseInCombo ("Instrument", "Snare");
    EXPECT_EQ (count ("Snare"), 100);
    EXPECT_TRUE (answers->overlayTitles.contains ("Applying changes. Please, wait..."));
    EXPECT_EQ (cellText ("Instrument"), "Snare");

    // The loaded rows carry the value too.
    int loaded = 0;
    const auto column = processor->mainTableColumns->indexOf ("att_Instrument");

    for (auto* row : processor->allRows)
        loaded += (*row)[column] == "Snare" ? 1 : 0;

    EXPECT_EQ (loaded, 100);
}

TEST_F (AttributePanel, ASelectionChangeDuringAnEditsJobRebuildsThePanelAfterIt)
{
    addAttribute ("att_Instrument", "Instrument");
    addRows (100);
    open();

    juce::StringArray hundred;

    for (int i = 1; i <= 100; ++i)
        hundred.add (juce::String (i));

    select (hundred);
    // A safe pointer: a panel made later may take the freed one's address.
    juce::Component::SafePointer<Panel> panelOfTheEdit (panel().attributePanel.get());
    bool keptDuringTheJob = false;

    // A selection made while the job runs (a host restore, say) must not delete the panel
    // whose combo started the job.
    answers->onOverlay = [&] (const juce::String&)
    {
        panel().table.selectRow (rowOfId ("7"));
        keptDuringTheJob = panelOfTheEdit != nullptr && panel().attributePanel.get() == panelOfTheEdit.getComponent();
    };

    chooseInCombo ("Instrument", "Snare");

    // The new selection is taken a moment after the job has ended.
    pumpUntil ([&] { return panelOfTheEdit == nullptr; });

    EXPECT_TRUE (keptDuringTheJob);
    EXPECT_EQ (querySingleColumn (catalogue.databaseFile(),
                                  "SELECT count(*) FROM mainTable WHERE att_Instrument='Snare'")[0], "100");

    // Then the panel follows the new selection.
    EXPECT_EQ (panelOfTheEdit, nullptr);
    EXPECT_EQ (*processor->selectedIds, texts ({ "7" }));
    EXPECT_EQ (cellText ("Filename"), "Loop 7");
}

// 100 files: the combo's change returns while its store runs as the instance's job, and the
// panel and the cell stay for the job's end. Whatever closes meanwhile, every row is written.
TEST_F (AttributePanel, AnEditsJobRunsAfterTheChangeReturnedAndItsWriteStandsWhateverCloses)
{
    addAttribute ("att_Instrument", "Instrument");
    addRows (100);

    juce::StringArray hundred;

    for (int i = 1; i <= 100; ++i)
        hundred.add (juce::String (i));

    auto count = [this] (const juce::String& value)
    {
        return querySingleColumn (catalogue.databaseFile(),
                                  "SELECT count(*) FROM mainTable WHERE att_Instrument='" + value + "'")[0].getIntValue();
    };

    enum class Then { stayOpen, closeEditor, destroyInstance };

    struct Case { Then then; const char* value; };
    const Case cases[] = { { Then::stayOpen, "Snare" }, { Then::closeEditor, "Clap" }, { Then::destroyInstance, "Ride" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);

        if (processor != nullptr)
        {
            answers.reset();
            editor.reset();
            processor.reset();
        }

        open();
        select (hundred);

        juce::Component::SafePointer<Panel> panelOfTheEdit (panel().attributePanel.get());
        juce::Component::SafePointer<Panel::ColumnCustomComponent> cell (comboCell ("Instrument"));
        ASSERT_NE (cell, nullptr);
        cell->comboBox.setText (c.value, juce::sendNotificationSync);

        EXPECT_EQ (processor->runningJobs.size(), 1u);
        EXPECT_TRUE (attributes().isHandlingEdit());
        EXPECT_TRUE (cell->busy);

        switch (c.then)
        {
            case Then::stayOpen:
                answers->settle();
                EXPECT_EQ (panelOfTheEdit.getComponent(), panel().attributePanel.get());
                EXPECT_FALSE (attributes().isHandlingEdit());
                EXPECT_EQ (cellText ("Instrument"), c.value);
                EXPECT_EQ ((*processor->selectionPropertyRows[lineOf ("Instrument")])[1], c.value);
                break;

            case Then::closeEditor:
            {
                auto* proc = processor.get();
                editor.reset();
                answers->settle();
                EXPECT_TRUE (proc->runningJobs.empty());
                break;
            }

            case Then::destroyInstance:
                answers.reset();
                editor.reset();
                processor.reset();
                break;
        }

        EXPECT_EQ (count (c.value), 100);
    }
}

TEST_F (AttributePanel, AReopenedEditorShowsTheRestoredSelectionWithItsComments)
{
    addFile ("Kick", "deep");
    addFile ("Snare", "bright");
    open();
    select ({ "2" });
    ASSERT_NE (attributes().commentsEditor, nullptr);

    answers.reset();
    editor.reset();
    editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
    showOnDesktop (*editor);

    ASSERT_EQ (panel().table.getNumSelectedRows(), 1);
    ASSERT_NE (attributes().commentsEditor, nullptr);
    EXPECT_EQ (attributes().commentsEditor->getText(), "bright");
    EXPECT_EQ (cellText ("Filename"), "Snare");
}

TEST_F (AttributePanel, TypedValuesAreTrimmedCombosCutTo64TextsKeptWhole)
{
    addAttribute ("att_Instrument", "Instrument");
    addAttribute ("att_Notes", "Notes", "text");
    addFile ("Kick");
    addFile ("Snare");
    open();

    select ({ "1", "2" });
    const auto seventy = juce::String::repeatedString ("abcdefghij", 7);
    chooseInCombo ("Instrument", "  " + seventy + "  ");
    EXPECT_EQ (stored ("att_Instrument", "1"), seventy.substring (0, 64));
    EXPECT_EQ (stored ("att_Instrument", "2"), seventy.substring (0, 64));
    EXPECT_EQ (cellText ("Instrument"), seventy.substring (0, 64));

    typeInto ("Notes", "  " + seventy + "  ");
    EXPECT_EQ (stored ("att_Notes", "1"), seventy);
    EXPECT_EQ (stored ("att_Notes", "2"), seventy);
    EXPECT_EQ (cellText ("Notes"), seventy);

    // Only blanks: the value becomes empty.
    typeInto ("Notes", "  ");
    EXPECT_EQ (stored ("att_Notes", "1"), "");
}

TEST_F (AttributePanel, ReturnInTheCommentsStoresThemAsTypedWithTheLineBreak)
{
    addFile ("Kick", "old");
    addFile ("Snare", "old");
    open();

    select ({ "1", "2" });
    auto& comments = *attributes().commentsEditor;
    comments.setText ("Recorded in the small room,", false);
    comments.moveCaretToEnd();
    comments.grabKeyboardFocus();
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pump (50);

    EXPECT_EQ (comments.getText(), "Recorded in the small room,\n");
    EXPECT_EQ (stored ("comments", "1"), "Recorded in the small room,\n");
    EXPECT_EQ (stored ("comments", "2"), "Recorded in the small room,\n");

    // Leaving the editor without Return stores what was typed, as typed.
    comments.setText ("kept without Return", false);
    panel().table.grabKeyboardFocus();
    pump (50);
    EXPECT_EQ (stored ("comments", "1"), "kept without Return");
    EXPECT_EQ (stored ("comments", "2"), "kept without Return");

    // Return in an empty editor stores an empty comment.
    comments.setText ({}, false);
    comments.grabKeyboardFocus();
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pump (50);
    EXPECT_EQ (comments.getText(), "");
    EXPECT_EQ (stored ("comments", "1"), "");
}

TEST_F (AttributePanel, ACommentTypedWithoutReturnIsStoredWhenTheRowOrTheWindowIsLeft)
{
    addFile ("Kick", "old");
    addFile ("Snare", "old");
    addFile ("Hat", "old");
    open();

    juce::StringArray alerts;
    Alerts::setWatcher ([&alerts] (const juce::String& title, const juce::String&) { alerts.add (title); });

    auto typeComment = [this] (const juce::String& text)
    {
        auto& comments = *attributes().commentsEditor;
        comments.grabKeyboardFocus();
        comments.setText (text, true);
        pump (20);
    };

    // Another row clicked: the comment belongs to the row it was typed for.
    select ({ "1" });
    typeComment ("first take");
    auto& table = panel().table;
    const auto rowArea = table.getRowPosition (rowOfId ("2"), true);
    auto* peer = editor->getPeer();
    const auto at = editor->getLocalPoint (&table, rowArea.getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, now + 30);
    pump (50);

    ASSERT_EQ (*processor->selectedIds, texts ({ "2" }));
    EXPECT_EQ (stored ("comments", "1"), "first take");
    EXPECT_EQ (stored ("comments", "2"), "old");
    EXPECT_EQ (attributes().commentsEditor->getText(), "old");

    // Back on it, the panel shows what was stored.
    select ({ "1" });
    EXPECT_EQ (attributes().commentsEditor->getText(), "first take");

    // The window closed while typing.
    select ({ "3" });
    typeComment ("closing");
    editor.reset();
    EXPECT_EQ (stored ("comments", "3"), "closing");

    // A comment that cannot be stored (another instance removed its file) is told once, as on
    // Return, and not tried again when the panel goes away.
    editor.reset (dynamic_cast<SablecordProcessorEditor*> (processor->createEditorIfNeeded()));
    showOnDesktop (*editor);
    select ({ "2" });
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM mainTable WHERE id=2"));
    typeComment ("lost");
    panel().table.grabKeyboardFocus();
    pump (50);
    select ({ "1" });
    editor.reset();
    EXPECT_EQ (alerts, texts ({ "Cannot store changes" }));
    EXPECT_EQ (stored ("comments", "1"), "first take");

    Alerts::setWatcher ({});
}

//==============================================================================
// A musician types one value after another; the refresh the first value asked for comes
// while the next one is being typed, or between its Return and the box's own notification.
TEST_F (AttributePanel, ValuesTypedWhileTheTableRefreshesAreStoredOnceAndShown)
{
    addAttribute ("att_Mood", "Mood");
    addAttribute ("att_Zed", "Zed");
    addAttribute ("att_Notes", "Notes", "text");

    for (auto* name : { "Kick", "Snare", "Hat", "Ride", "Tom", "Clap", "Shaker" })
        addFile (name);

    // Every write of a value, so a value stored twice (or for other files) shows.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "CREATE TABLE writes (id INTEGER, value TEXT)"));

    for (auto* column : { "att_Mood", "att_Zed", "att_Notes", "comments" })
        ASSERT_TRUE (runSql (catalogue.databaseFile(),
                             juce::String ("CREATE TRIGGER w_") + column + " AFTER UPDATE OF " + column
                                 + " ON mainTable BEGIN INSERT INTO writes VALUES (NEW.id, NEW." + column + "); END"));

    open();

    // The refreshes run when the test says so, as their timers would at the worst moment.
    auto& filters = *dynamic_cast<myFilterAttributesClass*> (editor->leftPanel->getTabContentComponent (1));
    filters.stopTimer();
    panel().stopTimer();

    auto refresh = [&]
    {
        filters.timerCallback();
        panel().timerCallback();
    };

    auto* peer = editor->getPeer();
    auto typeKeys = [&] (const juce::String& text)
    {
        for (auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
    };
    auto pressReturn = [&] { peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)); };

    // A click on a combo's text, a double click on a text line or a click into the comments:
    // the keys go there.
    auto startTyping = [&] (const juce::String& label)
    {
        if (label == "Comments")
            attributes().commentsEditor->grabKeyboardFocus();
        else if (auto* combo = comboCell (label))
            combo->comboBox.showEditor();
        else if (auto* text = dynamic_cast<juce::Label*> (valueCell (label)))
            text->showEditor();

        return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
    };

    auto writesOf = [&] (const juce::String& id)
    {
        return querySingleColumn (catalogue.databaseFile(), "SELECT value FROM writes WHERE id=" + id + " ORDER BY rowid");
    };

    enum class When { whileTyping, betweenReturnAndNotification, panelLaysOutWhileTyping };

    struct Case { const char* id; const char* label; const char* column; When when; };

    const Case cases[] = {
        { "1", "Zed", "att_Zed", When::whileTyping },
        { "2", "Zed", "att_Zed", When::betweenReturnAndNotification },
        { "3", "Zed", "att_Zed", When::panelLaysOutWhileTyping },
        { "4", "Notes", "att_Notes", When::whileTyping },
        { "5", "Notes", "att_Notes", When::betweenReturnAndNotification },
        { "6", "Notes", "att_Notes", When::panelLaysOutWhileTyping },
        { "7", "Comments", "comments", When::whileTyping },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + " of file " + c.id + ", case " + juce::String ((int) c.when));
        // Return in the comments also starts a new line.
        const bool comments = juce::String (c.column) == "comments";
        const juce::String typed = "r" + juce::String (c.id) + (comments ? "\n" : "");
        select ({ c.id });
        pump (100);

        // The first value: stored, and the table asks for its refresh.
        ASSERT_TRUE (startTyping ("Mood"));
        typeKeys ("m" + juce::String (c.id));
        pressReturn();
        pumpUntil ([&] { return ! attributes().holdsTyping(); }, 2000);
        ASSERT_EQ (stored ("att_Mood", c.id), "m" + juce::String (c.id));
        ASSERT_TRUE (processor->tableNeedsRefresh.load());

        // The next one, half typed when the refresh comes.
        ASSERT_TRUE (startTyping (c.label));
        typeKeys ("r");

        if (c.when == When::whileTyping)
            refresh();
        else if (c.when == When::panelLaysOutWhileTyping)
            attributes().table.updateContent();

        typeKeys (c.id);
        pressReturn();

        if (c.when == When::betweenReturnAndNotification)
            refresh();

        // The comments keep the keys after Return; then the user goes on in the table.
        if (comments)
        {
            pumpUntil ([&] { return attributes().commentsEditor->getText().endsWithChar ('\n'); }, 2000);
            panel().table.grabKeyboardFocus();
        }

        // Whatever the timers do next, until nothing is left to refresh.
        pumpUntil ([&]
        {
            refresh();
            return ! attributes().holdsTyping() && ! processor->tableNeedsRefresh && ! processor->filtersNeedRefresh;
        }, 5000);
        pump (50);

        EXPECT_EQ (stored ("att_Mood", c.id), "m" + juce::String (c.id));
        EXPECT_EQ (stored (c.column, c.id), typed);
        EXPECT_EQ (writesOf (c.id), texts ({ "m" + juce::String (c.id), typed }));
        EXPECT_EQ (cellText ("Mood"), "m" + juce::String (c.id));
        EXPECT_EQ (comments ? attributes().commentsEditor->getText() : cellText (c.label), typed);

        const auto column = processor->mainTableColumns->indexOf (c.column);
        ASSERT_GE (rowOfId (c.id), 0);
        EXPECT_EQ ((*processor->shownRows[rowOfId (c.id)])[column], typed);
    }
}

//==============================================================================
TEST_F (AttributePanel, RenamingASingleFileMovesItOnDiskAndKeepsThePreviewAndItsLoop)
{
    const auto kick = addFile ("Kick");
    addFile ("Snare");
    open();

    leftClickRow ("1");
    ASSERT_EQ (currentFile(), kick.getFullPathName());
    processor->loopStart = 0.1;
    processor->loopEnd = 0.2;
    processor->isSelected = true;

    select ({ "1" });
    testsupport::holdBrowserRescans (*editor);
    processor->browserNeedsRescan = false;
    typeInto ("Filename", "  Big Kick ");
    EXPECT_TRUE (processor->browserNeedsRescan.load()) << "the browser reads its folders again";

    const auto renamed = folder.file ("Big Kick.wav");
    EXPECT_FALSE (kick.exists());
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (stored ("full_path", "1"), renamed.getFullPathName());
    EXPECT_EQ (stored ("file_name", "1"), "Big Kick");

    // Previewed under the new name, its region kept.
    EXPECT_EQ (currentFile(), renamed.getFullPathName());
    EXPECT_NEAR (processor->loopStart.load(), 0.1, 1e-9);
    EXPECT_NEAR (processor->loopEnd.load(), 0.2, 1e-9);
    EXPECT_EQ ((*processor->shownRows[rowOfId ("1")])[2], renamed.getFullPathName());

    waitForRefresh();
    EXPECT_EQ ((*processor->shownRows[rowOfId ("1")])[1], "Big Kick");
}

// 64 characters of emoji are 256 bytes, more than a file name may hold: the name is cut to what
// fits with its extension, and the rename goes through.
TEST_F (AttributePanel, ARenameToSeventyEmojiFitsTheFileSystem)
{
    const auto kick = addFile ("Kick");
    open();
    select ({ "1" });

    const auto smile = juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80"));
    processor->messageBox.reset();
    typeInto ("Filename", juce::String::repeatedString (smile, 70));

    const auto kept = juce::String::repeatedString (smile, 62);
    const auto renamed = folder.file (kept + ".wav");
    EXPECT_EQ (processor->messageBox != nullptr ? processor->messageBox->titleText : juce::String(), "");
    EXPECT_FALSE (kick.exists());
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (stored ("full_path", "1"), renamed.getFullPathName());
    EXPECT_EQ (stored ("file_name", "1"), kept);
}

TEST_F (AttributePanel, ARenameNeverReplacesAnythingAndKeepsTheOldNameWhenRefused)
{
    const auto kick = addFile ("Kick");
    const auto snare = addFile ("Snare");
    ASSERT_TRUE (folder.file ("Taken.wav").createDirectory());
    open();

    select ({ "1" });

    struct Case { const char* typed; const char* notice; };

    const Case cases[] = {
        { "Snare", "File with this name already exists" },   // a file there
        { "Taken", "File with this name already exists" },   // a folder there
        { "   ", "" },                                        // nothing usable: silently kept
        { "..", "" },
        { ".", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        processor->messageBox.reset();

        typeInto ("Filename", c.typed);

        EXPECT_TRUE (kick.existsAsFile());
        EXPECT_TRUE (snare.existsAsFile());
        EXPECT_EQ (stored ("full_path", "1"), kick.getFullPathName());
        EXPECT_EQ (cellText ("Filename"), "Kick");
        EXPECT_EQ (processor->messageBox != nullptr ? processor->messageBox->titleText : juce::String(), c.notice);
        EXPECT_FALSE (processor->browserNeedsRescan.load());
    }

    EXPECT_TRUE (folder.file ("Taken.wav").isDirectory());
}

TEST_F (AttributePanel, WhenTheCatalogueRefusesTheRenameTheFileMovesBack)
{
    const auto kick = addFile ("Kick");
    open();
    select ({ "1" });

    // The row went from the file behind our back: the update changes nothing.
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "DELETE FROM mainTable WHERE id=1"));
    typeInto ("Filename", "Moved");

    EXPECT_TRUE (kick.existsAsFile());
    EXPECT_FALSE (folder.file ("Moved.wav").exists());
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Cannot rename file");
    EXPECT_EQ (cellText ("Filename"), "Kick");
}

TEST_F (AttributePanel, AFilePreviewedByAnotherInstanceIsNotRenamed)
{
    const auto kick = addFile ("Kick");
    open();
    leftClickRow ("1");
    select ({ "1" });

    openPreviewFilesByInstance().set ("another instance", kick.getFullPathName());
    typeInto ("Filename", "Elsewhere");
    openPreviewFilesByInstance().remove ("another instance");

    EXPECT_TRUE (kick.existsAsFile());
    ASSERT_NE (processor->messageBox, nullptr);
    EXPECT_EQ (processor->messageBox->titleText, "Cannot rename");
    EXPECT_EQ (processor->messageBox->messageText, "This file currently selected in another instance of this plugin!");
    EXPECT_EQ (cellText ("Filename"), "Kick");
}

//==============================================================================
TEST_F (AttributePanel, Screenshot)
{
    addAttribute ("att_Instrument", "Instrument");
    addAttribute ("att_Character", "Character");
    addFile ("Kick 808", "Long decay, tuned to C.");
    addFile ("Snare Tight");
    addFile ("Hat Closed");
    addFile ("Ride Bell");
    ASSERT_TRUE (runSql (catalogue.databaseFile(), "UPDATE mainTable SET att_Instrument='Drums', att_Character='Punchy'"));
    open();

    select ({ "1" });
    leftClickRow ("1");
    pump (400);

    auto shot = writeScreenshot (*editor, "attribute-panel.png");
    ASSERT_TRUE (shot.isValid());

    EXPECT_EQ (cellText ("Instrument"), "Drums");
    EXPECT_EQ (cellText ("Filename"), "Kick 808");
}
