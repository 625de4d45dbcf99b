/*
 * Scratch fixtures for host tests: a random temp folder, an SQLite catalogue with its attribute,
 * main, favourites and extension tables, helpers for child processes, a private Xvfb server and
 * scoped environment changes. HostSettings ties most of them together. It makes a scratch home and
 * points XDG_CONFIG_HOME at it for its own lifetime. It keeps each setting as one file, named
 * after the setting, in a folder below that home. useFreshCatalogue writes a new catalogue and
 * stores its path in the "databasepath" setting, so it must come before anything reads that
 * setting.
 */
#pragma once

// Fixtures for host tests: a scratch settings store and catalogue, made without the plug-in.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// environ is declared here because environmentWithout walks the whole environment and posix_spawnp
// hands it to Xvfb.
extern char** environ;

namespace testhost
{
    namespace fs = std::filesystem;

    inline fs::path makeScratchFolder()
    {
        std::random_device rd;
        // Two random_device draws side by side make the name unlikely to clash with another run's
        // folder; create_directories throws when it cannot make it.
        auto folder = fs::temp_directory_path() / ("lark-host-" + std::to_string (rd()) + std::to_string (rd()));
        fs::create_directories (folder);
        return folder;
    }

    inline bool createCatalogue (const fs::path& file)
    {
        // Each attTable row names a mainTable column by the same id. sqlite3_exec runs the
        // statements in order and stops at the first that fails.
        static const char* schema =
            "CREATE TABLE attTable (att_id TEXT PRIMARY KEY,att_name TEXT,type TEXT,items TEXT,in_filter BOOLEAN,in_table BOOLEAN,in_att BOOLEAN,in_search BOOLEAN );"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('file_name','File Name','text','0','1','1','1');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('full_path','Fullpath','static','0','1','1','1');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('file_size','File Size','static','0','1','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('type','Type','static','1','1','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('addition_time','Addition Time','static','0','1','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('duration','Duration','static','0','1','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('channels_count','Channels','static','0','0','1','1');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('bit_depth','Bit Depth','static','0','0','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('sample_rate','Sample Rate','static','0','0','1','0');"
            "INSERT INTO attTable (att_id,att_name,type,in_filter,in_table,in_att,in_search) VALUES ('comments','Comments','multitext','0','0','1','1');"
            "CREATE TABLE mainTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,file_name TEXT,full_path TEXT,file_size TEXT,type TEXT,addition_time TEXT,duration TEXT,channels_count TEXT,bit_depth TEXT,sample_rate TEXT,comments TEXT );"
            "CREATE TABLE favoritesTable (path TEXT );"
            "CREATE TABLE exteTable (id INTEGER PRIMARY KEY UNIQUE NOT NULL,name TEXT,ext_array TEXT,type TEXT,enabled BOOLEAN );"
            "INSERT INTO exteTable (name,ext_array,type,enabled) VALUES ('Audio','mp3,wav,ogg,flac,aif','audio','1');";

        sqlite3* db = nullptr;
        // The && means the schema runs only on a successful open; closing either way releases any
        // handle open returned, and closing a null handle does nothing.
        bool ok = sqlite3_open (file.c_str(), &db) == SQLITE_OK
               && sqlite3_exec (db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close (db);
        return ok;
    }

    // This process's environment for a child program, without the variables named; the address
    // sanitizer's options come apart (with a ':' to add more), for the caller to extend.
    inline std::vector<std::string> environmentWithout (std::initializer_list<std::string> dropped,
                                                        std::string& sanitizerOptions)
    {
        std::vector<std::string> variables;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const std::string variable = *e;
            // A variable with no '=' gives npos here, so the whole string becomes its name.
            const auto name = variable.substr (0, variable.find ('='));

            // ASAN_OPTIONS never reaches the result, listed or not: "ASAN_OPTIONS=detect_leaks=0"
            // leaves "detect_leaks=0:" in sanitizerOptions. Without it, sanitizerOptions keeps
            // what the caller passed in.
            if (name == "ASAN_OPTIONS")
                sanitizerOptions = variable.substr (name.size() + 1) + ":";
            else if (std::find (dropped.begin(), dropped.end(), name) == dropped.end())
                variables.push_back (variable);
        }

        return variables;
    }

    // Waits for a child; false (after killing it) when it takes longer than the limit.
    inline bool waitForChild (pid_t pid, int& status, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;

        // WNOHANG gives 0 while the child runs; its pid, or -1 on an error, ends the loop as a
        // return.
        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                kill (pid, SIGKILL);
                // The blocking wait after SIGKILL reaps the child so it leaves no zombie.
                waitpid (pid, &status, 0);
                return false;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return true;
    }

    // A plain X server of our own: no window manager, no XSETTINGS manager.
    struct ScratchXServer
    {
        ScratchXServer()
        {
            int numberPipe[2];

            // On failure pid stays 0 and name stays empty, so the destructor does nothing.
            if (pipe2 (numberPipe, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // The dup2 onto descriptor 3 matches "-displayfd 3", and the copy loses close-on-exec,
            // while the O_CLOEXEC originals stay out of Xvfb.
            posix_spawn_file_actions_adddup2 (&actions, numberPipe[1], 3);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            const char* args[] = { "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x800x24", nullptr };

            // A failed spawn resets pid to 0, so the read loop below is skipped and nothing is
            // killed later.
            if (posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (args), environ) != 0)
                pid = 0;

            posix_spawn_file_actions_destroy (&actions);
            // With the parent's write end closed, read sees end of file if Xvfb exits before
            // writing its number.
            close (numberPipe[1]);

            // Xvfb writes its display number once it accepts connections.
            pollfd ready { numberPipe[0], POLLIN, 0 };
            std::string number;
            char c = 0;

            // Reads one byte at a time until a newline, end of file, an error or 10 s without
            // data; "99\n" gives the name ":99".
            while (pid != 0 && poll (&ready, 1, 10000) > 0 && read (numberPipe[0], &c, 1) == 1 && c != '\n')
                number += c;

            close (numberPipe[0]);

            // An empty name means no display started; callers can check it.
            if (! number.empty())
                name = ":" + number;
        }

        ~ScratchXServer()
        {
            if (pid != 0)
            {
                kill (pid, SIGTERM);
                int status = 0;
                // SIGTERM first; waitForChild moves to SIGKILL after 10 s.
                waitForChild (pid, status, std::chrono::seconds (10));
            }
        }

        pid_t pid = 0;
        std::string name;
    };

    // Sets (or, given nullptr, removes) an environment variable for the life of the object, so a
    // test's environment never leaks into the tests after it in the same process.
    struct ScopedEnvironment
    {
        ScopedEnvironment (const char* variable, const char* value) : name (variable)
        {
            // The old value is saved before the change, so the destructor can restore it, or unset
            // a variable that was absent before.
            if (auto* old = std::getenv (variable))
                previous = std::string (old);

            if (value != nullptr)
                setenv (variable, value, 1);
            else
                unsetenv (variable);
        }

        ~ScopedEnvironment()
        {
            if (previous)
                setenv (name.c_str(), previous->c_str(), 1);
            else
                unsetenv (name.c_str());
        }

        std::string name;
        std::optional<std::string> previous;
    };

    // Points XDG_CONFIG_HOME at a scratch folder for the plug-in loaded in this process.
    struct HostSettings
    {
        // home is declared before configHome, so it is built first and its c_str() is valid when
        // configHome reads it.
        HostSettings() : home (makeScratchFolder()), configHome ("XDG_CONFIG_HOME", home.c_str()) {}

        // The error_code overload keeps a failed removal from throwing out of the destructor. It
        // runs before configHome restores XDG_CONFIG_HOME.
        ~HostSettings() { std::error_code ec; fs::remove_all (home, ec); }

        fs::path store() const { return home / "Fenwrightloom" / "Larkspindleton"; }

        void setValue (const std::string& name, const std::string& text) const
        {
            fs::create_directories (store());
            // The temporary stream writes the text and closes at the end of the statement,
            // replacing any earlier value byte for byte.
            std::ofstream (store() / name, std::ios::binary) << text;
        }

        std::string value (const std::string& name) const
        {
            std::ifstream in (store() / name, std::ios::binary);
            std::stringstream s;
            // For a missing file nothing is inserted, so a missing setting and an empty one both
            // read as "".
            s << in.rdbuf();
            return s.str();
        }

        bool hasValue (const std::string& name) const { return fs::exists (store() / name); }

        fs::path useFreshCatalogue()
        {
            auto file = home / "catalogue.db";
            // createCatalogue's result is not checked here; the path is stored whether or not the
            // schema went in.
            createCatalogue (file);
            setValue ("databasepath", file.string());
            return file;
        }

        fs::path home;
        ScopedEnvironment configHome;
    };
}
