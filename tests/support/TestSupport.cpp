#include "support/TestSupport.h"
#include "core/PluginProcessor.h"
#include "catalogue/SqlDatabase.h"

#include <cstdlib>

namespace testsupport
{
    TempFolder::TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("lark-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }

    TempFolder::~TempFolder() { folder.deleteRecursively(); }

    ScopedSettingsHome::ScopedSettingsHome()
    {
        if (auto* old = std::getenv ("XDG_CONFIG_HOME"))
        {
            previous = old;
            hadPrevious = true;
        }

        setenv ("XDG_CONFIG_HOME", home.folder.getFullPathName().toRawUTF8(), 1);
    }

    ScopedSettingsHome::~ScopedSettingsHome()
    {
        if (hadPrevious)
            setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");
    }

    juce::File ScopedSettingsHome::settingsFolder() const
    {
        return home.folder.getChildFile ("Fenwrightloom").getChildFile ("Larkspindleton");
    }

    void ScopedSettingsHome::setValue (const juce::String& name, const juce::String& value) const
    {
        settingsFolder().createDirectory();
        settingsFolder().getChildFile (name).replaceWithText (value, false, false, nullptr);
    }

    juce::String ScopedSettingsHome::value (const juce::String& name) const
    {
        return settingsFolder().getChildFile (name).loadFileAsString();
    }

    bool ScopedSettingsHome::hasValue (const juce::String& name) const
    {
        return settingsFolder().getChildFile (name).existsAsFile();
    }

    ReadyCatalogue::ReadyCatalogue()
    {
        createCatalogue (databaseFile());
        settings.setValue ("databasepath", databaseFile().getFullPathName());
    }

    std::unique_ptr<SablecordAudioProcessor> ReadyCatalogue::makeProcessor() const
    {
        return std::make_unique<SablecordAudioProcessor>();
    }

    bool createCatalogue (const juce::File& file)
    {
        // The processor's own creation, on a processor that is not constructed through the settings.
        const char* statements[] = {
            "CREATE TABLE attTable (att_id TEXT PRIMARY KEY,att_name TEXT,type TEXT,items TEXT,in_filter BOOLEAN,in_table BOOLEAN,in_att BOOLEAN,in_search BOOLEAN )",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('file_name','File Name','text','0','1','1','1')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('full_path','Fullpath','static','0','1','1','1')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('file_size','File Size','static','0','1','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('type','Type','static','1','1','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('addition_time','Addition Time','static','0','1','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('duration','Duration','static','0','1','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('channels_count','Channels','static','0','0','1','1')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('bit_depth','Bit Depth','static','0','0','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('sample_rate','Sample Rate','static','0','0','1','0')",
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('comments','Comments','multitext','0','0','1','1')",
            "CREATE TABLE mainTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,file_name TEXT,full_path TEXT,file_size TEXT,type TEXT,addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,sample_rate TEXT,comments TEXT )",
            "CREATE TABLE favoritesTable (path TEXT )",
            "CREATE TABLE exteTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,name TEXT,ext_array TEXT,type TEXT,enabled BOOLEAN )",
            "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('Audio','mp3,wav,ogg,flac,aif','audio','1')",
        };

        SqlConnection db (file.getFullPathName());

        for (auto* sql : statements)
            if (! db.execute (sql))
                return false;

        return true;
    }

    bool runSql (const juce::File& file, const juce::String& sql)
    {
        SqlConnection db (file.getFullPathName());
        return db.execute (sql);
    }

    juce::StringArray querySingleColumn (const juce::File& file, const juce::String& sql)
    {
        juce::StringArray values;
        SqlConnection db (file.getFullPathName());
        SqlStatement query (db, sql);

        while (query.next())
            values.add (query.text (0));

        return values;
    }
}
